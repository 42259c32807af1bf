// The HTML report of a trace: a self-contained page a workshop hands to a
// customer or to the maker's support. The page opens with the heading
// (vehicle, VIN, mileage, first registration, session date, workshop, memo),
// the summary (commands, fault codes with their ECU, data-set files, downloads
// and results) and the table of contents; the session follows, one section
// per command, cards as tables of their fields, frames in a monospace block
// collapsed on screen and expanded in print. The trace is read once: the
// session is spooled as it is read while the facts of the heading are
// gathered, and the page is written at the end, heading first. The page works
// without scripts; a small script adds a filter box.
//
// It is the customer's copy: labels and dates in the workplace's language
// (ReportWords), tags by their meaning with the tag itself in small print,
// words never split inside (a code, a reference or a date wraps at its blanks
// only), tables that turn into label and value rows on a narrow screen, and
// printed pages that each carry the VIN, the session's date and "page N of
// M". It names no file of the machine it was made on; the support copy
// (support = true) adds the trace's path and the line of every card.
#pragma once

#include "ReportWords.h"
#include "TextSpool.h"
#include "TraceFacts.h"
#include "TraceReport.h"

#include <cstdint>
#include <vector>

namespace cli {

class HtmlReport : public TraceReport {
public:
    explicit HtmlReport(std::ostream& out, bool support = false)
        : m_Out(out), m_Support(support), m_Gather(m_Facts) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

    // A text of the trace (ISO-8859-1) as HTML: UTF-8, markup characters as
    // entities, control characters shown as \xNN.
    static std::string Text(const std::string& latin1);
    // A file-system path as HTML: PathText, escaped as Text escapes.
    static std::string Path(const std::string& path);
    // A text of the trace as Text gives it, each of its words that a browser
    // could break inside (at a hyphen, a slash, a dot) kept whole: the text
    // wraps at its blanks only.
    static std::string Words(const std::string& latin1);

    // Frames shown per card, and bytes of frame text on the whole page; the
    // others are counted, not shown, so that a trace of a hundred megabytes of
    // frames stays a page a browser opens and prints.
    static constexpr std::size_t kFramesShown = 200;
    static constexpr std::size_t kFrameBytesShown = 4 << 20;

private:
    void WriteHead(const std::string& title);
    void WriteHeading();
    void WriteSummary();
    void WriteContents();
    void WriteCustomer();
    void OpenSection(const sesmark::Entry& entry);
    void CloseSection();
    void CloseKeep();
    void WriteCard(const sesmark::Card& card);
    void WriteContext(const sesmark::Context& context);
    void WriteProblem(const sesmark::Problem& problem);
    void WriteBlock(const sesmark::HeaderBlock& block);
    void TakeLanguage();
    std::string TimeElement(const std::string& date) const;
    std::string FieldHead(const std::string& tag, int number) const;
    std::string FieldValue(const std::string& tag, const std::string& value) const;
    std::string CardTitle(int type) const;
    std::string SectionTitle(int number) const;
    std::string PageMargins() const;

    std::ostream& m_Out; // the page
    bool m_Support;      // the support copy: paths and line numbers
    ReportWords m_Words; // in the workplace's language, once the header is read
    bool m_LanguageTaken = false;
    TextSpool m_Body; // the session, until the heading is known
    std::string m_Title;
    std::string m_ShownPath;
    TraceFacts m_Facts;
    TraceFacts::Gatherer m_Gather; // fills m_Facts from the entries
    TraceFacts::SectionWalk m_Walk;
    // Where each section's card count goes in the body: known when it ends.
    std::vector<std::uint64_t> m_CountMarks;
    std::size_t m_Sections = 0; // sections opened so far
    std::size_t m_CardsWritten = 0;
    std::size_t m_FrameBytes = 0;    // frame text written so far
    std::size_t m_FramesLeftOut = 0; // frames counted, not shown
    bool m_InHeader = true;
    bool m_SectionOpen = false;
    bool m_KeepOpen = false; // a section's heading waits for its first item
};

} // namespace cli
