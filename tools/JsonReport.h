// The JSON form of a trace report (docs/json-formats.md): one document,
// written entry by entry.
#pragma once

#include "JsonWriter.h"
#include "TraceReport.h"

namespace cli {

class JsonReport : public TraceReport {
public:
    explicit JsonReport(std::ostream& out) : m_Out(out), m_Json(m_Out.Text()) {}
    void Begin(const std::string& title, const std::string& path) override;
    void Add(const sesmark::Entry& entry) override;
    void End() override;

private:
    BufferedOut m_Out;
    JsonWriter m_Json;
    std::uint64_t m_Blocks = 0, m_Commands = 0, m_Cards = 0, m_Frames = 0, m_Contexts = 0,
                  m_Problems = 0;
};

} // namespace cli
