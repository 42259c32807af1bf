// The vehicle identification entry window.
#include <sesmark/TSaisieVINKMWindow.h>

#include "IHMPart/VehicleEntryDefaults.h"
#include "host/Phrase.h"
#include "platform/Text.h"
#include "platform/ToolWindow.h"

#include <string>
#include <string_view>

namespace {

const char kAlphaNum[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kDigits[] = "0123456789";

using vehicle_entry::kDefaultDAM;
using vehicle_entry::kDefaultKM;
using vehicle_entry::kDefaultVIN;

struct Field {
    long label;       // phrase of the row label
    long help;        // phrase of the field's own help line, its format
    std::size_t size; // mask length
    char maskChar;
    const char* accepted;
    long refused;     // phrase saying why Enter left the field as it was
    long incomplete;  // phrase saying the whole entry lacks this field
    long charRefused; // phrase saying why a typed character was not taken
};

// A character typed into a full field.
constexpr long kFieldFull = 131019;

// The date is kept as typed, in at most 7 letters and digits: "12/03/2019"
// has no such form, so a separator is refused with the field's rule
// ("120319") rather than dropped, which would store "1203201".
constexpr Field kFields[3] = {
    {82524, 114644, 17, '*', kAlphaNum, 131010, 131013, 131016},
    {54122, 124268, 6, 'n', kDigits, 131011, 131014, 131017},
    {122265, 124356, 7, '*', kAlphaNum, 131012, 131015, 131018},
};

// The keys that act in the window: Enter, F1, Escape and the arrows.
constexpr long kKeyPhrases[] = {131001, 131002, 131003, 131004};

std::string KeysLine() {
    std::string line;
    for (const long code : kKeyPhrases)
        line += (line.empty() ? "" : "   ") + PhraseByCode(code);
    return line;
}

// Why the text typed in a field was refused; the VIN's says how many
// characters were typed.
std::string RefusalOf(int field, std::size_t typed) {
    PhraseBuilder message;
    message.Add(PhraseByCode(kFields[field].refused));
    message.FillWildcard(std::to_string(typed));
    return message.Text();
}

// Why a typed character was not taken: the field is full, or the character is
// none of those it accepts (shown in the message).
std::string CharRefusalOf(int field, char typed, bool full) {
    const bool accepted =
        std::string_view(kFields[field].accepted).find(typed) != std::string_view::npos;
    std::string shown(1, typed);
    const auto byte = static_cast<unsigned char>(typed);
    if (byte < 0x20 || byte == 0x7f) { // never drawn raw: it could drive the terminal
        static const char kHex[] = "0123456789abcdef";
        shown = std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    }
    PhraseBuilder message;
    message.Add(PhraseByCode(full && accepted ? kFieldFull : kFields[field].charRefused));
    message.FillWildcard(full && accepted ? std::to_string(kFields[field].size) : shown);
    return message.Text();
}

// A value of 30 blanks is empty; any other loses its trailing blanks.
std::string Trimmed(const std::string& value) {
    if (value == std::string(30, ' '))
        return std::string();
    return std::string(text::TrimRight(value, " "));
}

} // namespace

// The form window of the entry: routes its keys to the entry window.
class TSaisieVINKMForm : public ToolWindow {
public:
    TSaisieVINKMForm(TSaisieVINKMWindow& owner, const std::string& title,
                     const std::string& subTitle)
        : ToolWindow(title, subTitle, "VIN  KM", PhraseDictionary::Global().m_ValueColumnFirst),
          m_Owner(owner) {}

protected:
    // Enter validates the current field and moves on; on the last field asked
    // for it validates the whole entry.
    // A refused Enter says which field stopped it and what that field needs.
    void EnterEvent() override {
        const int field = m_Owner.m_Champ;
        const std::size_t typed = Form().Edit().Text().size();
        const int ok = m_Owner.ValidationChamp(field);
        if (ok == 1)
            m_Typed[field].clear();
        if (field < LastField()) {
            if (ok == 1)
                MoveTo(field + 1);
            else
                Refuse(RefusalOf(field, typed));
            return;
        }
        if (m_Owner.ValidEvent() == 1)
            return;
        if (ok != 1) {
            Refuse(RefusalOf(field, typed));
            return;
        }
        for (int i = 0; i <= LastField(); ++i)
            if (!Complete(i)) {
                Refuse(PhraseByCode(kFields[i].incomplete));
                return;
            }
    }

