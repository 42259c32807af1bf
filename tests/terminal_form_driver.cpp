// A small host for the terminal test of characters: a form with ISO-8859-1
// texts and a free edit field, shown with the terminal front end. F8 prints the
// form, Enter ends it; what was typed is then written into the file given,
// each byte as two hexadecimal digits.
#include "platform/ToolWindow.h"

#include <sesmark/forms.h>

#include <cstdio>
#include <string>

namespace {
class FreeForm : public ToolWindow {
public:
    using ToolWindow::ToolWindow;

protected:
    void ToucheFonctionEvent(int key) override {
        if (key == sesmark::kFormKeyF8)
            PrintForm();
    }
};
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !sesmark::SetFormFrontEnd("terminal"))
        return 2;
    FreeForm window("Garage de l'\xC9toile", "Fiche", "Contact", false);
    window.Form().List().AddRow("Interlocuteur", "H\xE9l\xE8ne");
    window.Form().SetKeys("ENTR\xC9"
                          "E : valider");
    window.RunModal(
        [&window] {
            window.Form().Edit().Reset(std::string(), 20, std::string(), std::string(20, '*'));
            window.Form().List().Select(0);
        },
        [](int& key) { return key == sesmark::kFormKeyEnter; });
    std::string hex;
    for (const char c : window.Form().Edit().Text()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        hex += digits;
    }
    if (std::FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "TYPED=%s\n", hex.c_str());
        std::fclose(out);
    }
    return 0;
}
