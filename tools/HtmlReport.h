// The HTML report of a trace: a self-contained page a workshop hands to a
// customer or to the maker's support. A first pass over the trace gives the
// heading (vehicle, VIN, mileage, first registration, session date, workshop,
// memo), the summary (commands, fault codes with their ECU, data-set files,
// downloads and results) and the table of contents; the session follows as
// it is read, one section per command, cards as tables of their fields,
// frames in a monospace block collapsed on screen and expanded in print. The
// page works without scripts; a small script adds a filter box.
#pragma once

#include "TraceFacts.h"
#include "TraceReport.h"

namespace cli {

class HtmlReport : public TraceReport {
public:
    // `tracePath`: the file the report is made of, read once more for the
    // heading, the summary and the contents.
    HtmlReport(std::ostream& out, std::string tracePath)
        : m_Out(out), m_TracePath(std::move(tracePath)) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

    // A text of the trace (ISO-8859-1) as HTML: UTF-8, markup characters as
    // entities, control characters shown as \xNN.
    static std::string Text(const std::string& latin1);

    // Frames shown per card, and bytes of frame text on the whole page; the
    // others are counted, not shown, so that a trace of a hundred megabytes of
    // frames stays a page a browser opens and prints.
    static constexpr std::size_t kFramesShown = 200;
    static constexpr std::size_t kFrameBytesShown = 4 << 20;

private:
    void WriteHead(const std::string& title);
    void WriteHeading(const std::string& shownPath);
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

    std::ostream& m_Out;
    std::string m_TracePath;
    std::string m_ShownPath;
    TraceFacts m_Facts;
    TraceFacts::SectionWalk m_Walk;
    std::size_t m_Sections = 0; // sections opened so far
    std::size_t m_CardsWritten = 0;
    std::size_t m_FrameBytes = 0;    // frame text written so far
    std::size_t m_FramesLeftOut = 0; // frames counted, not shown
    bool m_InHeader = true;
    bool m_SectionOpen = false;
    bool m_KeepOpen = false; // a section's heading waits for its first item
};

} // namespace cli
