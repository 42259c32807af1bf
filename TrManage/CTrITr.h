// The version block (VERSION): 0 VERSION_CD, the tool's software CD version, and
// 1 VERSION_TRACE, the trace format version, each 30 wide. 115 characters in
// both forms, both with the current values.
#pragma once

#include "TrManage/CTrTableInfo.h"

class CTrITr : public CTrTableInfo {
public:
    // Reads VERSION_TRACE from Kelvamo.ini [InfoTrace] Version and VERSION_CD from
    // version.txt VSOFTVISU.
    CTrITr();
    CTrITr(const CTrITr& other) = default; // values and position
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<CTrITr>(*this); }

    int GetType() const override { return 10; }
    // How the block is written and read back (the same for every block of the kind).
    static const InfoLayout& Layout();
};
