/*
 * Answers questions about card types and tags from fixed lists, with no state; tags must match
 * exactly, including case.
 */
#include "CardRoles.h"

#include <algorithm>
#include <array>

namespace sesmark::archive {

namespace {
// N is deduced from the array, so a list can grow without a change here.
template <std::size_t N>
bool OneOf(std::string_view tag, const std::array<std::string_view, N>& set) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}
} // namespace

bool CardRoles::IsFaultList(int cardType) {
    return cardType == 102;
}

bool CardRoles::IsDownload(int cardType) {
    // network download, ECU download (two kinds), several ECUs, with file,
    // download file, local download
    static constexpr std::array<int, 7> kTypes{112, 117, 119, 120, 122, 125, 141};
    return std::find(kTypes.begin(), kTypes.end(), cardType) != kTypes.end();
}

bool CardRoles::IsMultipleDownload(int cardType) {
    return cardType == 119;
}

bool CardRoles::IsEcuTag(std::string_view tag) {
    // Whole tags are compared: CALCULOTYPE needs its own entry, as CALCULO does not match it as a
    // prefix.
    static constexpr std::array<std::string_view, 4> kTags{"ECU", "CALCULO", "CALCULOTYPE",
                                                           "CALCULATEUR"};
    return OneOf(tag, kTags);
}

bool CardRoles::IsFamilyTag(std::string_view tag) {
    return tag == "FAMILY";
}

bool CardRoles::IsResultTag(std::string_view tag) {
    return tag == "RESULT";
}

} // namespace sesmark::archive
