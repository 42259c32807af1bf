#include "TrManage/CTrIVhc.h"

#include "IHMPart/VehicleEntryDefaults.h"
#include "host/Phrase.h"

#include <sesmark/TSaisieVINKMWindow.h>

namespace {
// In the order written; every equal sign stands after 13 characters.
constexpr InfoLine kLines[] = {
    {0, "<VEHICLE ", "TYPE", 30},
    {1, "          ", "VIN", 30},
    {2, "          ", "DAM", 30},
    {3, "           ", "KM", 30},
};
constexpr InfoLayout kLayout{kLines, "VEHICLE", 11, false};
} // namespace

const InfoLayout& CTrIVhc::Layout() {
    return kLayout;
}

CTrIVhc::CTrIVhc() : CTrTableInfo(kLayout) {}

int CTrIVhc::AskVehicleData(int kind, int option) {
    const std::string title = DisplayServer::Global().m_HasTarget
                                  ? DisplayServer::Global().m_ToolTitle
                                  : Type().Trimmed();
    // A value never set is offered as its default; a set one with its blanks.
    const std::string vin =
        VIN().IsBlank() ? vehicle_entry::kDefaultVIN : std::string(VIN().Text());
    const std::string km = KM().IsBlank() ? vehicle_entry::kDefaultKM : std::string(KM().Text());
    const std::string dam =
        DAM().IsBlank() ? vehicle_entry::kDefaultDAM : std::string(DAM().Text());

    int result = 0;
    {
        TSaisieVINKMWindow window(nullptr, title, PhraseByCode(54122), vin, km, dam,
                                  static_cast<eTypeSaisieVINKM>(kind), option);
        const int key = window.Execute();
        if (key == 13 || key == 112) {
            SetVIN(window.GetCodeVINChoisi());
            SetKM(window.GetCodeKMChoisi());
            SetDAM(window.GetCodeDAMChoisi());
            result = key == 13 ? 1 : 0;
        }
    }
    // Asked once: the window is not offered again for this trace.
    m_KMCaptured = 1;
    m_VINCaptured = 1;
    return result;
}
