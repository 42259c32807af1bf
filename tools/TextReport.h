// The text form of a trace report, for a terminal: tag names with their
// numbers, context texts, frames, and every control character escaped.
#pragma once

#include "TraceReport.h"

namespace cli {

class TextReport : public TraceReport {
public:
    explicit TextReport(std::ostream& out) : m_Out(out) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

private:
    void Card(const sesmark::Card& card, const std::string& indent);
    std::ostream& m_Out;
    bool m_InBody = false;
    bool m_InCommand = false;
};

} // namespace cli
