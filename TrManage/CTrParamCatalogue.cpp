#include "TrManage/CTrParamCatalogue.h"

#include "TrManage/CTrElmt.h"
#include "host/DebugLog.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

// ---------------------------------------------------------------------------
// The table-driven implementation.

CTrTableParam::CTrTableParam(const ParamDescription& description)
    : m_Description(description), m_Lists(description.rows.size()) {
    // The virtual base was built without rows by the most derived class.
    SetRows(description.rows);
    for (int i = 0; i < m_NbAttr; ++i) {
        const ParamRow& row = description.rows[static_cast<std::size_t>(i)];
        if (row.number == 100)
            m_FrameList = m_FrameList == -1 && row.list ? i : -2;
    }
    if (m_FrameList < 0)
        m_FrameList = -1;
    for (const RenderPiece& piece : description.order)
        m_PieceRows.push_back(piece.record.empty() ? IndexOfTag(piece.tag) : -1);
    int highest = -1;
    for (const ParamRow& row : description.rows)
        highest = std::max(highest, row.number);
    m_FirstRowOf.assign(static_cast<std::size_t>(highest + 1), kNoRow);
    m_NextRowOf.assign(description.rows.size(), kNoRow);
    // Linked from the last row up, so that each number's rows come in table
    // order.
    for (std::size_t row = description.rows.size(); row-- > 0;) {
        const int number = description.rows[row].number;
        if (number < 0)
            continue;
        std::uint16_t& first = m_FirstRowOf[static_cast<std::size_t>(number)];
        m_NextRowOf[row] = first;
        first = static_cast<std::uint16_t>(row);
    }
}

bool CTrTableParam::IsListRow(int index) const {
    return index >= 0 && index < m_NbAttr &&
           m_Description.rows[static_cast<std::size_t>(index)].list;
}

const TextList& CTrTableParam::ListAt(int index) const {
    static const TextList kNone;
    if (!IsListRow(index))
        return kNone;
    return m_Lists[static_cast<std::size_t>(index)];
}

const std::string& CTrTableParam::SingleValue(int index) const {
    return m_SetOfValue[static_cast<std::size_t>(index)];
}

void CTrTableParam::SetAttribut(int p_NAttr, std::string_view p_Value) {
    // Every row of that number takes the value, a list row as one more entry.
    for (std::size_t row = FirstRowOf(p_NAttr); row != kNoRow; row = m_NextRowOf[row]) {
        if (m_Description.rows[row].list)
            m_Lists[row].push_back(p_Value);
        else
            m_SetOfValue[row].assign(p_Value);
    }
}

void CTrTableParam::TakeFrames(TextList& frames) {
    // Into an empty list of their own (a new or emptied card), the held frames
    // go as they are, in one exchange: the list's room goes back to the holder.
    if (m_FrameList >= 0) {
        TextList& list = m_Lists[static_cast<std::size_t>(m_FrameList)];
        if (list.empty()) {
            list.swap(frames);
            return;
        }
    }
    CTrParam::TakeFrames(frames);
}

int CTrTableParam::GetAttribut(int p_NAttr, std::string& p_Value) {
    const auto& writeOnly = m_Description.writeOnly;
    if (std::find(writeOnly.begin(), writeOnly.end(), p_NAttr) != writeOnly.end())
        return 0;
    if (const std::size_t row = FirstRowOf(p_NAttr); row != kNoRow) {
        if (m_Description.rows[row].list) {
            // Joined in place, in room made once for the whole value.
            const TextList& list = m_Lists[row];
            p_Value.clear();
            p_Value.reserve(list.TotalLength() + list.size());
            for (const std::string_view entry : list) {
                p_Value += entry;
                p_Value += '#';
            }
        } else {
            p_Value = SingleValue(static_cast<int>(row));
        }
        return 1;
    }
    return 0;
}

void CTrTableParam::Empty() {
    CTrParam::Empty();
    for (TextList& list : m_Lists)
        list.clear();
}

bool CTrTableParam::IsLimited(std::string_view tag) const {
    switch (m_Description.limit) {
    case LineLimit::kNone:
        return false;
    case LineLimit::kAll:
        return true;
    case LineLimit::kSomeTags:
        for (const char* limited : m_Description.limitedTags)
            if (tag == limited)
                return true;
        return false;
    }
    return false;
}

// Inline in the loops below: a card writes a line for every value and frame.
[[gnu::always_inline]] inline void CTrTableParam::Append(TextBuffer& out, std::size_t start,
                                                         std::string_view tag,
                                                         std::string_view value) const {
    const std::size_t mark = out.size();
    AppendAttribut(out, tag, value);
    // A limited line that brings the content to the limit is taken back.
    if (out.size() - start >= kLineLimit && IsLimited(tag))
        out.Truncate(mark);
}

void CTrTableParam::AppendRow(TextBuffer& out, std::size_t start, int index) const {
    if (index < 0 || index >= m_NbAttr)
        return;
    const std::size_t row = static_cast<std::size_t>(index);
    if (m_Description.rows[row].list) {
        for (const std::string_view entry : m_Lists[row])
            Append(out, start, m_Tags[row], entry);
    } else {
        Append(out, start, m_Tags[row], SingleValue(index));
    }
}

void CTrTableParam::AppendRecords(TextBuffer& out, std::size_t start,
                                  const RenderPiece& piece) const {
    const std::size_t count = ListAt(IndexOfTag(piece.tag)).size();
    for (std::size_t k = 0; k < count; ++k) {
        for (const char* member : piece.record) {
            const int row = IndexOfTag(member);
            const TextList& list = ListAt(row);
            Append(out, start, member, k < list.size() ? list[k] : std::string_view());
        }
    }
}

void CTrTableParam::AppendXML(TextBuffer& out) {
    const std::size_t start = out.size();
    if (m_Description.order.empty()) {
        for (int i = 0; i < m_NbAttr; ++i)
            AppendRow(out, start, i);
    } else {
        for (std::size_t i = 0; i < m_Description.order.size(); ++i) {
            const RenderPiece& piece = m_Description.order[i];
            if (piece.record.empty())
                AppendRow(out, start, m_PieceRows[i]);
            else
                AppendRecords(out, start, piece);
        }
    }
}

// ---------------------------------------------------------------------------
// The classes. Each block: the rows in table order (number, tag, kList for a
// list row), then the rendering when it is not the table order, the line limit
// and any departure from the common rules.

namespace {
constexpr LineLimit kLimited = LineLimit::kAll;
constexpr LineLimit kSomeLimited = LineLimit::kSomeTags;
} // namespace

// clang-format off

// ----- Screen and entry parameters -----------------------------------------

// CTrPMenu (menu), kind 1: table order.
namespace { constexpr ParamRow kPMenu[] = {
    {1, "SGMLFILE"}, {2, "ITEMSELECT"}, {3, "ITEMTITLE"}, {4, "PHRASETHESAUR"}, {5, "KEYPRESS"},
    {100, "COMTRAME", kList}}; }
CTrPMenu::CTrPMenu() : CTrTableParam({.rows = kPMenu}) {}

// CTrPCurC (comment screen with picture), kind 2: table order.
namespace { constexpr ParamRow kPCurC[] = {
    {3, "COMMENT", kList}, {4, "COMMENTCODE", kList}, {5, "KEYPRESSED"}, {10, "PICTUREFILE"},
    {100, "COMTRAME", kList}, {63, "TODISPLAY"}}; }
CTrPCurC::CTrPCurC() : CTrTableParam({.rows = kPCurC}) {}

