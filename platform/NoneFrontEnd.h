// The front end of a host without a user interface: it draws nothing and has
// no events, so a form's message loop ends at once.
#pragma once

#include <sesmark/forms.h>

class NoneFrontEnd : public sesmark::FormFrontEnd {
public:
    void Paint(const sesmark::FormView& view) override;
    bool NextEvent(sesmark::FormEvent& event) override;
};
