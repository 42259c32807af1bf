#include "TrManage/CTrITr.h"

#include "host/IniFile.h"
#include "host/SetupFile.h"

CTrITr::CTrITr() {
    std::string value;
    ReadIniValue("\\Kelvamo.ini", "InfoTrace", "Version", value);
    SetFixedValue(m_VersionTrace, value);
    ReadSetupValue("\\version.txt", "VSOFTVISU", "Not Found", value);
    SetFixedValue(m_VersionCD, value);
}

CTrITr::CTrITr(const CTrITr& other) : CTrInfo(other) {
    SetFixedValue(m_VersionCD, other.m_VersionCD.Text());
    SetFixedValue(m_VersionTrace, other.m_VersionTrace.Text());
}

std::string CTrITr::Render() {
    m_VersionTrace.Clean();
    m_VersionCD.Clean();
    std::string xml;
    AppendAttribute(xml, "<VERSION ", "VERSION_TRACE", m_VersionTrace.Text());
    AppendAttribute(xml, "            ", "VERSION_CD", m_VersionCD.Text());
    xml += "/>\n";
    return xml;
}

std::string CTrITr::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render();
}

std::string CTrITr::XMLFormat(long& pos) {
    pos = m_Position;
    return Render();
}

void CTrITr::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < 2; ++n) {
        std::string text;
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrITr::SetAttribut(int n, const std::string& value) {
    if (n == 0)
        SetFixedValue(m_VersionCD, value);
    else if (n == 1)
        SetFixedValue(m_VersionTrace, value);
}

int CTrITr::GetAttribut(int n, std::string& value) {
    if (n == 0)
        value = GetTrimmedValue(m_VersionCD);
    else if (n == 1)
        value = GetTrimmedValue(m_VersionTrace);
    else
        return 0;
    return 1;
}

// The reader stands behind "<VERSION ", nine characters past the "<".
void CTrITr::XMLLoad(TraceStream& stream) {
    LoadElement(stream, 9, "VERSION");
}

void CTrITr::SetAttributByName(std::string name, std::string value) {
    if (name == "VERSION_TRACE")
        SetAttribut(1, value);
    else if (name == "VERSION_CD")
        SetAttribut(0, value);
}