// CTrPVhc (vehicle choice), kind 3: table order; 6 also goes to the vehicle block's TYPE (0).
namespace { constexpr ParamRow kPVhc[] = {
    {6, "VEHNAME"}, {8, "VEHTYPE"}, {52, "16VOIES"}, {2, "SELECTITEM"}, {100, "COMTRAME", kList}}; }
CTrPVhc::CTrPVhc() : CTrTableParam({.rows = kPVhc, .vehicleRow = 6, .vehicleAttribute = 0}) {}

// CTrPDAM (first-registration date entry), kind 4: table order; 9 also goes to the vehicle block's DAM (2).
namespace { constexpr ParamRow kPDAM[] = {
    {5, "KEYPRESSED"}, {9, "DAM"}, {100, "COMTRAME", kList}}; }
CTrPDAM::CTrPDAM() : CTrTableParam({.rows = kPDAM, .vehicleRow = 9, .vehicleAttribute = 2}) {}

// CTrPItCh (item choice), kind 5: table order.
namespace { constexpr ParamRow kPItCh[] = {
    {2, "INDEX", kList}, {4, "CODETHESAUR", kList}, {100, "COMTRAME", kList}}; }
CTrPItCh::CTrPItCh() : CTrTableParam({.rows = kPItCh}) {}

// CTrPLBox (list box), kinds 9 and 10: table order.
namespace { constexpr ParamRow kPLBox[] = {
    {37, "NAME", kList}, {38, "VALUE", kList}, {100, "COMTRAME", kList}}; }
CTrPLBox::CTrPLBox() : CTrTableParam({.rows = kPLBox}) {}

// CTrPVIN (VIN entry), kind 11: table order; 50 also goes to the vehicle block's VIN (1).
namespace { constexpr ParamRow kPVIN[] = {
    {50, "VIN"}, {100, "COMTRAME", kList}}; }
CTrPVIN::CTrPVIN() : CTrTableParam({.rows = kPVIN, .vehicleRow = 50, .vehicleAttribute = 1}) {}

// CTrPKm (mileage entry), kind 12: table order; 51 also goes to the vehicle block's KM (3).
namespace { constexpr ParamRow kPKm[] = {
    {51, "KM"}, {100, "COMTRAME", kList}}; }
CTrPKm::CTrPKm() : CTrTableParam({.rows = kPKm, .vehicleRow = 51, .vehicleAttribute = 3}) {}

// CTrPMemo (memo entry), kind 13: table order.
namespace { constexpr ParamRow kPMemo[] = {
    {39, "PLACE"}, {40, "DATE"}, {41, "OPERATOR"}, {6, "VEHICLE"}, {42, "REGISTRATION"},
    {100, "COMTRAME", kList}}; }
CTrPMemo::CTrPMemo() : CTrTableParam({.rows = kPMemo}) {}

// CTrPTrEv (trace event), kind 14: table order.
namespace { constexpr ParamRow kPTrEv[] = {
    {43, "RESTART"}, {44, "TRACEOFF"}, {45, "TRACENAME"}, {100, "COMTRAME", kList}}; }
CTrPTrEv::CTrPTrEv() : CTrTableParam({.rows = kPTrEv}) {}

// CTrPOptA (option choice), kind 17: table order.
namespace { constexpr ParamRow kPOptA[] = {
    {4, "THESAUR", kList}, {49, "INDEX"}, {48, "ISCHOSEN", kList}, {100, "COMTRAME", kList}}; }
CTrPOptA::CTrPOptA() : CTrTableParam({.rows = kPOptA}) {}

// CTrPIden (identification), kind 18: table order.
namespace { constexpr ParamRow kPIden[] = {
    {20, "MOTOR"}, {53, "SYSTEM", kList}, {54, "OPTION", kList}, {50, "VIN"}, {51, "KM"},
    {8, "INTERNAL_NAME"}, {100, "COMTRAME", kList}}; }
CTrPIden::CTrPIden() : CTrTableParam({.rows = kPIden}) {}

// CtrPDamage (damage), kind 19: KEYPRESSED first, then the DAMAGE lines; only
// the DAMAGE lines are limited.
namespace {
constexpr ParamRow kPDamage[] = {
    {115, "DAMAGE", kList}, {5, "KEYPRESSED"}};
constexpr RenderPiece kPDamageOrder[] = {{"KEYPRESSED"}, {"DAMAGE"}};
constexpr const char* kPDamageLimited[] = {"DAMAGE"};
} // namespace
CtrPDamage::CtrPDamage()
    : CTrTableParam({.rows = kPDamage, .order = kPDamageOrder, .limit = kSomeLimited,
                     .limitedTags = kPDamageLimited}) {}

// CTrPRTEP (screen with two texts), kind 108: table order.
namespace { constexpr ParamRow kPRTEP[] = {
    {58, "SCREENTITLE"}, {60, "TEXT1", kList}, {61, "TEXT2", kList}, {100, "COMTRAME", kList}}; }
CTrPRTEP::CTrPRTEP() : CTrTableParam({.rows = kPRTEP}) {}

// CTrPMPM (multiple measures), kind 109: table order, each list in turn.
namespace { constexpr ParamRow kPMPM[] = {
    {58, "SCREENTITLE"}, {57, "TITLE", kList}, {56, "MEASURE", kList}, {59, "UNIT", kList},
    {100, "COMTRAME", kList}}; }
CTrPMPM::CTrPMPM() : CTrTableParam({.rows = kPMPM}) {}

// CTrPCodesPR (PR code entry), kind 110: plain table, limited.
namespace { constexpr ParamRow kPCodesPR[] = {
    {64, "FUNCTION"}, {50, "VIN"}, {7, "LCDV"}, {3, "HELPTEXT"}, {62, "FORWARD"},
    {95, "VIN SORTIE"}, {65, "WITHCONNEXION"}}; }
CTrPCodesPR::CTrPCodesPR() : CTrTableParam({.rows = kPCodesPR, .limit = kLimited}) {}

// CTrPBranchement (connection), kind 111: plain table, limited; two rows 50,
// both set by one value, the first one read.
namespace { constexpr ParamRow kPBranchement[] = {
    {64, "FUNCTION"}, {3, "WAITTEXT"}, {50, "VIN"}, {50, "VIN"}, {5, "KEY"}}; }
CTrPBranchement::CTrPBranchement() : CTrTableParam({.rows = kPBranchement, .limit = kLimited}) {}

// CTrPNotification (notification), kind 114: table order, limited.
namespace { constexpr ParamRow kPNotification[] = {
    {3, "SENTENCE"}, {72, "BLOCKING"}, {5, "KEY"}, {4, "RAWTEXT", kList}}; }
CTrPNotification::CTrPNotification() : CTrTableParam({.rows = kPNotification, .limit = kLimited}) {}

// CTrPChoixPays (country choice), kind 123: limited.
namespace { constexpr ParamRow kPChoixPays[] = {
    {110, "PAYS_CHOISI"}}; }
CTrPChoixPays::CTrPChoixPays() : CTrTableParam({.rows = kPChoixPays, .limit = kLimited}) {}

// CTrPHtmlFile (HTML page), kind 124: limited.
namespace { constexpr ParamRow kPHtmlFile[] = {
    {111, "TITLE"}, {112, "SUBTITLELEFT"}, {113, "SUBTITLERIGHT"}, {5, "KEYPRESSED"},
    {114, "HTMLFILE"}}; }
CTrPHtmlFile::CTrPHtmlFile() : CTrTableParam({.rows = kPHtmlFile, .limit = kLimited}) {}

// ----- Diagnostic function parameters --------------------------------------

