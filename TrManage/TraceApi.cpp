// The exported trace functions: each forwards to the single trace manager.
// Nothing is thrown across the interface: a failure inside a call (memory
// exhausted, say) is logged on the debug stream and the call answers as it
// does when it refuses.
#include "TrManage/CTrIVhc.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/TraceVehicleData.h"
#include "host/DebugLog.h"

#include <sesmark/sesmark.h>

#include <cstring>
#include <exception>
#include <initializer_list>
#include <utility>

namespace {

constexpr const char* kModule = "TrManage/TraceApi";

// A null text from the host reads as the empty text.
std::string Text(const char* text) {
    // Constructing a std::string from a null pointer is undefined, so null is caught here before
    // the manager is called.
    return text != nullptr ? std::string(text) : std::string();
}

// Runs call and returns its result, or refused when it throws.
template <class Result, class Call> Result Guarded(Result refused, Call call) noexcept {
    // The function is noexcept, so an exception that got past both handlers would end the process.
    // What call changed before it threw stays changed; only the result falls back to refused.
    try {
        return call();
    } catch (const std::exception& e) {
        DebugLog(kModule, "exported call failed: %s\n", e.what());
    } catch (...) {
        DebugLog(kModule, "exported call failed\n");
    }
    return refused;
}

// Runs call on the manager, or answers refused without one.
template <class Result, class Call> Result OnManager(Result refused, Call call) noexcept {
    // The pointer is tested on each call because the manager exists only between attach and
    // detach. Callers choose refused to suit the function: 0 for Play, 1 for DeleteTrace, an empty
    // string for GetTracePath.
    return Guarded(refused, [&] { return g_pTraceManager ? call(*g_pTraceManager) : refused; });
}

template <class Call> void OnManager(Call call) noexcept {
    // Guarded needs a result to return, so the functions without one hand it a 0 that is then
    // dropped.
    Guarded(0, [&] {
        if (g_pTraceManager)
            call(*g_pTraceManager);
        return 0;
    });
}

} // namespace

void NewTrace() {
    OnManager([](CTrMngr& m) { m.NewTrace(); });
}

// The last parameter has no name and no effect. A null text is passed on as an empty view; any
// other view points into the caller's memory, so it can be relied on only for the duration of the
// call.
extern "C" void Store(unsigned int type, unsigned int kind, const char* text, std::int32_t) {
    // The text is only viewed here: the manager copies what it keeps, once.
    const std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
    OnManager([&](CTrMngr& m) { m.Store(type, kind, view); });
}

int StoreContexte(const char* first, const char* second) {
    return OnManager(0, [&](CTrMngr& m) { return m.StoreContexte(Text(first), Text(second)); });
}

void EndTrace(int ask) {
    OnManager([&](CTrMngr& m) { m.EndTrace(ask); });
}

void SetVIN(const std::string& value) {
    OnManager([&](CTrMngr& m) { m.SetVIN(value); });
}

void SetKM(const std::string& value) {
    OnManager([&](CTrMngr& m) { m.SetKM(value); });
}

void SetDAM(const std::string& value) {
    OnManager([&](CTrMngr& m) { m.SetDAM(value); });
}

int CopyTrToMemo(int slot, std::string& vin, std::string& km, std::string& dam, int ask) {
    return OnManager(0, [&](CTrMngr& m) { return m.CopyTrToMemo(slot, vin, km, dam, ask); });
}

int DeleteTrace(int slot) {
    // Here 1 is the answer without a manager or after an exception, unlike Play or Print, which
    // answer 0.
    return OnManager(1, [&](CTrMngr& m) { return m.DeleteTrace(slot); });
}

std::string GetTracePath() {
    return OnManager(std::string(), [](CTrMngr& m) { return m.GetTracePath(); });
}

int Simulate(const char* file, const char* directory) {
    return OnManager(0, [&](CTrMngr& m) { return m.Simulate(Text(file), Text(directory)); });
}

int Play(const E_TrElement element, int& kind, const char* text) {
    return OnManager(0, [&](CTrMngr& m) { return m.Play(element, kind, Text(text), nullptr); });
}

int Play(const E_TrElement element, E_TrCmd kind, const char* text) {
    // An enumeration cannot bind to the int reference of the overload above, so a local int goes
    // in its place, and whatever is written to it is lost to the caller.
    int k = kind;
    return Play(element, k, text);
}

int Play(const E_TrElement element, E_TrCardType kind, const char* text) {
    int k = kind;
    return Play(element, k, text);
}

int Play(const E_TrElement element, E_Parametrer kind, char* value) {
    // Although declared as char*, value carries the address of a char* variable in the caller.
    // That variable is written only when Play answers 1, the element is TR_PARAM and value is not
    // null; otherwise it keeps its old content, so a caller that frees it must set it to null
    // beforehand.
    return OnManager(0, [&](CTrMngr& m) {
        int k = kind;
        std::string read;
        const int result = m.Play(element, k, std::string(), &read);
        if (result == 1 && element == TR_PARAM && value != nullptr) {
            // The caller's pointer receives a character array of its own.
            char* copy = new char[read.size() + 1];
            // The extra byte takes the terminating zero: a value of 17 characters needs 18 bytes.
            // The array comes from new[], and its release with delete[] falls to the caller.
            std::memcpy(copy, read.c_str(), read.size() + 1);
            *reinterpret_cast<char**>(value) = copy;
        }
        return result;
    });
}

int EndSimulate() {
    return OnManager(1, [](CTrMngr& m) { return m.EndSimulate(); });
}

