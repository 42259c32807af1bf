#include "TrManage/CTrIMemo.h"

namespace {
// In the order written; every equal sign stands after 27 characters.
constexpr InfoLine kLines[] = {
    {0, "<INFO_MEMO       ", "MEMO_PLACE", 30}, {1, "                  ", "DATE_HOUR", 30},
    {2, "                  ", "COMPANION", 30}, {3, "          ", "MODELE_OF_VEHICLE", 30},
    {4, "               ", "REGISTRATION", 30},
};
constexpr InfoLayout kLayout{kLines, "INFO_MEMO", 11, false};
} // namespace

const InfoLayout& CTrIMemo::Layout() {
    return kLayout;
}

CTrIMemo::CTrIMemo() : CTrTableInfo(kLayout) {}
