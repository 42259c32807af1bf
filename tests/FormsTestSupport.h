// A front end for tests: plays a script and keeps every view it was given.
#pragma once

#include "platform/ScriptFrontEnd.h"

#include <sesmark/forms.h>

#include <memory>
#include <string>
#include <vector>

// A test and its front end both hold this through a shared_ptr, so the counts can still be read
// after the front end is destroyed.
struct FormRecord {
    std::vector<sesmark::FormView> painted;
    int opened = 0;
    int closed = 0;
    int refused = 0;
    std::size_t eventsLeft = 0;
};

class RecordingFrontEnd : public sesmark::FormFrontEnd {
public:
    RecordingFrontEnd(const std::string& script, std::shared_ptr<FormRecord> record)
        : m_Script(ScriptFrontEnd::FromText(script)), m_Record(std::move(record)) {}
    void Open(const sesmark::FormView&) override { ++m_Record->opened; }
    void Paint(const sesmark::FormView& view) override { m_Record->painted.push_back(view); }
    bool NextEvent(sesmark::FormEvent& event) override {
        const bool more = m_Script && m_Script->NextEvent(event);
        // Updated only when an event is asked for: it stays 0 until the first request, and also
        // when FromText gave no script, in which case no event is ever delivered.
        m_Record->eventsLeft = m_Script ? m_Script->Remaining() : 0;
        return more;
    }
    void Refused() override { ++m_Record->refused; }
    void Close() override { ++m_Record->closed; }

private:
    std::unique_ptr<ScriptFrontEnd> m_Script;
    std::shared_ptr<FormRecord> m_Record;
};

// Installs a recording front end playing script; returns what it records.
inline std::shared_ptr<FormRecord> UseRecordingFrontEnd(const std::string& script) {
    auto record = std::make_shared<FormRecord>();
    // The record is copied into the front end, not moved, so the pointer returned below shares the
    // same counts.
    sesmark::SetFormFrontEnd(std::make_unique<RecordingFrontEnd>(script, record));
    return record;
}