// CTrPTG (test over all families), kind 6: table order.
namespace { constexpr ParamRow kPTG[] = {
    {11, "CANCEL"}, {2, "SELECTITEM"}, {12, "FAMILY", kList}, {10, "FAMILYPICTURE", kList},
    {14, "FAMILYCODE", kList}, {15, "ZISENTENCE", kList}, {16, "ZICODE", kList},
    {17, "DEFSENTENCE", kList}, {18, "DEFCODE", kList}, {5, "KEYPRESSED"},
    {100, "COMTRAME", kList}, {62, "FLASHBACK"}}; }
CTrPTG::CTrPTG() : CTrTableParam({.rows = kPTG}) {}

// CTrPAfLD (list display), kind 7: table order.
namespace { constexpr ParamRow kPAfLD[] = {
    {5, "KEYPRESSED"}, {2, "INDEX"}, {176, "MODE"}, {4, "CODETHESAUR", kList},
    {100, "COMTRAME", kList}}; }
CTrPAfLD::CTrPAfLD() : CTrTableParam({.rows = kPAfLD}) {}

// CTrPAfJD (data-set display), kind 8: table order.
namespace { constexpr ParamRow kPAfJD[] = {
    {174, "MODE"}, {175, "TRI"}, {55, "CTXTJDD"}, {2, "SELECTITEM"}, {5, "KEYPRESSED"},
    {100, "COMTRAME", kList}}; }
CTrPAfJD::CTrPAfJD() : CTrTableParam({.rows = kPAfJD}) {}

// CTrPDSys (system function), kind 15: table order.
namespace { constexpr ParamRow kPDSys[] = {
    {12, "FAMILY"}, {47, "FUNCTION"}, {100, "COMTRAME", kList}}; }
CTrPDSys::CTrPDSys() : CTrTableParam({.rows = kPDSys}) {}

// CTrPZI (family with ECU and engine types), kind 100: table order.
namespace { constexpr ParamRow kPZI[] = {
    {12, "FAMILY"}, {19, "CALCULOTYPE"}, {20, "MOTORTYPE"}, {7, "DESCR", kList},
    {100, "COMTRAME", kList}}; }
CTrPZI::CTrPZI() : CTrTableParam({.rows = kPZI}) {}

// CTrPZIF (family with communication string), kind 101: table order.
namespace { constexpr ParamRow kPZIF[] = {
    {12, "FAMILY"}, {26, "COMSTRING"}, {100, "COMTRAME", kList}}; }
CTrPZIF::CTrPZIF() : CTrTableParam({.rows = kPZIF}) {}

// CTrPLDef (fault list), kind 102: the four leading single rows, then
// SOURCE_LIBELLES, then each list in turn.
namespace {
constexpr ParamRow kPLDef[] = {
    {12, "FAMILY"}, {19, "CALCULO"}, {21, "NBDEF"}, {22, "HASJDD"}, {18, "DEFCODE", kList},
    {23, "DEFCARACT", kList}, {116, "PCODE", kList}, {103, "LIBELLE", kList},
    {24, "HASVA", kList}, {25, "ISDISTANT", kList}, {126, "ISPERMANENT", kList},
    {117, "ISNONREPERTORIE", kList}, {100, "COMTRAME", kList}, {136, "SOURCE_LIBELLES"}};
constexpr RenderPiece kPLDefOrder[] = {
    {"FAMILY"}, {"CALCULO"}, {"NBDEF"}, {"HASJDD"}, {"SOURCE_LIBELLES"}, {"DEFCODE"},
    {"DEFCARACT"}, {"PCODE"}, {"LIBELLE"}, {"HASVA"}, {"ISDISTANT"}, {"ISPERMANENT"},
    {"ISNONREPERTORIE"}, {"COMTRAME"}};
} // namespace
CTrPLDef::CTrPLDef()
    : CTrTableParam({.rows = kPLDef, .order = kPLDefOrder}), m_FrameRow(IndexOfTag("COMTRAME")) {}

// CTrPEffD (fault clearing), kind 103: table order, limited.
namespace { constexpr ParamRow kPEffD[] = {
    {12, "FAMILY"}, {27, "EFFDEFOK"}, {28, "JDDERASE"}, {100, "COMTRAME", kList}}; }
CTrPEffD::CTrPEffD() : CTrTableParam({.rows = kPEffD, .limit = kLimited}) {}

// CTrPTAct (actuator test), kind 104: table order.
namespace { constexpr ParamRow kPTAct[] = {
    {12, "FAMILY"}, {29, "TESTACT"}, {30, "RESTESTACT"}, {19, "CALCULO"},
    {100, "COMTRAME", kList}}; }
CTrPTAct::CTrPTAct() : CTrTableParam({.rows = kPTAct}) {}

// CTrPMPar (parameter measure), kind 105: table order.
namespace { constexpr ParamRow kPMPar[] = {
    {12, "FAMILY"}, {31, "MPARVALUE"}, {19, "CALCULO"}, {100, "COMTRAME", kList}}; }
CTrPMPar::CTrPMPar() : CTrTableParam({.rows = kPMPar}) {}

// CTrPJDD (data set), kind 106: table order; 32 names the data-set file.
namespace { constexpr ParamRow kPJDD[] = {
    {12, "FAMILY"}, {32, "JDDFILE"}, {100, "COMTRAME", kList}}; }
CTrPJDD::CTrPJDD() : CTrTableParam({.rows = kPJDD, .dataSetRow = 32}) {}

// CTrPVAss (values with titles and units), kind 107: table order.
namespace { constexpr ParamRow kPVAss[] = {
    {33, "DEFINDEX"}, {34, "VATITLE", kList}, {35, "VAVALUE", kList}, {36, "VAUNIT", kList},
    {100, "COMTRAME", kList}, {4, "THESAUR", kList}}; }
CTrPVAss::CTrPVAss() : CTrTableParam({.rows = kPVAss}) {}

// ----- ECU programming and telecoding parameters ---------------------------

// CTrPInternet (network download), kind 112: own order, limited.
namespace {
constexpr ParamRow kPInternet[] = {
    {64, "FUNCTION"}, {50, "VIN"}, {12, "FAMILY"}, {19, "ECU"}, {6, "VEHICLE"}, {66, "FOUR"},
    {67, "SYST"}, {68, "APLI"}, {69, "VERS"}, {70, "EDIT"}, {71, "FAM_NB"}, {72, "MULT_TCHGT"},
    {73, "RESULT"}, {74, "ERRORCODE"}, {26, "COMFRAME"}, {75, "ULPFILENAME"}, {76, "IEA_NB"},
    {77, "LFOUR", kList}, {78, "LSYST", kList}, {79, "LAPLI", kList}, {80, "LVERS", kList},
    {81, "LEDIT", kList}, {82, "LREFHARD", kList}, {83, "LREFSOFT", kList},
    {84, "LCALC", kList}, {85, "LSTATUS", kList}, {86, "LFAM", kList},
    {87, "MNEMO_SERVER", kList}, {88, "MNEMO_COM", kList}, {89, "MNEMO_VALUE", kList},
    {90, "MNEMO_STATUS", kList}, {91, "STATUS_LFAM", kList}, {92, "STATUS_LCHEMIN", kList},
    {93, "STATUS_LLIBELLES", kList}, {94, "STATUS_LTCHG", kList}, {156, "SWIL1_FILENAME"},
    {157, "SWIL2_FILENAME"}, {158, "CODE_FILENAME"}, {159, "KON_FILENAME"},
    {177, "IDX_FILENAME"}};
constexpr const char* kPInternetEcu[] = {
    "LFAM", "LCALC", "LSTATUS", "LFOUR", "LSYST", "LAPLI", "LVERS", "LEDIT", "LREFHARD",
    "LREFSOFT"};
constexpr const char* kPInternetMnemo[] = {
    "MNEMO_SERVER", "MNEMO_COM", "MNEMO_VALUE", "MNEMO_STATUS"};
constexpr const char* kPInternetStatus[] = {
    "STATUS_LCHEMIN", "STATUS_LLIBELLES", "STATUS_LTCHG"};
constexpr RenderPiece kPInternetOrder[] = {
    {"FUNCTION"}, {"VIN"}, {"FAMILY"}, {"ECU"}, {"VEHICLE"}, {"FOUR"}, {"SYST"}, {"APLI"},
    {"VERS"}, {"EDIT"}, {"FAM_NB"}, {"MULT_TCHGT"},
    {"SWIL1_FILENAME"}, {"SWIL2_FILENAME"}, {"CODE_FILENAME"}, {"KON_FILENAME"},
    {"IDX_FILENAME"},
    {"LFOUR", kPInternetEcu},
    {"RESULT"}, {"ERRORCODE"}, {"COMFRAME"},
    {"MNEMO_SERVER", kPInternetMnemo},
    {"ULPFILENAME"}, {"IEA_NB"},
    {"STATUS_LFAM"},
    {"STATUS_LCHEMIN", kPInternetStatus}};
} // namespace
CTrPInternet::CTrPInternet()
    : CTrTableParam({.rows = kPInternet, .order = kPInternetOrder, .limit = kLimited}) {}

