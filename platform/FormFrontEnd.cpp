#include "platform/FormFrontEnd.h"

#include "platform/FileOps.h"
#include "platform/NoneFrontEnd.h"
#include "platform/ScriptFrontEnd.h"
#ifdef _WIN32
#include "platform/Win32FrontEnd.h"
#else
#include "platform/TerminalFrontEnd.h"
#endif

#include <cstdlib>

namespace {

struct FrontEndChoice {
    std::shared_ptr<sesmark::FormFrontEnd> current;
};

FrontEndChoice& Choice() {
    static FrontEndChoice choice;
    return choice;
}

// What a process that chose nothing gets: on Windows the library's own
// windows, unless the process runs on no visible desktop (a service), where a
// window would wait for keys nobody can press; elsewhere no user interface.
std::string DefaultChoice() {
#ifdef _WIN32
    return Win32FrontEnd::Usable() ? "win32" : "none";
#else
    return "none";
#endif
}

} // namespace

std::unique_ptr<sesmark::FormFrontEnd> MakeFormFrontEnd(const std::string& choice) {
    if (choice.empty() || choice == "none")
        return std::make_unique<NoneFrontEnd>();
#ifdef _WIN32
    if (choice == "win32")
        return std::make_unique<Win32FrontEnd>();
#endif
    if (choice == "terminal") {
        // No terminal front end on Windows: the forms are answered as by
        // "none" (the library's own windows are "win32").
#ifdef _WIN32
        return std::make_unique<NoneFrontEnd>();
#else
        if (!TerminalFrontEnd::Usable())
            return std::make_unique<NoneFrontEnd>();
        return std::make_unique<TerminalFrontEnd>();
#endif
    }
    if (choice.compare(0, 7, "script=") == 0)
        return ScriptFrontEnd::FromText(choice.substr(7));
    if (choice.compare(0, 7, "script:") == 0) {
        std::string text;
        if (!FileOps::ReadAll(choice.substr(7), text))
            return nullptr;
        return ScriptFrontEnd::FromText(text);
    }
    return nullptr;
}

std::shared_ptr<sesmark::FormFrontEnd> CurrentFormFrontEnd() {
    FrontEndChoice& choice = Choice();
    if (!choice.current) {
        const char* env = std::getenv("SESMARK_FORMS");
        const std::string name = env != nullptr && *env != '\0' ? env : DefaultChoice();
        std::unique_ptr<sesmark::FormFrontEnd> made = MakeFormFrontEnd(name);
        if (!made)
            made = std::make_unique<NoneFrontEnd>();
        choice.current = std::move(made);
    }
    return choice.current;
}

namespace sesmark {

FormFrontEnd::~FormFrontEnd() = default;

void SetFormFrontEnd(std::unique_ptr<FormFrontEnd> frontEnd) {
    Choice().current = std::move(frontEnd);
}

bool SetFormFrontEnd(const std::string& choice) {
    // Emptying the slot differs from choosing "none": the next form consults SESMARK_FORMS again.
    if (choice.empty()) {
        Choice().current.reset();
        return true;
    }
    // Made before the slot is touched, so a failed choice leaves the current front end in place.
    std::unique_ptr<FormFrontEnd> made = MakeFormFrontEnd(choice);
    if (!made)
        return false;
    Choice().current = std::move(made);
    return true;
}

} // namespace sesmark
