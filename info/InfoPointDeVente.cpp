#include <sesmark/InfoPointDeVente.h>

#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrInfo.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/LocalTime.h"
#include "TrManage/TraceLineRewriter.h"
#include "TrManage/XmlClean.h"
#include "host/IniFile.h"
#include "host/SetupFile.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include <climits>
#include <cstdlib>

namespace {

// Every field stored in "infopdv.xml", in the order written: key, member, kind.
#define SESMARK_PDV_FIELDS(X)                                                                      \
    X("CodeClient", m_ClientCode, kText)                                                           \
    X("Pays", m_Country, kText)                                                                    \
    X("Langue", m_Language, kText)                                                                 \
    X("TypeClient", m_ClientType, kText)                                                           \
    X("RaisonSociale", m_CorporateName, kText)                                                     \
    X("Adresse", m_Address, kText)                                                                 \
    X("CodePostal", m_ZipCode, kText)                                                              \
    X("BoitePostale", m_POBox, kText)                                                              \
    X("Ville", m_City, kText)                                                                      \
    X("Interlocuteur", m_Interlocutor, kText)                                                      \
    X("PrefixeInternational", m_PrefixNumberCountry, kText)                                        \
    X("TelephoneCT", m_PhoneNumber, kText)                                                         \
    X("FaxCT", m_FaxNumber, kText)                                                                 \
    X("Email", m_Email, kText)                                                                     \
    X("TypeAppareil", m_DeviceType, kNumber)                                                       \
    X("OptionImprimante", m_OptionImprimante, kOption)                                             \
    X("OptionClavier", m_OptionClavier, kOption)                                                   \
    X("IdentifiantPC", m_IdentifiantPC, kText)                                                     \
    X("NiveauVersion", m_VersionLevel, kText)                                                      \
    X("TypeModem", m_ModemType, kText)                                                             \
    X("InitDorrant", m_InitDorrant, kText)                                                         \
    X("TelHTDorrant", m_PhoneNumberVoiceDorrant, kText)                                            \
    X("TelDorrant", m_PhoneNumberDataDorrant, kText)                                               \
    X("SAVBrenix", m_SAVBrenix, kText)                                                             \
    X("TelSAVBrenix", m_PhoneNumberSAVBrenix, kText)                                               \
    X("VersionFirmwareCarteQZ", m_VersionFirmwareQZ, kText)                                        \
    X("PPISerialNumber", m_PPISerialNumber, kText)                                                 \
    X("PPIDate", m_PPIDate, kText)                                                                 \
    X("TelephoneTech", m_TelephoneTech, kText)

// Decides how Charger_ converts a value: kText copies it, kNumber takes its leading number,
// kOption reduces that number to 0 or 1. Writing does not look at the kind.
enum Kind { kText, kNumber, kOption };

// One field of a record, reached through a pointer into that record.
struct Field {
    const char* key;
    Kind kind;
    // One of the two pointers is set, the other null. SauveGarder goes by the pointer and Charger_
    // by the kind, so a table row must pair kText with a string member and the other kinds with an
    // int, or loading would write through null.
    std::string* text;
    int* number;
};
// The member's type picks the overload: the row of m_ClientCode comes here, the row of
// m_DeviceType goes to the int one. The result points into the record and must not outlive it.
Field MakeField(const char* key, Kind kind, std::string& text) {
    return {key, kind, &text, nullptr};
}
Field MakeField(const char* key, Kind kind, int& number) {
    return {key, kind, nullptr, &number};
}

// The rows name members without an object, so the table can only be expanded inside a member
// function.
#define SESMARK_PDV_AS_FIELD(key, member, kind) MakeField(key, kind, member),

// No row of the table has this key, so a rejected line matches no field in Charger_ and changes
// nothing.
const char* const kInvalidLine = "LIGNE_INVALIDE";

// The least width of a value in a workplace line rewritten from the record.
constexpr std::size_t kTraceValueWidth = 30;

// A "<" cannot stand in a value of the file: the value of a line ends at its
// first "<". It is written "&lt;", and read back as "<". An "&" is written "&amp;"
// only where it would otherwise read back as one of these two forms, so every
// other value is written exactly as it is and reads the same to any reader
// of the file.
constexpr std::string_view kLessThan = "&lt;";
constexpr std::string_view kAmpersand = "&amp;";

std::string EscapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view rest = value.substr(i);
        if (value[i] == '<')
            out += kLessThan;
        else if (value[i] == '&' && (rest.starts_with(kLessThan) || rest.starts_with(kAmpersand)))
            out += kAmpersand;
        else
            out += value[i];
    }
    return out;
}

