// The memo block (INFO_MEMO): the description under which a trace is memorised.
// 308 characters in both forms.
#pragma once

#include "TrManage/CTrInfo.h"

#include <vector>

class CTrIMemo : public CTrInfo {
public:
    CTrIMemo();
    CTrIMemo(const CTrIMemo& other); // values and position

    std::string XMLFormatAt(long pos) override; // blanks in place of every value
    void CopyFrom(CTrInfo& other) override;
    std::string XMLFormat(long& pos) override;
    void SetAttribut(int n, const std::string& value) override; // 0 to 4
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 6; }

private:
    // The block's text with the current values (sanitised first) or, for the
    // first writing, with blanks of the same widths.
    std::string Render(bool withValues);

    std::vector<FixedValue> m_Values; // five of width 30
};
