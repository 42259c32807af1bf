#include "platform/FormFrontEnd.h"

#include "platform/FileOps.h"
#include "platform/NoneFrontEnd.h"
#include "platform/ScriptFrontEnd.h"
#ifndef _WIN32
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

} // namespace

std::unique_ptr<sesmark::FormFrontEnd> MakeFormFrontEnd(const std::string& choice) {
    if (choice.empty() || choice == "none")
        return std::make_unique<NoneFrontEnd>();
    if (choice == "terminal") {
        // No terminal front end on Windows (until the library's own windows
        // exist there): the forms are answered as by "none".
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
        std::unique_ptr<sesmark::FormFrontEnd> made = MakeFormFrontEnd(env != nullptr ? env : "");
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
    if (choice.empty()) {
        Choice().current.reset();
        return true;
    }
    std::unique_ptr<FormFrontEnd> made = MakeFormFrontEnd(choice);
    if (!made)
        return false;
    Choice().current = std::move(made);
    return true;
}

} // namespace sesmark
