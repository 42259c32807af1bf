// The vehicle block (VEHICLE): type, VIN, first-registration date and mileage,
// and whether VIN and mileage count as captured. 191 characters in both forms.
#pragma once

#include "TrManage/CTrInfo.h"

class CTrIVhc : public CTrInfo {
public:
    CTrIVhc() = default;
    CTrIVhc(const CTrIVhc& other); // values, position and both flags

    std::string XMLFormatAt(long pos) override; // blanks in place of every value
    void CopyFrom(CTrInfo& other) override;
    std::string XMLFormat(long& pos) override;
    void SetAttribut(int n, const std::string& value) override; // 0 TYPE, 1 VIN, 2 DAM, 3 KM
    int GetAttribut(int n, std::string& value) override;
    void XMLLoad(TraceStream& stream) override;
    void SetAttributByName(std::string name, std::string value) override;
    int GetType() const override { return 9; }

    virtual int IsVINCaptured() const { return m_VINCaptured; }
    virtual int IsKMCaptured() const { return m_KMCaptured; }
    void SetVINCaptured(int value) { m_VINCaptured = value; }
    void SetKMCaptured(int value) { m_KMCaptured = value; }
    void SetVIN(const std::string& text) { SetAttribut(1, text); }
    void SetKM(const std::string& text) { SetAttribut(3, text); }
    void SetDAM(const std::string& text) { SetAttribut(2, text); }

    // Shows the vehicle identification entry window with the block's values (or
    // the defaults) and takes over what the technician validates: 1 after Enter,
    // 0 otherwise. Both flags are set in every case.
    int AskVehicleData(int kind, int option);

    // The raw fields (with their blanks), for the entry window.
    const FixedValue& Type() const { return m_Type; }
    const FixedValue& VIN() const { return m_VIN; }
    const FixedValue& DAM() const { return m_DAM; }
    const FixedValue& KM() const { return m_KM; }

private:
    // The block's text with the current values (sanitised first) or, for the
    // first writing, with blanks of the same width.
    std::string Render(bool withValues);
    FixedValue* Field(int n);

    FixedValue m_Type{30};
    FixedValue m_VIN{30};
    FixedValue m_DAM{30};
    FixedValue m_KM{30};
    int m_VINCaptured = 0;
    int m_KMCaptured = 0;
};
