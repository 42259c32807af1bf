#include "TrManage/CTrIMemo.h"

namespace {
constexpr int kCount = 5;
constexpr int kWidth = 30;

struct Attribute {
    const char* lead;
    const char* name;
};
// Attribute n, in the order written; every equal sign stands after 27 characters.
constexpr Attribute kAttributes[kCount] = {
    {"<INFO_MEMO       ", "MEMO_PLACE"}, {"                  ", "DATE_HOUR"},
    {"                  ", "COMPANION"}, {"          ", "MODELE_OF_VEHICLE"},
    {"               ", "REGISTRATION"},
};

bool InRange(int n) {
    return n >= 0 && n < kCount;
}
} // namespace

CTrIMemo::CTrIMemo() : m_Values(kCount, FixedValue(kWidth)) {}

CTrIMemo::CTrIMemo(const CTrIMemo& other) : CTrInfo(other), m_Values(kCount, FixedValue(kWidth)) {
    for (int n = 0; n < kCount; ++n)
        SetFixedValue(m_Values[n], other.m_Values[n].Text());
}

std::string CTrIMemo::Render(bool withValues) {
    std::string xml;
    for (int n = 0; n < kCount; ++n) {
        const Attribute& a = kAttributes[n];
        if (withValues) {
            m_Values[n].Clean();
            AppendAttribute(xml, a.lead, a.name, m_Values[n].Text());
        } else {
            AppendAttribute(xml, a.lead, a.name, std::string(kWidth, ' '));
        }
    }
    xml += "/>\n";
    return xml;
}

std::string CTrIMemo::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render(false);
}

std::string CTrIMemo::XMLFormat(long& pos) {
    pos = m_Position;
    return Render(true);
}

void CTrIMemo::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < kCount; ++n) {
        std::string text;
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrIMemo::SetAttribut(int n, const std::string& value) {
    if (InRange(n))
        SetFixedValue(m_Values[n], value);
}

int CTrIMemo::GetAttribut(int n, std::string& value) {
    if (!InRange(n))
        return 0;
    value = GetTrimmedValue(m_Values[n]);
    return 1;
}

void CTrIMemo::XMLLoad(TraceStream& stream) {
    LoadElement(stream, 11, "INFO_MEMO");
}

void CTrIMemo::SetAttributByName(std::string name, std::string value) {
    for (int n = 0; n < kCount; ++n)
        if (name == kAttributes[n].name) {
            SetAttribut(n, value);
            return;
        }
}
