#include "TrManage/CTrCard.h"

#include "TrManage/LocalTime.h"

#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/TraceDecoder.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kDateWidth = 19;

// Day/month/year hour:minute:second without leading zeros, cut to the field.
std::size_t FormatStamp(const std::tm& t, char (&text)[64]) {
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return std::min(std::strlen(text), kDateWidth);
}

// The stamp of the system clock, made once a second: while frames stream,
// cards close many times a second.
struct SystemStamp {
    std::time_t at = -1;
    char text[64] = {};
    std::size_t length = 0;

    void Refresh() {
        const std::time_t now = Now();
        if (now == at)
            return;
        std::tm local{};
        LocalTm(now, local);
        length = FormatStamp(local, text);
        at = now;
    }
};
} // namespace

CTrCard::CTrCard() {
    std::memset(m_DateHour, ' ', kDateWidth);
    m_DateHour[kDateWidth] = '\0';
}

CTrCard::CTrCard(int kind) : CTrCard() {
    m_Kind = ValidateCardKind(kind);
    m_Param = CreateParam();
}

CTrCard::~CTrCard() = default;

void CTrCard::Empty() {
    m_Caller.reset();
    m_Recipient.reset();
    m_Status1.reset();
    m_Status2.reset();
    std::memset(m_DateHour, ' ', kDateWidth);
    m_DateHour[kDateWidth] = '\0';
    if (m_Param)
        m_Param->Empty();
}

void CTrCard::ClearForLoad() {
    Empty();
    // Only a parameter of the catalogue is kept: a card without class of its
    // own loads without parameter.
    if (m_Param && m_Param->Description() != nullptr) {
        m_SpareParam = std::move(m_Param);
        m_SpareKind = m_Kind;
    }
    m_Param.reset();
    m_Kind = 0;
}

std::unique_ptr<CTrParam> CTrCard::ParamToLoad() {
    if (m_SpareParam && m_SpareKind == m_Kind)
        return std::move(m_SpareParam);
    return CreateParam();
}

int CTrCard::ValidateCardKind(int n) {
    if ((n >= 1 && n <= 20) || (n >= 100 && n <= 141))
        return n;
    return 0;
}

std::unique_ptr<CTrParam> CTrCard::CreateParam() const {
    return CreateParamForCardKind(m_Kind);
}

std::string CTrCard::GetDateHour() const {
    return std::string(m_DateHour);
}

void CTrCard::Close() {
    static SystemStamp system;
    system.Refresh();
    const char* stamp = system.text;
    const std::size_t length = system.length;
    // The longest stamp fills the field exactly, a shorter one ends at its
    // terminator.
    std::memcpy(m_DateHour, stamp, length);
    if (length < kDateWidth)
        m_DateHour[length] = '\0';
    m_DateHour[kDateWidth] = '\0';
}

void CTrCard::SetAttribut(int n, const std::string& value) {
    switch (n) {
    case 1:
        m_Caller = value;
        break;
    case 2:
        m_Recipient = value;
        break;
    case 3:
        m_Status1 = value;
        break;
    case 4:
        m_Status2 = value;
        break;
    default:
        break;
    }
}

int CTrCard::GetAttribut(int n, std::string& value) {
    switch (n) {
    case 0:
        value = std::to_string(m_Kind);
        return 1;
    case 1:
        value = m_Caller.value_or(std::string());
        return 1;
    case 2:
        value = m_Recipient.value_or(std::string());
        return 1;
    case 3:
        value = m_Status1.value_or(std::string());
        return 1;
    case 4:
        value = m_Status2.value_or(std::string());
        return 1;
    default:
        return 0;
    }
}

std::string CTrCard::XMLFormat(long& pos) {
    TextBuffer l_StrXML;
    AppendXML(l_StrXML, pos);
    return std::string(l_StrXML.View());
}

