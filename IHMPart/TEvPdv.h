// Pieces of the point-of-sale identification form that tests reach directly.
#pragma once

#include <string>

// The mask of a site row from its "Format" text (reading rules in
// sesmark/TEvSaisieIdPdv.h).
std::string MasqueDuFormat(const std::string& p_Format);
