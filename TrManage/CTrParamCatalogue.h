// The catalogue of parameter classes: one class per kind of card screen, each
// made of a declarative description (its rows, its rendering order and which
// lines obey the line limit) read by one table-driven implementation,
// CTrTableParam. The descriptions are in CTrParamCatalogue.cpp, one block per
// class, in the order of the card kinds' screen groups; the few classes that
// depart from the common rules add their own operations here.
#pragma once

#include "TrManage/CTrParam.h"

#include <sesmark/reader.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// One piece of a rendering order of its own. With an empty record, the row
// named tag: one line for a single row, one line per entry for a list. With a
// record, a record group: for each entry of the list named tag (the driving
// list), one line from each list of record in that order; a shorter list gives
// an empty value, entries past the driving list's count are not written.
struct RenderPiece {
    const char* tag;
    std::span<const char* const> record = {};
};

// Which lines of a rendering obey the line limit (CTrParam::kLineLimit).
enum class LineLimit {
    kNone,     // every line is written
    kAll,      // every line is appended only while the text stays below the limit
    kSomeTags, // only the lines whose tag is in limitedTags
};

struct ParamDescription {
    std::span<const ParamRow> rows;
    // Empty: the rows in table order, each list entry by entry.
    std::span<const RenderPiece> order = {};
    LineLimit limit = LineLimit::kNone;
    std::span<const char* const> limitedTags = {};
    // A row whose every value the recorder also passes on to the vehicle
    // information block, as that block's attribute; -1: none.
    int vehicleRow = -1;
    int vehicleAttribute = -1;
    // A row that names a data-set file of the host: the recorder copies that
    // file into the history and sets the row to the copy's name; -1: none.
    int dataSetRow = -1;
    // Numbers that are set and written but answered with 0 on reading.
    std::span<const int> writeOnly = {};
};

// The one implementation behind every class of the catalogue.
class CTrTableParam : public virtual CTrParam {
public:
    void AppendXML(TextBuffer& out) override;
    void SetAttribut(int p_NAttr, std::string_view p_Value) override;
    void TakeFrames(TextList& frames) override;
    int GetAttribut(int p_NAttr, std::string& p_Value) override;
    void Empty() override;

    bool IsListRow(int index) const;
    // The entries of a list row (empty for a single row).
    const TextList& ListAt(int index) const;
    const ParamDescription* Description() const override { return &m_Description; }

protected:
    explicit CTrTableParam(const ParamDescription& description);
    // The value a single row renders; a class keeping values elsewhere says so.
    virtual const std::string& SingleValue(int index) const;

private:
    // Each appends lines to out; start is where the PARAM content begins in
    // out, for the line limit.
    // The line of tag with value, unless the line limit takes it back.
    void Append(TextBuffer& out, std::size_t start, std::string_view tag,
                std::string_view value) const;
    void AppendRow(TextBuffer& out, std::size_t start, int index) const;
    void AppendRecords(TextBuffer& out, std::size_t start, const RenderPiece& piece) const;
    bool IsLimited(std::string_view tag) const;

    ParamDescription m_Description;
    std::vector<TextList> m_Lists; // one per row, used by list rows
    // The row of the frames (number 100) when it is a list and the only row of
    // that number, else -1.
    int m_FrameList = -1;
    // For each piece of a rendering order of its own, the row it names, found
    // once for every card written (-1: a record group, or no such row).
    std::vector<int> m_PieceRows;
    // The rows of each attribute number, found without a search of the rows
    // (the recorder sets a value for every call of the host): for each number
    // up to the highest of the class, its first row, and for each row the next
    // row of the same number (kNoRow: none).
    static constexpr std::uint16_t kNoRow = 0xFFFF;
    std::vector<std::uint16_t> m_FirstRowOf;
    std::vector<std::uint16_t> m_NextRowOf;
    // The first row of that number, or kNoRow.
    std::uint16_t FirstRowOf(int number) const {
        if (number < 0 || static_cast<std::size_t>(number) >= m_FirstRowOf.size())
            return kNoRow;
        return m_FirstRowOf[static_cast<std::size_t>(number)];
    }
};

// The parameter class of a card kind, or null for a kind without one (16 and
// every invalid kind).
std::unique_ptr<CTrParam> CreateParamForCardKind(int kind);

// clang-format off
// Screen and entry parameters.
class CTrPMenu : public CTrTableParam { public: CTrPMenu(); };
class CTrPCurC : public CTrTableParam { public: CTrPCurC(); };
class CTrPVhc : public CTrTableParam { public: CTrPVhc(); };
class CTrPDAM : public CTrTableParam { public: CTrPDAM(); };
class CTrPItCh : public CTrTableParam { public: CTrPItCh(); };
class CTrPLBox : public CTrTableParam { public: CTrPLBox(); };
class CTrPVIN : public CTrTableParam { public: CTrPVIN(); };
class CTrPKm : public CTrTableParam { public: CTrPKm(); };
class CTrPMemo : public CTrTableParam { public: CTrPMemo(); };
class CTrPTrEv : public CTrTableParam { public: CTrPTrEv(); };
class CTrPOptA : public CTrTableParam { public: CTrPOptA(); };
class CTrPIden : public CTrTableParam { public: CTrPIden(); };
class CtrPDamage : public CTrTableParam { public: CtrPDamage(); };
class CTrPRTEP : public CTrTableParam { public: CTrPRTEP(); };
class CTrPMPM : public CTrTableParam { public: CTrPMPM(); };
class CTrPCodesPR : public CTrTableParam { public: CTrPCodesPR(); };
class CTrPBranchement : public CTrTableParam { public: CTrPBranchement(); };
class CTrPNotification : public CTrTableParam { public: CTrPNotification(); };
class CTrPChoixPays : public CTrTableParam { public: CTrPChoixPays(); };
class CTrPHtmlFile : public CTrTableParam { public: CTrPHtmlFile(); };