// CTrPTlcdPR (PR telecoding), kind 113: the seven single rows, one record per
// MNEMO_SERVER entry, then the frames; limited.
namespace {
constexpr ParamRow kPTlcdPR[] = {
    {9, "SERIAL"}, {8, "VEHICLE"}, {52, "IS16V"}, {12, "FAMILY"}, {19, "ECU"}, {20, "MOTOR"},
    {26, "COMFRAME"}, {87, "MNEMO_SERVER", kList}, {88, "MNEMO_COM", kList},
    {89, "MNEMO_VALUE", kList}, {90, "MNEMO_STATUS", kList}, {100, "COMTRAME", kList}};
constexpr const char* kPTlcdPRMnemo[] = {
    "MNEMO_SERVER", "MNEMO_COM", "MNEMO_VALUE", "MNEMO_STATUS"};
constexpr RenderPiece kPTlcdPROrder[] = {
    {"SERIAL"}, {"VEHICLE"}, {"IS16V"}, {"FAMILY"}, {"ECU"}, {"MOTOR"}, {"COMFRAME"},
    {"MNEMO_SERVER", kPTlcdPRMnemo},
    {"COMTRAME"}};
} // namespace
CTrPTlcdPR::CTrPTlcdPR()
    : CTrTableParam({.rows = kPTlcdPR, .order = kPTlcdPROrder, .limit = kLimited}) {}

// CTrPTlcdPRCfg (PR telecoding key), kind 115: plain table, limited.
namespace { constexpr ParamRow kPTlcdPRCfg[] = {
    {5, "KEY"}}; }
CTrPTlcdPRCfg::CTrPTlcdPRCfg() : CTrTableParam({.rows = kPTlcdPRCfg, .limit = kLimited}) {}

// CTrPCalcGetInfo (ECU information), kind 116: table order.
namespace { constexpr ParamRow kPCalcGetInfo[] = {
    {66, "FOUR"}, {67, "SYST"}, {68, "APLI"}, {69, "VERS"}, {70, "EDIT"}, {101, "NBTCHGT"},
    {100, "COMTRAME", kList}, {104, "REF HARD"}, {105, "REF SOFT"}}; }
CTrPCalcGetInfo::CTrPCalcGetInfo() : CTrTableParam({.rows = kPCalcGetInfo}) {}

// CTrPTchgtCalc (ECU download), kinds 117 and 125: table order, limited.
namespace { constexpr ParamRow kPTchgtCalc[] = {
    {9, "SERIAL"}, {8, "VEHICLE"}, {52, "IS16V"}, {12, "FAMILY"}, {19, "ECU"}, {20, "MOTOR"},
    {13, "FAMILYNAME"}, {47, "APP_FUNCTION"}, {73, "RESULT"}, {100, "COMTRAME", kList}}; }
CTrPTchgtCalc::CTrPTchgtCalc() : CTrTableParam({.rows = kPTchgtCalc, .limit = kLimited}) {}

// CTrPGestionComp (component management), kind 118: the eight leading single
// rows, every LFAM entry, one record per STATUS_LFOUR entry, MULT_TCHGT, the
// frames; limited.
namespace {
constexpr ParamRow kPGestionComp[] = {
    {65, "WITHCONNEXION"}, {71, "FAM_NB"}, {9, "SERIAL"}, {8, "VEHICLE"}, {52, "IS16V"},
    {12, "FAMILY"}, {19, "ECU"}, {20, "MOTOR"}, {86, "LFAM", kList},
    {77, "STATUS_LFOUR", kList}, {78, "STATUS_LSYST", kList}, {79, "STATUS_LAPLI", kList},
    {80, "STATUS_LVERS", kList}, {81, "STATUS_LEDIT", kList}, {82, "STATUS_LREFHARD", kList},
    {83, "STATUS_LREFSOFT", kList}, {84, "STATUS_LCALC", kList},
    {85, "STATUS_LSTATUS", kList}, {72, "MULT_TCHGT"}, {100, "COMTRAME", kList}};
constexpr const char* kPGestionCompEcu[] = {
    "STATUS_LFOUR", "STATUS_LSYST", "STATUS_LAPLI", "STATUS_LVERS", "STATUS_LEDIT",
    "STATUS_LREFHARD", "STATUS_LREFSOFT", "STATUS_LCALC", "STATUS_LSTATUS"};
constexpr RenderPiece kPGestionCompOrder[] = {
    {"WITHCONNEXION"}, {"FAM_NB"}, {"SERIAL"}, {"VEHICLE"}, {"IS16V"}, {"FAMILY"}, {"ECU"},
    {"MOTOR"},
    {"LFAM"},
    {"STATUS_LFOUR", kPGestionCompEcu},
    {"MULT_TCHGT"},
    {"COMTRAME"}};
} // namespace
CTrPGestionComp::CTrPGestionComp()
    : CTrTableParam({.rows = kPGestionComp, .order = kPGestionCompOrder, .limit = kLimited}) {}

// CTrPTchgtCalcMult (download into several ECUs), kind 119: the five single
// rows, one record per LFAM entry (LTCHG before LLIBELLES), every LRESULT
// entry, the frames; limited.
namespace {
constexpr ParamRow kPTchgtCalcMult[] = {
    {9, "SERIAL"}, {8, "VEHICLE"}, {52, "IS16V"}, {47, "APP_FUNCTION"}, {71, "FAM_NB"},
    {86, "LFAM", kList}, {84, "LCALC", kList}, {85, "LSTATUS", kList}, {92, "LCHEMIN", kList},
    {93, "LLIBELLES", kList}, {94, "LTCHG", kList}, {96, "LRESULT", kList},
    {100, "COMTRAME", kList}};
constexpr const char* kPTchgtCalcMultEcu[] = {
    "LFAM", "LCALC", "LSTATUS", "LCHEMIN", "LTCHG", "LLIBELLES"};
constexpr RenderPiece kPTchgtCalcMultOrder[] = {
    {"SERIAL"}, {"VEHICLE"}, {"IS16V"}, {"APP_FUNCTION"}, {"FAM_NB"},
    {"LFAM", kPTchgtCalcMultEcu},
    {"LRESULT"},
    {"COMTRAME"}};
} // namespace
CTrPTchgtCalcMult::CTrPTchgtCalcMult()
    : CTrTableParam({.rows = kPTchgtCalcMult, .order = kPTchgtCalcMultOrder, .limit = kLimited}) {}

