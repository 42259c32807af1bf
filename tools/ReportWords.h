// The words of the hand-over report in the workplace's language: its labels,
// the meaning of the trace's tags, the card kinds, and its one date format.
// French and English, from one table each; any other language gets the
// English words (and the page says lang="en", as its labels are English).
#pragma once

#include <cstddef>
#include <string>

namespace cli {

enum class Word {
    Report,
    SessionReport,
    Vehicle,
    Vin,
    Mileage,
    FirstRegistration,
    Session,
    Workshop,
    Tel,
    MemoSlot,
    Kept,
    Companion,
    Registration,
    VehicleModel,
    Summary,
    CommandsRun,
    Command,
    Commands,
    Card,
    Cards,
    Frame,
    Frames,
    FaultCodes,
    DataSetFiles,
    Downloads,
    Problems,
    ShownWhere,
    Code,
    Ecu,
    Family,
    Description,
    Kind,
    CardColumn,
    Reference,
    Result,
    Customer,
    Contents,
    FilterCards,
    FilterHint,
    FilterOf,
    OutsideCommands,
    Caller,
    Recipient,
    Status,
    MoreFrames,
    FramesNotHere,
    FramesPageLimit,
    Context,
    Line,
    RecordedWith,
    ToolSerial,
    TraceFile,
    FramesInFileOnly,
    MadeBy,
    Page,
    PageOf,
    MoreRows,
    Count_
};

class ReportWords {
public:
    // From the workplace block's LANGUAGE ("fr", "FR", "fr-BE", "en", "").
    explicit ReportWords(const std::string& language = std::string());

    // "fr" or "en": the page's lang attribute.
    const char* Lang() const { return m_French ? "fr" : "en"; }
    // The word, UTF-8, free of markup characters.
    const char* operator()(Word word) const;
    // "1 card", "3 cards".
    std::string Count(std::size_t n, Word one, Word many) const;
    // What a parameter's tag or a header block's attribute stands for
    // ("Fault count" for NBDEF); "" when the table does not know it.
    std::string Meaning(const std::string& tag) const;
    // Whether the values of a tag are dates (DATE, DAM, DATE_HOUR, ...).
    static bool IsDateTag(const std::string& tag);
    // The kind of card of a card type ("fault list"); "" for an unknown type.
    std::string CardKind(int cardType) const;
    // A date of the trace ("02/01/2027 14:05:09", "2/1/2027") in the page's
    // one format: "02/01/2027 14:05:09" in French, "2 Jan 2027, 14:05:09" in
    // English (a date alone without its time); "" when it is no date (the
    // caller shows it as it stands).
    std::string Date(const std::string& traceDate) const;

private:
    bool m_French = false;
};

} // namespace cli
