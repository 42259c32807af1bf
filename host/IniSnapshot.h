// One settings file's text, read once and read again only when the file may
// have changed. The text is kept with the identity of the file it was read
// from (device, file id, size, modification and change times), which one look
// at the file compares at each read: a write by another process, whether it
// replaces the file (a new file id) or edits it in place (a new modification
// time), is seen by the next read.
//
// File times advance in steps (a few milliseconds on most file systems, two
// seconds on FAT), so a second write in place within the step of an earlier
// one may leave the whole identity as it was. The identity alone is trusted
// only once the file's modification time lies well before the moment its
// text was read (kSettled); until then each read reads the file again, and
// the values read are kept for as long as the text is the same. Where the
// system tells no times, every read reads the file.
#pragma once

#include "platform/Env.h"

#include <cstdint>
#include <string>
#include <vector>

class IniSnapshot {
public:
    // The value of key in section of the file at path, as IniFile::Read gives
    // it: def when the file, the section or the key is missing.
    std::string Read(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& def);

    // How far before a read the file's modification must lie for the identity
    // alone to vouch for the text: more than the step of any file system's
    // times.
    static constexpr std::int64_t kSettled = 3'000'000'000; // nanoseconds

private:
    // Makes m_Content the file's text; false when the file is there but
    // cannot be read.
    bool Refresh(const std::string& path);

    struct Answer {
        std::string section, key, def, value;
    };
    std::string m_Path;
    bool m_Held = false; // m_Content and m_Info describe m_Path
    bool m_Exists = false;
    FileInfo m_Info;
    std::int64_t m_ReadAt = 0; // when m_Content was read, nanoseconds since 1970
    std::string m_Content;
    std::vector<Answer> m_Answers; // values read from m_Content
};
