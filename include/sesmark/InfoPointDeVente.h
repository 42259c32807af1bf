/// @file
/// The point-of-sale record InfoPointDeVente ("infopdv.xml").

/// @class InfoPointDeVente
/// The point-of-sale record: the identity of the workshop that uses the tool,
/// its device options and its service numbers. It lives in "infopdv.xml" in the
/// tool's preserved-files directory, one "<key>value</key>" line per field; the
/// host loads it, edits it, saves it, and can push its address part into the
/// workplace block of a stored trace. A text set through a setter has its line
/// ends and other control characters replaced by blanks, so that it reads back
/// as set and keeps its length in the file and in the trace. A "<" in a value
/// is stored as "&lt;" (and an "&" that would read as "&lt;" or "&amp;" as
/// "&amp;"), so that every value reads back as saved.
#pragma once

#include <sesmark/export.h>

#include <string>

class SESMARK_API InfoPointDeVente {
public:
    /// Loads "infopdv.xml" from the preserved-files directory ("PathPreservedFiles="
    /// of the setup file); then takes the version level from "\version.txt"
    /// (VSOFTVISU) and the modem type from "tele.ini" ([TELE_ASSISTANCE] INTERFACE,
    /// at most 4 characters) in place of those the file holds.
    InfoPointDeVente();
    ~InfoPointDeVente();

    /// Reads a point-of-sale file into the fields; lines of any length. A line
    /// whose tags are missing or do not match is ignored. Fields the file does
    /// not name keep their values. 1 read, 0 not readable (the record is then
    /// marked empty).
    int Charger_(const std::string& p_Path);
    /// Writes the file: "DateModif" and "HeureModif" of now, then every field.
    /// The old file is replaced only by a complete new one; a file that cannot
    /// be written is left as it was, without report.
    void SauveGarder();
    /// Rewrites the workplace lines of a stored trace with the record's address
    /// part (post-office box, dialling prefix and country included), each value
    /// whole and padded with blanks to at least 30 characters; every other byte
    /// stays. 1 done, and the record's fields written are then cleaned as
    /// cleanData does; -1 not possible: the trace and the record are then left
    /// as they were (the trace being recorded is refused).
    int SauveGarder_Trace(const std::string& p_TracePath);
    /// Makes the fields written into traces safe for the trace document.
    void cleanData();
    /// Now, as 8 digits (year, month, day) and 6 digits (hour, minute, second).
    void DateHeure(std::string& p_Date, std::string& p_Heure) const;
    /// The line text "<key>value</key>", without line end.
    std::string ecrit_string(const std::string& p_Key, const std::string& p_Value) const;
    /// The line text "<key>value</key>" of a number, without line end.
    std::string ecrit_int(const std::string& p_Key, int p_Value) const;
    /// 1 when the file could not be read.
    int EstVide() const;
    /// PPI date, a blank and PPI serial number (kept in the record).
    const std::string& GetPPISerialDate();

    /// The full path of "infopdv.xml".
    const std::string& GetFilePath() const;

    ///@{
    /// "CodeClient": the workshop's customer code.
    const std::string& GetClientCode() const;
    void SetClientCode(const std::string& p_Value);
    ///@}

    ///@{
    /// "Pays": the country code ("FR").
    const std::string& GetCountry() const;
    void SetCountry(const std::string& p_Value);
    ///@}

    ///@{
    /// "Langue": the language code ("fr").
    const std::string& GetLanguage() const;
    void SetLanguage(const std::string& p_Value);
    ///@}

    ///@{
    /// "TypeClient": the kind of customer ("AG").
    const std::string& GetClientType() const;
    void SetClientType(const std::string& p_Value);
    ///@}

    ///@{
    /// "RaisonSociale": the trade name.
    const std::string& GetCorporateName() const;
    void SetCorporateName(const std::string& p_Value);
    ///@}

    ///@{
    /// "Adresse": the street address.
    const std::string& GetAddress() const;
    void SetAddress(const std::string& p_Value);
    ///@}

    ///@{
    /// "CodePostal": the postcode.
    const std::string& GetZipCode() const;
    void SetZipCode(const std::string& p_Value);
    ///@}

    ///@{
    /// "BoitePostale": the post-office box.
    const std::string& GetPOBox() const;
    void SetPOBox(const std::string& p_Value);
    ///@}

    ///@{
    /// "Ville": the city.
    const std::string& GetCity() const;
    void SetCity(const std::string& p_Value);
    ///@}

    ///@{
    /// "Interlocuteur": the contact person.
    const std::string& GetInterlocutor() const;
    void SetInterlocutor(const std::string& p_Value);
    ///@}

    ///@{
    /// "PrefixeInternational": the international dialling prefix.
    const std::string& GetPrefixNumberCountry() const;
    void SetPrefixNumberCountry(const std::string& p_Value);
    ///@}

