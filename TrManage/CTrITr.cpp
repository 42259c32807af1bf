#include "TrManage/CTrITr.h"

#include "host/IniFile.h"
#include "host/SetupFile.h"

namespace {
// In the order written; both equal signs stand after 22 characters. The reader
// stands behind "<VERSION ", nine characters past the "<".
constexpr InfoLine kLines[] = {
    {1, "<VERSION ", "VERSION_TRACE", 30},
    {0, "            ", "VERSION_CD", 30},
};
constexpr InfoLayout kLayout{kLines, "VERSION", 9, true};
} // namespace

const InfoLayout& CTrITr::Layout() {
    return kLayout;
}

CTrITr::CTrITr() : CTrTableInfo(kLayout) {
    std::string value;
    ReadIniValue("\\Kelvamo.ini", "InfoTrace", "Version", value);
    SetAttribut(1, value);
    ReadSetupValue("\\version.txt", "VSOFTVISU", "Not Found", value);
    SetAttribut(0, value);
}
