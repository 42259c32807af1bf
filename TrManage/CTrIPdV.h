// The workplace block (WORKPLACE): the identity of the workshop and of the tool
// that recorded the trace, taken from the tool user's information. 667
// characters in both forms.
#pragma once

#include "TrManage/CTrInfo.h"
#include "host/ToolUserInfo.h"

#include <vector>

class CTrIPdV : public CTrInfo {
public:
    CTrIPdV();
    CTrIPdV(const CTrIPdV& other); // values and position

    // Loads the block's user information and sets the ten sourced values.
    void UpdateAttr();

    std::string XMLFormatAt(long pos) override; // current values, like XMLFormat
    void CopyFrom(CTrInfo& other) override;
    std::string XMLFormat(long& pos) override;
    void SetAttribut(int n, const std::string& value) override; // 0 to 12
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 7; }

private:
    // Both forms carry the current values, each sanitised first.
    std::string Render();
    // The serial number of the block's own user information record.
    std::string Serial() const;

    std::vector<FixedValue> m_Values; // thirteen of width 30
    ToolUserInfo m_UserInfo;
};