    void CharRefusedEvent(char c) override {
        const ToolEdit& edit = Form().Edit();
        const bool full = edit.MaxLength() != 0 && edit.Text().size() >= edit.MaxLength();
        Refuse(CharRefusalOf(m_Owner.m_Champ, c, full));
    }

    void ToucheFonctionEvent(int key) override {
        if (key == sesmark::kFormKeyF8)
            m_Owner.PrintFormulaire();
    }

    // Up and Left go to the previous field, Down, Right and Tab to the next.
    // What was typed in the field left is not lost: a text the field accepts
    // is validated (stored and shown, as Enter does); any other stays typed in
    // that field, shown in its row, to be completed on return.
    void ArrowEvent(int key) override {
        const bool back = key == sesmark::kFormKeyUp || key == sesmark::kFormKeyLeft;
        const int left = m_Owner.m_Champ;
        const int field = left + (back ? -1 : 1);
        if (field < 0 || field > LastField())
            return;
        const std::string typed = Form().Edit().Text();
        if (m_Owner.ValidationChamp(left) == 1) {
            m_Typed[left].clear();
        } else {
            m_Typed[left] = typed;
            Form().List().SetValue(left, typed);
        }
        MoveTo(field);
    }

private:
    int LastField() const { return m_Owner.m_Type == SAISIE_VIN_KM ? 1 : 2; }

    // Whether a field's value is one the whole entry accepts.
    bool Complete(int field) const {
        const std::string& value = m_Owner.m_Valeur[field];
        return field == 0 ? value.size() == 17 : !value.empty();
    }

    void MoveTo(int field) {
        if (field < 0 || field > LastField() || field == m_Owner.m_Champ)
            return;
        m_Owner.m_Champ = field;
        m_Owner.CreerSaisie();
        if (!m_Typed[field].empty()) {
            Form().Edit().Clear();
            for (const char c : m_Typed[field])
                Form().Edit().InsertChar(c);
        }
    }

