#include "TrManage/CTrIPdV.h"

namespace {
// The serial number has no single field: it is built from its two parts.
constexpr int kSerial = -1;
// POSTBOX, INTERNATIONAL and COUNTRY stay empty whatever they are given: their
// values are 0 wide.
constexpr int kAlwaysEmpty = 0;

// In the order written; every equal sign stands after 24 characters.
constexpr InfoLine kLines[] = {
    {0, "<WORKPLACE    ", "TRADE_NAME", 30},  {1, "                 ", "ADDRESS", 30},
    {2, "                ", "POSTCODE", 30},  {3, "                 ", "POSTBOX", 0},
    {4, "                    ", "CITY", 30},  {5, "                 ", "CONTACT", 30},
    {6, "           ", "INTERNATIONAL", 0},   {7, "                     ", "TEL", 30},
    {8, "                     ", "FAX", 30},  {9, "                 ", "COUNTRY", 0},
    {10, "                ", "LANGUAGE", 30}, {11, "              ", "VERSIONPPI", 30},
    {12, "              ", "NOSERIEPPI", 30},
};
constexpr InfoLayout kLayout{kLines, "WORKPLACE", 11, true, true};
constexpr int kSerialAttribute = 12;

// Where attribute n comes from in the user information.
constexpr int kSources[] = {
    ToolUserInfo::TradeName,
    ToolUserInfo::Address,
    ToolUserInfo::PostCode,
    kAlwaysEmpty,
    ToolUserInfo::City,
    ToolUserInfo::Contact,
    kAlwaysEmpty,
    ToolUserInfo::Telephone,
    ToolUserInfo::Fax,
    kAlwaysEmpty,
    ToolUserInfo::Language,
    ToolUserInfo::SoftwareVersion,
    kSerial,
};
} // namespace

const InfoLayout& CTrIPdV::Layout() {
    return kLayout;
}

CTrIPdV::CTrIPdV() : CTrTableInfo(kLayout) {}

std::string CTrIPdV::Serial() const {
    return m_UserInfo.Get(ToolUserInfo::SerialPart1) + " " +
           m_UserInfo.Get(ToolUserInfo::SerialPart2);
}

void CTrIPdV::UpdateAttr() {
    m_UserInfo.Load();
    for (int n = 0; n < Count(); ++n) {
        if (kSources[n] == kSerial)
            SetAttribut(n, Serial());
        else if (kSources[n] != kAlwaysEmpty)
            SetAttribut(n, m_UserInfo.Get(kSources[n]));
    }
}

void CTrIPdV::SetAttributByName(std::string name, std::string value) {
    // The serial number is the tool's own, never the one a stored trace holds.
    if (name == "NOSERIEPPI")
        SetAttribut(kSerialAttribute, Serial());
    else
        CTrTableInfo::SetAttributByName(std::move(name), std::move(value));
}
