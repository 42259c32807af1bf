// A form as printed text: the title lines, an empty line, then one line per
// row in the form's column order (layout in sesmark/forms.h,
// FormFrontEnd::Print). Every front end that prints uses this one text.
#pragma once

#include <sesmark/forms.h>

#include <string>

std::string FormAsText(const sesmark::FormView& view);