// Diagnostic function parameters.
class CTrPTG : public CTrTableParam { public: CTrPTG(); };
class CTrPAfLD : public CTrTableParam { public: CTrPAfLD(); };
class CTrPAfJD : public CTrTableParam { public: CTrPAfJD(); };
class CTrPDSys : public CTrTableParam { public: CTrPDSys(); };
class CTrPZI : public CTrTableParam { public: CTrPZI(); };
class CTrPZIF : public CTrTableParam { public: CTrPZIF(); };
class CTrPEffD : public CTrTableParam { public: CTrPEffD(); };
class CTrPTAct : public CTrTableParam { public: CTrPTAct(); };
class CTrPMPar : public CTrTableParam { public: CTrPMPar(); };
class CTrPVAss : public CTrTableParam { public: CTrPVAss(); };
// clang-format on

// Fault list: a frame also overwrites the table value of row 100, which is
// neither written nor read.
class CTrPLDef : public CTrTableParam {
public:
    CTrPLDef();
    void SetAttribut(int p_NAttr, std::string_view p_Value) override;
    // The frames go into the list as for any class, and the last one is the
    // row's table value, as setting them one by one would leave it.
    void TakeFrames(TextList& frames) override;

private:
    // The COMTRAME row, found once (the row count when there is none).
    int m_FrameRow;
};

// Data set: row 32 names the data-set file (its description's dataSetRow).
class CTrPJDD : public CTrTableParam {
public:
    CTrPJDD();
};

// clang-format off
// ECU programming and telecoding parameters.
class CTrPInternet : public CTrTableParam { public: CTrPInternet(); };
class CTrPTlcdPR : public CTrTableParam { public: CTrPTlcdPR(); };
class CTrPTlcdPRCfg : public CTrTableParam { public: CTrPTlcdPRCfg(); };
class CTrPCalcGetInfo : public CTrTableParam { public: CTrPCalcGetInfo(); };
class CTrPTchgtCalc : public CTrTableParam { public: CTrPTchgtCalc(); };
class CTrPGestionComp : public CTrTableParam { public: CTrPGestionComp(); };
class CTrPTchgtCalcMult : public CTrTableParam { public: CTrPTchgtCalcMult(); };
class CTrPTelechargementCalc : public CTrTableParam { public: CTrPTelechargementCalc(); };
class CTrPGetRefHardSoft : public CTrTableParam { public: CTrPGetRefHardSoft(); };
class CTrPTchgtFileDownLoad : public CTrTableParam { public: CTrPTchgtFileDownLoad(); };
class CTrCalcGetInfoMMC : public CTrTableParam { public: CTrCalcGetInfoMMC(); };
class CTrGetRefHardSoftMMC : public CTrTableParam { public: CTrGetRefHardSoftMMC(); };
class CTrTelecodageManuel : public CTrTableParam { public: CTrTelecodageManuel(); };
class CTrApprentissage : public CTrTableParam { public: CTrApprentissage(); };
class CTrOperationSpecifique : public CTrTableParam { public: CTrOperationSpecifique(); };
class CTrTchgtCalcLocal : public CTrTableParam { public: CTrTchgtCalcLocal(); };
// clang-format on

// Fiat ECU information: besides its work, traces every call on the system
// debug output.
class CTrPCalcGetInfoFiat : public CTrTableParam {
public:
    CTrPCalcGetInfoFiat();
    void AppendXML(TextBuffer& out) override;
    void SetAttribut(int p_NAttr, std::string_view p_Value) override;
    // Frames go one at a time through its SetAttribut.
    void TakeFrames(TextList& frames) override { CTrParam::TakeFrames(frames); }
    int GetAttribut(int p_NAttr, std::string& p_Value) override;
};

// clang-format off
// Vehicle preparation and battery test parameters.
class CTrTestBatterie : public CTrTableParam { public: CTrTestBatterie(); };
class CTrTestBatteriePVN : public CTrTableParam { public: CTrTestBatteriePVN(); };
class CTrIdentificationPVN : public CTrTableParam { public: CTrIdentificationPVN(); };
class CTrModernisationPVN : public CTrTableParam { public: CTrModernisationPVN(); };
class CTrPreparationPVN : public CTrTableParam { public: CTrPreparationPVN(); };
class CTrReprisePVN : public CTrTableParam { public: CTrReprisePVN(); };
class CTrListPVN : public CTrTableParam { public: CTrListPVN(); };
class CTrStopPVN : public CTrTableParam { public: CTrStopPVN(); };
class CTrPTGPvn : public CTrTableParam { public: CTrPTGPvn(); };
// clang-format on

// PVN telecoding: rows 122 to 125 keep their values in four fields of their
// own (the table values stay empty), and the KEYPRESSED row is never written.
class CtrPTelecodagePVN : public CTrTableParam {
public:
    CtrPTelecodagePVN();
    void SetAttribut(int p_NAttr, std::string_view p_Value) override;
    int GetAttribut(int p_NAttr, std::string& p_Value) override;
    void Empty() override;

protected:
    const std::string& SingleValue(int index) const override;

private:
    std::string m_TitreEcran;
    std::string m_FonctionTelecodage;
    std::string m_Calculateur;
    std::string m_ResultTelecodage;
    const std::string* ExtraField(int p_NAttr) const;
};

// The row of tag in cls, as sesmark::FindRow finds it, trying first the row at
// cursor (a card's lines come in its class's row order, so the row after the
// one found last is most often the next one's); cursor then stands past the
// row found.
const sesmark::CatalogueRow* FindRowFrom(const sesmark::CardClass& cls, std::string_view tag,
                                         std::size_t& cursor);
