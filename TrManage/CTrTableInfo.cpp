#include "TrManage/CTrTableInfo.h"

#include "TrManage/TraceDecoder.h"

#include "platform/Text.h"

#include <cstring>

std::string InfoLine::Text(const std::string& value) const {
    return std::string(lead) + name + "=\"" + FixedValue::AsWritten(value, width) + "\"";
}

std::string InfoLine::Key() const {
    return std::string(text::Trim(std::string(lead) + name));
}

const InfoLine* InfoLayout::Find(std::string_view name) const {
    for (const InfoLine& line : lines)
        if (name == line.name)
            return &line;
    return nullptr;
}

std::size_t InfoLayout::TextLength() const {
    std::size_t length = 3; // "/>" and its line feed
    // A lead of one blank, the name VIN and width 17 give 1 + 3 + 2 + 17 + 2 = 25.
    for (const InfoLine& line : lines)
        length += std::strlen(line.lead) + std::strlen(line.name) + 2 +
                  static_cast<std::size_t>(line.width) + 2; // '="' ... '"' and the line feed
    return length;
}

CTrTableInfo::CTrTableInfo(const InfoLayout& layout) : m_Layout(&layout) {
    m_Values.reserve(layout.lines.size());
    // Rows numbered 2, 0, 1 are stored second row first, then third, then first. The numbers must
    // run from 0 without gaps or repeats, or Value(n) would reach another attribute's value or run
    // past the end.
    for (std::size_t n = 0; n < layout.lines.size(); ++n)
        for (const InfoLine& line : layout.lines)
            if (line.number == static_cast<int>(n))
                m_Values.emplace_back(line.width);
}

std::string CTrTableInfo::Render(bool withValues) {
    std::string xml;
    for (const InfoLine& line : m_Layout->lines) {
        FixedValue& value = Value(line.number);
        if (withValues) {
            value.Clean();
            AppendAttribute(xml, line.lead, line.name, value.Text());
        } else {
            AppendAttribute(xml, line.lead, line.name,
                            std::string(static_cast<std::size_t>(value.Width()), ' '));
        }
    }
    xml += "/>\n";
    return xml;
}

std::string CTrTableInfo::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render(m_Layout->firstFormHoldsValues);
}

std::string CTrTableInfo::XMLFormat(long& pos) {
    pos = m_Position;
    return Render(true);
}

void CTrTableInfo::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < Count(); ++n) {
        std::string text;
        // An attribute the other block does not give keeps its present value here.
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrTableInfo::SetAttribut(int n, const std::string& value) {
    if (n >= 0 && n < Count())
        SetFixedValue(Value(n), value);
}

int CTrTableInfo::GetAttribut(int n, std::string& value) {
    // Out of range, the caller's text stays untouched.
    if (n < 0 || n >= Count())
        return 0;
    value = GetTrimmedValue(Value(n));
    return 1;
}

void CTrTableInfo::XMLLoad(TraceStream& stream) {
    TraceDecoder decoder;
    LoadWith(decoder, stream);
}

void CTrTableInfo::LoadWith(TraceDecoder& decoder, TraceStream& stream) {
    LoadElement(decoder, stream, m_Layout->stepBack, m_Layout->element);
}

void CTrTableInfo::SetAttributByName(std::string name, std::string value) {
    // A name that no row carries is ignored.
    for (const InfoLine& line : m_Layout->lines)
        if (name == line.name) {
            SetAttribut(line.number, value);
            return;
        }
}
