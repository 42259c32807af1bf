// The customer record: the customer part of the trace being recorded (names,
// the reported fault, the findings, the result, the warranty start date). It
// keeps no storage of its own: it loads its values from the running trace's
// customer block when it is created and writes them back into that block when
// it is saved or destroyed. The block reaches the trace file at its next
// refresh (at the latest when the trace ends). A text set through a setter has
// its line ends and other control characters replaced by blanks.
#pragma once

#include <sesmark/export.h>

#include <string>

class SESMARK_API InfoClient {
public:
    // The defaults, the path of the current trace file ("" without one), then
    // the values of the customer block.
    InfoClient();
    // The defaults; with a path that is not empty, that path and the values of
    // the customer block.
    explicit InfoClient(const std::string& p_TracePath);
    // The eleven values of another record (not its trace path); a null record
    // gives the defaults.
    explicit InfoClient(InfoClient* p_Other);
    InfoClient(const InfoClient&) = delete;
    // The eleven values of the other record; the trace path stays.
    InfoClient& operator=(const InfoClient& p_Other);
    // Saves into the customer block.
    ~InfoClient();

    // Loads the values from the running trace's customer block; without a
    // block every text becomes empty.
    void Charger_Trace();
    // Writes the values into the running trace's customer block (nothing
    // without a block). Returns 1.
    int SauveGarder_Trace();

    const std::string& GetLastName() const;
    const std::string& GetFirstName() const;
    const std::string& GetNomInterlocuteur() const;
    int GetSecurite() const;
    int GetPanne() const;
    const std::string& GetConstatation() const;
    const std::string& GetDiagnosticCause() const;
    const std::string& GetRemedeIntervention() const;
    int GetResultat() const;
    const std::string& GetRemarque() const;
    const std::string& GetDateDebGarantie() const;
    // The trace the record was created for ("" when none).
    const std::string& GetTracePath() const;

    void SetLastName(const std::string& p_Value);
    void SetFirstName(const std::string& p_Value);
    void SetNomInterlocuteur(const std::string& p_Value);
    void SetSecurite(int p_Value);
    void SetPanne(int p_Value);
    void SetConstatation(const std::string& p_Value);
    void SetDiagnosticCause(const std::string& p_Value);
    void SetRemedeIntervention(const std::string& p_Value);
    void SetResultat(int p_Value);
    void SetRemarque(const std::string& p_Value);
    void SetDateDebGarantie(const std::string& p_Value);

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
