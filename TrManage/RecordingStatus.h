// What a host may ask about the recording from any thread: the full path of
// the trace file being recorded, and whether that file has been sound since
// the NewTrace that started it, with the text of its last failure. The trace
// manager updates it from the host's thread; every member takes the lock, so a
// query on another thread sees a whole state, never half of one.
#pragma once

#include "platform/FileError.h"

#include <mutex>
#include <string>

class RecordingStatus final : public FileErrorSink {
public:
    // A new recording: sound, no failure yet. Its path is published later
    // (SetPath), once the manager has taken the file on.
    void Begin();
    // The path the queries report: the recording's file, "" when none.
    void SetPath(const std::string& path);
    // Back to the state of a library just loaded: no path, sound.
    void Reset();

    // Called by the recording's stream when opening or a write fails, and
    // by the manager when the settings that number the trace fail.
    void Failed(const FileError& error) override;

    std::string Path() const;
    // True when sound; error receives the last failure's text ("" when sound).
    bool Healthy(std::string& error) const;

private:
    mutable std::mutex m_Lock;
    std::string m_Path;
    bool m_Failed = false;
    std::string m_Error; // the failure's Message()
};
