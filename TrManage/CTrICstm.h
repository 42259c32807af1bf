// The customer block (CLIENT): the customer and the repair report, attributes 0
// to 10 (NAME to DATEDEBGARANTIE), 30, 120 or 10 wide. 966 characters in both
// forms; the first writing shows blanks.
#pragma once

#include "TrManage/CTrTableInfo.h"

class CTrICstm : public CTrTableInfo {
public:
    CTrICstm();
    CTrICstm(const CTrICstm& other) = default; // values, position and the saved flag
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<CTrICstm>(*this); }

    int GetType() const override { return 8; }
    // How the block is written and read back (the same for every block of the kind).
    static const InfoLayout& Layout();

    // Set once the customer card was closed: the end of the trace then keeps
    // the values that card wrote.
    virtual int IsSaved() const { return m_Saved; }
    void SetSaved(int value) { m_Saved = value; }

private:
    int m_Saved = 0;
};
