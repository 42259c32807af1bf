// A context note: a name and a free text handed over by the host.
#pragma once

#include "TrManage/CTrElmt.h"

#include <optional>

class CTrCtxt : public CTrElmt {
public:
    std::string XMLFormat(long& pos) override;
    void AppendXML(TextBuffer& out, long& pos) override;
    void SetAttribut(int n, const std::string& value) override;
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void LoadWith(TraceDecoder& decoder, TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 5; }
    CTrParam* GetParam() override { return nullptr; }
    void Close() override {}

    // Absent until set (an absent text renders as an empty one).
    const std::optional<std::string>& GetName() const { return m_Name; }
    const std::optional<std::string>& GetText() const { return m_Text; }

private:
    std::optional<std::string> m_Name;
    std::optional<std::string> m_Text;
};
