#include "TrManage/CTrIPdV.h"

namespace {
constexpr int kCount = 13;
constexpr int kWidth = 30;
// The serial number has no single field: it is built from its two parts.
constexpr int kSerial = -1;
// POSTBOX, INTERNATIONAL and COUNTRY stay empty whatever they are given.
constexpr int kAlwaysEmpty = 0;

struct Attribute {
    const char* lead;
    const char* name;
    int source; // ToolUserInfo field, kSerial or kAlwaysEmpty
};
// Attribute n, in the order written; every equal sign stands after 24 characters.
constexpr Attribute kAttributes[kCount] = {
    {"<WORKPLACE    ", "TRADE_NAME", ToolUserInfo::TradeName},
    {"                 ", "ADDRESS", ToolUserInfo::Address},
    {"                ", "POSTCODE", ToolUserInfo::PostCode},
    {"                 ", "POSTBOX", kAlwaysEmpty},
    {"                    ", "CITY", ToolUserInfo::City},
    {"                 ", "CONTACT", ToolUserInfo::Contact},
    {"           ", "INTERNATIONAL", kAlwaysEmpty},
    {"                     ", "TEL", ToolUserInfo::Telephone},
    {"                     ", "FAX", ToolUserInfo::Fax},
    {"                 ", "COUNTRY", kAlwaysEmpty},
    {"                ", "LANGUAGE", ToolUserInfo::Language},
    {"              ", "VERSIONPPI", ToolUserInfo::SoftwareVersion},
    {"              ", "NOSERIEPPI", kSerial},
};

bool InRange(int n) {
    return n >= 0 && n < kCount;
}
bool AlwaysEmpty(int n) {
    return kAttributes[n].source == kAlwaysEmpty;
}
} // namespace

CTrIPdV::CTrIPdV() : m_Values(kCount, FixedValue(kWidth)) {}

CTrIPdV::CTrIPdV(const CTrIPdV& other) : CTrInfo(other), m_Values(kCount, FixedValue(kWidth)) {
    for (int n = 0; n < kCount; ++n)
        SetFixedValue(m_Values[n], other.m_Values[n].Text());
}

std::string CTrIPdV::Serial() const {
    return m_UserInfo.Get(ToolUserInfo::SerialPart1) + " " +
           m_UserInfo.Get(ToolUserInfo::SerialPart2);
}

void CTrIPdV::UpdateAttr() {
    m_UserInfo.Load();
    for (int n = 0; n < kCount; ++n) {
        const int source = kAttributes[n].source;
        if (source == kSerial)
            SetFixedValue(m_Values[n], Serial());
        else if (source != kAlwaysEmpty)
            SetFixedValue(m_Values[n], m_UserInfo.Get(source));
    }
}

std::string CTrIPdV::Render() {
    std::string xml;
    for (int n = 0; n < kCount; ++n) {
        if (AlwaysEmpty(n)) {
            AppendAttribute(xml, kAttributes[n].lead, kAttributes[n].name, "");
        } else {
            m_Values[n].Clean();
            AppendAttribute(xml, kAttributes[n].lead, kAttributes[n].name, m_Values[n].Text());
        }
    }
    xml += "/>\n";
    return xml;
}

std::string CTrIPdV::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render();
}

std::string CTrIPdV::XMLFormat(long& pos) {
    pos = m_Position;
    return Render();
}

void CTrIPdV::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < kCount; ++n) {
        std::string text;
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrIPdV::SetAttribut(int n, const std::string& value) {
    if (!InRange(n))
        return;
    SetFixedValue(m_Values[n], AlwaysEmpty(n) ? std::string() : value);
}

int CTrIPdV::GetAttribut(int n, std::string& value) {
    if (!InRange(n))
        return 0;
    value = AlwaysEmpty(n) ? std::string() : GetTrimmedValue(m_Values[n]);
    return 1;
}

void CTrIPdV::XMLLoad(TraceStream& stream) {
    LoadElement(stream, 11, "WORKPLACE");
}

void CTrIPdV::SetAttributByName(std::string name, std::string value) {
    for (int n = 0; n < kCount; ++n) {
        if (name != kAttributes[n].name)
            continue;
        // The serial number is the tool's own, never the one a stored trace holds.
        SetAttribut(n, kAttributes[n].source == kSerial ? Serial() : value);
        return;
    }
}
