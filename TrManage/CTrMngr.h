// The trace manager: the one object behind every exported trace function. It
// owns the trace file being written or read, the element being built or
// replayed, and the two directories that hold finished traces.
#pragma once

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrFile.h"
#include "TrManage/InfoBlocks.h"
#include "host/IniSnapshot.h"
#include "platform/FileError.h"

#include <memory>
#include <string>
#include <string_view>

class HistoryRotation;

class CTrMngr {
public:
    enum Mode { kIdle = 0, kRecording = 1, kReading = 2 };

    // Reads the history and then the memo directory from the tool's setup file.
    CTrMngr();
    virtual ~CTrMngr();
    CTrMngr(const CTrMngr&) = delete;
    CTrMngr& operator=(const CTrMngr&) = delete;

    // 2 while a replay or a print is under way, else the mode of the recording.
    int GetMode() const { return m_Walk && m_Walk->reading ? kReading : m_Mode; }
    const std::string& GetPathHisto() const { return m_PathHisto; }
    const std::string& GetPathMemo() const { return m_PathMemo; }
    CTrFile* GetTrFile() const { return m_pTrFile.get(); }
    CTrElmt* GetCurElmt() const { return m_pCurElmt.get(); }
    int GetComTrameFull() const { return m_ComTrameFull; }
    // Directory followed by file name of the current trace file: the file a
    // replay or a print reads while one is under way, else the recording's (or
    // the last replayed, closed, until something else is opened); "" when none.
    std::string CurrentTracePath() const;
    // Finds the recorded trace again when another process renamed it (a
    // rotation of the history), under the settings' lock.
    void LocateRecordedTrace() const;

    // Asks the trace file's window to write everything pending; done when it
    // returns. Without a trace file nothing is posted and the elements stay.
    void PostWrite();

    // Recording a session.
    void NewTrace();
    // Sets a value of a card's parameter as the recorder does for the host's
    // Store: a row that captures vehicle data also sets the vehicle block, and
    // a data-set row brings the host's file into the history and names the copy.
    void SetParam(CTrParam& param, int number, std::string_view text);
    void Store(unsigned type, unsigned kind, std::string_view text);
    int StoreContexte(const std::string& first, const std::string& second);
    void EndTrace(int ask);
    void SetVIN(const std::string& value);
    void SetKM(const std::string& value);
    void SetDAM(const std::string& value);

    // Storing traces: the rotating history, memo slots and data-set files.
    std::unique_ptr<CTrFile> NewHistoTrace();
    // kind 2: memo slot file name, any other: history slot file name; with the
    // directory in front when withDirectory is 1.
    std::string TraceFileName(int kind, const std::string& number, int withDirectory) const;
    int CopyTrToMemo(int slot, std::string& vin, std::string& km, std::string& dam, int ask);
    int DeleteTrace(int slot);
    // The directory of the current trace file (CurrentTracePath's), or "".
    std::string GetTracePath() const;
    // The name of the data-set file of the trace being recorded: "trjdd" + the
    // last data-set number given out (0 when the settings hold none) + ".jdd".
    // Asked at every data-set card: the settings' text is kept and read again
    // only when the file has changed.
    std::string DataSetFileName() const;

    // Replay.
    int Simulate(const std::string& file, const std::string& directory);
    // The one operation behind the four exported forms. value, when given,
    // receives a parameter's value (element 3).
    int Play(int element, int& kind, const std::string& text, std::string* value);
    int EndSimulate();

    // Print extraction.
    int Print(int slot, int force);
    void EndPrint();
    int GetInfoMemo(int slot, std::string& date, std::string& companion, std::string& model,
                    std::string& registration);
    int GetInfoDiag();
    int GiveCardType() const;
    // The blocks the host's information functions read: those of the replay
    // or print under way, else g_InfoBlocks.
    const InfoBlocks& ShownBlocks() const;
    // The full path of the trace being recorded, also while it is printed; ""
    // when nothing is recorded.
    std::string RecordingTracePath() const;

private:
    // Hands an element to the writer: appends it to the pending list and writes.
    void HandOver(std::unique_ptr<CTrElmt> element);
    // Hands over a copy of the information block at that index, which the
    // writer puts in place of the block's text; nothing without a block.
    void RefreshBlock(InfoBlockIndex index);
    void CloseCardActions(unsigned kind, CTrElmt& card);
    void AdmitFrame(std::string_view text);
    // Rewrites every block of g_InfoBlocks in place in the trace file.
    void RewriteBlocksInPlace();
    // Moves the history's traces as the rotation plans (from wherever an
    // interrupted run left them) and clears the plan from the settings; the
    // failure (an empty operation when none).
    FileError CarryOutRotation(const std::string& settings, const HistoryRotation& rotation) const;
    // A trace file that is never opened, the recording's status saying why.
    std::unique_ptr<CTrFile> Refused(const FileError& why) const;

    // A walk through a stored trace: a replay (Simulate to EndSimulate) or a
    // print (Print to EndPrint). One at a time: each opening ends the walk left
    // open. A recording goes on beside it untouched, so every host call during
    // the walk reaches the recording, while the information functions show the
    // walk's blocks.
    struct Walk {
        enum Kind { kReplay, kPrint };
        Kind kind;
        std::unique_ptr<CTrFile> file;
        // The walk's blocks: its own, or, for a replay while nothing is
        // recorded, g_InfoBlocks (which host calls such as SetVIN then reach).
        InfoBlocks own;
        InfoBlocks* blocks = &own;
        // The element read last: the card being replayed or printed.
        std::unique_ptr<CTrElmt> current;
        // Whether the manager counts as reading (a replay whose trace has no
        // version block leaves the mode as it was).
        bool reading = true;
    };
    // The walk's next element of that kind (0: any), or null.
    std::unique_ptr<CTrElmt> ReadNext(Walk& walk, int kind);
    // Ends the walk under way, if any; a replay's blocks in g_InfoBlocks go.
    void EndWalk();
    // The file that CurrentTracePath and GetTracePath name, or null.
    const CTrFile* CurrentFile() const;

    std::string m_PathHisto;
    std::string m_PathMemo;
    std::unique_ptr<CTrFile> m_pTrFile;
    std::unique_ptr<CTrElmt> m_pCurElmt;
    int m_ComTrameFull = 0;
    int m_Mode = kIdle;

    std::unique_ptr<Walk> m_Walk;
    // The settings as the recorder last read them (DataSetFileName).
    mutable IniSnapshot m_Settings;
    // The file of the last replay once EndSimulate closed it while nothing is
    // recorded: it stays the current trace file until another is opened.
    std::unique_ptr<CTrFile> m_EndedReplay;
};
