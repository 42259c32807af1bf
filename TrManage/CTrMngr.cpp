#include "TrManage/CTrMngr.h"

#include "TrManage/Globals.h"
#include "host/SetupFile.h"

CTrMngr::CTrMngr() {
    ReadSetupValue("\\SETUP.CAD", "PathTraceHistorise", "Not found", m_PathHisto);
    ReadSetupValue("\\SETUP.CAD", "PathTraceMemorise", "Not found", m_PathMemo);
    g_CommandPhase = -1;
    g_PrintState = 0;
    for (long& pos : g_SavedInfoPos)
        pos = 0;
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