std::string UnescapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        const std::string_view rest = value.substr(i);
        if (rest.starts_with(kLessThan)) {
            out += '<';
            i += kLessThan.size();
        } else if (rest.starts_with(kAmpersand)) {
            out += '&';
            i += kAmpersand.size();
        } else {
            out += value[i++];
        }
    }
    return out;
}

// Splits a line "<key>value</key>" into key and value. A line without "<" or
// ">", or whose closing tag does not name the key, gives "LIGNE_INVALIDE" for
// both. Only positions inside the line are ever looked at.
void SplitLine(const std::string& line, std::string& key, std::string& value) {
    // Set before any test, so that an early return leaves no key or value from the line before;
    // Charger_ passes the same two strings each time.
    key = value = kInvalidLine;
    const std::size_t open = line.find('<');
    const std::size_t close = line.find('>');
    // With the ">" behind the "<", close is at least 1 and the "close - 1" below cannot wrap
    // round.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return;
    // The key runs from behind the "<" for as many characters as the ">" stands
    // from the line's start, less one: the text between the two when the line
    // begins with its "<", as every line written by SauveGarder does.
    const std::string name = line.substr(open + 1, close - 1);
    // In "<Ville>Paris</Ville>" close is 6 and end is 12: the tail is "Ville>" and the value is
    // the 5 characters from position 7. The size test is needed because substr throws when its
    // start lies beyond the end of the line.
    const std::size_t end = line.find('<', close + 1);
    if (end == std::string::npos || end + 2 > line.size())
        return;
    // The closing tag: the text behind "<" and the character after it ("/"),
    // less its last character (">").
    const std::string tail = line.substr(end + 2);
    // The empty test has to come first, as "tail.size() - 1" would wrap round for an empty tail.
    if (tail.empty() || tail.compare(0, tail.size() - 1, name) != 0 ||
        tail.size() - 1 != name.size())
        return;
    key = name;
    value = line.substr(close + 1, end - close - 1);
}

} // namespace

InfoPointDeVente::InfoPointDeVente() {
    std::string directory;
    ResolveSetupPath("PathPreservedFiles=", std::string(), directory);
    // No separator is added, here or for "tele.ini" below, so the directory must end with its own.
    m_FilePath = directory + "infopdv.xml";
    // Clears away temporary files left by processes that ended before their rename; those of
    // processes still running are kept.
    FileOps::RemoveStaleTemporariesBeside(m_FilePath);
    // Has to come before the two reads below: the file holds "NiveauVersion" and "TypeModem" as
    // well, and loading it later would put the remembered values back. The result can be dropped
    // because EstVide keeps it.
    Charger_(m_FilePath);
    // The tool's own version and modem, not what the file remembers.
    ReadSetupValue("\\version.txt", "VSOFTVISU", std::string(), m_VersionLevel);
    m_ModemType =
        GetProfileString(directory + "tele.ini", "TELE_ASSISTANCE", "INTERFACE", std::string(), 4);
}

InfoPointDeVente::~InfoPointDeVente() = default;

int InfoPointDeVente::Charger_(const std::string& p_Path) {
    std::string content;
    if (!FileOps::ReadAll(p_Path, content)) {
        m_EstVide = 1;
        return 0;
    }
    m_EstVide = 0;
    const Field fields[] = {SESMARK_PDV_FIELDS(SESMARK_PDV_AS_FIELD)};
    std::string key, value;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t nl = content.find('\n', start);
        if (nl == std::string::npos)
            nl = content.size();
        std::string line = content.substr(start, nl - start);
        start = nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // a file written with CRLF line ends
        SplitLine(line, key, value);
        for (const Field& f : fields) {
            if (key != f.key)
                continue;
            if (f.kind == kText)
                *f.text = UnescapeValue(value);
            else if (f.kind == kNumber)
                *f.number = text::LeadingNumber(value);
            else
                *f.number = text::LeadingNumber(value) != 0 ? 1 : 0;
            break;
        }
    }
    return 1;
}

