/*
 * Holds the customer data of a trace as an editable record and carries it to and from the shared
 * customer block in g_InfoBlocks. Construction normally loads the block through Charger_Trace,
 * setters change only the object, and SauveGarder_Trace writes all eleven values back, at the
 * latest from the destructor. Objects alive together are therefore not synchronised: the one saved
 * last determines the block's content. The trace path is merely stored here; neither loading nor
 * saving uses it to select a trace.
 */
#include <sesmark/InfoClient.h>

#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "platform/Text.h"

#include <climits>
#include <cstdlib>

namespace {

// The customer block of the running trace, or null.
CTrInfo* CustomerBlock() {
    return g_InfoBlocks.Get(kCustomerBlock);
}

} // namespace

// Without a trace manager the path is not set, but the load still runs and copes with a missing
// block.
InfoClient::InfoClient() {
    if (g_pTraceManager)
        m_TracePath = g_pTraceManager->CurrentTracePath();
    Charger_Trace();
}

// An empty path skips the load, so the fields keep their initial values; the destructor saves them
// all the same.
InfoClient::InfoClient(const std::string& p_TracePath) {
    if (p_TracePath.empty())
        return;
    m_TracePath = p_TracePath;
    Charger_Trace();
}

// Copies the field values without reading the block; a null pointer leaves the initial values.
InfoClient::InfoClient(InfoClient* p_Other) {
    if (p_Other)
        *this = *p_Other;
}

InfoClient& InfoClient::operator=(const InfoClient& p_Other) {
    m_LastName = p_Other.m_LastName;
    m_FirstName = p_Other.m_FirstName;
    m_NomInterlocuteur = p_Other.m_NomInterlocuteur;
    m_Securite = p_Other.m_Securite;
    m_Panne = p_Other.m_Panne;
    m_Constatation = p_Other.m_Constatation;
    m_DiagnosticCause = p_Other.m_DiagnosticCause;
    m_RemedeIntervention = p_Other.m_RemedeIntervention;
    m_Resultat = p_Other.m_Resultat;
    m_Remarque = p_Other.m_Remarque;
    m_DateDebGarantie = p_Other.m_DateDebGarantie;
    return *this; // the trace path is the target's own
}

InfoClient::~InfoClient() {
    SauveGarder_Trace();
}

void InfoClient::Charger_Trace() {
    std::string security, breakdown, result;
    // The position in this array is the attribute number (security 3, breakdown 4, result 8), so
    // the order must match the values array in SauveGarder_Trace.
    std::string* const targets[] = {
        &m_LastName, &m_FirstName,    &m_NomInterlocuteur, &security,
        &breakdown,  &m_Constatation, &m_DiagnosticCause,  &m_RemedeIntervention,
        &result,     &m_Remarque,     &m_DateDebGarantie};
    CTrInfo* block = CustomerBlock();
    for (int n = 0; n < 11; ++n) {
        // Clearing first leaves a text empty, not stale, when there is no block.
        targets[n]->clear();
        if (block)
            block->GetAttribut(n, *targets[n]);
    }
    // An empty attribute keeps the number already held, unlike the texts, which are emptied.
    if (!security.empty())
        m_Securite = text::LeadingNumber(security) != 0 ? 1 : 0;
    if (!breakdown.empty())
        m_Panne = text::LeadingNumber(breakdown) != 0 ? 1 : 0;
    if (!result.empty())
        m_Resultat = text::LeadingNumber(result);
}

int InfoClient::SauveGarder_Trace() {
    // Numbers are normalised only in what is written, not in the members: a security of 5 is saved
    // as "1", and a result of 0 or 7 as "3".
    const std::string security = m_Securite != 0 ? "1" : "0";
    const std::string breakdown = m_Panne != 0 ? "1" : "0";
    const std::string result = m_Resultat == 1 ? "1" : m_Resultat == 2 ? "2" : "3";
    if (CTrInfo* block = CustomerBlock()) {
        const std::string* const values[] = {
            &m_LastName, &m_FirstName,    &m_NomInterlocuteur, &security,
            &breakdown,  &m_Constatation, &m_DiagnosticCause,  &m_RemedeIntervention,
            &result,     &m_Remarque,     &m_DateDebGarantie};
        for (int n = 0; n < 11; ++n)
            block->SetAttribut(n, *values[n]);
    }
    // The result is 1 even when there was no block to write to.
    return 1;
}

const std::string& InfoClient::GetLastName() const {
    return m_LastName;
}
const std::string& InfoClient::GetFirstName() const {
    return m_FirstName;
}
const std::string& InfoClient::GetNomInterlocuteur() const {
    return m_NomInterlocuteur;
}
int InfoClient::GetSecurite() const {
    return m_Securite;
}
int InfoClient::GetPanne() const {
    return m_Panne;
}
const std::string& InfoClient::GetConstatation() const {
    return m_Constatation;
}
const std::string& InfoClient::GetDiagnosticCause() const {
    return m_DiagnosticCause;
}
const std::string& InfoClient::GetRemedeIntervention() const {
    return m_RemedeIntervention;
}
int InfoClient::GetResultat() const {
    return m_Resultat;
}
const std::string& InfoClient::GetRemarque() const {
    return m_Remarque;
}
const std::string& InfoClient::GetDateDebGarantie() const {
    return m_DateDebGarantie;
}
const std::string& InfoClient::GetTracePath() const {
    return m_TracePath;
}
// The text setters filter their input through ControlsToBlanks; loading and assignment store texts
// as they come.
void InfoClient::SetLastName(const std::string& p_Value) {
    m_LastName = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetFirstName(const std::string& p_Value) {
    m_FirstName = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetNomInterlocuteur(const std::string& p_Value) {
    m_NomInterlocuteur = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetSecurite(int p_Value) {
    m_Securite = p_Value;
}
void InfoClient::SetPanne(int p_Value) {
    m_Panne = p_Value;
}
void InfoClient::SetConstatation(const std::string& p_Value) {
    m_Constatation = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetDiagnosticCause(const std::string& p_Value) {
    m_DiagnosticCause = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetRemedeIntervention(const std::string& p_Value) {
    m_RemedeIntervention = text::ControlsToBlanks(p_Value);
}
// Accepts any number; SauveGarder_Trace maps everything except 1 and 2 to "3".
void InfoClient::SetResultat(int p_Value) {
    m_Resultat = p_Value;
}
void InfoClient::SetRemarque(const std::string& p_Value) {
    m_Remarque = text::ControlsToBlanks(p_Value);
}
void InfoClient::SetDateDebGarantie(const std::string& p_Value) {
    m_DateDebGarantie = text::ControlsToBlanks(p_Value);
}