void CTrCard::AppendXML(TextBuffer& out, long& pos) {
    // A card without parameter of its own writes an empty PARAM block through
    // an empty parameter, which it keeps.
    if (!m_Param)
        m_Param = std::make_unique<CTrParam>();
    char kind[16];
    const auto [kindEnd, ec] = std::to_chars(kind, kind + sizeof kind, m_Kind);
    (void)ec; // an int always fits
    using namespace std::string_view_literals;
    const auto Value = [](const std::optional<std::string>& v) {
        return v ? std::string_view(*v) : std::string_view();
    };
    text::AppendPieces(out, "<CARD NAME=\""sv, std::string_view(kind, kindEnd), "\" CALLER=\""sv,
                       Value(m_Caller), "\" RECIPIENT=\""sv, Value(m_Recipient),
                       "\" DATE_HOUR=\""sv, std::string_view(m_DateHour), "\">\n<PARAM>\n"sv);
    m_Param->AppendXML(out);
    text::AppendPieces(out, "</PARAM>\n<STATUS>"sv, Value(m_Status1), "</STATUS>\n<STATUS>"sv,
                       Value(m_Status2), "</STATUS>\n</CARD>\n"sv);
    pos = CTrElmt::kAtEnd;
}

void CTrCard::SetAttributByName(std::string name, std::string value) {
    SetAttributFromFile(name, value);
}

void CTrCard::SetAttributFromFile(std::string_view name, std::string_view value) {
    if (name == "NAME") {
        m_Kind = ValidateCardKind(text::LeadingNumber(value));
    } else if (name == "CALLER") {
        m_Caller.emplace(value);
    } else if (name == "RECIPIENT") {
        m_Recipient.emplace(value);
    } else if (name == "DATE_HOUR") {
        // Overlays the start of the field; what the value does not cover stays.
        const std::size_t length = std::min(value.size(), kDateWidth);
        std::memcpy(m_DateHour, value.data(), length);
        m_DateHour[kDateWidth] = '\0';
    }
}

void CTrCard::XMLLoad(TraceStream& stream) {
    TraceDecoder decoder;
    CardRecord record;
    decoder.Decode(stream, record);
    Load(record);
}

void CTrCard::LoadWith(TraceDecoder& decoder, TraceStream& stream) {
    Load(decoder.DecodeCard(stream));
}

void CTrCard::Load(const CardRecord& record) {
    const sesmark::Card& card = record.card;
    if (record.hasKind)
        m_Kind = card.type;
    if (record.hasCaller)
        m_Caller.emplace(card.caller);
    if (record.hasRecipient)
        m_Recipient.emplace(card.recipient);
    // The stored values overlay the start of the field; what they do not cover stays.
    std::memcpy(m_DateHour, record.dateField, record.dateCovered);
    m_DateHour[kDateWidth] = '\0';
    if (!card.status.empty())
        m_Status1 = card.status.front();
    if (card.status.size() > 1)
        m_Status2 = card.status.back();
    if (!record.hasParam)
        return;
    std::unique_ptr<CTrParam> l_Param = ParamToLoad();
    if (!l_Param)
        return; // a kind without parameter class skips its PARAM
    // The catalogue numbered each line by the class of the stored kind, which
    // is the parameter's class when the card took its kind from the file.
    for (std::size_t i = record.lastParamLines; i < card.parameters.size(); ++i) {
        const sesmark::Parameter& line = card.parameters[i];
        if (record.hasKind) {
            if (line.number >= 0)
                l_Param->SetAttribut(line.number, line.value);
            continue;
        }
        const int index = l_Param->IndexOfTag(line.tag);
        if (index < l_Param->GetNbAttr())
            l_Param->SetAttribut(l_Param->NAttrAt(index), line.value);
    }
    if (record.lastParamFrames < card.frames.size()) {
        const int index = l_Param->IndexOfTag("COMTRAME");
        if (index < l_Param->GetNbAttr())
            for (std::size_t i = record.lastParamFrames; i < card.frames.size(); ++i)
                l_Param->SetAttribut(l_Param->NAttrAt(index), card.frames[i]);
    }
    m_Param = std::move(l_Param);
}