void InfoPointDeVente::SauveGarder() {
    std::string date, heure;
    DateHeure(date, heure);
    std::string content = ecrit_string("DateModif", date) + "\n";
    content += ecrit_string("HeureModif", heure) + "\n";
    const Field fields[] = {SESMARK_PDV_FIELDS(SESMARK_PDV_AS_FIELD)};
    for (const Field& f : fields)
        content +=
            (f.text ? ecrit_string(f.key, EscapeValue(*f.text)) : ecrit_int(f.key, *f.number)) +
            "\n";
    // A complete new file or the old one, never a half-written one.
    FileOps::WriteAtomically(m_FilePath, content);
}

int InfoPointDeVente::SauveGarder_Trace(const std::string& p_TracePath) {
    const std::string recording =
        g_pTraceManager ? g_pTraceManager->RecordingTracePath() : std::string();

    // The fields written into the workplace lines, in the order of the block's
    // layout (attribute numbers 0 to 10), cleaned in copies: the record itself
    // is cleaned only once the trace has been rewritten, so a refused call
    // leaves it as it was.
    const std::string* const fields[] = {&m_CorporateName,
                                         &m_Address,
                                         &m_ZipCode,
                                         &m_POBox,
                                         &m_City,
                                         &m_Interlocutor,
                                         &m_PrefixNumberCountry,
                                         &m_PhoneNumber,
                                         &m_FaxNumber,
                                         &m_Country,
                                         &m_Language};
    const auto Cleaned = [](std::string value) {
        if (!IsXMLClean(value))
            CleanXMLValue(value);
        return value;
    };
    struct Replacement {
        std::string key;
        std::string text;
    };
    std::vector<Replacement> replacements;
    // Each line is the block's lead and name with the whole value, padded to at
    // least the block's width: POSTBOX, INTERNATIONAL and COUNTRY too, which
    // the recorder writes empty. A line may so grow longer than the recorder
    // writes it; the trace is rewritten whole, so nothing after it is harmed.
    const auto Add = [&](const char* lead, const char* name, const std::string& value) {
        std::string text = std::string(lead) + name + "=\"" + value;
        if (value.size() < kTraceValueWidth)
            text.append(kTraceValueWidth - value.size(), ' ');
        text += '"';
        replacements.push_back({std::string(text::Trim(std::string(lead) + name)), text});
    };
    const InfoLayout& layout = CTrIPdV::Layout();
    for (const InfoLine& line : layout.lines)
        if (line.number >= 0 && line.number < static_cast<int>(std::size(fields)))
            Add(line.lead, line.name, Cleaned(*fields[line.number]));
    // The firmware version goes to a line of its own name, with the lead of
    // the block's VERSIONPPI line.
    if (const InfoLine* version = layout.Find("VERSIONPPI"))
        Add(version->lead, "VERSION_CARTE_QZ", Cleaned(m_VersionFirmwareQZ));

    const int result = TraceLineRewriter::Rewrite(p_TracePath, recording, [&](std::string& text) {
        // The header ends the lines to examine; the rest is copied as it is.
        const bool more = text::Trim(text) != "</INFO>";
        std::string name;
        if (TraceLineRewriter::NameBeforeEquals(text, name)) {
            for (const Replacement& r : replacements) {
                if (name == r.key) {
                    text = r.text;
                    break;
                }
            }
        }
        return more;
    });
    if (result == 1)
        cleanData();
    return result;
}

// Covers the eleven values of the workplace block and the firmware version, the ones
// SauveGarder_Trace writes; a value added there belongs in this list too. Other texts, such as
// m_Email, stay as they are.
void InfoPointDeVente::cleanData() {
    for (std::string* field : {&m_CorporateName, &m_Address, &m_ZipCode, &m_POBox, &m_City,
                               &m_Interlocutor, &m_PrefixNumberCountry, &m_PhoneNumber,
                               &m_FaxNumber, &m_Country, &m_Language, &m_VersionFirmwareQZ}) {
        if (!IsXMLClean(*field))
            CleanXMLValue(*field);
    }
}

