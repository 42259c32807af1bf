/// @file
/// The customer record InfoClient.

/// @class InfoClient
/// The customer record: the customer part of the trace being recorded (names,
/// the reported fault, the findings, the result, the warranty start date). It
/// keeps no storage of its own: it loads its values from the running trace's
/// customer block when it is created and writes them back into that block when
/// it is saved or destroyed. The block reaches the trace file at its next
/// refresh (at the latest when the trace ends). A text set through a setter has
/// its line ends and other control characters replaced by blanks.
#pragma once

#include <sesmark/export.h>

#include <string>

class SESMARK_API InfoClient {
public:
    /// The defaults, the path of the current trace file ("" without one), then
    /// the values of the customer block.
    InfoClient();
    /// The defaults; with a path that is not empty, that path and the values of
    /// the customer block.
    explicit InfoClient(const std::string& p_TracePath);
    /// The eleven values of another record (not its trace path); a null record
    /// gives the defaults.
    explicit InfoClient(InfoClient* p_Other);
    InfoClient(const InfoClient&) = delete;
    /// The eleven values of the other record; the trace path stays.
    InfoClient& operator=(const InfoClient& p_Other);
    /// Saves into the customer block.
    ~InfoClient();

    /// Loads the values from the running trace's customer block; without a
    /// block every text becomes empty.
    void Charger_Trace();
    /// Writes the values into the running trace's customer block (nothing
    /// without a block). Returns 1.
    int SauveGarder_Trace();

    ///@{
    /// NAME: the customer's last name.
    const std::string& GetLastName() const;
    void SetLastName(const std::string& p_Value);
    ///@}
    ///@{
    /// FIRSTNAME: the customer's first name.
    const std::string& GetFirstName() const;
    void SetFirstName(const std::string& p_Value);
    ///@}
    ///@{
    /// NOM_INTERLOCUTEUR: the name of the person the workshop dealt with.
    const std::string& GetNomInterlocuteur() const;
    void SetNomInterlocuteur(const std::string& p_Value);
    ///@}
    ///@{
    /// SECURITE: a safety matter, 1 or 0 (the block stores "1" for any value but 0).
    int GetSecurite() const;
    void SetSecurite(int p_Value);
    ///@}
    ///@{
    /// PANNE: the vehicle broke down, 1 or 0 (the block stores "1" for any value but 0).
    int GetPanne() const;
    void SetPanne(int p_Value);
    ///@}
    ///@{
    /// CONSTATATION: what the customer reported.
    const std::string& GetConstatation() const;
    void SetConstatation(const std::string& p_Value);
    ///@}
    ///@{
    /// DIAGNOSTIC_CAUSE: the cause the diagnosis found.
    const std::string& GetDiagnosticCause() const;
    void SetDiagnosticCause(const std::string& p_Value);
    ///@}
    ///@{
    /// REMEDE_INTERVENTION: the remedy applied.
    const std::string& GetRemedeIntervention() const;
    void SetRemedeIntervention(const std::string& p_Value);
    ///@}
    ///@{
    /// RESULTAT: the result, 1 (the default) or 2; the block stores any other value as 3.
    int GetResultat() const;
    void SetResultat(int p_Value);
    ///@}
    ///@{
    /// REMARQUE: a free remark.
    const std::string& GetRemarque() const;
    void SetRemarque(const std::string& p_Value);
    ///@}
    ///@{
    /// DATEDEBGARANTIE: the warranty start date.
    const std::string& GetDateDebGarantie() const;
    void SetDateDebGarantie(const std::string& p_Value);
    ///@}
    /// The trace the record was created for ("" when none).
    const std::string& GetTracePath() const;

private:
    std::string m_LastName;
    std::string m_FirstName;
    std::string m_NomInterlocuteur;
    int m_Securite = 0;
    int m_Panne = 0;
    std::string m_Constatation;
    std::string m_DiagnosticCause;
    std::string m_RemedeIntervention;
    int m_Resultat = 1;
    std::string m_Remarque;
    std::string m_DateDebGarantie;
    std::string m_TracePath;
};
