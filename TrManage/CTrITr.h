// The version block (VERSION): the trace format version and the tool's
// software CD version. 115 characters in both forms.
#pragma once

#include "TrManage/CTrInfo.h"

class CTrITr : public CTrInfo {
public:
    // Reads VERSION_TRACE from Kelvamo.ini [InfoTrace] Version and VERSION_CD from
    // version.txt VSOFTVISU.
    CTrITr();
    CTrITr(const CTrITr& other);

    std::string XMLFormatAt(long pos) override;
    void CopyFrom(CTrInfo& other) override;
    std::string XMLFormat(long& pos) override;
    void SetAttribut(int n, const std::string& value) override; // 0 VERSION_CD, 1 VERSION_TRACE
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 10; }

private:
    // Both forms carry the current values, each sanitised first.
    std::string Render();

    FixedValue m_VersionCD{30};
    FixedValue m_VersionTrace{30};
};
