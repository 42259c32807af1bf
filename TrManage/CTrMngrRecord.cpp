// Recording a session: the trace manager's side of NewTrace, Store,
// StoreContexte, EndTrace and SetVIN/SetKM/SetDAM.
#include "TrManage/CTrCard.h"
#include "TrManage/CTrCmd.h"
#include "TrManage/CTrCtxt.h"
#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrIVhc.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/Globals.h"
#include "platform/FileOps.h"

#include <sesmark/sesmark.h>

#include <cstring>

namespace {

// Frame buffer limits: a frame is refused while more than 50 are held, or when
// the held total (each frame counted as its length plus 39) would pass 30000.
constexpr std::size_t kMaxHeldFrames = 50;
constexpr std::size_t kFrameOverhead = 39;
constexpr std::size_t kMaxFrameTotal = 30000;

// Whether text is the word: with the word's length known here, the compare is
// made in place, without a call (two of each card's calls ask).
template <std::size_t N> bool IsWord(std::string_view text, const char (&word)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

} // namespace

void CTrMngr::HandOver(std::unique_ptr<CTrElmt> element) {
    if (element && g_PendingElements.Add(std::move(element)))
        PostWrite();
}

void CTrMngr::RefreshBlock(InfoBlockIndex index) {
    if (CTrInfo* block = g_InfoBlocks.Get(index))
        HandOver(block->Clone());
}

void CTrMngr::NewTrace() {
    // A trace file still open (a session never ended) is released first, a
    // replay or print left open ends, and a frame overflow of the last session
    // no longer counts.
    m_pTrFile.reset();
    EndWalk();
    m_EndedReplay.reset();
    m_ComTrameFull = 0;

    m_pTrFile = NewHistoTrace();
    m_Mode = kRecording;
    m_pTrFile->WriteProlog();
    m_pTrFile->WriteText("<INFO>\n");
    g_InfoBlocks.Renew();
    g_InfoBlocks.EnsureWorkplace().UpdateAttr();
    g_InfoBlocks.ForEach([this](CTrInfo& block) { m_pTrFile->WriteInfo(&block); });
    m_pTrFile->WriteText("</INFO>\n\n");
    g_RecordingStatus.SetPath(RecordingTracePath());
}

void CTrMngr::Store(unsigned type, unsigned kind, std::string_view text) {
    switch (type) {
    case TR_COMMAND: { // command bracket
        std::unique_ptr<CTrCmd> command = m_pTrFile
                                              ? m_pTrFile->SpareCards().TakeCommand(g_CommandPhase)
                                              : std::make_unique<CTrCmd>(g_CommandPhase);
        command->SetCommand(static_cast<int>(kind));
        g_PendingElements.Add(std::move(command));
        if (IsWord(text, "DEBUT")) {
            g_CommandPhase = -1;
            PostWrite();
        } else if (IsWord(text, "FIN")) {
            g_CommandPhase = 0;
            PostWrite();
        }
        break;
    }
    case TR_CARD:
        if (IsWord(text, "DEBUT")) {
            // A card still open is dropped unwritten.
            m_pCurElmt = m_pTrFile ? m_pTrFile->SpareCards().Take(static_cast<int>(kind))
                                   : std::make_unique<CTrCard>(static_cast<int>(kind));
            if (CTrParam* param = m_pCurElmt->GetParam())
                param->TakeFrames(g_ComTrames);
            g_ComTrames.clear();
            m_ComTrameFull = 0;
        } else if (IsWord(text, "FIN")) {
            if (!m_pCurElmt || m_pCurElmt->GetType() != TR_CARD)
                break;
            CloseCardActions(kind, *m_pCurElmt);
            m_pCurElmt->Close();
            HandOver(std::move(m_pCurElmt));
        } else if (m_pCurElmt && m_pCurElmt->GetType() == TR_CARD) {
            m_pCurElmt->SetAttribut(static_cast<int>(kind), std::string(text));
        }
        break;
    case TR_PARAM: // a value of the open card's parameter, or a frame
        if (m_Mode != kRecording)
            break;
        if (kind == TR_PARAM_COMTRAME) {
            AdmitFrame(text);
        } else if (m_pCurElmt && m_pCurElmt->GetType() == TR_CARD) {
            if (CTrParam* param = m_pCurElmt->GetParam())
                SetParam(*param, static_cast<int>(kind), text);
        }
        break;
    case TR_INFO_MEMO:
        RefreshBlock(kMemoBlock);
        break;
    case TR_INFO_WORKPLACE:
        RefreshBlock(kWorkplaceBlock);
        break;
    case TR_INFO_CLIENT:
        RefreshBlock(kCustomerBlock);
        break;
    case TR_INFO_VEHICLE:
        RefreshBlock(kVehicleBlock);
        break;
    case TR_INFO_VERSION:
        RefreshBlock(kVersionBlock);
        break;
    default:
        break;
    }
}

void CTrMngr::SetParam(CTrParam& param, int number, std::string_view text) {
    if (const ParamDescription* table = param.Description()) {
        const ParamDescription& description = *table;
        // A screen that captures vehicle data keeps the vehicle block in step.
        if (number == description.vehicleRow)
            if (CTrInfo* vehicle = g_InfoBlocks.Get(kVehicleBlock))
                vehicle->SetAttribut(description.vehicleAttribute, std::string(text));
        if (number == description.dataSetRow) {
            if (text.empty())
                return;
            // The host's data-set file goes into the history under the
            // trace's data-set name; a failed copy is not reported, the card
            // still names the copy.
            const std::string name = DataSetFileName();
            FileOps::Copy(std::string(text), m_PathHisto + name);
            param.SetAttribut(number, name);
            return;
        }
    }
    param.SetAttribut(number, text);
}

void CTrMngr::CloseCardActions(unsigned kind, CTrElmt& card) {
    switch (kind) {
    case TR_CARD_VEHICLE:
    case TR_CARD_DAM:
        RefreshBlock(kVehicleBlock);
        break;
    case TR_CARD_WORKPLACE:
        RefreshBlock(kWorkplaceBlock);
        break;
    case TR_CARD_CUSTOMER:
        RefreshBlock(kCustomerBlock);
        if (CTrICstm* customer = g_InfoBlocks.Customer())
            customer->SetSaved(1);
        break;
    case TR_CARD_VIN:
        RefreshBlock(kVehicleBlock);
        if (CTrIVhc* vehicle = g_InfoBlocks.Vehicle())
            vehicle->SetVINCaptured(1);
        break;
    case TR_CARD_KM:
        RefreshBlock(kVehicleBlock);
        if (CTrIVhc* vehicle = g_InfoBlocks.Vehicle())
            vehicle->SetKMCaptured(1);
        break;
    case TR_CARD_MEMO: {
        // The memo card's place, date, operator, vehicle and registration become
        // the memo block's values.
        static constexpr int kFromParam[] = {39, 40, 41, 6, 42};
        CTrParam* param = card.GetParam();
        CTrInfo* memo = g_InfoBlocks.Get(kMemoBlock);
        if (param != nullptr && memo != nullptr) {
            for (int i = 0; i < 5; ++i) {
                std::string value;
                if (param->GetAttribut(kFromParam[i], value) == 1)
                    memo->SetAttribut(i, value);
            }
        }
        RefreshBlock(kMemoBlock);
        break;
    }
    default:
        break;
    }
}

void CTrMngr::AdmitFrame(std::string_view text) {
    if (text.empty() || m_ComTrameFull)
        return;
    if (g_ComTrames.size() > kMaxHeldFrames) {
        m_ComTrameFull = 1;
        return;
    }
    const std::size_t total = g_ComTrames.TotalLength() + g_ComTrames.size() * kFrameOverhead;
    if (total + text.size() + kFrameOverhead > kMaxFrameTotal) {
        m_ComTrameFull = 1;
        return;
    }
    g_ComTrames.push_back(text);
}

int CTrMngr::StoreContexte(const std::string& first, const std::string& second) {
    auto context = std::make_unique<CTrCtxt>();
    context->SetAttribut(1, first);
    context->SetAttribut(2, second);
    HandOver(std::move(context));
    return 1;
}

void CTrMngr::EndTrace(int ask) {
    m_Mode = kIdle;
    const bool haveFile = m_pTrFile != nullptr;
    if (haveFile) {
        PostWrite(); // nothing may land after the epilogue
        m_pTrFile->WriteEpilogue();
    }
    g_ComTrames.clear();
    if (haveFile) {
        // Without a file the refreshed copies would have nowhere to go and
        // would wait for the next trace, so they are only made with one.
        RefreshBlock(kMemoBlock);
        RefreshBlock(kVersionBlock);
        if (CTrIPdV* workplace = g_InfoBlocks.Workplace()) {
            workplace->UpdateAttr();
            RefreshBlock(kWorkplaceBlock);
        }
        if (CTrICstm* customer = g_InfoBlocks.Customer();
            customer != nullptr && customer->IsSaved() == 0)
            RefreshBlock(kCustomerBlock);
        if (CTrIVhc* vehicle = g_InfoBlocks.Vehicle();
            vehicle != nullptr && ask == 0 &&
            !(vehicle->IsVINCaptured() == 1 && vehicle->IsKMCaptured() == 1))
            vehicle->AskVehicleData(0, 0);
        RefreshBlock(kVehicleBlock);
    }
    m_pCurElmt.reset();
    g_InfoBlocks.Clear();
    if (m_pTrFile) {
        // An ended session survives a power cut: its text (epilogue and final
        // blocks included) and its name are on the disk before EndTrace
        // returns. Nothing is synced while it records.
        if (m_pTrFile->Stream().Descriptor() != kNoFile && m_pTrFile->Stream().Sync() &&
            !FileOps::SyncDirectory(m_pTrFile->GetPath()))
            g_RecordingStatus.Failed(FileError{"sync", m_pTrFile->GetPath(), errno, std::string()});
        m_pTrFile->Close();
    }
    m_pTrFile.reset();
    g_RecordingStatus.SetPath(std::string());
}

void CTrMngr::SetVIN(const std::string& value) {
    g_InfoBlocks.EnsureVehicle().SetVIN(value);
}
void CTrMngr::SetKM(const std::string& value) {
    g_InfoBlocks.EnsureVehicle().SetKM(value);
}
void CTrMngr::SetDAM(const std::string& value) {
    g_InfoBlocks.EnsureVehicle().SetDAM(value);
}
