#include "TrManage/CTrMngr.h"

#include "TrManage/Globals.h"
#include "host/SetupFile.h"
#include "host/ToolDir.h"
#include "platform/FileOps.h"

CTrMngr::CTrMngr() {
    // Both directories come first because TraceFileName puts them in front of the names used
    // below.
    ReadSetupValue("\\SETUP.CAD", "PathTraceHistorise", "Not found", m_PathHisto);
    ReadSetupValue("\\SETUP.CAD", "PathTraceMemorise", "Not found", m_PathMemo);
    g_CommandPhase = -1;
    // What killed processes left half-written in the library's directories.
    FileOps::RemoveStaleTemporariesBeside(TraceFileName(1, "1", 1));
    FileOps::RemoveStaleTemporariesBeside(TraceFileName(2, "1", 1));
    FileOps::RemoveStaleTemporariesBeside(ResolveToolFile("\\Kelvamo.ini"));
}

CTrMngr::~CTrMngr() = default;

std::string CTrMngr::CurrentTracePath() const {
    const CTrFile* file = CurrentFile();
    if (file == nullptr)
        return std::string();
    if (file == m_pTrFile.get())
        LocateRecordedTrace();
    return file->GetFullPath();
}

void CTrMngr::PostWrite() {
    if (!m_pTrFile)
        return;
    m_pTrFile->Window().Post(CTrFile::kWriteElementsMessage, 0, &g_PendingElements);
    // Handles the message just queued, before returning.
    m_pTrFile->Window().PumpWaitingMessages();
}
