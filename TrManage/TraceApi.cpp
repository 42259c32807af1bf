// The exported trace functions: each forwards to the single trace manager.
#include "TrManage/CTrIVhc.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/TraceVehicleData.h"

#include <sesmark/sesmark.h>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {
// A null text from the host reads as the empty text.
std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

void NewTrace() {
    if (g_pTraceManager)
        g_pTraceManager->NewTrace();
}

extern "C" void Store(unsigned int type, unsigned int kind, const char* text, std::int32_t) {
    if (g_pTraceManager)
        g_pTraceManager->Store(type, kind, Text(text));
}

int StoreContexte(const char* first, const char* second) {
    return g_pTraceManager ? g_pTraceManager->StoreContexte(Text(first), Text(second)) : 0;
}

void EndTrace(int ask) {
    if (g_pTraceManager)
        g_pTraceManager->EndTrace(ask);
}

void SetVIN(const std::string& value) {
    if (g_pTraceManager)
        g_pTraceManager->SetVIN(value);
}

void SetKM(const std::string& value) {
    if (g_pTraceManager)
        g_pTraceManager->SetKM(value);
}

void SetDAM(const std::string& value) {
    if (g_pTraceManager)
        g_pTraceManager->SetDAM(value);
}

int CopyTrToMemo(int slot, std::string& vin, std::string& km, std::string& dam, int ask) {
    return g_pTraceManager ? g_pTraceManager->CopyTrToMemo(slot, vin, km, dam, ask) : 0;
}

int DeleteTrace(int slot) {
    return g_pTraceManager ? g_pTraceManager->DeleteTrace(slot) : 1;
}

std::string GetTracePath() {
    return g_pTraceManager ? g_pTraceManager->GetTracePath() : std::string();
}

int Simulate(const char* file, const char* directory) {
    return g_pTraceManager ? g_pTraceManager->Simulate(Text(file), Text(directory)) : 0;
}

int Play(const E_TrElement element, int& kind, const char* text) {
    return g_pTraceManager ? g_pTraceManager->Play(element, kind, Text(text), nullptr) : 0;
}

int Play(const E_TrElement element, E_TrCmd kind, const char* text) {
    int k = kind;
    return g_pTraceManager ? g_pTraceManager->Play(element, k, Text(text), nullptr) : 0;
}

int Play(const E_TrElement element, E_TrCardType kind, const char* text) {
    int k = kind;
    return g_pTraceManager ? g_pTraceManager->Play(element, k, Text(text), nullptr) : 0;
}

int Play(const E_TrElement element, E_Parametrer kind, char* value) {
    if (!g_pTraceManager)
        return 0;
    int k = kind;
    std::string read;
    const int result = g_pTraceManager->Play(element, k, std::string(), &read);
    if (result == 1 && element == TR_PARAM && value != nullptr) {
        // The caller's pointer receives a character array of its own.
        char* copy = new char[read.size() + 1];
        std::memcpy(copy, read.c_str(), read.size() + 1);
        *reinterpret_cast<char**>(value) = copy;
    }
    return result;
}

int EndSimulate() {
    return g_pTraceManager ? g_pTraceManager->EndSimulate() : 1;
}

int Print(int slot, int force) {
    return g_pTraceManager ? g_pTraceManager->Print(slot, force) : 0;
}

void EndPrint() {
    if (g_pTraceManager)
        g_pTraceManager->EndPrint();
}

int GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                std::string& registration) {
    return g_pTraceManager
               ? g_pTraceManager->GetInfoMemo(slot, date, companion, model, registration)
               : 0;
}

namespace {
// Copies attributes of a held block into the arguments, in the given order;
// every argument becomes empty when the block is absent.
void FromBlock(int index, std::initializer_list<std::pair<int, std::string*>> attributes) {
    CTrInfo* block = g_InfoBlocks[index].get();
    for (const auto& [n, out] : attributes) {
        out->clear();
        if (block != nullptr)
            block->GetAttribut(n, *out);
    }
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
    return g_pTraceManager ? g_pTraceManager->GetInfoDiag() : 0;
}

int GiveCardType() {
    return g_pTraceManager ? g_pTraceManager->GiveCardType() : 0;
}

int GetTraceInfoVehicule(const std::string& path, std::string& type, std::string& date,
                         std::string& vin, std::string& km) {
    return ReadTraceVehicle(path, type, date, vin, km);
}

int GetTraceInfoTypeVehicule(const std::string& path, std::string& type) {
    return ReadTraceVehicleType(path, type);
}

int SetTraceInfoVehicule(const std::string& path, const std::string& vin, const std::string& dam,
                         const std::string& km) {
    const std::string recording =
        g_pTraceManager ? g_pTraceManager->RecordingTracePath() : std::string();
    return WriteTraceVehicle(path, vin, dam, km, recording);
}

int SaisieVINKM(std::string& vin, std::string& km, std::string& dam, eTypeSaisieVINKM kind,
                int mandatory) {
    if (!g_InfoBlocks[kVehicleBlock])
        g_InfoBlocks[kVehicleBlock] = std::make_unique<CTrIVhc>();
    auto* vehicle = dynamic_cast<CTrIVhc*>(g_InfoBlocks[kVehicleBlock].get());
    if (vehicle == nullptr)
        return 0;
    vehicle->SetAttribut(1, vin);
    vehicle->SetAttribut(3, km);
    vehicle->SetAttribut(2, dam);
    const int result = vehicle->AskVehicleData(kind, mandatory);
    vehicle->GetAttribut(1, vin);
    vehicle->GetAttribut(3, km);
    vehicle->GetAttribut(2, dam);
    return result;
}
