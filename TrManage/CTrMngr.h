// The trace manager: the one object behind every exported trace function. It
// owns the trace file being written or read, the element being built or
// replayed, and the two directories that hold finished traces.
#pragma once

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrFile.h"

#include <memory>
#include <string>

class CTrMngr {
public:
    enum Mode { kIdle = 0, kRecording = 1, kReading = 2 };

    // Reads the history and then the memo directory from the tool's setup file.
    CTrMngr();
    virtual ~CTrMngr();
    CTrMngr(const CTrMngr&) = delete;
    CTrMngr& operator=(const CTrMngr&) = delete;

    int GetMode() const { return m_Mode; }
    const std::string& GetPathHisto() const { return m_PathHisto; }
    const std::string& GetPathMemo() const { return m_PathMemo; }
    CTrFile* GetTrFile() const { return m_pTrFile.get(); }
    CTrElmt* GetCurElmt() const { return m_pCurElmt.get(); }
    int GetComTrameFull() const { return m_ComTrameFull; }
    // Directory followed by file name of the current trace file, or "" when none
    // is open.
    std::string CurrentTracePath() const;

    // Asks the trace file's window to write everything pending; done when it
    // returns. Without a trace file nothing is posted and the elements stay.
    void PostWrite();

private:
    std::string m_PathHisto;
    std::string m_PathMemo;
    std::unique_ptr<CTrFile> m_pTrFile;
    std::unique_ptr<CTrElmt> m_pCurElmt;
    int m_ComTrameFull = 0;
    int m_Mode = kIdle;
};
