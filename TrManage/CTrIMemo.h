// The memo block (INFO_MEMO): the description under which a trace is memorised:
// 0 MEMO_PLACE, 1 DATE_HOUR, 2 COMPANION, 3 MODELE_OF_VEHICLE, 4 REGISTRATION,
// each 30 wide. 308 characters in both forms; the first writing shows blanks.
#pragma once

#include "TrManage/CTrTableInfo.h"

class CTrIMemo : public CTrTableInfo {
public:
    CTrIMemo();
    CTrIMemo(const CTrIMemo& other) = default; // values and position
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<CTrIMemo>(*this); }

    int GetType() const override { return 6; }
    // How the block is written and read back (the same for every block of the kind).
    static const InfoLayout& Layout();
};