    ///@{
    /// "TelephoneCT": the telephone number.
    const std::string& GetPhoneNumber() const;
    void SetPhoneNumber(const std::string& p_Value);
    ///@}

    ///@{
    /// "FaxCT": the fax number.
    const std::string& GetFaxNumber() const;
    void SetFaxNumber(const std::string& p_Value);
    ///@}

    ///@{
    /// "Email": the e-mail address.
    const std::string& GetEmail() const;
    void SetEmail(const std::string& p_Value);
    ///@}

    ///@{
    /// "TypeAppareil": the device type, an integer.
    int GetDeviceType() const;
    void SetDeviceType(int p_Value);
    ///@}

    ///@{
    /// "OptionImprimante": a printer is present, 0 or 1.
    int GetOptionImprimante() const;
    void SetOptionImprimante(int p_Value);
    ///@}

    ///@{
    /// "OptionClavier": a keyboard is present, 0 or 1.
    int GetOptionClavier() const;
    void SetOptionClavier(int p_Value);
    ///@}

    ///@{
    /// "IdentifiantPC": the identifier of the workshop's computer.
    const std::string& GetIdentifiantPC() const;
    void SetIdentifiantPC(const std::string& p_Value);
    ///@}

    ///@{
    /// "NiveauVersion": the version level; loading takes it from "\\version.txt" (VSOFTVISU).
    const std::string& GetVersionLevel() const;
    void SetVersionLevel(const std::string& p_Value);
    ///@}

    ///@{
    /// "TypeModem": the modem type; loading takes it from "tele.ini".
    const std::string& GetModemType() const;
    void SetModemType(const std::string& p_Value);
    ///@}

    ///@{
    /// "InitDorrant": the remote-service initialisation text.
    const std::string& GetInitDorrant() const;
    void SetInitDorrant(const std::string& p_Value);
    ///@}

    ///@{
    /// "TelHTDorrant": the remote service's voice number.
    const std::string& GetPhoneNumberVoiceDorrant() const;
    void SetPhoneNumberVoiceDorrant(const std::string& p_Value);
    ///@}

    ///@{
    /// "TelDorrant": the remote service's data number.
    const std::string& GetPhoneNumberDataDorrant() const;
    void SetPhoneNumberDataDorrant(const std::string& p_Value);
    ///@}

    ///@{
    /// "SAVBrenix": the after-sales service.
    const std::string& GetSAVBrenix() const;
    void SetSAVBrenix(const std::string& p_Value);
    ///@}

    ///@{
    /// "TelSAVBrenix": the after-sales service's number.
    const std::string& GetPhoneNumberSAVBrenix() const;
    void SetPhoneNumberSAVBrenix(const std::string& p_Value);
    ///@}

    ///@{
    /// "VersionFirmwareCarteQZ": the firmware version of the interface card.
    const std::string& GetVersionFirmwareQZ() const;
    void SetVersionFirmwareQZ(const std::string& p_Value);
    ///@}

    ///@{
    /// "PPISerialNumber": the PPI serial number.
    const std::string& GetPPISerialNumber() const;
    void SetPPISerialNumber(const std::string& p_Value);
    ///@}

    ///@{
    /// "PPIDate": the PPI date.
    const std::string& GetPPIDate() const;
    void SetPPIDate(const std::string& p_Value);
    ///@}

    ///@{
    /// "TelephoneTech": the technician's telephone number.
    const std::string& GetTelephoneTech() const;
    void SetTelephoneTech(const std::string& p_Value);
    ///@}

private:
    std::string m_FilePath;
    int m_EstVide = 1;
    std::string m_ClientCode;
    std::string m_Country;
    std::string m_Language;
    std::string m_ClientType;
    std::string m_CorporateName;
    std::string m_Address;
    std::string m_ZipCode;
    std::string m_POBox;
    std::string m_City;
    std::string m_Interlocutor;
    std::string m_PrefixNumberCountry;
    std::string m_PhoneNumber;
    std::string m_FaxNumber;
    std::string m_Email;
    int m_DeviceType = 0;
    int m_OptionImprimante = 0;
    int m_OptionClavier = 0;
    std::string m_IdentifiantPC;
    std::string m_VersionLevel;
    std::string m_ModemType;
    std::string m_InitDorrant;
    std::string m_PhoneNumberVoiceDorrant;
    std::string m_PhoneNumberDataDorrant;
    std::string m_SAVBrenix;
    std::string m_PhoneNumberSAVBrenix;
    std::string m_VersionFirmwareQZ;
    std::string m_PPISerialNumber;
    std::string m_PPIDate;
    std::string m_TelephoneTech;
    std::string m_PPISerialDate;
};