// Gives the date as "yyyymmdd" and the time as "hhmmss", or leaves both empty when the clock text
// has another shape.
void InfoPointDeVente::DateHeure(std::string& p_Date, std::string& p_Heure) const {
    p_Date.clear();
    p_Heure.clear();
    // "dd/mm/yyyy hh:mm:ss"
    const std::string now = LocalTimeText19();
    // A blank at position 10 and a size of 19 leave 10 characters for the date and 8 for the time,
    // so that no substr below can start out of range.
    const std::size_t blank = now.find(' ');
    if (blank != 10 || now.size() != 19)
        return;
    const std::string date = now.substr(0, blank), time = now.substr(blank + 1);
    // Year from position 6, month from 3, day from 0; the time "08:05:09" becomes "080509".
    p_Date = date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
    p_Heure = time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2);
}

// The value goes in unchanged and SplitLine takes it out unchanged, so the two have to be altered
// together. The line end is left to the caller.
std::string InfoPointDeVente::ecrit_string(const std::string& p_Key,
                                           const std::string& p_Value) const {
    return "<" + p_Key + ">" + p_Value + "</" + p_Key + ">";
}

std::string InfoPointDeVente::ecrit_int(const std::string& p_Key, int p_Value) const {
    return ecrit_string(p_Key, std::to_string(p_Value));
}

// Tells how the last Charger_ went: 1 when the file could not be read. Setting fields or saving
// does not change it.
int InfoPointDeVente::EstVide() const {
    return m_EstVide;
}

// Joined anew at each call, so a reference kept from an earlier call shows new parts only after
// the next one. The blank is there even when both parts are empty.
const std::string& InfoPointDeVente::GetPPISerialDate() {
    m_PPISerialDate = m_PPIDate + " " + m_PPISerialNumber;
    return m_PPISerialDate;
}

const std::string& InfoPointDeVente::GetFilePath() const {
    return m_FilePath;
}

