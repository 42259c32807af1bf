// The JSON form of a trace report (docs/json-formats.md): one document,
// written entry by entry.
#pragma once

#include "TraceReport.h"

namespace cli {

class JsonReport : public TraceReport {
public:
    explicit JsonReport(std::ostream& out) : m_Out(out) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

private:
    std::ostream& m_Out;
    bool m_First = true;
    std::uint64_t m_Blocks = 0, m_Commands = 0, m_Cards = 0, m_Frames = 0, m_Contexts = 0,
                  m_Problems = 0;
};

} // namespace cli
