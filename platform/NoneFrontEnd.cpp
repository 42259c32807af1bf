/*
 * Ignores each view and reports no event from the start.
 */
#include "platform/NoneFrontEnd.h"

void NoneFrontEnd::Paint(const sesmark::FormView& view) {
    (void)view;
}

bool NoneFrontEnd::NextEvent(sesmark::FormEvent& event) {
    (void)event;
    return false;
}
