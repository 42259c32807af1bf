// A front end that plays a script of typed characters and keys (syntax in
// sesmark/forms.h) for tests and unattended runs. It draws nothing; when the
// script runs out it has no more events.
#pragma once

#include <sesmark/forms.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ScriptFrontEnd : public sesmark::FormFrontEnd {
public:
    explicit ScriptFrontEnd(std::vector<sesmark::FormEvent> events);

    // Parses a script; false, with out unchanged, on an unknown key name or a
    // "{" without its "}".
    static bool Parse(const std::string& script, std::vector<sesmark::FormEvent>& out);
    // The front end playing a script; null when it does not parse.
    static std::unique_ptr<ScriptFrontEnd> FromText(const std::string& script);

    void Paint(const sesmark::FormView& view) override;
    bool NextEvent(sesmark::FormEvent& event) override;
    std::size_t Remaining() const { return m_Events.size() - m_Next; }

private:
    std::vector<sesmark::FormEvent> m_Events;
    std::size_t m_Next = 0;
};
