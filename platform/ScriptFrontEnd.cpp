/*
 * Translates a script into a list of events once, up front, and then hands them out one per
 * NextEvent call. FromText joins the two halves: a script that fails to parse yields no front end
 * at all, so a partly understood script is never played.
 */
#include "platform/ScriptFrontEnd.h"

#include <cstdlib>

namespace {

// The key a name in braces stands for (upper case), 0 when none.
int KeyNamed(const std::string& name) {
    struct Named {
        const char* name;
        int key;
    };
    static constexpr Named kKeys[] = {
        {"ENTER", sesmark::kFormKeyEnter}, {"ESC", sesmark::kFormKeyEscape},
        {"TAB", sesmark::kFormKeyTab},     {"UP", sesmark::kFormKeyUp},
        {"DOWN", sesmark::kFormKeyDown},   {"LEFT", sesmark::kFormKeyLeft},
        {"RIGHT", sesmark::kFormKeyRight}, {"BACKSPACE", sesmark::kFormKeyBackspace},
        {"DEL", sesmark::kFormKeyDelete},
    };
    for (const Named& k : kKeys)
        if (name == k.name)
            return k.key;
    // F1 to F12: "F" and one or two digits, no leading zero.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] >= '1' &&
        name[1] <= '9' && (name.size() == 2 || (name[2] >= '0' && name[2] <= '9'))) {
        // The digits were checked above, so atoi sees only 1 to 99: "F12" gives kFormKeyF1 + 11,
        // while "F13" is turned down by the range test.
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12)
            return sesmark::kFormKeyF1 + n - 1;
    }
    return 0;
}

} // namespace

ScriptFrontEnd::ScriptFrontEnd(std::vector<sesmark::FormEvent> events)
    : m_Events(std::move(events)) {}

bool ScriptFrontEnd::Parse(const std::string& script, std::vector<sesmark::FormEvent>& out) {
    // Events gather in a local list and reach out only after the whole script has parsed.
    std::vector<sesmark::FormEvent> events;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        // Line breaks only lay out the script and type nothing; the Enter key has to be written as
        // {ENTER}.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '{') {
            events.push_back(sesmark::FormEvent::MakeChar(c));
            ++i;
            continue;
        }
        // A doubled brace types one "{", so "{{UP}" plays the characters {UP} and not the key.
        // This test must come before the search for a closing brace.
        if (i + 1 < script.size() && script[i + 1] == '{') {
            events.push_back(sesmark::FormEvent::MakeChar('{'));
            i += 2;
            continue;
        }
        const std::size_t close = script.find('}', i + 1);
        if (close == std::string::npos)
            return false;
        // For "{f2}" at i = 0, close is 3, the name becomes "F2" and reading goes on at 4. An
        // empty "{}" matches no key and fails the parse.
        std::string name = script.substr(i + 1, close - i - 1);
        for (char& n : name)
            if (n >= 'a' && n <= 'z')
                n = static_cast<char>(n - 'a' + 'A');
        const int key = KeyNamed(name);
        if (key == 0)
            return false;
        events.push_back(sesmark::FormEvent::MakeKey(key));
        i = close + 1;
    }
    out = std::move(events);
    return true;
}

std::unique_ptr<ScriptFrontEnd> ScriptFrontEnd::FromText(const std::string& script) {
    std::vector<sesmark::FormEvent> events;
    if (!Parse(script, events))
        return nullptr;
    return std::make_unique<ScriptFrontEnd>(std::move(events));
}

void ScriptFrontEnd::Paint(const sesmark::FormView& view) {
    (void)view;
}

bool ScriptFrontEnd::NextEvent(sesmark::FormEvent& event) {
    // m_Next stops at the size of the list, which keeps the subtraction in Remaining from
    // wrapping.
    if (m_Next >= m_Events.size())
        return false;
    event = m_Events[m_Next++];
    return true;
}