// CTrPTelechargementCalc (ECU download with file), kind 120: table order,
// limited; 74 and 26 are written but answer 0 when read.
namespace {
constexpr ParamRow kPTelechargementCalc[] = {
    {9, "SERIAL"}, {8, "VEHICLE"}, {19, "ECU"}, {13, "FAMILY"}, {102, "IEA"}, {103, "LIBELLE"},
    {104, "RH"}, {101, "NBTCHGT"}, {106, "ETAT_COM"}, {107, "TELECHARGEABILITE"},
    {108, "ISCALCVIERGE"}, {109, "ISCALCLIE"}, {105, "RS"}, {66, "CAL_FOUR"},
    {67, "CAL_SYST"}, {68, "CAL_APL"}, {69, "CAL_VER"}, {70, "CAL_EDIT"}, {75, "ULPFILE"},
    {47, "APP_FUNCTION"}, {73, "RESULT"}, {74, "FNC_RESULT"}, {26, "FNC_REPORT"},
    {100, "COMTRAME", kList}};
constexpr int kPTelechargementCalcWriteOnly[] = {26, 74};
} // namespace
CTrPTelechargementCalc::CTrPTelechargementCalc()
    : CTrTableParam({.rows = kPTelechargementCalc, .limit = kLimited,
                     .writeOnly = kPTelechargementCalcWriteOnly}) {}

// CTrPGetRefHardSoft (hardware and software references), kind 121: table
// order; only the COMTRAME lines are limited.
namespace {
constexpr ParamRow kPGetRefHardSoft[] = {
    {104, "REF HARD"}, {105, "REF SOFT"}, {100, "COMTRAME", kList}, {66, "FOUR"}, {67, "SYST"},
    {68, "APLI"}, {69, "VERS"}, {70, "EDIT"}};
constexpr const char* kPGetRefHardSoftLimited[] = {"COMTRAME"};
} // namespace
CTrPGetRefHardSoft::CTrPGetRefHardSoft()
    : CTrTableParam({.rows = kPGetRefHardSoft, .limit = kSomeLimited,
                     .limitedTags = kPGetRefHardSoftLimited}) {}

// CTrPTchgtFileDownLoad (download file), kind 122: table order, limited.
namespace { constexpr ParamRow kPTchgtFileDownLoad[] = {
    {9, "SERIAL"}, {8, "VEHICLE"}, {19, "ECU"}, {13, "FAMILY"}, {102, "IEA"}, {103, "LIBELLE"},
    {104, "RH"}, {101, "NBTCHGT"}, {106, "ETAT_COM"}, {107, "TELECHARGEABILITE"},
    {108, "ISCALCVIERGE"}, {109, "ISCALCLIE"}, {105, "RS"}, {66, "CAL_FOUR"},
    {67, "CAL_SYST"}, {68, "CAL_APL"}, {69, "CAL_VER"}, {70, "CAL_EDIT"}, {75, "ULPFILE"},
    {73, "RESULT"}, {74, "FNC_RESULT"}}; }
CTrPTchgtFileDownLoad::CTrPTchgtFileDownLoad()
    : CTrTableParam({.rows = kPTchgtFileDownLoad, .limit = kLimited}) {}

// CTrPCalcGetInfoFiat (Fiat ECU information), kind 126: table order, limited;
// debug trace below.
namespace { constexpr ParamRow kPCalcGetInfoFiat[] = {
    {127, "NOUVEAU_NUM_HOMOLOGATION_FIAT"}, {128, "NUM_REFERENCE_FIAT_CALC"},
    {129, "NUM_VER_REFERENCE_FIAT_CALC"}, {130, "NUM_SOFT_CALC"}, {131, "NUM_VER_SOFT_CALC"},
    {132, "CODE_HOMOLOGATION"}, {133, "CODE_ISO"}, {134, "CODE_OUTIL"}, {135, "DATE"}}; }
CTrPCalcGetInfoFiat::CTrPCalcGetInfoFiat()
    : CTrTableParam({.rows = kPCalcGetInfoFiat, .limit = kLimited}) {
    SystemDebugOutput("CTrPCalcGetInfoFiat::CTrPCalcGetInfoFiat()\n");
}

// CTrCalcGetInfoMMC (ECU information, MMC), kind 135: plain table, limited.
namespace { constexpr ParamRow kCalcGetInfoMMC[] = {
    {160, "PART_NUMBER"}, {161, "DATE_REPRO"}, {162, "NB_MAX_TLCH"}, {163, "NB_TLCH"},
    {164, "SIGNATURE"}, {165, "CODE_FOUR"}, {105, "RS"}, {104, "RH"}, {166, "VIN_ORIGINAL"},
    {167, "VIN_COURANT"}, {168, "VERSION_CAL"}, {169, "VERSION_DIAG"}, {170, "VSOFT_MAJ"},
    {171, "VSOFT_MID"}, {172, "VSOFT_MIN"}, {173, "SOFT_ACTIF"}}; }
CTrCalcGetInfoMMC::CTrCalcGetInfoMMC() : CTrTableParam({.rows = kCalcGetInfoMMC, .limit = kLimited}) {}

// CTrGetRefHardSoftMMC (references, MMC), kind 136: plain table, limited.
namespace { constexpr ParamRow kGetRefHardSoftMMC[] = {
    {50, "VIN"}, {160, "PART_NUMBER"}, {104, "RH"}, {105, "RS"}}; }
CTrGetRefHardSoftMMC::CTrGetRefHardSoftMMC()
    : CTrTableParam({.rows = kGetRefHardSoftMMC, .limit = kLimited}) {}

// CTrTelecodageManuel (manual telecoding), kind 137: table order.
namespace { constexpr ParamRow kTelecodageManuel[] = {
    {12, "FAMILY"}, {181, "FCTNAME"}, {182, "RESULT"}, {100, "COMTRAME", kList}}; }
CTrTelecodageManuel::CTrTelecodageManuel() : CTrTableParam({.rows = kTelecodageManuel}) {}

// CTrApprentissage (learning), kind 138: table order.
namespace { constexpr ParamRow kApprentissage[] = {
    {12, "FAMILY"}, {181, "FCTNAME"}, {182, "RESULT"}, {100, "COMTRAME", kList}}; }
CTrApprentissage::CTrApprentissage() : CTrTableParam({.rows = kApprentissage}) {}

// CTrOperationSpecifique (specific operation), kind 139: table order.
namespace { constexpr ParamRow kOperationSpecifique[] = {
    {180, "TYPE"}, {12, "FAMILY"}, {181, "FCTNAME"}, {182, "RESULT"}, {100, "COMTRAME", kList}}; }
CTrOperationSpecifique::CTrOperationSpecifique() : CTrTableParam({.rows = kOperationSpecifique}) {}

// CTrTchgtCalcLocal (local ECU download), kind 141: table order.
namespace { constexpr ParamRow kTchgtCalcLocal[] = {
    {19, "CALCULO"}, {12, "FAMILY"}, {100, "COMTRAME", kList}}; }
CTrTchgtCalcLocal::CTrTchgtCalcLocal() : CTrTableParam({.rows = kTchgtCalcLocal}) {}

// ----- Vehicle preparation and battery test parameters ---------------------

