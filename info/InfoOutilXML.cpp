#include <sesmark/InfoOutilXML.h>

#include "host/SetupFile.h"
#include "host/ToolUserInfo.h"
#include "platform/FileOps.h"

const char InfoOutilXML::m_sPatron[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
                                       "<!DOCTYPE  Outil SYSTEM \"infoOutil.dtd\">\n"
                                       "<OUTIL code='01'>\n"
                                       "<NUM_SERIE>%s</NUM_SERIE>\n"
                                       "<VERSION majeure=\"%s\" mineure=\"%s\"/>\n"
                                       "<CD>%s</CD>\n"
                                       "</OUTIL>\n";

InfoOutilXML::InfoOutilXML() : m_Document(m_sPatron) {
    ResolveSetupPath("PathPreservedFiles=", std::string(), m_FilePath);
    m_FilePath += "InfoTool.xml";
}

InfoOutilXML::~InfoOutilXML() = default;

namespace {

// The major and minor versions and the CD version from the tool's version file
// ("FichierVersionHD=" of the setup file). Without a point in "VSOFT" the
// major and minor versions stay as they were.
void ReadVersions(std::string& p_Majeure, std::string& p_Mineure, std::string& p_CD) {
    std::string versionFile;
    ResolveSetupPath("FichierVersionHD=", std::string(), versionFile);
    const std::string version = FindStringInFile(versionFile, "VSOFT").substr(0, 10);
    const std::size_t point = version.find('.');
    if (point != std::string::npos) {
        p_Majeure = version.substr(0, point);
        p_Mineure = version.substr(point + 1);
    }
    p_CD = FindStringInFile(versionFile, "VSOFTVISU").substr(0, 256);
}

} // namespace

void InfoOutilXML::setValue() {
    ToolUserInfo user{std::string()};
    user.Load();
    m_NumSerie = user.Get(ToolUserInfo::SerialNumber);
    ReadVersions(m_VersionMajeure, m_VersionMineure, m_VersionCD);
    setConforme();
    copyToFile();
}

void InfoOutilXML::setValue(const std::string& p_Serial) {
    m_NumSerie = p_Serial;
    ReadVersions(m_VersionMajeure, m_VersionMineure, m_VersionCD);
    setConforme();
    copyToFile();
}

void InfoOutilXML::setValue(const std::string& p_Serial, const std::string& p_Majeure,
                            const std::string& p_Mineure, const std::string& p_CD) {
    m_NumSerie = p_Serial;
    m_VersionMajeure = p_Majeure;
    m_VersionMineure = p_Mineure;
    m_VersionCD = p_CD;
    setConforme();
    copyToFile();
}

void InfoOutilXML::setConforme() {
    if (m_NumSerie.size() > 10)
        m_NumSerie.resize(10);
    if (m_VersionMajeure.size() > 5)
        m_VersionMajeure.resize(5);
    if (m_VersionMineure.size() > 5)
        m_VersionMineure.resize(5);
    if (m_VersionCD.size() > 256)
        m_VersionCD.resize(256);
}

void InfoOutilXML::copyToFile() {
    // Every writing starts again from the template, and the placeholders are
    // filled in one pass over it: a value is never searched for "%s" itself.
    const std::string* const values[] = {&m_NumSerie, &m_VersionMajeure, &m_VersionMineure,
                                         &m_VersionCD};
    const std::string patron(m_sPatron);
    m_Document.clear();
    std::size_t next = 0, from = 0;
    for (std::size_t at; next < 4 && (at = patron.find("%s", from)) != std::string::npos;) {
        m_Document.append(patron, from, at - from);
        m_Document += *values[next++];
        from = at + 2;
    }
    m_Document.append(patron, from, std::string::npos);

    // The old file or the new one after a crash, never a cut one.
    FileOps::WriteAtomically(m_FilePath, m_Document);
}
