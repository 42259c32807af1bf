// The HTML form of a trace report: a printable page written while the trace
// is read, with tag names and numbers, context texts and frames, every text
// escaped. Its pieces are separate operations so that the page can grow.
#pragma once

#include "TraceReport.h"

namespace cli {

class HtmlReport : public TraceReport {
public:
    explicit HtmlReport(std::ostream& out) : m_Out(out) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

    // A text of the trace (ISO-8859-1) as HTML: UTF-8, markup characters as
    // entities, control characters shown as \xNN.
    static std::string Text(const std::string& latin1);

protected:
    virtual void WriteHead(const std::string& title);
    virtual void WriteBlock(const sesmark::HeaderBlock& block);
    virtual void WriteCard(const sesmark::Entry& entry);
    virtual void WriteContext(const sesmark::Entry& entry);
    virtual void WriteProblem(const sesmark::Problem& problem);
    void OpenBody();

    std::ostream& m_Out;
    bool m_InHeader = false;
    bool m_InBody = false;
};

} // namespace cli
