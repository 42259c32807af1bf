#include "TrManage/CTrIVhc.h"

#include "host/Phrase.h"

#include <sesmark/TSaisieVINKMWindow.h>

namespace {
constexpr int kCount = 4;

struct Line {
    const char* lead;
    const char* name;
};
// Attribute n, in the order written; every equal sign stands after 13 characters.
constexpr Line kLines[kCount] = {
    {"<VEHICLE ", "TYPE"},
    {"          ", "VIN"},
    {"          ", "DAM"},
    {"           ", "KM"},
};
} // namespace

CTrIVhc::CTrIVhc(const CTrIVhc& other)
    : CTrInfo(other), m_VINCaptured(other.m_VINCaptured), m_KMCaptured(other.m_KMCaptured) {
    SetFixedValue(m_Type, other.m_Type.Text());
    SetFixedValue(m_VIN, other.m_VIN.Text());
    SetFixedValue(m_DAM, other.m_DAM.Text());
    SetFixedValue(m_KM, other.m_KM.Text());
}

FixedValue* CTrIVhc::Field(int n) {
    switch (n) {
    case 0:
        return &m_Type;
    case 1:
        return &m_VIN;
    case 2:
        return &m_DAM;
    case 3:
        return &m_KM;
    default:
        return nullptr;
    }
}

std::string CTrIVhc::Render(bool withValues) {
    std::string xml;
    for (int n = 0; n < kCount; ++n) {
        FixedValue& value = *Field(n);
        if (withValues) {
            value.Clean();
            AppendAttribute(xml, kLines[n].lead, kLines[n].name, value.Text());
        } else {
            AppendAttribute(xml, kLines[n].lead, kLines[n].name,
                            std::string(static_cast<std::size_t>(value.Width()), ' '));
        }
    }
    xml += "/>\n";
    return xml;
}

std::string CTrIVhc::XMLFormatAt(long pos) {
    m_Position = pos;
    return Render(false);
}

std::string CTrIVhc::XMLFormat(long& pos) {
    pos = m_Position;
    return Render(true);
}

void CTrIVhc::CopyFrom(CTrInfo& other) {
    for (int n = 0; n < kCount; ++n) {
        std::string text;
        if (other.GetAttribut(n, text))
            SetAttribut(n, text);
    }
}

void CTrIVhc::SetAttribut(int n, const std::string& value) {
    if (FixedValue* field = Field(n))
        SetFixedValue(*field, value);
}

int CTrIVhc::GetAttribut(int n, std::string& value) {
    FixedValue* field = Field(n);
    if (field == nullptr)
        return 0;
    value = GetTrimmedValue(*field);
    return 1;
}

void CTrIVhc::XMLLoad(TraceStream& stream) {
    LoadElement(stream, 11, "VEHICLE");
}

void CTrIVhc::SetAttributByName(std::string name, std::string value) {
    for (int n = 0; n < kCount; ++n)
        if (name == kLines[n].name) {
            SetAttribut(n, value);
            return;
        }
}

int CTrIVhc::AskVehicleData(int kind, int option) {
    const std::string title = DisplayServer::Global().m_HasTarget
                                  ? DisplayServer::Global().m_ToolTitle
                                  : m_Type.Trimmed();
    // A value never set is offered as its default; a set one with its blanks.
    const std::string vin = m_VIN.IsBlank() ? "VF000000000000000" : std::string(m_VIN.Text());
    const std::string km = m_KM.IsBlank() ? "000000" : std::string(m_KM.Text());
    const std::string dam = m_DAM.IsBlank() ? "0000000" : std::string(m_DAM.Text());

    int result = 0;
    {
        TSaisieVINKMWindow window(nullptr, title, PhraseByCode(54122), vin, km, dam,
                                  static_cast<eTypeSaisieVINKM>(kind), option);
        const int key = window.Execute();
        if (key == 13 || key == 112) {
            SetFixedValue(m_VIN, window.GetCodeVINChoisi());
            SetFixedValue(m_KM, window.GetCodeKMChoisi());
            SetFixedValue(m_DAM, window.GetCodeDAMChoisi());
            result = key == 13 ? 1 : 0;
        }
    }
    // Asked once: the window is not offered again for this trace.
    m_KMCaptured = 1;
    m_VINCaptured = 1;
    return result;
}