    TSaisieVINKMWindow& m_Owner;
    std::string m_Typed[3]; // per field: a text left by an arrow before it was valid
};

TSaisieVINKMWindow::TSaisieVINKMWindow(TWindow* p_Parent, const std::string& p_Titre,
                                       const std::string& p_SousTitre, const std::string& p_VIN,
                                       const std::string& p_KM, const std::string& p_DAM,
                                       eTypeSaisieVINKM p_Type, int p_Obligatoire)
    : m_Form(std::make_unique<TSaisieVINKMForm>(*this, p_Titre, p_SousTitre)), m_Valide{0, 0, 0},
      m_Type(p_Type), m_Obligatoire(p_Obligatoire) {
    (void)p_Parent; // the form is modal over whatever window the host shows
    m_Valeur[0] = Trimmed(p_VIN);
    m_Valeur[1] = Trimmed(p_KM);
    m_Valeur[2] = Trimmed(p_DAM);
    if (m_Valeur[0] == kDefaultVIN)
        m_Valeur[0].clear();
    if (m_Valeur[1] == kDefaultKM || m_Valeur[1] == "0")
        m_Valeur[1].clear();
    if (m_Type == SAISIE_VIN_KM) {
        // The date is not asked for: it is shown empty and the one passed in
        // is the result, so that a real date is neither refused nor replaced.
        m_DAMConservee = m_Valeur[2];
        m_Valeur[2].clear();
    } else if (m_Valeur[2] == kDefaultDAM || m_Valeur[2] == "0") {
        m_Valeur[2].clear();
    }

    // The six prompt texts: a label per row, and per field its help lines: the
    // instruction for the whole entry, the field's rule, then the keys.
    const long instruction = m_Type == SAISIE_VIN_KM ? 126832 : 125019;
    for (int i = 0; i < 3; ++i) {
        m_Libelle[i] = PhraseByCode(kFields[i].label);
        PhraseBuilder help;
        help.SelectLine(0);
        help.Add(PhraseByCode(instruction));
        help.SelectLine(1);
        help.Add(PhraseByCode(kFields[i].help));
        help.SelectLine(2);
        help.Add(PhraseByCode(108979));
        help.SelectLine(3);
        help.Add(PhraseByCode(109996));
        help.TakeText(m_Aide[i]);
    }

    ToolFormList& list = m_Form->Form().List();
    for (int i = 0; i < 3; ++i)
        list.AddRow(m_Libelle[i], m_Valeur[i]);
    m_Form->Form().SetKeys(KeysLine());
    InitChamps();
}

TSaisieVINKMWindow::~TSaisieVINKMWindow() = default;

int TSaisieVINKMWindow::InitChamps() {
    for (int& valide : m_Valide)
        valide = 0;
    m_Champ = 0;
    return 1;
}

void TSaisieVINKMWindow::CreerSaisie() {
    const Field& field = kFields[m_Champ];
    ToolForm& form = m_Form->Form();
    form.Edit().Reset(m_Valeur[m_Champ], field.size, field.accepted,
                      std::string(field.size, field.maskChar));
    form.List().Select(m_Champ);
    form.SetPrompt(m_Libelle[m_Champ]);
    form.SetHelp(m_Aide[m_Champ]);
}

int TSaisieVINKMWindow::ValidationChamp(int p_Index) {
    if (p_Index < 0 || p_Index > 2)
        return 0;
    std::string text = m_Form->Form().Edit().Text();
    if (text.size() > 1000)
        text.resize(1000);
    const bool valid = p_Index == 0 ? text.size() == 17 : !text.empty();
    if (!valid)
        return 0;
    m_Valeur[p_Index] = text;
    m_Valide[p_Index] = 1;
    m_Form->Form().List().SetValue(p_Index, text);
    return 1;
}

int TSaisieVINKMWindow::ValidEvent() {
    if (m_Champ == 2)
        ValidationChamp(2);
    const bool askDate = m_Type != SAISIE_VIN_KM;
    const bool incomplete =
        m_Valeur[0].size() != 17 || m_Valeur[1].empty() || (askDate && m_Valeur[2].empty());
    if (incomplete) {
        if (m_Obligatoire != 0)
            return 0;
        if (m_Valeur[0].size() < 17)
            m_Valeur[0] = kDefaultVIN;
        if (m_Valeur[1].empty())
            m_Valeur[1] = kDefaultKM;
        if (askDate && m_Valeur[2].empty())
            m_Valeur[2] = kDefaultDAM;
    }
    m_Accepte = 1;
    return 1;
}

int TSaisieVINKMWindow::Execute() {
    return m_Form->RunModal([this] { CreerSaisie(); },
                            [this](int& key) {
                                if (key == sesmark::kFormKeyEnter) {
                                    if (m_Accepte == 1)
                                        return true;
                                    key = -1; // an Enter that was not accepted
                                    return false;
                                }
                                if (key == sesmark::kFormKeyF1) {
                                    if (m_Valeur[0].size() < 17)
                                        m_Valeur[0] = kDefaultVIN;
                                    if (m_Valeur[1].empty())
                                        m_Valeur[1] = kDefaultKM;
                                    if (m_Type != SAISIE_VIN_KM && m_Valeur[2].empty())
                                        m_Valeur[2] = kDefaultDAM;
                                    return true;
                                }
                                return false;
                            });
}

std::string TSaisieVINKMWindow::GetCodeVINChoisi() const {
    return m_Valeur[0];
}

std::string TSaisieVINKMWindow::GetCodeKMChoisi() const {
    return m_Valeur[1];
}

std::string TSaisieVINKMWindow::GetCodeDAMChoisi() const {
    return m_Type == SAISIE_VIN_KM ? m_DAMConservee : m_Valeur[2];
}

void TSaisieVINKMWindow::PrintFormulaire() {}

int TSaisieVINKMWindow::SauvegarderChamps() {
    return 1;
}