// CtrPTelecodagePVN (PVN telecoding), kind 20: the four heading lines (not
// limited), one record per LIBELLE entry (limited), no KEYPRESSED line.
namespace {
constexpr ParamRow kPTelecodagePVN[] = {
    {118, "LIBELLE", kList}, {119, "VALEUR", kList}, {120, "TYPE_TELECODAGE", kList},
    {121, "STATUS", kList}, {122, "TITRE_ECRAN"}, {123, "FONCTION_TELECODAGE"},
    {124, "CALCULATEUR"}, {125, "RESULT_TELECODAGE"}, {5, "KEYPRESSED"}};
constexpr const char* kPTelecodagePVNRecord[] = {
    "LIBELLE", "VALEUR", "TYPE_TELECODAGE", "STATUS"};
constexpr RenderPiece kPTelecodagePVNOrder[] = {
    {"TITRE_ECRAN"}, {"FONCTION_TELECODAGE"}, {"CALCULATEUR"}, {"RESULT_TELECODAGE"},
    {"LIBELLE", kPTelecodagePVNRecord}};
} // namespace
CtrPTelecodagePVN::CtrPTelecodagePVN()
    : CTrTableParam({.rows = kPTelecodagePVN, .order = kPTelecodagePVNOrder,
                     .limit = kSomeLimited, .limitedTags = kPTelecodagePVNRecord}) {}

// CTrTestBatterie (battery test), kind 127: plain table, limited.
namespace { constexpr ParamRow kTestBatterie[] = {
    {137, "CHARGE_BATTERIE"}, {138, "TENSION_BATTERIE"}, {5, "KEYPRESS"}}; }
CTrTestBatterie::CTrTestBatterie() : CTrTableParam({.rows = kTestBatterie, .limit = kLimited}) {}

// CTrTestBatteriePVN (PVN battery test), kind 128: plain table, limited.
namespace { constexpr ParamRow kTestBatteriePVN[] = {
    {139, "AGE_VEHICULE"}, {142, "HYDROMETRE"}, {137, "CHARGE_BATTERIE"},
    {138, "TENSION_BATTERIE"}, {178, "B_RSLT"}, {179, "T_CODE"}, {5, "KEYPRESS"}}; }
CTrTestBatteriePVN::CTrTestBatteriePVN()
    : CTrTableParam({.rows = kTestBatteriePVN, .limit = kLimited}) {}

// CTrIdentificationPVN (PVN identification), kind 129: plain table, limited;
// 6, 50 and 51 are not passed on to the vehicle block.
namespace { constexpr ParamRow kIdentificationPVN[] = {
    {143, "MODE_PVN"}, {145, "VERSION_CD"}, {146, "DATE_PVN"}, {147, "HEURE_PVN"},
    {6, "NOM_VEHICULE"}, {50, "VIN"}, {148, "NOM_PREPARATEUR"}, {149, "PRENOM_PREPARATEUR"},
    {51, "KM"}, {150, "TECHNICIEN"}, {151, "SITE"}, {144, "MODELE_PVN"}}; }
CTrIdentificationPVN::CTrIdentificationPVN()
    : CTrTableParam({.rows = kIdentificationPVN, .limit = kLimited}) {}

// CTrModernisationPVN (PVN modernisation), kind 130: plain table, limited.
namespace { constexpr ParamRow kModernisationPVN[] = {
    {152, "MODERNISATION"}, {5, "KEYPRESS"}}; }
CTrModernisationPVN::CTrModernisationPVN()
    : CTrTableParam({.rows = kModernisationPVN, .limit = kLimited}) {}

// CTrPreparationPVN (PVN preparation), kind 131: plain table, limited.
namespace { constexpr ParamRow kPreparationPVN[] = {
    {5, "KEYPRESS"}}; }
CTrPreparationPVN::CTrPreparationPVN() : CTrTableParam({.rows = kPreparationPVN, .limit = kLimited}) {}

// CTrReprisePVN (PVN resumption), kind 132: plain table, limited.
namespace { constexpr ParamRow kReprisePVN[] = {
    {153, "REPRISE"}, {5, "KEYPRESS"}}; }
CTrReprisePVN::CTrReprisePVN() : CTrTableParam({.rows = kReprisePVN, .limit = kLimited}) {}

// CTrListPVN (PVN report list), kind 133: plain table, limited.
namespace { constexpr ParamRow kListPVN[] = {
    {154, "FICHIER_HTML"}, {155, "FICHIER_XML"}, {5, "KEYPRESS"}}; }
CTrListPVN::CTrListPVN() : CTrTableParam({.rows = kListPVN, .limit = kLimited}) {}

// CTrStopPVN (PVN stop), kind 134: plain table, limited.
namespace { constexpr ParamRow kStopPVN[] = {
    {154, "FICHIER_HTML"}, {155, "FICHIER_XML"}, {5, "KEYPRESS"}}; }
CTrStopPVN::CTrStopPVN() : CTrTableParam({.rows = kStopPVN, .limit = kLimited}) {}

// CTrPTGPvn (PVN test over all families), kind 140: table order, each list in turn.
namespace { constexpr ParamRow kPTGPvn[] = {
    {12, "FAMILY", kList}, {183, "PRESENT", kList}, {100, "COMTRAME", kList}}; }
CTrPTGPvn::CTrPTGPvn() : CTrTableParam({.rows = kPTGPvn}) {}

// clang-format on

// ---------------------------------------------------------------------------
// The departures from the common rules.

void CTrPLDef::SetAttribut(int p_NAttr, std::string_view p_Value) {
    CTrTableParam::SetAttribut(p_NAttr, p_Value);
    if (p_NAttr != 100)
        return;
    // The frame is also kept as the row's table value (never written or read:
    // the list is what counts).
    if (m_FrameRow < m_NbAttr)
        m_SetOfValue[static_cast<std::size_t>(m_FrameRow)].assign(p_Value);
}

void CTrPLDef::TakeFrames(TextList& frames) {
    // The value is copied before the frames may move into the list by
    // exchange.
    if (!frames.empty() && m_FrameRow < m_NbAttr)
        m_SetOfValue[static_cast<std::size_t>(m_FrameRow)].assign(frames[frames.size() - 1]);
    CTrTableParam::TakeFrames(frames);
}

void CTrPCalcGetInfoFiat::SetAttribut(int p_NAttr, std::string_view p_Value) {
    SystemDebugOutput("CTrPCalcGetInfoFiat::SetAttribut\n");
    SystemDebugOutput("p_NAttr = " + std::to_string(p_NAttr) + "\n");
    SystemDebugOutput("p_Value = " + std::string(p_Value) + "\n");
    CTrTableParam::SetAttribut(p_NAttr, p_Value);
}

int CTrPCalcGetInfoFiat::GetAttribut(int p_NAttr, std::string& p_Value) {
    SystemDebugOutput("CTrPCalcGetInfoFiat::GetAttribut\n");
    SystemDebugOutput("p_NAttr = " + std::to_string(p_NAttr) + "\n");
    std::string l_Value;
    const int found = CTrTableParam::GetAttribut(p_NAttr, l_Value);
    SystemDebugOutput("p_Value = " + l_Value + "\n");
    if (found)
        p_Value = l_Value;
    return found;
}

void CTrPCalcGetInfoFiat::AppendXML(TextBuffer& out) {
    SystemDebugOutput("CTrPCalcGetInfoFiat::XMLFormat\n");
    for (int i = 0; i < m_NbAttr; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        SystemDebugOutput("i = " + std::to_string(i) + "\n");
        SystemDebugOutput("m_SetOfTag[i] = " + std::string(m_Rows[row].tag) + "\n");
        SystemDebugOutput("m_SetOfValue[i] = " + m_SetOfValue[row] + "\n");
    }
    const std::size_t start = out.size();
    CTrTableParam::AppendXML(out);
    SystemDebugOutput("l_StrXML = " + std::string(out.ViewFrom(start)) + "\n");
}

const std::string* CtrPTelecodagePVN::ExtraField(int p_NAttr) const {
    switch (p_NAttr) {
    case 122:
        return &m_TitreEcran;
    case 123:
        return &m_FonctionTelecodage;
    case 124:
        return &m_Calculateur;
    case 125:
        return &m_ResultTelecodage;
    default:
        return nullptr;
    }
}

