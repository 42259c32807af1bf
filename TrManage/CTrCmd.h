// A command bracket: the host brackets each diagnostic command with a start and
// an end event, and each event becomes one command element that renders one
// bracket, chosen by the recorder's command phase when it is written.
#pragma once

#include "TrManage/CTrElmt.h"

class CTrCmd : public CTrElmt {
public:
    // The phase that picks the bracket: -1 while the command is open (its
    // start tag), 0 once it was closed (its end tag). The recorder hands over
    // its own phase, which it changes before it posts each write, so that the
    // bracket is the one of the moment the text is made. A command without a
    // recorder's phase (one read back) renders its start tag.
    explicit CTrCmd(const int& phase = kOpenPhase) : m_Phase(&phase) {}
    // As a new command of that phase: a written command is used again.
    void Renew(const int& phase) {
        m_Phase = &phase;
        m_Kind = 0;
    }

    // Stores the kind: 1 to 53 unchanged, any other number as 0.
    void SetCommand(int kind);
    int GetCommand() const { return m_Kind; }

    std::string XMLFormat(long& pos) override;
    void AppendXML(TextBuffer& out, long& pos) override;
    void SetAttribut(int n, const std::string& value) override;
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void LoadWith(TraceDecoder& decoder, TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 1; }
    CTrParam* GetParam() override { return nullptr; }
    void Close() override {}

private:
    static constexpr int kOpenPhase = -1;

    const int* m_Phase;
    int m_Kind = 0;
};
