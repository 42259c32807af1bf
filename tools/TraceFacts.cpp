#include "TraceFacts.h"

#include "Common.h"
#include "ReaderOutput.h"

namespace cli {

// A card or context outside a command opens a section just for the first of its run. For the
// sequence card, card, command start, card, command end, context, the answers are true, false,
// true, false, false, true: three sections.
bool TraceFacts::SectionWalk::Opens(const sesmark::Entry& entry) {
    using sesmark::EntryKind;
    switch (entry.kind) {
    case EntryKind::CommandStart:
        m_State = State::Command;
        return true;
    case EntryKind::CommandEnd:
        m_State = State::None;
        return false;
    case EntryKind::Card:
    case EntryKind::Context:
        if (m_State != State::None)
            return false;
        m_State = State::Loose;
        return true;
    default:
        return false;
    }
}

// The search goes on past a block that has the tag but not the attribute, so the first block
// holding both decides.
std::string TraceFacts::Value(const std::string& tag, const std::string& name) const {
    for (const sesmark::HeaderBlock& block : m_Blocks)
        if (block.tag == tag)
            if (const std::string* value = block.Find(name))
                return TrimRight(*value);
    return std::string();
}

std::vector<std::string> TraceFacts::Values(const sesmark::Card& card, const std::string& tag) {
    std::vector<std::string> values;
    for (const sesmark::Parameter& p : card.parameters)
        if (p.tag == tag)
            values.push_back(p.value);
    return values;
}

bool TraceFacts::IsDownload(int cardType) {
    return cardType == 112 || cardType == 119 || cardType == 120 || cardType == 122 ||
           cardType == 141;
}

namespace {

// An empty first value is returned as it is; later values of the same tag are not looked at.
std::string First(const sesmark::Card& card, const std::string& tag) {
    const std::vector<std::string> values = TraceFacts::Values(card, tag);
    return values.empty() ? std::string() : values.front();
}

// Lists of one card are matched by position and may differ in length; past the end of the shorter
// one the value reads as empty.
std::string At(const std::vector<std::string>& values, std::size_t i) {
    return i < values.size() ? values[i] : std::string();
}

// The calibration reference of a download card: its supplier, system,
// application, version and edition fields, those that are set.
std::string Reference(const sesmark::Card& card) {
    std::string reference;
    // Set values are joined by single blanks in the order of this list: CAL_FOUR "A" and CAL_VER
    // "3" give "A 3".
    for (const char* tag : {"CAL_FOUR", "CAL_SYST", "CAL_APL", "CAL_VER", "CAL_EDIT", "FOUR",
                            "SYST", "APLI", "VERS", "EDIT"}) {
        const std::string value = First(card, tag);
        if (!value.empty())
            reference += (reference.empty() ? "" : " ") + value;
    }
    if (reference.empty())
        reference = First(card, "SERIAL");
    return reference;
}

} // namespace

void TraceFacts::Gatherer::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    TraceFacts& facts = m_Facts;
    if (e.kind == EntryKind::HeaderBlock && m_InHeader) {
        facts.m_Blocks.push_back(e.block);
        return;
    }
    if (e.kind == EntryKind::Frame)
        return;
    m_InHeader = false;
    if (m_Walk.Opens(e)) {
        facts.m_SectionCards.push_back(0);
        if (e.kind == EntryKind::CommandStart)
            ++facts.m_CommandCount;
        if (facts.m_Commands.size() < kCommandsKept) {
            Command command;
            command.m_Number = e.kind == EntryKind::CommandStart ? e.command : 0;
            command.m_Line = e.kind == EntryKind::Card      ? e.card.line
                             : e.kind == EntryKind::Context ? e.context.line
                                                            : 0;
            facts.m_Commands.push_back(command);
        }
    }
    if (e.kind == EntryKind::Problem) {
        ++facts.m_Problems;
        return;
    }
    if (e.kind != EntryKind::Card)
        return;
    const sesmark::Card& card = e.card;
    const std::size_t section = facts.m_SectionCards.empty() ? 0 : facts.m_SectionCards.size() - 1;
    ++facts.m_Cards;
    facts.m_Frames += card.frames.size();
    if (!facts.m_SectionCards.empty())
        ++facts.m_SectionCards.back();
    if (!facts.m_SectionCards.empty() && section < facts.m_Commands.size()) {
        Command& command = facts.m_Commands.back();
        if (command.m_Cards++ == 0)
            command.m_FirstDate = TrimRight(card.dateHour);
        if (command.m_Line == 0)
            command.m_Line = card.line;
    }
    if (facts.m_SessionDate.empty())
        facts.m_SessionDate = TrimRight(card.dateHour);
    if (card.type == 102) {
        const std::vector<std::string> codes = Values(card, "DEFCODE");
        const std::vector<std::string> texts = Values(card, "LIBELLE");
        const std::vector<std::string> kinds = Values(card, "DEFCARACT");
        const std::vector<std::string> pcodes = Values(card, "PCODE");
        const std::size_t n = std::max(codes.size(), pcodes.size());
        for (std::size_t i = 0; i < n; ++i) {
            Fault fault;
            fault.m_Code = At(codes, i).empty() ? At(pcodes, i) : At(codes, i);
            fault.m_Ecu = First(card, "CALCULO");
            fault.m_Family = First(card, "FAMILY");
            fault.m_Text = At(texts, i);
            fault.m_Kind = At(kinds, i);
            fault.m_Command = section;
            if (facts.m_FaultCount++ < kRowsKept)
                facts.m_Faults.push_back(fault);
        }
    } else if (card.type == 106) {
        for (const std::string& file : Values(card, "JDDFILE"))
            if (!file.empty() && facts.m_DataSetCount++ < kRowsKept)
                facts.m_DataSets.push_back(file);
    } else if (IsDownload(card.type)) {
        if (card.type == 119) {
            // One download per ECU of the list, each with its result.
            const std::vector<std::string> ecus = Values(card, "LCALC");
            const std::vector<std::string> results = Values(card, "LRESULT");
            for (std::size_t i = 0; i < std::max(ecus.size(), results.size()); ++i)
                if (facts.m_DownloadCount++ < kRowsKept)
                    facts.m_Downloads.push_back(
                        {card.type, At(ecus, i), First(card, "SERIAL"), At(results, i), section});
        } else {
            std::string ecu = First(card, "ECU");
            if (ecu.empty())
                ecu = First(card, "CALCULO");
            if (facts.m_DownloadCount++ < kRowsKept)
                facts.m_Downloads.push_back(
                    {card.type, ecu, Reference(card), First(card, "RESULT"), section});
        }
    }
}

} // namespace cli