void CtrPTelecodagePVN::Empty() {
    CTrTableParam::Empty();
    m_TitreEcran.clear();
    m_FonctionTelecodage.clear();
    m_Calculateur.clear();
    m_ResultTelecodage.clear();
}

void CtrPTelecodagePVN::SetAttribut(int p_NAttr, std::string_view p_Value) {
    switch (p_NAttr) {
    case 122:
        m_TitreEcran.assign(p_Value);
        break;
    case 123:
        m_FonctionTelecodage.assign(p_Value);
        break;
    case 124:
        m_Calculateur.assign(p_Value);
        break;
    case 125:
        m_ResultTelecodage.assign(p_Value);
        break;
    default:
        CTrTableParam::SetAttribut(p_NAttr, p_Value);
    }
}

int CtrPTelecodagePVN::GetAttribut(int p_NAttr, std::string& p_Value) {
    if (const std::string* field = ExtraField(p_NAttr)) {
        p_Value = *field;
        return 1;
    }
    return CTrTableParam::GetAttribut(p_NAttr, p_Value);
}

const std::string& CtrPTelecodagePVN::SingleValue(int index) const {
    if (const std::string* field = ExtraField(NAttrAt(index)))
        return *field;
    return CTrTableParam::SingleValue(index);
}

// ---------------------------------------------------------------------------

// What makes a parameter of each class, by the class's name in the catalogue
// below (which says which class each card type has).
namespace {
template <class T> std::unique_ptr<CTrParam> Make() {
    return std::make_unique<T>();
}
struct ClassFactory {
    std::string_view className;
    std::unique_ptr<CTrParam> (*make)();
};
// clang-format off
constexpr ClassFactory kFactories[] = {
    {"CTrPMenu", &Make<CTrPMenu>},
    {"CTrPCurC", &Make<CTrPCurC>},
    {"CTrPVhc", &Make<CTrPVhc>},
    {"CTrPDAM", &Make<CTrPDAM>},
    {"CTrPItCh", &Make<CTrPItCh>},
    {"CTrPTG", &Make<CTrPTG>},
    {"CTrPAfLD", &Make<CTrPAfLD>},
    {"CTrPAfJD", &Make<CTrPAfJD>},
    {"CTrPLBox", &Make<CTrPLBox>},
    {"CTrPVIN", &Make<CTrPVIN>},
    {"CTrPKm", &Make<CTrPKm>},
    {"CTrPMemo", &Make<CTrPMemo>},
    {"CTrPTrEv", &Make<CTrPTrEv>},
    {"CTrPDSys", &Make<CTrPDSys>},
    {"CTrPOptA", &Make<CTrPOptA>},
    {"CTrPIden", &Make<CTrPIden>},
    {"CtrPDamage", &Make<CtrPDamage>},
    {"CtrPTelecodagePVN", &Make<CtrPTelecodagePVN>},
    {"CTrPZI", &Make<CTrPZI>},
    {"CTrPZIF", &Make<CTrPZIF>},
    {"CTrPLDef", &Make<CTrPLDef>},
    {"CTrPEffD", &Make<CTrPEffD>},
    {"CTrPTAct", &Make<CTrPTAct>},
    {"CTrPMPar", &Make<CTrPMPar>},
    {"CTrPJDD", &Make<CTrPJDD>},
    {"CTrPVAss", &Make<CTrPVAss>},
    {"CTrPRTEP", &Make<CTrPRTEP>},
    {"CTrPMPM", &Make<CTrPMPM>},
    {"CTrPCodesPR", &Make<CTrPCodesPR>},
    {"CTrPBranchement", &Make<CTrPBranchement>},
    {"CTrPInternet", &Make<CTrPInternet>},
    {"CTrPTlcdPR", &Make<CTrPTlcdPR>},
    {"CTrPNotification", &Make<CTrPNotification>},
    {"CTrPTlcdPRCfg", &Make<CTrPTlcdPRCfg>},
    {"CTrPCalcGetInfo", &Make<CTrPCalcGetInfo>},
    {"CTrPTchgtCalc", &Make<CTrPTchgtCalc>},
    {"CTrPGestionComp", &Make<CTrPGestionComp>},
    {"CTrPTchgtCalcMult", &Make<CTrPTchgtCalcMult>},
    {"CTrPTelechargementCalc", &Make<CTrPTelechargementCalc>},
    {"CTrPGetRefHardSoft", &Make<CTrPGetRefHardSoft>},
    {"CTrPTchgtFileDownLoad", &Make<CTrPTchgtFileDownLoad>},
    {"CTrPChoixPays", &Make<CTrPChoixPays>},
    {"CTrPHtmlFile", &Make<CTrPHtmlFile>},
    {"CTrPCalcGetInfoFiat", &Make<CTrPCalcGetInfoFiat>},
    {"CTrTestBatterie", &Make<CTrTestBatterie>},
    {"CTrTestBatteriePVN", &Make<CTrTestBatteriePVN>},
    {"CTrIdentificationPVN", &Make<CTrIdentificationPVN>},
    {"CTrModernisationPVN", &Make<CTrModernisationPVN>},
    {"CTrPreparationPVN", &Make<CTrPreparationPVN>},
    {"CTrReprisePVN", &Make<CTrReprisePVN>},
    {"CTrListPVN", &Make<CTrListPVN>},
    {"CTrStopPVN", &Make<CTrStopPVN>},
    {"CTrCalcGetInfoMMC", &Make<CTrCalcGetInfoMMC>},
    {"CTrGetRefHardSoftMMC", &Make<CTrGetRefHardSoftMMC>},
    {"CTrTelecodageManuel", &Make<CTrTelecodageManuel>},
    {"CTrApprentissage", &Make<CTrApprentissage>},
    {"CTrOperationSpecifique", &Make<CTrOperationSpecifique>},
    {"CTrPTGPvn", &Make<CTrPTGPvn>},
    {"CTrTchgtCalcLocal", &Make<CTrTchgtCalcLocal>},
};
// clang-format on
} // namespace

// ---------------------------------------------------------------------------
// The public catalogue: every card type with its class, a short label and the
// very rows above.

