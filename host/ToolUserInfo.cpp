/*
 * Holds the tool user's fields in memory, filled from an ini file. The constructor just keeps the
 * source, so fields are empty until Load, which also overwrites earlier Set values; Set does not
 * write to the file.
 */
#include "host/ToolUserInfo.h"

#include "host/IniFile.h"
#include "host/ToolDir.h"

namespace {
// Key of each field in "[ToolUser]" of "\ToolUser.ini", by index.
constexpr const char* kKeys[ToolUserInfo::FieldCount] = {
    "",
    "UserName",
    "CustomerCode",
    "CustomerType",
    "Country",
    "TradeName",
    "Address",
    "PostCode",
    "City",
    "Contact",
    "Telephone",
    "Fax",
    "Email",
    "Language",
    "SoftwareVersion",
    "SerialPart1",
    "SerialPart2",
    "PostBox",
    "DialPrefix",
    "SerialNumber",
};
constexpr const char* kSection = "ToolUser";
} // namespace

ToolUserInfo::ToolUserInfo(const std::string& source) : m_Source(source) {}

const char* ToolUserInfo::KeyOf(int field) {
    // kKeys must follow the Field numbering, its entry 0 being a filler. A list shorter than
    // FieldCount still compiles, with null pointers at its end.
    return field > 0 && field < FieldCount ? kKeys[field] : "";
}

void ToolUserInfo::Load() {
    const std::string path = m_Source.empty() ? ResolveToolFile("\\ToolUser.ini") : m_Source;
    for (int i = 1; i < FieldCount; ++i)
        m_Fields[i] = IniFile::Read(path, kSection, kKeys[i], std::string());
}

const std::string& ToolUserInfo::Get(int field) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string kEmpty;
    return field > 0 && field < FieldCount ? m_Fields[field] : kEmpty;
}

void ToolUserInfo::Set(int field, const std::string& value) {
    if (field > 0 && field < FieldCount)
        m_Fields[field] = value;
}