int Print(int slot, int force) {
    return OnManager(0, [&](CTrMngr& m) { return m.Print(slot, force); });
}

void EndPrint() {
    OnManager([](CTrMngr& m) { m.EndPrint(); });
}

int GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                std::string& registration) {
    // This overload asks the manager about a slot; the one that takes place reads the blocks in
    // memory.
    return OnManager(
        0, [&](CTrMngr& m) { return m.GetInfoMemo(slot, date, companion, model, registration); });
}

namespace {
// Copies attributes of a block shown to the host (the print's during a print)
// into the arguments, in the given order; every argument becomes empty when the
// block is absent.
void FromBlock(InfoBlockIndex index,
               std::initializer_list<std::pair<int, std::string*>> attributes) {
    // Guarded is used directly because the blocks can be read without a manager: g_InfoBlocks is
    // then the source.
    Guarded(0, [&] {
        const InfoBlocks& blocks = g_pTraceManager ? g_pTraceManager->ShownBlocks() : g_InfoBlocks;
        CTrInfo* block = blocks.Get(index);
        for (const auto& [n, out] : attributes) {
            // Each argument is emptied just before its own attribute is read, so after an
            // exception the later ones in the list still hold the caller's text.
            out->clear();
            if (block != nullptr)
                block->GetAttribut(n, *out);
        }
        return 0;
    });
}
} // namespace

void GetInfoMemo(std::string& place, std::string& date, std::string& companion, std::string& model,
                 std::string& registration) {
    FromBlock(kMemoBlock,
              {{0, &place}, {1, &date}, {2, &companion}, {3, &model}, {4, &registration}});
}

void GetInfoTrace(std::string& versionCD, std::string& versionTrace) {
    FromBlock(kVersionBlock, {{0, &versionCD}, {1, &versionTrace}});
}

void GetInfoClient(std::string& name, std::string& firstName, std::string& contact,
                   std::string& security, std::string& breakdown, std::string& observation,
                   std::string& cause, std::string& remedy, std::string& result,
                   std::string& remark, std::string& warrantyStart) {
    FromBlock(kCustomerBlock, {{0, &name},
                               {1, &firstName},
                               {2, &contact},
                               {3, &security},
                               {4, &breakdown},
                               {5, &observation},
                               {6, &cause},
                               {7, &remedy},
                               {8, &result},
                               {9, &remark},
                               {10, &warrantyStart}});
}

void GetInfoVehicle(std::string& type, std::string& dam, std::string& vin, std::string& km) {
    // Attribute 1 is the VIN and 2 the DAM, the reverse of the parameter order, so the numbers
    // must stay paired with their arguments.
    FromBlock(kVehicleBlock, {{0, &type}, {2, &dam}, {1, &vin}, {3, &km}});
}

void GetInfoPdV(std::string& tradeName, std::string& address, std::string& postCode,
                std::string& postBox, std::string& city, std::string& contact,
                std::string& international, std::string& tel, std::string& fax,
                std::string& country, std::string& language, std::string& versionPPI,
                std::string& serialPPI) {
    FromBlock(kWorkplaceBlock, {{0, &tradeName},
                                {1, &address},
                                {2, &postCode},
                                {3, &postBox},
                                {4, &city},
                                {5, &contact},
                                {6, &international},
                                {7, &tel},
                                {8, &fax},
                                {9, &country},
                                {10, &language},
                                {11, &versionPPI},
                                {12, &serialPPI}});
}

int GetInfoDiag() {
    return OnManager(0, [](CTrMngr& m) { return m.GetInfoDiag(); });
}

int GiveCardType() {
    return OnManager(0, [](CTrMngr& m) { return m.GiveCardType(); });
}

int GetTraceInfoVehicule(const std::string& path, std::string& type, std::string& date,
                         std::string& vin, std::string& km) {
    // Works from the given path and needs no manager; -1 is the answer after an exception.
    return Guarded(-1, [&] { return ReadTraceVehicle(path, type, date, vin, km); });
}

int GetTraceInfoTypeVehicule(const std::string& path, std::string& type) {
    return Guarded(-1, [&] { return ReadTraceVehicleType(path, type); });
}

int SetTraceInfoVehicule(const std::string& path, const std::string& vin, const std::string& dam,
                         const std::string& km) {
    return Guarded(-1, [&] {
        // The path is handed on so that the file being recorded can be told apart from other
        // traces; it is empty without a manager.
        const std::string recording =
            g_pTraceManager ? g_pTraceManager->RecordingTracePath() : std::string();
        return WriteTraceVehicle(path, vin, dam, km, recording);
    });
}

int SaisieVINKM(std::string& vin, std::string& km, std::string& dam, eTypeSaisieVINKM kind,
                int mandatory) {
    // This goes to g_InfoBlocks directly, not to the shown blocks, so during a print it still
    // works on the global vehicle block, and it needs no manager.
    return Guarded(0, [&] {
        CTrIVhc& vehicle = g_InfoBlocks.EnsureVehicle();
        vehicle.SetAttribut(1, vin);
        vehicle.SetAttribut(3, km);
        vehicle.SetAttribut(2, dam);
        const int result = vehicle.AskVehicleData(kind, mandatory);
        // Read back whatever the result is, so the three arguments come out as the block holds
        // them even when the answer is 0.
        vehicle.GetAttribut(1, vin);
        vehicle.GetAttribut(3, km);
        vehicle.GetAttribut(2, dam);
        return result;
    });
}