// Like the other text getters, returns a reference to the member itself: a later setter changes
// what the caller sees, and the reference ends with the object.
const std::string& InfoPointDeVente::GetClientCode() const {
    return m_ClientCode;
}
// The file holds one field per line. A line break inside a value would spread its field over two
// lines and SplitLine would reject both, which is why the text setters pass their value through
// ControlsToBlanks.
void InfoPointDeVente::SetClientCode(const std::string& p_Value) {
    m_ClientCode = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetCountry() const {
    return m_Country;
}
void InfoPointDeVente::SetCountry(const std::string& p_Value) {
    m_Country = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetLanguage() const {
    return m_Language;
}
void InfoPointDeVente::SetLanguage(const std::string& p_Value) {
    m_Language = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetClientType() const {
    return m_ClientType;
}
void InfoPointDeVente::SetClientType(const std::string& p_Value) {
    m_ClientType = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetCorporateName() const {
    return m_CorporateName;
}
void InfoPointDeVente::SetCorporateName(const std::string& p_Value) {
    m_CorporateName = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetAddress() const {
    return m_Address;
}
void InfoPointDeVente::SetAddress(const std::string& p_Value) {
    m_Address = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetZipCode() const {
    return m_ZipCode;
}
void InfoPointDeVente::SetZipCode(const std::string& p_Value) {
    m_ZipCode = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPOBox() const {
    return m_POBox;
}
void InfoPointDeVente::SetPOBox(const std::string& p_Value) {
    m_POBox = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetCity() const {
    return m_City;
}
void InfoPointDeVente::SetCity(const std::string& p_Value) {
    m_City = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetInterlocutor() const {
    return m_Interlocutor;
}
void InfoPointDeVente::SetInterlocutor(const std::string& p_Value) {
    m_Interlocutor = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPrefixNumberCountry() const {
    return m_PrefixNumberCountry;
}
void InfoPointDeVente::SetPrefixNumberCountry(const std::string& p_Value) {
    m_PrefixNumberCountry = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPhoneNumber() const {
    return m_PhoneNumber;
}
void InfoPointDeVente::SetPhoneNumber(const std::string& p_Value) {
    m_PhoneNumber = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetFaxNumber() const {
    return m_FaxNumber;
}
void InfoPointDeVente::SetFaxNumber(const std::string& p_Value) {
    m_FaxNumber = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetEmail() const {
    return m_Email;
}
void InfoPointDeVente::SetEmail(const std::string& p_Value) {
    m_Email = text::ControlsToBlanks(p_Value);
}

int InfoPointDeVente::GetDeviceType() const {
    return m_DeviceType;
}
// Stored without a range check, and saved as given.
void InfoPointDeVente::SetDeviceType(int p_Value) {
    m_DeviceType = p_Value;
}

int InfoPointDeVente::GetOptionImprimante() const {
    return m_OptionImprimante;
}
// Keeps the number as given: a 2 is returned as 2 by the getter and saved as 2, but comes back
// from the file as 1.
void InfoPointDeVente::SetOptionImprimante(int p_Value) {
    m_OptionImprimante = p_Value;
}

int InfoPointDeVente::GetOptionClavier() const {
    return m_OptionClavier;
}
void InfoPointDeVente::SetOptionClavier(int p_Value) {
    m_OptionClavier = p_Value;
}

const std::string& InfoPointDeVente::GetIdentifiantPC() const {
    return m_IdentifiantPC;
}
void InfoPointDeVente::SetIdentifiantPC(const std::string& p_Value) {
    m_IdentifiantPC = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetVersionLevel() const {
    return m_VersionLevel;
}
// Lasts for this object only: SauveGarder stores the value, but the next constructor reads the
// version from "version.txt" again after loading.
void InfoPointDeVente::SetVersionLevel(const std::string& p_Value) {
    m_VersionLevel = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetModemType() const {
    return m_ModemType;
}
// As with the version level, a saved value gives way to the one in "tele.ini" when the next object
// is made.
void InfoPointDeVente::SetModemType(const std::string& p_Value) {
    m_ModemType = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetInitDorrant() const {
    return m_InitDorrant;
}
void InfoPointDeVente::SetInitDorrant(const std::string& p_Value) {
    m_InitDorrant = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPhoneNumberVoiceDorrant() const {
    return m_PhoneNumberVoiceDorrant;
}
void InfoPointDeVente::SetPhoneNumberVoiceDorrant(const std::string& p_Value) {
    m_PhoneNumberVoiceDorrant = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPhoneNumberDataDorrant() const {
    return m_PhoneNumberDataDorrant;
}
void InfoPointDeVente::SetPhoneNumberDataDorrant(const std::string& p_Value) {
    m_PhoneNumberDataDorrant = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetSAVBrenix() const {
    return m_SAVBrenix;
}
void InfoPointDeVente::SetSAVBrenix(const std::string& p_Value) {
    m_SAVBrenix = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPhoneNumberSAVBrenix() const {
    return m_PhoneNumberSAVBrenix;
}
void InfoPointDeVente::SetPhoneNumberSAVBrenix(const std::string& p_Value) {
    m_PhoneNumberSAVBrenix = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetVersionFirmwareQZ() const {
    return m_VersionFirmwareQZ;
}
// Goes out under two names: "VersionFirmwareCarteQZ" in the saved file and VERSION_CARTE_QZ in a
// trace.
void InfoPointDeVente::SetVersionFirmwareQZ(const std::string& p_Value) {
    m_VersionFirmwareQZ = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPPISerialNumber() const {
    return m_PPISerialNumber;
}
// Does not touch the joined text; GetPPISerialDate picks the new number up at its next call.
void InfoPointDeVente::SetPPISerialNumber(const std::string& p_Value) {
    m_PPISerialNumber = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetPPIDate() const {
    return m_PPIDate;
}
void InfoPointDeVente::SetPPIDate(const std::string& p_Value) {
    m_PPIDate = text::ControlsToBlanks(p_Value);
}

const std::string& InfoPointDeVente::GetTelephoneTech() const {
    return m_TelephoneTech;
}
void InfoPointDeVente::SetTelephoneTech(const std::string& p_Value) {
    m_TelephoneTech = text::ControlsToBlanks(p_Value);
}
