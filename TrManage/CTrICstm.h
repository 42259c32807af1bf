// The customer block (CLIENT): the customer and the repair report. 966
// characters in both forms.
#pragma once

#include "TrManage/CTrInfo.h"

#include <vector>

class CTrICstm : public CTrInfo {
public:
    CTrICstm();
    CTrICstm(const CTrICstm& other); // values, position and the saved flag

    std::string XMLFormatAt(long pos) override; // blanks in place of every value
    void CopyFrom(CTrInfo& other) override;
    std::string XMLFormat(long& pos) override;
    void SetAttribut(int n, const std::string& value) override; // 0 to 10
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 8; }

    virtual int IsSaved() const { return m_Saved; }
    void SetSaved(int value) { m_Saved = value; }

private:
    // The block's text with the current values (sanitised first) or, for the
    // first writing, with blanks of the same widths.
    std::string Render(bool withValues);

    std::vector<FixedValue> m_Values; // widths 30 x5, 120 x3, 30, 120, 10
    int m_Saved = 0;
};
