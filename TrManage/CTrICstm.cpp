#include "TrManage/CTrICstm.h"

namespace {
constexpr int kCount = 11;

struct Attribute {
    const char* lead;
    const char* name;
    int width;
};
// Attribute n, in the order written. The equal signs stand after 24
// characters, except for REMARQUE (13) and DATEDEBGARANTIE (20).
constexpr Attribute kAttributes[kCount] = {
    {"<CLIENT             ", "NAME", 30},  {"               ", "FIRSTNAME", 30},
    {"       ", "NOM_INTERLOCUTEUR", 30},  {"                ", "SECURITE", 30},
    {"                   ", "PANNE", 30},  {"            ", "CONSTATATION", 120},
    {"        ", "DIAGNOSTIC_CAUSE", 120}, {"     ", "REMEDE_INTERVENTION", 120},
    {"                ", "RESULTAT", 30},  {"     ", "REMARQUE", 120},
    {"     ", "DATEDEBGARANTIE", 10},
};

bool InRange(int n) {
    return n >= 0 && n < kCount;
}
} // namespace

CTrICstm::CTrICstm() {
    m_Values.reserve(kCount);
    for (const Attribute& a : kAttributes)
        m_Values.emplace_back(a.width);
}

CTrICstm::CTrICstm(const CTrICstm& other) : CTrICstm() {
    m_Position = other.m_Position;
    m_Saved = other.m_Saved;
    for (int n = 0; n < kCount; ++n)
        SetFixedValue(m_Values[n], other.m_Values[n].Text());
}

std::string CTrICstm::Render(bool withValues) {
    std::string xml;
    for (int n = 0; n < kCount; ++n) {
        const Attribute& a = kAttributes[n];
        if (withValues) {
            m_Values[n].Clean();
            AppendAttribute(xml, a.lead, a.name, m_Values[n].Text());
        } else {
            AppendAttribute(xml, a.lead, a.name,
                            std::string(static_cast<std::size_t>(a.width), ' '));
        }
    }
    xml += "/>\n";
    return xml;
}

std::string CTrICstm::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render(false);
}

std::string CTrICstm::XMLFormat(long& pos) {
    pos = m_Position;
    return Render(true);
}

void CTrICstm::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < kCount; ++n) {
        std::string text;
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrICstm::SetAttribut(int n, const std::string& value) {
    if (InRange(n))
        SetFixedValue(m_Values[n], value);
}

int CTrICstm::GetAttribut(int n, std::string& value) {
    if (!InRange(n))
        return 0;
    value = GetTrimmedValue(m_Values[n]);
    return 1;
}

void CTrICstm::XMLLoad(TraceStream& stream) {
    LoadElement(stream, 11, "CLIENT");
}

void CTrICstm::SetAttributByName(std::string name, std::string value) {
    for (int n = 0; n < kCount; ++n)
        if (name == kAttributes[n].name) {
            SetAttribut(n, value);
            return;
        }
}
