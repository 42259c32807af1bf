// What the hand-over report shows before the session itself, gathered from
// the entries of the trace as they are read: the header blocks, the session's date, the
// commands with their card counts (the table of contents), and the summary
// of fault codes, data-set files and downloads. Holds no frame and no card.
#pragma once

#include <sesmark/reader.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct TraceFacts {
    struct Command {
        int m_Number = 0;         // 0: cards outside any command
        std::size_t m_Cards = 0;  // cards in it
        std::string m_FirstDate;  // DATE_HOUR of its first card
        std::uint64_t m_Line = 0; // line of its first entry
    };
    struct Fault {
        std::string m_Code, m_Ecu, m_Family, m_Text, m_Kind;
        std::size_t m_Command = 0; // index into m_Commands
    };
    struct Download {
        int m_CardType = 0;
        std::string m_Ecu, m_Reference, m_Result;
        std::size_t m_Command = 0;
    };

    // The lists kept whole up to these lengths; past them only counted, so
    // that the facts of a trace of any size take a bounded room (the card
    // counts of the sections aside: four bytes a section).
    static constexpr std::size_t kCommandsKept = 500;
    static constexpr std::size_t kRowsKept = 300;

    std::vector<sesmark::HeaderBlock> m_Blocks; // the INFO header, in file order
    std::string m_SessionDate;                  // DATE_HOUR of the first card
    std::vector<Command> m_Commands;            // the first sections, in file order
    std::vector<std::uint32_t> m_SectionCards;  // cards of every section, in file order
    std::vector<Fault> m_Faults;                // fault list cards (102), code by code
    std::vector<std::string> m_DataSets;        // JDDFILE of data-set cards (106)
    std::vector<Download> m_Downloads;          // ECU download cards
    std::size_t m_FaultCount = 0, m_DataSetCount = 0, m_DownloadCount = 0; // all, kept or not
    std::size_t m_CommandCount = 0; // COMMAND elements (sections outside commands aside)
    std::size_t m_Cards = 0;
    std::size_t m_Frames = 0;
    std::size_t m_Problems = 0;

    // Which section of the report an entry of the body falls in: one per
    // COMMAND element, and one for each run of cards and contexts outside any
    // command. The facts and the report walk the body with it, so their
    // sections agree.
    class SectionWalk {
    public:
        // True when `entry` opens a new section.
        bool Opens(const sesmark::Entry& entry);

    private:
        enum class State { None, Command, Loose } m_State = State::None;
    };

    // The value of `name` in header block `tag`, trailing blanks removed; ""
    // when the block or the attribute is absent.
    std::string Value(const std::string& tag, const std::string& name) const;

    // Gathers the facts of one trace from its entries (frames aside), handed
    // over in file order.
    class Gatherer {
    public:
        explicit Gatherer(TraceFacts& facts) : m_Facts(facts) {}
        void Add(const sesmark::Entry& entry);

    private:
        TraceFacts& m_Facts;
        bool m_InHeader = true;
        SectionWalk m_Walk;
    };

    // The values of every parameter of `card` tagged `tag`, in file order.
    static std::vector<std::string> Values(const sesmark::Card& card, const std::string& tag);
    // Card types that download into an ECU.
    static bool IsDownload(int cardType);
};

} // namespace cli
