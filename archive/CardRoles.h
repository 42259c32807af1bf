// What the archive reads out of particular card types: which cards are fault
// lists and downloads, and which of their tags name the ECU, the family and
// the result. The tags themselves are the catalogue's (sesmark/reader.h).
#pragma once

#include <string_view>

namespace sesmark::archive {

class CardRoles {
public:
    static bool IsFaultList(int cardType);
    static bool IsDownload(int cardType);
    // Several ECUs on one card, described by the parallel lists LFAM, LCALC, LRESULT.
    static bool IsMultipleDownload(int cardType);
    static bool IsEcuTag(std::string_view tag);
    static bool IsFamilyTag(std::string_view tag);
    static bool IsResultTag(std::string_view tag);
};

} // namespace sesmark::archive
