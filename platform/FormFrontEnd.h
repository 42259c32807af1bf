// The choice of the front end that draws the library's forms (sesmark/forms.h).
#pragma once

#include <sesmark/forms.h>

#include <memory>
#include <string>

// The front end a form shown now uses: the one chosen through SetFormFrontEnd,
// else the one named by SESMARK_FORMS (made once and kept, so that a script
// runs on across forms), else the default: "win32" on Windows (unless the
// process has no visible desktop), "none" elsewhere. Never null.
std::shared_ptr<sesmark::FormFrontEnd> CurrentFormFrontEnd();

// Makes the front end a name denotes ("none", "terminal", "win32" on Windows, "script:<file>",
// "script=<text>"); null when the name is unknown, the script does not parse
// or its file cannot be read. "terminal" gives "none" when standard input is
// not a terminal.
std::unique_ptr<sesmark::FormFrontEnd> MakeFormFrontEnd(const std::string& choice);
