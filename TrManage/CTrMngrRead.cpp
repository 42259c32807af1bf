// Reading stored traces back: replay (Simulate, Play, EndSimulate) and print
// extraction (Print, GetInfoDiag, EndPrint and the memo look-up).
#include "TrManage/CTrCard.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParam.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/Globals.h"
#include "platform/Text.h"

#include <sesmark/sesmark.h>

namespace {

// The trace directory + file opened for reading, or null when it cannot be.
std::unique_ptr<CTrFile> OpenForReading(const std::string& directory, const std::string& file) {
    auto reader = std::make_unique<CTrFile>(directory, file, TraceStream::kRead);
    if (reader->IsGood() != 1)
        return nullptr;
    return reader;
}

} // namespace

// The next element of that kind (0: any) from the walk's file, or null; the
// element read before, which the walk leaves, goes back to the file to be
// loaded again. A card read passes the value of its vehicle row on to the
// walk's vehicle block, as setting that row does while a trace is recorded,
// so the walk's vehicle block follows the cards it has read.
std::unique_ptr<CTrElmt> CTrMngr::ReadNext(Walk& walk, int kind) {
    walk.file->GiveBackRead(std::move(walk.current));
    std::unique_ptr<CTrElmt> element = walk.file->ReadElement(kind);
    if (!element || element->GetType() != TR_CARD)
        return element;
    CTrParam* param = element->GetParam();
    const ParamDescription* description = param ? param->Description() : nullptr;
    CTrInfo* vehicle = walk.blocks->Get(kVehicleBlock);
    if (description == nullptr || description->vehicleRow < 0 || vehicle == nullptr)
        return element;
    std::string value;
    if (param->GetAttribut(description->vehicleRow, value) == 1)
        vehicle->SetAttribut(description->vehicleAttribute, value);
    return element;
}

int CTrMngr::Simulate(const std::string& file, const std::string& directory) {
    std::unique_ptr<CTrFile> reader = OpenForReading(directory, file);
    if (!reader)
        return 0;
    // The replay takes the place of any walk left open (a print never ended
    // included); a recording goes on beside it with its file and blocks.
    auto walk = std::make_unique<Walk>();
    walk->kind = Walk::kReplay;
    walk->file = std::move(reader);
    walk->reading = GetMode() == kReading; // unchanged until a version is read
    EndWalk();
    m_EndedReplay.reset();
    if (m_Mode != kRecording)
        walk->blocks = &g_InfoBlocks;
    walk->blocks->Renew();
    m_Walk = std::move(walk);
    std::unique_ptr<CTrElmt> version =
        m_Walk->file->ReadElement(InfoBlocks::ElementKind(kVersionBlock));
    if (!version)
        return 0;
    m_Walk->reading = true;
    std::string ours, theirs;
    m_Walk->blocks->Get(kVersionBlock)->GetAttribut(0, ours);
    version->GetAttribut(0, theirs);
    return ours == theirs ? 1 : -1;
}

int CTrMngr::Play(int element, int& kind, const std::string& text, std::string* value) {
    if (!m_Walk) {
        if (element == TR_COMMAND && text == "DEBUT")
            kind = 0;
        return 0;
    }
    Walk& walk = *m_Walk;
    std::unique_ptr<CTrElmt>& current = walk.current;
    switch (element) {
    case TR_COMMAND:
        if (text == "DEBUT") {
            current.reset();
            std::unique_ptr<CTrElmt> command = walk.file->ReadElement(TR_COMMAND);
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
    case TR_CARD:
        if (text == "DEBUT") {
            current = ReadNext(walk, TR_CARD);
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
        // Asked of the current element, whatever it is (GetInfoDiag may have
        // made a command, a context or a block current).
        if (current) {
            std::string unused;
            return current->GetAttribut(kind, unused) == 1 ? 1 : 0;
        }
        return 0;
    case TR_PARAM: {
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
    if (m_Walk && m_Walk->kind == Walk::kReplay) {
        std::unique_ptr<CTrFile> file = std::move(m_Walk->file);
        EndWalk();
        file->Close();
        // Nothing recorded: the replayed file stays the current trace file.
        if (m_Mode != kRecording)
            m_EndedReplay = std::move(file);
    } else if (!m_Walk && m_Mode != kRecording) {
        g_InfoBlocks.Clear();
    }
    return 1;
}

void CTrMngr::EndWalk() {
    if (m_Walk && m_Walk->blocks == &g_InfoBlocks)
        g_InfoBlocks.Clear();
    m_Walk.reset();
}

const CTrFile* CTrMngr::CurrentFile() const {
    if (m_Walk)
        return m_Walk->file.get();
    if (m_pTrFile)
        return m_pTrFile.get();
    return m_EndedReplay.get();
}

const InfoBlocks& CTrMngr::ShownBlocks() const {
    return m_Walk ? *m_Walk->blocks : g_InfoBlocks;
}

int CTrMngr::Print(int slot, int force) {
    auto walk = std::make_unique<Walk>();
    walk->kind = Walk::kPrint;
    if (force == 0 && slot == 0) {
        // The trace being recorded, and only while it is: its file is brought
        // up to date and read beside the recording, which goes on.
        if (m_Mode != kRecording || !m_pTrFile)
            return 0;
        RewriteBlocksInPlace();
        walk->file = OpenForReading(m_pTrFile->GetPath(), m_pTrFile->GetFileName());
        if (!walk->file)
            return 0;
        walk->own = g_InfoBlocks.Clone();
    } else {
        walk->file = OpenForReading(m_PathMemo, "traceS" + std::to_string(slot) + ".xml");
        if (!walk->file)
            return 0;
        walk->own.ReadFrom(*walk->file);
    }
    // The print takes the place of any walk left open (a replay included).
    EndWalk();
    m_EndedReplay.reset();
    m_Walk = std::move(walk);
    return 1;
}

void CTrMngr::EndPrint() {
    if (m_Walk && m_Walk->kind == Walk::kPrint)
        EndWalk();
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
    if (!m_Walk)
        return 0;
    m_Walk->current = ReadNext(*m_Walk, 0);
    return m_Walk->current ? m_Walk->current->GetType() : 0;
}

int CTrMngr::GiveCardType() const {
    const CTrElmt* current = m_Walk ? m_Walk->current.get() : nullptr;
    if (current == nullptr || current->GetType() != TR_CARD)
        return 0;
    // TR_CARD is the card and nothing else; its kind is the number its NAME
    // attribute (GetAttribut 0) shows.
    return static_cast<const CTrCard*>(current)->GetKind();
}

std::string CTrMngr::RecordingTracePath() const {
    if (m_Mode != kRecording || !m_pTrFile)
        return std::string();
    LocateRecordedTrace();
    return m_pTrFile->GetFullPath();
}
