/// @file
/// The tool identity record InfoOutilXML ("InfoTool.xml").

/// @class InfoOutilXML
/// The tool identity file "InfoTool.xml" in the tool's preserved-files
/// directory: the tool's serial number, its software version (major and minor)
/// and the version of its software CD. The file is rebuilt completely from the
/// template m_sPatron at every writing.
#pragma once

#include <sesmark/export.h>

#include <string>

class SESMARK_API InfoOutilXML {
public:
    /// The document: an XML declaration, the doctype and the OUTIL element, with
    /// four "%s" that receive the serial number, the major version, the minor
    /// version and the CD version, in that order. Every line ends with "\n".
    static const char m_sPatron[];

    /// Every value empty; the file path is the preserved-files directory
    /// ("PathPreservedFiles=" of the setup file) followed by "InfoTool.xml".
    InfoOutilXML();
    ~InfoOutilXML();

    /// The values from the tool itself (the tool user's serial number; "VSOFT"
    /// and "VSOFTVISU" of the version file named by "FichierVersionHD="), then
    /// setConforme and copyToFile.
    void setValue();
    /// The serial number given, the versions from the version file as above.
    void setValue(const std::string& p_Serial);
    /// The four values given.
    void setValue(const std::string& p_Serial, const std::string& p_Majeure,
                  const std::string& p_Mineure, const std::string& p_CD);
    /// Cuts the values to their widths: serial number 10, versions 5 each, CD 256.
    void setConforme();
    /// Writes the file: the template with its placeholders filled, each value
    /// as it stands. Nothing is written, and nothing reported, when the file
    /// cannot be opened.
    void copyToFile();

private:
    std::string m_NumSerie;
    std::string m_VersionMajeure;
    std::string m_VersionMineure;
    std::string m_VersionCD;
    std::string m_FilePath;
    std::string m_Document;
};