namespace {
// clang-format off
constexpr sesmark::CardClass kCardClasses[] = {
    {1, "CTrPMenu", "menu", kPMenu},
    {2, "CTrPCurC", "comment screen with picture", kPCurC},
    {3, "CTrPVhc", "vehicle choice", kPVhc},
    {4, "CTrPDAM", "first-registration date entry", kPDAM},
    {5, "CTrPItCh", "item choice", kPItCh},
    {6, "CTrPTG", "test over all families", kPTG},
    {7, "CTrPAfLD", "list display", kPAfLD},
    {8, "CTrPAfJD", "data-set display", kPAfJD},
    {9, "CTrPLBox", "list box", kPLBox},
    {10, "CTrPLBox", "list box", kPLBox},
    {11, "CTrPVIN", "VIN entry", kPVIN},
    {12, "CTrPKm", "mileage entry", kPKm},
    {13, "CTrPMemo", "memo entry", kPMemo},
    {14, "CTrPTrEv", "trace event", kPTrEv},
    {15, "CTrPDSys", "system function", kPDSys},
    {16, "", "screen without parameters", {}},
    {17, "CTrPOptA", "option choice", kPOptA},
    {18, "CTrPIden", "identification", kPIden},
    {19, "CtrPDamage", "damage", kPDamage},
    {20, "CtrPTelecodagePVN", "PVN telecoding", kPTelecodagePVN},
    {100, "CTrPZI", "family with ECU and engine types", kPZI},
    {101, "CTrPZIF", "family with communication string", kPZIF},
    {102, "CTrPLDef", "fault list", kPLDef},
    {103, "CTrPEffD", "fault clearing", kPEffD},
    {104, "CTrPTAct", "actuator test", kPTAct},
    {105, "CTrPMPar", "parameter measure", kPMPar},
    {106, "CTrPJDD", "data set", kPJDD},
    {107, "CTrPVAss", "values with titles and units", kPVAss},
    {108, "CTrPRTEP", "screen with two texts", kPRTEP},
    {109, "CTrPMPM", "multiple measures", kPMPM},
    {110, "CTrPCodesPR", "PR code entry", kPCodesPR},
    {111, "CTrPBranchement", "connection", kPBranchement},
    {112, "CTrPInternet", "network download", kPInternet},
    {113, "CTrPTlcdPR", "PR telecoding", kPTlcdPR},
    {114, "CTrPNotification", "notification", kPNotification},
    {115, "CTrPTlcdPRCfg", "PR telecoding key", kPTlcdPRCfg},
    {116, "CTrPCalcGetInfo", "ECU information", kPCalcGetInfo},
    {117, "CTrPTchgtCalc", "ECU download", kPTchgtCalc},
    {118, "CTrPGestionComp", "component management", kPGestionComp},
    {119, "CTrPTchgtCalcMult", "download into several ECUs", kPTchgtCalcMult},
    {120, "CTrPTelechargementCalc", "ECU download with file", kPTelechargementCalc},
    {121, "CTrPGetRefHardSoft", "hardware and software references", kPGetRefHardSoft},
    {122, "CTrPTchgtFileDownLoad", "download file", kPTchgtFileDownLoad},
    {123, "CTrPChoixPays", "country choice", kPChoixPays},
    {124, "CTrPHtmlFile", "HTML page", kPHtmlFile},
    {125, "CTrPTchgtCalc", "ECU download", kPTchgtCalc},
    {126, "CTrPCalcGetInfoFiat", "Fiat ECU information", kPCalcGetInfoFiat},
    {127, "CTrTestBatterie", "battery test", kTestBatterie},
    {128, "CTrTestBatteriePVN", "PVN battery test", kTestBatteriePVN},
    {129, "CTrIdentificationPVN", "PVN identification", kIdentificationPVN},
    {130, "CTrModernisationPVN", "PVN modernisation", kModernisationPVN},
    {131, "CTrPreparationPVN", "PVN preparation", kPreparationPVN},
    {132, "CTrReprisePVN", "PVN resumption", kReprisePVN},
    {133, "CTrListPVN", "PVN report list", kListPVN},
    {134, "CTrStopPVN", "PVN stop", kStopPVN},
    {135, "CTrCalcGetInfoMMC", "ECU information, MMC", kCalcGetInfoMMC},
    {136, "CTrGetRefHardSoftMMC", "references, MMC", kGetRefHardSoftMMC},
    {137, "CTrTelecodageManuel", "manual telecoding", kTelecodageManuel},
    {138, "CTrApprentissage", "learning", kApprentissage},
    {139, "CTrOperationSpecifique", "specific operation", kOperationSpecifique},
    {140, "CTrPTGPvn", "PVN test over all families", kPTGPvn},
    {141, "CTrTchgtCalcLocal", "local ECU download", kTchgtCalcLocal},
};
// clang-format on
} // namespace

std::span<const sesmark::CardClass> sesmark::CardClasses() {
    return kCardClasses;
}

namespace {

// The catalogue's look-ups by key, built once: the class of each card type,
// and each class's rows sorted by tag (stable, so that of rows sharing a tag
// the first is found, as a walk of the rows finds it).
struct CatalogueIndex {
    static constexpr int kTypes = 142; // card types 0 to 141
    const sesmark::CardClass* byType[kTypes] = {};
    std::unique_ptr<CTrParam> (*makeByType[kTypes])() = {};
    using TagRow = std::pair<std::string_view, const sesmark::CatalogueRow*>;
    std::vector<std::vector<TagRow>> byTag; // by class, in the table's order
    // By class and row: whether the row is the first of its tag.
    std::vector<std::vector<bool>> firstOfTag;

    CatalogueIndex() {
        byTag.resize(std::size(kCardClasses));
        for (std::size_t i = 0; i < std::size(kCardClasses); ++i) {
            const sesmark::CardClass& cls = kCardClasses[i];
            if (cls.cardType >= 0 && cls.cardType < kTypes && byType[cls.cardType] == nullptr) {
                byType[cls.cardType] = &cls;
                for (const ClassFactory& factory : kFactories)
                    if (factory.className == cls.className)
                        makeByType[cls.cardType] = factory.make;
            }
            for (const sesmark::CatalogueRow& row : cls.rows)
                byTag[i].emplace_back(row.tag, &row);
            std::stable_sort(byTag[i].begin(), byTag[i].end(),
                             [](const TagRow& a, const TagRow& b) { return a.first < b.first; });
            firstOfTag.emplace_back(cls.rows.size(), false);
            for (std::size_t k = 0; k < byTag[i].size(); ++k)
                if (k == 0 || byTag[i][k].first != byTag[i][k - 1].first)
                    firstOfTag[i][static_cast<std::size_t>(byTag[i][k].second - cls.rows.data())] =
                        true;
        }
    }
};

const CatalogueIndex& Index() {
    static const CatalogueIndex index;
    return index;
}

// The class's place in the table, or -1 for a class of a caller's own.
long TableIndex(const sesmark::CardClass& cls) {
    const sesmark::CardClass* const first = std::data(kCardClasses);
    const sesmark::CardClass* const end = first + std::size(kCardClasses);
    const std::less<const sesmark::CardClass*> before;
    if (before(&cls, first) || !before(&cls, end))
        return -1;
    return &cls - first;
}

} // namespace

const sesmark::CatalogueRow* FindRowFrom(const sesmark::CardClass& cls, std::string_view tag,
                                         std::size_t& cursor) {
    const long at = TableIndex(cls);
    if (at >= 0 && cursor < cls.rows.size() && tag == cls.rows[cursor].tag &&
        Index().firstOfTag[static_cast<std::size_t>(at)][cursor])
        return &cls.rows[cursor++];
    const sesmark::CatalogueRow* row = sesmark::FindRow(cls, tag);
    if (row != nullptr)
        cursor = static_cast<std::size_t>(row - cls.rows.data()) + 1;
    return row;
}

std::unique_ptr<CTrParam> CreateParamForCardKind(int kind) {
    if (kind < 0 || kind >= CatalogueIndex::kTypes)
        return nullptr;
    const auto make = Index().makeByType[kind];
    return make != nullptr ? make() : nullptr;
}

const sesmark::CardClass* sesmark::FindCardClass(int cardType) {
    if (cardType < 0 || cardType >= CatalogueIndex::kTypes)
        return nullptr;
    return Index().byType[cardType];
}

const sesmark::CatalogueRow* sesmark::FindRow(const CardClass& cls, std::string_view tag) {
    const long at = TableIndex(cls);
    if (at < 0) {
        // A class of the caller's own, not of the table: its rows in order.
        for (const CatalogueRow& row : cls.rows)
            if (tag == row.tag)
                return &row;
        return nullptr;
    }
    const std::vector<CatalogueIndex::TagRow>& rows = Index().byTag[static_cast<std::size_t>(at)];
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), tag,
        [](const CatalogueIndex::TagRow& row, std::string_view key) { return row.first < key; });
    return found != rows.end() && found->first == tag ? found->second : nullptr;
}

const sesmark::CatalogueRow* sesmark::FindRow(const CardClass& cls, int number) {
    for (const CatalogueRow& row : cls.rows)
        if (row.number == number)
            return &row;
    return nullptr;
}
