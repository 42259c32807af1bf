// Reading stored traces back: replay (Simulate, Play, EndSimulate) and print
// extraction (Print, GetInfoDiag, EndPrint and the memo look-up).
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParam.h"
#include "TrManage/Globals.h"

#include <cstdlib>

namespace {

// Blocks in document order, with the element kind of each.
struct BlockSlot {
    int index;
    int kind;
};
constexpr BlockSlot kDocumentOrder[] = {{kMemoBlock, 6},
                                        {kVersionBlock, 10},
                                        {kWorkplaceBlock, 7},
                                        {kCustomerBlock, 8},
                                        {kVehicleBlock, 9}};

// The trace directory + file opened for reading, or null when it cannot be.
std::unique_ptr<CTrFile> OpenForReading(const std::string& directory, const std::string& file) {
    auto reader = std::make_unique<CTrFile>(directory, file, TraceStream::kRead);
    if (reader->IsGood() != 1)
        return nullptr;
    return reader;
}

int Number(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

int CTrMngr::Simulate(const std::string& file, const std::string& directory) {
    std::unique_ptr<CTrFile> reader = OpenForReading(directory, file);
    if (!reader)
        return 0;
    m_pTrFile = std::move(reader);
    g_RecordingStatus.SetPath(std::string()); // a recording's file is dropped
    for (int index : {kVersionBlock, kMemoBlock, kWorkplaceBlock, kCustomerBlock, kVehicleBlock})
        g_InfoBlocks[index] = NewBlock(index);
    std::unique_ptr<CTrElmt> version = m_pTrFile->ReadElement(10);
    if (!version)
        return 0;
    m_Mode = kReading;
    std::string ours, theirs;
    g_InfoBlocks[kVersionBlock]->GetAttribut(0, ours);
    version->GetAttribut(0, theirs);
    return ours == theirs ? 1 : -1;
}

int CTrMngr::Play(int element, int& kind, const std::string& text, std::string* value) {
    switch (element) {
    case 1:
        if (text == "DEBUT") {
            m_pCurElmt.reset();
            std::unique_ptr<CTrElmt> command = m_pTrFile ? m_pTrFile->ReadElement(1) : nullptr;
            if (!command) {
                kind = 0;
                return 0;
            }
            std::string number;
            command->GetAttribut(0, number);
            kind = Number(number);
            return 1;
        }
        if (text == "FIN")
            m_pCurElmt.reset();
        return 0;
    case 2:
        if (text == "DEBUT") {
            m_pCurElmt = m_pTrFile ? m_pTrFile->ReadElement(2) : nullptr;
            if (!m_pCurElmt)
                return 0;
            std::string type;
            m_pCurElmt->GetAttribut(0, type);
            return Number(type) == kind ? 1 : 0;
        }
        if (text == "FIN") {
            m_pCurElmt.reset();
            return 0;
        }
        if (m_pCurElmt && m_pCurElmt->GetType() == 2) {
            std::string unused;
            return m_pCurElmt->GetAttribut(kind, unused) == 1 ? 1 : 0;
        }
        return 0;
    case 3: {
        CTrParam* param = m_pCurElmt ? m_pCurElmt->GetParam() : nullptr;
        if (param == nullptr)
            return 0;
        std::string v;
        if (param->GetAttribut(kind, v) != 1)
            return 0;
        if (value != nullptr)
            *value = v;
        return 1;
    }
    default:
        return 0;
    }
}

int CTrMngr::EndSimulate() {
    m_Mode = kIdle;
    for (const BlockSlot& slot : kDocumentOrder)
        g_InfoBlocks[slot.index].reset();
    if (m_pTrFile)
        m_pTrFile->Close();
    return 1;
}

void CTrMngr::RewriteBlocksInPlace() {
    for (const BlockSlot& slot : kDocumentOrder)
        if (g_InfoBlocks[slot.index])
            m_pTrFile->WriteElement(*g_InfoBlocks[slot.index]);
}

void CTrMngr::SetRecordingAside(bool copyBlocks) {
    m_RecordingAside = true;
    m_AsideDirectory = m_pTrFile->GetPath();
    m_AsideFile = m_pTrFile->GetFileName();
    m_AsideCard = std::move(m_pCurElmt);
    for (const BlockSlot& slot : kDocumentOrder) {
        std::unique_ptr<CTrInfo>& block = g_InfoBlocks[slot.index];
        m_AsideBlocks[slot.index] = std::move(block);
        if (copyBlocks && m_AsideBlocks[slot.index])
            block = CopyBlock(slot.index, *m_AsideBlocks[slot.index]);
    }
}

void CTrMngr::RestoreRecording() {
    m_pTrFile.reset();
    m_pTrFile = std::make_unique<CTrFile>(m_AsideDirectory, m_AsideFile, TraceStream::kWriteAppend,
                                          &g_RecordingStatus);
    m_pCurElmt = std::move(m_AsideCard);
    for (const BlockSlot& slot : kDocumentOrder)
        g_InfoBlocks[slot.index] = std::move(m_AsideBlocks[slot.index]);
    m_RecordingAside = false;
    m_Mode = kRecording;
}

int CTrMngr::Print(int slot, int force) {
    const bool recording = m_Mode == kRecording && m_pTrFile != nullptr;
    if (force == 0 && slot == 0) {
        // The trace being recorded, and only while it is.
        if (!recording)
            return 0;
        RewriteBlocksInPlace();
        SetRecordingAside(true);
        g_PrintState = -1;
        m_pTrFile = std::make_unique<CTrFile>(m_AsideDirectory, m_AsideFile, TraceStream::kRead);
        m_Mode = kReading;
        m_Printing = true;
        return 1;
    }

    const std::string file = "traceS" + std::to_string(slot) + ".xml";
    std::unique_ptr<CTrFile> reader = OpenForReading(m_PathMemo, file);
    if (!reader)
        return 0;
    m_Mode = kReading;
    if (recording) {
        RewriteBlocksInPlace();
        m_pTrFile->Close();
        for (std::size_t i = 0; i < std::size(kDocumentOrder); ++i)
            if (const auto& block = g_InfoBlocks[kDocumentOrder[i].index])
                g_SavedInfoPos[i] = block->GetPosition();
        SetRecordingAside(false);
        g_PrintState = 1;
    } else if (!m_RecordingAside) {
        g_PrintState = 0;
    }
    m_pTrFile = std::move(reader);
    m_pCurElmt.reset();
    for (const BlockSlot& slot : kDocumentOrder) {
        g_InfoBlocks[slot.index] = NewBlock(slot.index);
        std::unique_ptr<CTrElmt> read = m_pTrFile->ReadElement(slot.kind);
        if (auto* block = dynamic_cast<CTrInfo*>(read.get()))
            g_InfoBlocks[slot.index]->CopyFrom(*block);
    }
    m_Printing = true;
    return 1;
}

void CTrMngr::EndPrint() {
    if (!m_Printing)
        return; // nothing to restore: a running recording stays as it is
    m_Printing = false;
    if (m_RecordingAside) {
        RestoreRecording();
        return;
    }
    m_Mode = kIdle;
    m_pCurElmt.reset();
    m_pTrFile.reset();
}

int CTrMngr::GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                         std::string& registration) {
    CTrFile file(m_PathMemo, "traceS" + std::to_string(slot) + ".xml", TraceStream::kRead);
    if (file.IsGood() != 1)
        return 0;
    std::unique_ptr<CTrElmt> memo = file.ReadElement(6);
    if (!memo)
        return 0;
    memo->GetAttribut(1, date);
    memo->GetAttribut(2, companion);
    memo->GetAttribut(3, model);
    memo->GetAttribut(4, registration);
    file.Close();
    return 1;
}

int CTrMngr::GetInfoDiag() {
    m_pCurElmt = m_pTrFile ? m_pTrFile->ReadElement(0) : nullptr;
    return m_pCurElmt ? m_pCurElmt->GetType() : 0;
}

int CTrMngr::GiveCardType() const {
    if (!m_pCurElmt || m_pCurElmt->GetType() != 2)
        return 0;
    std::string type;
    m_pCurElmt->GetAttribut(0, type);
    return Number(type);
}

std::string CTrMngr::RecordingTracePath() const {
    if (m_RecordingAside)
        return m_AsideDirectory + m_AsideFile;
    if (m_Mode == kRecording)
        return CurrentTracePath();
    return std::string();
}
