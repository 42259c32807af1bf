// The workplace block (WORKPLACE): the identity of the workshop and of the tool
// that recorded the trace, attributes 0 TRADE_NAME to 12 NOSERIEPPI, taken from
// the tool user's information. POSTBOX (3), INTERNATIONAL (6) and COUNTRY (9)
// are always empty. 667 characters in both forms, both with the current values.
#pragma once

#include "TrManage/CTrTableInfo.h"
#include "host/ToolUserInfo.h"

class CTrIPdV : public CTrTableInfo {
public:
    CTrIPdV();
    CTrIPdV(const CTrIPdV& other) = default; // values, position and the user record
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<CTrIPdV>(*this); }

    // Loads the block's user information and sets the ten sourced values.
    void UpdateAttr();

    // NOSERIEPPI is taken from the block's own user information record, never
    // from the file; the other names as they come.
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 7; }
    // How the block is written and read back (the same for every block of the kind).
    static const InfoLayout& Layout();

private:
    // The serial number of the block's own user information record.
    std::string Serial() const;

    ToolUserInfo m_UserInfo;
};
