// The point-of-sale identification form.
#include "IHMPart/TEvPdv.h"

#include <sesmark/TEvSaisieIdPdv.h>

#include "host/IniFile.h"
#include "host/Phrase.h"
#include "host/SetupFile.h"
#include "host/ToolUserInfo.h"
#include "platform/Text.h"
#include "platform/ToolWindow.h"

#include <cstdlib>
#include <vector>

namespace {

// What a field can hold: the widest mask a "Format" number can ask for.
constexpr std::size_t kLargeurMax = 255;
// The field file's texts are read into 50-character buffers.
constexpr std::size_t kLongueurTexte = 49;

char Minuscule(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EstBlanc(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool EstLettre(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether p_Texte begins with p_MotCle (lower case), without regard to case.
bool CommencePar(const std::string& p_Texte, const std::string& p_MotCle) {
    if (p_Texte.size() < p_MotCle.size())
        return false;
    for (std::size_t i = 0; i < p_MotCle.size(); ++i)
        if (Minuscule(p_Texte[i]) != p_MotCle[i])
            return false;
    return true;
}

// The width written after a keyword that ends at p_Pos: the letters that
// complete the word are skipped ("alphanumeric"), then blanks, then a decimal
// number with an optional sign. The number is bounded to 0..kLargeurMax, read
// digit by digit so that no length of digits overflows. False when no digit
// follows.
bool LireLargeur(const std::string& p_Texte, std::size_t p_Pos, std::size_t& p_Largeur) {
    std::size_t i = p_Pos;
    while (i < p_Texte.size() && EstLettre(p_Texte[i]))
        ++i;
    while (i < p_Texte.size() && EstBlanc(p_Texte[i]))
        ++i;
    bool negatif = false;
    if (i < p_Texte.size() && (p_Texte[i] == '+' || p_Texte[i] == '-')) {
        negatif = p_Texte[i] == '-';
        ++i;
    }
    const std::size_t debut = i;
    std::size_t n = 0;
    while (i < p_Texte.size() && p_Texte[i] >= '0' && p_Texte[i] <= '9') {
        n = n * 10 + static_cast<std::size_t>(p_Texte[i] - '0');
        if (n > kLargeurMax)
            n = kLargeurMax + 1; // stays above the bound whatever follows
        ++i;
    }
    if (i == debut)
        return false;
    p_Largeur = negatif ? 0 : (n > kLargeurMax ? kLargeurMax : n);
    return true;
}

// A mask of p_MotCle's width in p_Caractere, or the empty mask when the text
// does not read as the keyword and a number.
std::string MasqueRepete(const std::string& p_Format, const std::string& p_MotCle,
                         char p_Caractere) {
    std::size_t largeur = 0;
    if (!CommencePar(p_Format, p_MotCle) || !LireLargeur(p_Format, p_MotCle.size(), largeur))
        return std::string();
    return std::string(largeur, p_Caractere);
}

// The mask text written after "format": the run of non-blank characters after
// any blanks, unchanged; empty when the text does not begin with "format".
std::string MasqueTexte(const std::string& p_Format) {
    static const std::string kMotCle = "format";
    if (!CommencePar(p_Format, kMotCle))
        return std::string();
    std::size_t i = kMotCle.size();
    while (i < p_Format.size() && EstBlanc(p_Format[i]))
        ++i;
    std::size_t fin = i;
    while (fin < p_Format.size() && !EstBlanc(p_Format[fin]))
        ++fin;
    return p_Format.substr(i, fin - i);
}

// A label given as a phrase reference with its "*" wildcard: expanded by the
// phrase builder, the wildcard removed.
std::string LibelleReference(const std::string& p_Reference) {
    PhraseBuilder builder;
    builder.Add(p_Reference);
    builder.FillWildcard(std::string());
    return builder.Text();
}

// A label given as a phrase number, its "*" markers removed.
std::string LibelleSansEtoiles(long p_Code) {
    std::string text = PhraseByCode(p_Code);
    StripStars(text);
    return text;
}

// The built-in rows, in their order.
struct ChampFixe {
    bool enSite;           // shown in site display too (always in full display)
    const char* reference; // label as a phrase reference, or null
    long code;             // else the label's phrase number
    bool capitalise;       // the label is PhraseCapitalized(code)
    std::size_t largeur;   // mask: that many masqueCar ...
    char masqueCar;
    const char* masqueFixe; // ... or this mask text when not null
    int champIdentite;      // index of the value in the identity record
};

constexpr ChampFixe kChampsFixes[] = {
    {true, "@P144926-THESAU@T*", 0, false, 0, 0, "aannnnNNNN", ToolUserInfo::CustomerCode},
    {false, nullptr, 90335, false, 2, 'a', nullptr, ToolUserInfo::Country},
    {true, nullptr, 111792, false, 30, '*', nullptr, ToolUserInfo::TradeName},
    {true, "@P62061-THESAU@T*", 0, false, 30, '*', nullptr, ToolUserInfo::Address},
    {true, "@P109986-THESAU@T*", 0, false, 10, '*', nullptr, ToolUserInfo::PostCode},
    {true, nullptr, 109988, false, 30, 'a', nullptr, ToolUserInfo::City},
    {true, "@P111383-THESAU@*@T*", 0, false, 30, 'a', nullptr, ToolUserInfo::Contact},
    {true, "@P111804-THESAU@T*", 0, false, 15, 'n', nullptr, ToolUserInfo::Telephone},
    {true, nullptr, 109990, false, 15, 'n', nullptr, ToolUserInfo::Fax},
    {false, nullptr, 111385, false, 50, '*', nullptr, ToolUserInfo::Email},
    {false, nullptr, 116649, false, 6, '*', nullptr, ToolUserInfo::Language},
    {false, nullptr, 110783, true, 0, 0, nullptr, ToolUserInfo::SerialNumber},
};

// One row of the form.
struct Champ {
    std::string libelle;
    std::string valeur;
    std::string masque;
};

} // namespace

// The sixth character chooses the kind. Each kind's word is compared without
// regard to case, so "ALPHANUM12" and "FORMATaannnn" read as their lower-case
// spellings; a sixth "i" is the word "numeric" (or "numerique"), the digits-only
// kind. A text that does not read as its word and a number (or, for "format",
// a mask text) has the empty mask, as a short text has. Counts are bounded to
// 0..255 (LireLargeur), so no field file can ask for a huge mask.
std::string MasqueDuFormat(const std::string& p_Format) {
    if (p_Format.size() <= 5)
        return std::string();
    switch (p_Format[5]) {
    case 'n':
    case 'N':
        return MasqueRepete(p_Format, "alphanum", '*');
    case 'i':
    case 'I':
        return MasqueRepete(p_Format, "numeri", 'n');
    case 't':
    case 'T':
        return MasqueTexte(p_Format);
    default:
        return MasqueRepete(p_Format, "alpha", 'a');
    }
}

namespace {

// Appends the site rows of the field file, up to the last row a form holds.
void AjouterChampsSite(std::vector<Champ>& p_Champs) {
    std::string fichier;
    ReadSetupValue("\\SETUP.CAD", "PathInfoCs", "________", fichier);
    const int nombre = GetProfileInt(fichier, "GENERAL", "NbChamps", 0);
    const std::size_t plein = static_cast<std::size_t>(TEvSaisieIdPdv::kMaxChamps);
    for (int n = 1; n <= nombre && p_Champs.size() < plein; ++n) {
        const std::string section = "Champ" + std::to_string(n);
        const std::string intitule =
            GetProfileString(fichier, section, "Intitule", std::string(), kLongueurTexte);
        const std::string format =
            GetProfileString(fichier, section, "Format", std::string(), kLongueurTexte);
        const std::string valeur =
            GetProfileString(fichier, section, "Valeur", std::string(), kLongueurTexte);
        p_Champs.push_back(
            {PhraseByCode(text::LeadingNumber(intitule)), valeur, MasqueDuFormat(format)});
    }
}

} // namespace

// The identity record the form shows.
class TEvSaisieIdPdvIdentite : public ToolUserInfo {
public:
    using ToolUserInfo::ToolUserInfo;
};

// The form window: routes its keys to the form.
class TEvSaisieIdPdvForm : public ToolWindow {
public:
    TEvSaisieIdPdvForm(TEvSaisieIdPdv& owner, const std::string& title, const std::string& subTitle,
                       const std::string& header)
        : ToolWindow(title, subTitle, header, PhraseDictionary::Global().m_ValueColumnFirst),
          m_Owner(owner) {}

protected:
    void EnterEvent() override { m_Owner.ValidEvent(); }
    void ToucheFonctionEvent(int key) override { m_Owner.ToucheFonctionEvent(key); }
    void ArrowEvent(int key) override { m_Owner.ArrowEvent(key); }

private:
    TEvSaisieIdPdv& m_Owner;
};

TEvSaisieIdPdv::TEvSaisieIdPdv(TWindow* p_Parent, const std::string& p_Titre,
                               const std::string& p_SousTitre, int p_ReaffichageTouches,
                               int p_AffichageSite, int p_ReaffichagePagePrec)
    : m_Titre(p_Titre), m_SousTitre(p_SousTitre),
      m_pInfoUser(std::make_unique<TEvSaisieIdPdvIdentite>(std::string())),
      m_AffichageSite(p_AffichageSite != 0), m_AffichageComplet(p_AffichageSite == 0),
      m_ReaffichageTouches(p_ReaffichageTouches), m_ReaffichagePagePrec(p_ReaffichagePagePrec) {
    (void)p_Parent; // the form is modal over whatever window the host shows
    m_pInfoUser->Load();
    InitChamps();
}

TEvSaisieIdPdv::~TEvSaisieIdPdv() = default;

int TEvSaisieIdPdv::InitChamps() {
    std::vector<Champ> champs;
    for (const ChampFixe& champ : kChampsFixes) {
        if (m_AffichageSite && !champ.enSite)
            continue;
        std::string libelle;
        if (champ.reference != nullptr)
            libelle = LibelleReference(champ.reference);
        else if (champ.capitalise)
            libelle = PhraseCapitalized(champ.code);
        else
            libelle = LibelleSansEtoiles(champ.code);
        std::string masque = champ.masqueFixe != nullptr
                                 ? std::string(champ.masqueFixe)
                                 : std::string(champ.largeur, champ.masqueCar);
        champs.push_back({libelle, m_pInfoUser->Get(champ.champIdentite), masque});
    }
    if (m_AffichageSite)
        AjouterChampsSite(champs);

    m_NbChamps = static_cast<int>(champs.size());
    for (int i = 0; i < kMaxChamps; ++i) {
        const bool rempli = i < m_NbChamps;
        const Champ& champ = rempli ? champs[static_cast<std::size_t>(i)] : Champ{};
        m_Libelle[i] = champ.libelle;
        m_Aide[i].clear();
        m_Valeur[i] = champ.valeur;
        m_Masque[i] = champ.masque;
    }

    // The form window with the list of rows; the list takes its column order
    // from the phrase dictionary's flag now.
    m_Form = std::make_unique<TEvSaisieIdPdvForm>(*this, m_Titre, m_SousTitre,
                                                  PhraseCapitalized(110775));
    ToolFormList& list = m_Form->Form().List();
    for (int i = 0; i < m_NbChamps; ++i)
        list.AddRow(m_Libelle[i], m_Valeur[i]);
    // The keys that act: Enter, F1 and F7 close the form, F8 prints it, Escape
    // leaves it.
    m_Form->Form().SetKeys(PhraseByCode(131005) + "   " + PhraseByCode(131006) + "   " +
                           PhraseByCode(131003));
    return m_NbChamps;
}

int TEvSaisieIdPdv::Execute() {
    return m_Form->RunModal([this] { CreerSaisie(); },
                            [](int& key) {
                                return key == sesmark::kFormKeyEnter ||
                                       key == sesmark::kFormKeyF1 || key == sesmark::kFormKeyF7;
                            });
}

void TEvSaisieIdPdv::ToucheFonctionEvent(int p_Touche) {
    if (p_Touche == sesmark::kFormKeyF8)
        m_Form->PrintForm();
}

int TEvSaisieIdPdv::ValidationChamp(int p_Index) {
    (void)p_Index;
    return 1;
}

int TEvSaisieIdPdv::SauvegarderChamps() {
    return 1;
}

int TEvSaisieIdPdv::ValidEvent() {
    return 1;
}

void TEvSaisieIdPdv::CreerSaisie() {}

void TEvSaisieIdPdv::ArrowEvent(int p_Touche) {
    (void)p_Touche;
}

std::string TEvSaisieIdPdv::GetLibelle(int p_Index) const {
    return p_Index >= 0 && p_Index < m_NbChamps ? m_Libelle[p_Index] : std::string();
}

std::string TEvSaisieIdPdv::GetAide(int p_Index) const {
    return p_Index >= 0 && p_Index < m_NbChamps ? m_Aide[p_Index] : std::string();
}

std::string TEvSaisieIdPdv::GetValeur(int p_Index) const {
    return p_Index >= 0 && p_Index < m_NbChamps ? m_Valeur[p_Index] : std::string();
}

std::string TEvSaisieIdPdv::GetMasque(int p_Index) const {
    return p_Index >= 0 && p_Index < m_NbChamps ? m_Masque[p_Index] : std::string();
}
