// The vehicle block (VEHICLE): 0 TYPE, 1 VIN, 2 DAM (first-registration date)
// and 3 KM (mileage), each 30 wide, and whether VIN and mileage count as
// captured. 191 characters in both forms; the first writing shows blanks.
#pragma once

#include "TrManage/CTrTableInfo.h"

class CTrIVhc : public CTrTableInfo {
public:
    CTrIVhc();
    CTrIVhc(const CTrIVhc& other) = default; // values, position and both flags
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<CTrIVhc>(*this); }

    int GetType() const override { return 9; }
    // How the block is written and read back (the same for every block of the kind).
    static const InfoLayout& Layout();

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
    const FixedValue& Type() const { return Value(0); }
    const FixedValue& VIN() const { return Value(1); }
    const FixedValue& DAM() const { return Value(2); }
    const FixedValue& KM() const { return Value(3); }

private:
    int m_VINCaptured = 0;
    int m_KMCaptured = 0;
};
