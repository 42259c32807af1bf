/*
 * Turns the words, trace tags, card kinds and dates of a report into English or French text. The
 * constructor settles the language once from a language string, and the lookups then pick the
 * matching column or layout from that one flag. Fixed words are found by position in their table,
 * tag meanings by binary search, and French card kinds by a plain scan that falls back to the
 * label in the library's card catalogue. The first two tables have compile-time checks that guard
 * what their lookups rely on. A tag or date that cannot be worded comes back as an empty string,
 * so a caller can tell it from a real text.
 */
#include "ReportWords.h"

#include "ReaderOutput.h"

#include <sesmark/reader.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace cli {

namespace {

// One fixed word in both languages. The lookup goes by the row's position and does not read the
// word field, which is there to show which entry the row belongs to. Rows must therefore stand in
// the order of the Word enumerators.
struct WordRow {
    Word word;
    const char* en;
    const char* fr;
};

// clang-format off
constexpr WordRow kWords[] = {
    {Word::Report, "Diagnostic report", "Rapport de diagnostic"},
    {Word::SessionReport, "Diagnostic session report", "Rapport de la session de diagnostic"},
    {Word::Vehicle, "Vehicle", "Véhicule"},
    {Word::Vin, "VIN", "VIN"},
    {Word::Mileage, "Mileage", "Kilométrage"},
    {Word::FirstRegistration, "First registration", "Première mise en circulation"},
    {Word::Session, "Session", "Session"},
    {Word::Workshop, "Workshop", "Atelier"},
    {Word::Tel, "Tel.", "Tél."},
    {Word::MemoSlot, "Memo slot", "Mémoire"},
    {Word::Kept, "kept", "gardée le"},
    {Word::Companion, "companion", "interlocuteur"},
    {Word::Registration, "registration", "immatriculation"},
    {Word::VehicleModel, "vehicle", "véhicule"},
    {Word::Summary, "Summary", "Résumé"},
    {Word::CommandsRun, "Commands run", "Commandes exécutées"},
    {Word::Command, "command", "commande"},
    {Word::Commands, "commands", "commandes"},
    {Word::Card, "card", "écran"},
    {Word::Cards, "cards", "écrans"},
    {Word::Frame, "frame", "trame"},
    {Word::Frames, "frames", "trames"},
    {Word::FaultCodes, "Fault codes", "Codes défaut"},
    {Word::DataSetFiles, "Data-set files", "Fichiers de jeux de données"},
    {Word::Downloads, "Downloads", "Téléchargements"},
    {Word::Problems, "Problems in the file", "Anomalies du fichier"},
    {Word::ShownWhere, "shown where they are", "signalées à leur place"},
    {Word::Code, "Code", "Code"},
    {Word::Ecu, "ECU", "Calculateur"},
    {Word::Family, "Family", "Famille"},
    {Word::Description, "Description", "Libellé"},
    {Word::Kind, "Kind", "Caractère"},
    {Word::CardColumn, "Card", "Écran"},
    {Word::Reference, "Reference", "Référence"},
    {Word::Result, "Result", "Résultat"},
    {Word::Customer, "Customer", "Client"},
    {Word::Contents, "Contents", "Sommaire"},
    {Word::FilterCards, "Filter cards", "Filtrer les écrans"},
    {Word::FilterHint, "a code, a value, a tag", "un code, une valeur, une balise"},
    {Word::FilterOf, "of", "sur"},
    {Word::OutsideCommands, "Outside commands", "Hors commande"},
    {Word::Caller, "Caller", "Appelant"},
    {Word::Recipient, "Recipient", "Destinataire"},
    {Word::Status, "Status", "État"},
    {Word::MoreFrames, "more frames are in the trace file, not on this page",
     "autres trames sont dans le fichier de trace, pas sur cette page"},
    {Word::FramesNotHere, "frames are in the trace file, not on this page",
     "trames sont dans le fichier de trace, pas sur cette page"},
    {Word::FramesPageLimit, "the page holds 4 MiB of frames at most",
     "la page contient au plus 4 Mio de trames"},
    {Word::Context, "Context", "Contexte"},
    {Word::Line, "line", "ligne"},
    {Word::RecordedWith, "Recorded with", "Enregistré avec"},
    {Word::ToolSerial, "Tool serial", "Numéro de série de l'outil"},
    {Word::TraceFile, "Trace file", "Fichier de trace"},
    {Word::FramesInFileOnly, "in the trace file only", "dans le fichier de trace seulement"},
    {Word::MadeBy, "Report made by", "Rapport établi par"},
    {Word::Page, "page", "page"},
    {Word::PageOf, "of", "sur"},
    {Word::MoreRows, "more, in the session below", "autres, dans la session ci-dessous"},
};
// Stops the build when a word is added to the enumeration without a row here, or the reverse. It
// compares counts only: two swapped rows still compile and would show each other's text, so put a
// new row at the same place as its enumerator. It also needs Count_ to stay the last enumerator.
static_assert(std::size(kWords) == static_cast<std::size_t>(Word::Count_));

// What the tags of the trace stand for, sorted by tag: parameters of cards
// and attributes of the header blocks.
struct MeaningRow {
    // Matched exactly, upper case and underscores included.
    const char* tag;
    const char* en;
    const char* fr;
};
// The order is by byte value, not by dictionary: an underscore (0x5F) comes after the capital
// letters (0x41 to 0x5A). That is why CALCULOTYPE stands before CAL_APL, and DATEDEBGARANTIE
// before DATE_HOUR. Several tags may share one meaning, as CALCULATEUR, CALCULO and ECU do, but a
// tag may have one row only.
constexpr MeaningRow kMeanings[] = {
    {"ADDRESS", "Address", "Adresse"},
    {"AGE_VEHICULE", "Vehicle age", "Âge du véhicule"},
    {"APLI", "Application", "Application"},
    {"CALCULATEUR", "ECU", "Calculateur"},
    {"CALCULO", "ECU", "Calculateur"},
    {"CALCULOTYPE", "ECU type", "Type de calculateur"},
    {"CAL_APL", "Calibration application", "Application de calibration"},
    {"CAL_EDIT", "Calibration edition", "Édition de calibration"},
    {"CAL_FOUR", "Calibration supplier", "Fournisseur de calibration"},
    {"CAL_SYST", "Calibration system", "Système de calibration"},
    {"CAL_VER", "Calibration version", "Version de calibration"},
    {"CHARGE_BATTERIE", "Battery charge", "Charge de la batterie"},
    {"CITY", "City", "Ville"},
    {"COMMENT", "Comment", "Commentaire"},
    {"COMPANION", "Companion", "Interlocuteur"},
    {"COMSTRING", "Communication string", "Chaîne de communication"},
    {"COMTRAME", "Frames", "Trames"},
    {"CONSTATATION", "Finding", "Constatation"},
    {"CONTACT", "Contact", "Interlocuteur"},
    {"COUNTRY", "Country", "Pays"},
    {"DAM", "First registration", "Première mise en circulation"},
    {"DATE", "Date", "Date"},
    {"DATEDEBGARANTIE", "Warranty start", "Début de garantie"},
    {"DATE_HOUR", "Date", "Date"},
    {"DEFCARACT", "Fault kind", "Caractère du défaut"},
    {"DEFCODE", "Fault code", "Code défaut"},
    {"DEFINDEX", "Fault index", "Index du défaut"},
    {"DEFSENTENCE", "Fault text", "Libellé du défaut"},
    {"DESCR", "Description", "Description"},
    {"DIAGNOSTIC_CAUSE", "Cause found", "Cause diagnostiquée"},
    {"ECU", "ECU", "Calculateur"},
    {"EDIT", "Edition", "Édition"},
    {"EFFDEFOK", "Faults cleared", "Défauts effacés"},
    {"ERRORCODE", "Error code", "Code d'erreur"},
    {"FAMILY", "Family", "Famille"},
    {"FAMILYNAME", "Family name", "Nom de famille de systèmes"},
    {"FAX", "Fax", "Fax"},
    {"FCTNAME", "Function", "Fonction"},
    {"FIRSTNAME", "First name", "Prénom"},
    {"FNC_RESULT", "Function result", "Résultat de la fonction"},
    {"FOUR", "Supplier", "Fournisseur"},
    {"FUNCTION", "Function", "Fonction"},
    {"HASJDD", "Data set", "Jeu de données"},
    {"HASVA", "Assisted values", "Valeurs assistées"},
    {"ISDISTANT", "Remote", "Distant"},
    {"ISNONREPERTORIE", "Not listed", "Non répertorié"},
    {"ISPERMANENT", "Permanent", "Permanent"},
    {"ITEMSELECT", "Item chosen", "Élément choisi"},
    {"ITEMTITLE", "Item", "Élément"},
    {"JDDFILE", "Data-set file", "Fichier de jeu de données"},
    {"KM", "Mileage", "Kilométrage"},
    {"LANGUAGE", "Language", "Langue"},
    {"LCALC", "ECUs", "Calculateurs"},
    {"LIBELLE", "Description", "Libellé"},
    {"LRESULT", "Results", "Résultats"},
    {"MEASURE", "Measure", "Mesure"},
    {"MEMO_PLACE", "Memo slot", "Mémoire"},
    {"MODELE_OF_VEHICLE", "Vehicle model", "Modèle du véhicule"},
    {"MOTOR", "Engine", "Moteur"},
    {"MOTORTYPE", "Engine type", "Type de moteur"},
    {"MPARVALUE", "Measured value", "Valeur mesurée"},
    {"NAME", "Name", "Nom"},
    {"NBDEF", "Fault count", "Nombre de défauts"},
    {"NOM_INTERLOCUTEUR", "Contact", "Interlocuteur"},
    {"NOSERIEPPI", "Tool serial", "Numéro de série de l'outil"},
    {"OPERATOR", "Operator", "Opérateur"},
    {"OPTION", "Option", "Option"},
    {"PANNE", "Fault reported", "Panne signalée"},
    {"PART_NUMBER", "Part number", "Référence pièce"},
    {"PCODE", "Standard fault code", "Code défaut normalisé"},
    {"PLACE", "Place", "Emplacement"},
    {"POSTCODE", "Postcode", "Code postal"},
    {"REGISTRATION", "Registration", "Immatriculation"},
    {"REMARQUE", "Remark", "Remarque"},
    {"REMEDE_INTERVENTION", "Repair", "Intervention"},
    {"RESULT", "Result", "Résultat"},
    {"RESULTAT", "Result", "Résultat"},
    {"SCREENTITLE", "Screen", "Écran"},
    {"SECURITE", "Safety", "Sécurité"},
    {"SELECTITEM", "Item chosen", "Élément choisi"},
    {"SERIAL", "Serial number", "Numéro de série"},
    {"SGMLFILE", "Screen file", "Fichier d'écran"},
    {"SOURCE_LIBELLES", "Source of the texts", "Source des libellés"},
    {"STATUS", "Status", "État"},
    {"SYST", "System", "Système"},
    {"SYSTEM", "System", "Système"},
    {"TECHNICIEN", "Technician", "Technicien"},
    {"TEL", "Telephone", "Téléphone"},
    {"TENSION_BATTERIE", "Battery voltage", "Tension de la batterie"},
    {"TESTACT", "Actuator test", "Test d'actionneur"},
    {"TEXT1", "Text", "Texte"},
    {"TEXT2", "Second text", "Second texte"},
    {"TITLE", "Title", "Titre"},
    {"TITRE_ECRAN", "Screen title", "Titre de l'écran"},
    {"TRADE_NAME", "Trade name", "Raison sociale"},
    {"TYPE", "Vehicle", "Véhicule"},
    {"UNIT", "Unit", "Unité"},
    {"VALEUR", "Value", "Valeur"},
    {"VALUE", "Value", "Valeur"},
    {"VATITLE", "Value", "Valeur"},
    {"VAUNIT", "Unit", "Unité"},
    {"VAVALUE", "Value", "Valeur"},
    {"VEHICLE", "Vehicle", "Véhicule"},
    {"VEHNAME", "Vehicle", "Véhicule"},
    {"VEHTYPE", "Vehicle type", "Type de véhicule"},
    {"VERS", "Version", "Version"},
    {"VERSIONPPI", "Tool version", "Version de l'outil"},
    {"VERSION_CAL", "Calibration version", "Version de calibration"},
    {"VERSION_CD", "Software version", "Version du logiciel"},
    {"VERSION_DIAG", "Diagnostic version", "Version du diagnostic"},
    {"VERSION_TRACE", "Trace version", "Version de la trace"},
    {"VIN", "VIN", "VIN"},
    {"VIN_COURANT", "Current VIN", "VIN actuel"},
    {"VIN_ORIGINAL", "Original VIN", "VIN d'origine"},
};

// Strict "comes before" for two tags, usable at compile time, where std::strcmp cannot be relied
// on. It has to order tags as std::strcmp does, because Meaning searches the table with that
// function.
constexpr bool TagBefore(const char* a, const char* b) {
    // Testing the end of the first string is enough: if the second ends sooner, its zero byte
    // differs from the other's character and stops the loop too.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Compares the first bytes that differ, or two zero bytes for equal tags, which gives false. A
    // prefix comes first: for DATE and DATE_HOUR the loop stops at the zero byte against the
    // underscore, and 0 is less than 0x5F. The casts give the unsigned comparison that std::strcmp
    // uses, whatever the sign of char.
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}
// Compares each row with the one before it. As TagBefore is strict, a tag entered twice fails the
// check just as a misplaced one does.
constexpr bool MeaningsSorted() {
    // Starts at 1 because each step looks back at row i - 1.
    for (std::size_t i = 1; i < std::size(kMeanings); ++i)
        if (!TagBefore(kMeanings[i - 1].tag, kMeanings[i].tag))
            return false;
    return true;
}
// A row out of order would not crash the search but could make it miss tags that are in the table,
// so the mistake is caught when building.
static_assert(MeaningsSorted(), "kMeanings is searched by halves: keep it sorted by tag");

// The card kinds in French; English comes from the catalogue's labels.
struct KindRow {
    int cardType;
    const char* fr;
};
// CardKind scans these rows from the start, so nothing depends on their order. A type without a
// row, such as 126, gets the catalogue's label even in a French report.
constexpr KindRow kFrenchKinds[] = {
    {1, "menu"}, {2, "écran de commentaire avec image"}, {3, "choix du véhicule"},
    {4, "saisie de la date de première mise en circulation"}, {5, "choix d'un élément"},
    {6, "test de toutes les familles"}, {7, "affichage de liste"},
    {8, "affichage de jeu de données"}, {9, "liste"}, {10, "liste"}, {11, "saisie du VIN"},
    {12, "saisie du kilométrage"}, {13, "mise en mémoire"}, {14, "événement de trace"},
    {15, "fonction système"}, {16, "écran sans paramètre"}, {17, "choix d'option"},
    {18, "identification"}, {19, "dommage"}, {20, "télécodage PVN"},
    {100, "famille avec types de calculateur et de moteur"},
    {101, "famille avec chaîne de communication"}, {102, "liste des défauts"},
    {103, "effacement des défauts"}, {104, "test d'actionneur"}, {105, "mesure de paramètres"},
    {106, "jeu de données"}, {107, "valeurs avec titres et unités"},
    {108, "écran à deux textes"}, {109, "mesures multiples"}, {110, "saisie de codes PR"},
    {111, "branchement"}, {112, "téléchargement par le réseau"}, {113, "télécodage PR"},
    {114, "notification"}, {115, "clé de télécodage PR"}, {116, "informations du calculateur"},
    {117, "téléchargement du calculateur"}, {118, "gestion des composants"},
    {119, "téléchargement de plusieurs calculateurs"},
    {120, "téléchargement du calculateur par fichier"},
    {121, "références matérielle et logicielle"}, {122, "fichier de téléchargement"},
    {123, "choix du pays"}, {124, "page HTML"}, {125, "téléchargement du calculateur"},
    {127, "test de batterie"}, {128, "test de batterie PVN"}, {129, "identification PVN"},
    {130, "modernisation PVN"}, {131, "préparation PVN"}, {132, "reprise PVN"},
    {133, "liste des comptes rendus PVN"}, {134, "arrêt PVN"},
    {135, "informations du calculateur, MMC"}, {136, "références, MMC"},
    {137, "télécodage manuel"}, {138, "apprentissage"}, {139, "opération spécifique"},
    {140, "test PVN de toutes les familles"}, {141, "téléchargement local du calculateur"},
};
// clang-format on

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Chooses French when the text, after leading spaces, starts with "fr" in either case and no
// letter follows. So "fr", "FR" and " fr_FR" give French, while "fra", "french", "en" and an empty
// string give English, the default for whatever is not recognised.
ReportWords::ReportWords(const std::string& language) {
    const std::size_t n = language.find_first_not_of(' ');
    // The order of the tests matters. The npos test comes first because npos + 2 would wrap round
    // to 1 and let the length test pass; the length test then covers both letter reads. For "
    // fr_FR", n is 1, the letters are at 1 and 2, and the underscore at 3 ends the code. The casts
    // are needed because tolower and isalpha are undefined for negative char values.
    m_French =
        n != std::string::npos && language.size() >= n + 2 &&
        std::tolower(static_cast<unsigned char>(language[n])) == 'f' &&
        std::tolower(static_cast<unsigned char>(language[n + 1])) == 'r' &&
        (language.size() == n + 2 || !std::isalpha(static_cast<unsigned char>(language[n + 2])));
}

// The pointer is to a string literal, so it stays valid after this object is gone and must not be
// freed.
const char* ReportWords::operator()(Word word) const {
    // The index is not checked here: the argument has to be a real word, as Count_ would point one
    // past the last row.
    const WordRow& row = kWords[static_cast<std::size_t>(word)];
    return m_French ? row.fr : row.en;
}

// The number followed by the right form of the word. With Frame and Frames, 0 gives "0 frames" in
// English and "0 trame" in French; 2 gives "2 frames" and "2 trames".
std::string ReportWords::Count(std::size_t n, Word one, Word many) const {
    // French takes the singular for 0 and 1.
    const bool single = n == 1 || (m_French && n == 0);
    return std::to_string(n) + " " + (*this)(single ? one : many);
}

// What a tag means in the report's language, or an empty string for a tag that has no row.
std::string ReportWords::Meaning(const std::string& tag) const {
    const auto* end = std::end(kMeanings);
    // Finds the first row whose tag is not before the one asked for, which is the match or the
    // place where it would stand.
    const auto* row = std::lower_bound(std::begin(kMeanings), end, tag,
                                       [](const MeaningRow& r, const std::string& t) {
                                           return std::strcmp(r.tag, t.c_str()) < 0;
                                       });
    // For DATE_PVN the search stops at DEFCARACT, the next tag in order, so the row found must
    // still be compared. The end test comes first, as a tag after the last row leaves no row to
    // read.
    if (row == end || tag != row->tag)
        return std::string();
    return m_French ? row->fr : row->en;
}

// Tells whether a tag's value is a date. This list stands apart from the meanings: DATE_PVN and
// DATE_REPRO count as dates though they have no row there, so a new date tag must be added here as
// well.
bool ReportWords::IsDateTag(const std::string& tag) {
    for (const char* date :
         {"DATE", "DATE_HOUR", "DAM", "DATE_PVN", "DATE_REPRO", "DATEDEBGARANTIE"})
        if (tag == date)
            return true;
    return false;
}

std::string ReportWords::CardKind(int cardType) const {
    if (m_French)
        for (const KindRow& row : kFrenchKinds)
            if (row.cardType == cardType)
                return row.fr;
    // Reached for English, and for French when no row matched. Both the class and its label may be
    // null, and building a std::string from a null pointer is undefined, so either case gives an
    // empty string.
    const sesmark::CardClass* cls = sesmark::FindCardClass(cardType);
    return cls != nullptr && cls->label != nullptr ? cls->label : "";
}

// Writes a trace's date for the reader: "2027-01-02T14:05:09" becomes "02/01/2027 14:05:09" in
// French and "2 Jan 2027, 14:05:09" in English.
std::string ReportWords::Date(const std::string& traceDate) const {
    const std::string iso = IsoDateTime(traceDate); // "2027-01-02" or "2027-01-02T14:05:09"
    // Fewer than 10 characters hold no full date; returning here also keeps the fixed positions
    // below inside the string.
    if (iso.size() < 10)
        return std::string();
    const std::string year = iso.substr(0, 4), month = iso.substr(5, 2), day = iso.substr(8, 2);
    std::string shown;
    if (m_French) {
        shown = day + "/" + month + "/" + year;
    } else {
        // std::stoi drops the day's leading zero, and the month less one is the index into
        // kMonths: "01" gives 0, Jan. This needs digits in both places and a month from 01 to 12,
        // whereas the French form merely copies the characters.
        shown = std::to_string(std::stoi(day)) + " " + kMonths[std::stoi(month) - 1] + " " + year;
    }
    // Nineteen characters reach through the seconds. The time is the 8 characters from position
    // 11, just past the T; anything shorter shows the date alone.
    if (iso.size() >= 19)
        shown += (m_French ? " " : ", ") + iso.substr(11, 8);
    return shown;
}

} // namespace cli
