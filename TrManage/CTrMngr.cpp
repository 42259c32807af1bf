#include "TrManage/CTrMngr.h"

#include "TrManage/Globals.h"
#include "host/SetupFile.h"

CTrMngr::CTrMngr() {
    ReadSetupValue("\\SETUP.CAD", "PathTraceHistorise", "Not found", m_PathHisto);
    ReadSetupValue("\\SETUP.CAD", "PathTraceMemorise", "Not found", m_PathMemo);
    g_CommandPhase = -1;
}

CTrMngr::~CTrMngr() = default;

std::string CTrMngr::CurrentTracePath() const {
    if (!m_pTrFile)
        return std::string();
    return m_pTrFile->GetFullPath();
}

void CTrMngr::PostWrite() {
    if (!m_pTrFile)
        return;
    m_pTrFile->Window().Post(CTrFile::kWriteElementsMessage, 0, &g_PendingElements);
    m_pTrFile->Window().PumpWaitingMessages();
}

void CTrMngr::RewriteBlocksInPlace() {
    g_InfoBlocks.ForEach([this](CTrInfo& block) { m_pTrFile->WriteElement(block); });
}
