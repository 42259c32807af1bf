// Reading stored traces back: replay (Simulate, Play, EndSimulate) and print
// extraction (Print, GetInfoDiag, EndPrint and the memo look-up).
#include "TrManage/CTrCard.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParam.h"
#include "TrManage/Globals.h"
#include "platform/Text.h"

namespace {

// The trace directory + file opened for reading, or null when it cannot be.
std::unique_ptr<CTrFile> OpenForReading(const std::string& directory, const std::string& file) {
    auto reader = std::make_unique<CTrFile>(directory, file, TraceStream::kRead);
    if (reader->IsGood() != 1)
        return nullptr;
    return reader;
}

// The next element of that kind (0: any) from file, or null; the element read
// before, which the walk leaves, goes back to the file to be loaded again.
std::unique_ptr<CTrElmt> ReadNext(CTrFile* file, std::unique_ptr<CTrElmt>& before, int kind) {
    if (file == nullptr)
        return nullptr;
    file->GiveBackRead(std::move(before));
    return file->ReadElement(kind);
}

} // namespace

int CTrMngr::Simulate(const std::string& file, const std::string& directory) {
    std::unique_ptr<CTrFile> reader = OpenForReading(directory, file);
    if (!reader)
        return 0;
    m_pTrFile = std::move(reader);
    g_RecordingStatus.SetPath(std::string()); // a recording's file is dropped
    g_InfoBlocks.Renew();
    std::unique_ptr<CTrElmt> version =
        m_pTrFile->ReadElement(InfoBlocks::ElementKind(kVersionBlock));
    if (!version)
        return 0;
    m_Mode = kReading;
    std::string ours, theirs;
    g_InfoBlocks.Get(kVersionBlock)->GetAttribut(0, ours);
    version->GetAttribut(0, theirs);
    return ours == theirs ? 1 : -1;
}

int CTrMngr::Play(int element, int& kind, const std::string& text, std::string* value) {
    CTrFile* file = ReadingFile();
    std::unique_ptr<CTrElmt>& current = ReadingElement();
    switch (element) {
    case 1:
        if (text == "DEBUT") {
            current.reset();
            std::unique_ptr<CTrElmt> command = file ? file->ReadElement(1) : nullptr;
            if (!command) {
                kind = 0;
                return 0;
            }
            std::string number;
            command->GetAttribut(0, number);
            kind = text::LeadingNumber(number);
            return 1;
        }
        if (text == "FIN")
            current.reset();
        return 0;
    case 2:
        if (text == "DEBUT") {
            current = ReadNext(file, current, 2);
            if (!current)
                return 0;
            std::string type;
            current->GetAttribut(0, type);
            return text::LeadingNumber(type) == kind ? 1 : 0;
        }
        if (text == "FIN") {
            current.reset();
            return 0;
        }
        if (current && current->GetType() == 2) {
            std::string unused;
            return current->GetAttribut(kind, unused) == 1 ? 1 : 0;
        }
        return 0;
    case 3: {
        CTrParam* param = current ? current->GetParam() : nullptr;
        if (param == nullptr)
            return 0;
        // The value goes straight to the caller's string: a card's frames are
        // long, and a copy on the way costs as much as the reading.
        std::string unused;
        return param->GetAttribut(kind, value != nullptr ? *value : unused) == 1 ? 1 : 0;
    }
    default:
        return 0;
    }
}

int CTrMngr::EndSimulate() {
    m_Mode = kIdle;
    g_InfoBlocks.Clear();
    if (m_pTrFile)
        m_pTrFile->Close();
    return 1;
}

CTrFile* CTrMngr::ReadingFile() const {
    return m_Print ? m_Print->file.get() : m_pTrFile.get();
}

std::unique_ptr<CTrElmt>& CTrMngr::ReadingElement() {
    return m_Print ? m_Print->current : m_pCurElmt;
}

CTrElmt* CTrMngr::CurrentReadElement() const {
    return m_Print ? m_Print->current.get() : m_pCurElmt.get();
}

const InfoBlocks& CTrMngr::ShownBlocks() const {
    return m_Print ? m_Print->blocks : g_InfoBlocks;
}

int CTrMngr::Print(int slot, int force) {
    auto run = std::make_unique<PrintRun>();
    if (force == 0 && slot == 0) {
        // The trace being recorded, and only while it is: its file is brought
        // up to date and read beside the recording, which goes on.
        if (m_Mode != kRecording || !m_pTrFile)
            return 0;
        RewriteBlocksInPlace();
        run->file = OpenForReading(m_pTrFile->GetPath(), m_pTrFile->GetFileName());
        if (!run->file)
            return 0;
        run->blocks = g_InfoBlocks.Clone();
    } else {
        run->file = OpenForReading(m_PathMemo, "traceS" + std::to_string(slot) + ".xml");
        if (!run->file)
            return 0;
        run->blocks.ReadFrom(*run->file);
    }
    m_Print = std::move(run);
    return 1;
}

void CTrMngr::EndPrint() {
    m_Print.reset();
}

int CTrMngr::GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                         std::string& registration) {
    CTrFile file(m_PathMemo, "traceS" + std::to_string(slot) + ".xml", TraceStream::kRead);
    if (file.IsGood() != 1)
        return 0;
    std::unique_ptr<CTrElmt> memo = file.ReadElement(InfoBlocks::ElementKind(kMemoBlock));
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
    CTrFile* file = ReadingFile();
    std::unique_ptr<CTrElmt>& current = ReadingElement();
    current = ReadNext(file, current, 0);
    return current ? current->GetType() : 0;
}

int CTrMngr::GiveCardType() const {
    CTrElmt* current = CurrentReadElement();
    if (current == nullptr || current->GetType() != 2)
        return 0;
    // Type 2 is the card and nothing else; its kind is the number its NAME
    // attribute (GetAttribut 0) shows.
    return static_cast<const CTrCard*>(current)->GetKind();
}

std::string CTrMngr::RecordingTracePath() const {
    return m_Mode == kRecording ? CurrentTracePath() : std::string();
}
