#include "TrManage/CTrInfo.h"

#include "TrManage/TraceDecoder.h"
#include "TrManage/XmlClean.h"
#include "platform/Text.h"
#include "platform/TraceStream.h"

#include <algorithm>
#include <cstring>

FixedValue::FixedValue(int width)
    : m_Width(std::max(width, 0)),
      m_Buffer(std::make_unique<char[]>(static_cast<std::size_t>(m_Width) + 1)) {
    std::memset(m_Buffer.get(), ' ', static_cast<std::size_t>(m_Width));
    m_Buffer[static_cast<std::size_t>(m_Width)] = '\0';
}

FixedValue::FixedValue(const FixedValue& other) : FixedValue(other.m_Width) {
    std::memcpy(m_Buffer.get(), other.m_Buffer.get(), static_cast<std::size_t>(m_Width) + 1);
}

FixedValue& FixedValue::operator=(const FixedValue& other) {
    if (this != &other) {
        FixedValue copy(other);
        m_Width = copy.m_Width;
        m_Buffer = std::move(copy.m_Buffer);
    }
    return *this;
}

void FixedValue::Set(const std::string& text) {
    // The text counts up to its first NUL, as a character buffer would hold it.
    const std::size_t width = static_cast<std::size_t>(m_Width);
    const std::size_t length = std::min(width, strnlen(text.c_str(), text.size()));
    std::memcpy(m_Buffer.get(), text.data(), length);
    std::memset(m_Buffer.get() + length, ' ', width - length);
    m_Buffer[width] = '\0';
}

std::string FixedValue::Trimmed() const {
    return std::string(
        text::TrimRight(std::string_view(m_Buffer.get(), static_cast<std::size_t>(m_Width)), " "));
}

bool FixedValue::IsBlank() const {
    return std::all_of(m_Buffer.get(), m_Buffer.get() + m_Width, [](char c) { return c == ' '; });
}

void FixedValue::Clean() {
    if (IsXMLClean(m_Buffer.get()))
        return;
    const std::size_t width = static_cast<std::size_t>(m_Width);
    CleanXMLBuffer(m_Buffer.get(), width + 1);
    // The width belongs to the attribute, not to the cleaned text: a replacement
    // that came out shorter (an empty phrase text removes each "<") is padded
    // back, so that the block keeps its length and an in-place rewrite stays
    // inside the block's own bytes.
    const std::size_t length = strnlen(m_Buffer.get(), width);
    std::memset(m_Buffer.get() + length, ' ', width - length);
    m_Buffer[width] = '\0';
}

std::string FixedValue::AsWritten(const std::string& text, int width) {
    FixedValue value(width);
    value.Set(text);
    value.Clean();
    return value.Text();
}

void CTrInfo::AppendAttribute(std::string& xml, std::string_view lead, std::string_view name,
                              std::string_view value) {
    xml.append(lead);
    xml.append(name);
    xml.append("=\"");
    xml.append(value);
    xml.append("\"\n");
}

void CTrInfo::LoadElement(TraceDecoder& decoder, TraceStream& stream, long stepBack,
                          const std::string& name) {
    std::vector<sesmark::Attribute> attributes;
    decoder.DecodeBlock(stream, stepBack, name, attributes);
    for (sesmark::Attribute& attribute : attributes)
        SetAttributByName(std::move(attribute.name), std::move(attribute.value));
}
