// State kept beside the trace manager, one copy per process, from library load
// to library unload. Everything runs in the host's thread and nothing is
// locked, except the recording status, which hosts may query from any thread.
#pragma once

#include "TrManage/CTrLElmt.h"
#include "TrManage/InfoBlocks.h"
#include "TrManage/RecordingStatus.h"
#include "platform/TextList.h"

#include <memory>
#include <string>
#include <vector>

class CTrMngr;

// The single trace manager; null outside attach and detach.
extern std::unique_ptr<CTrMngr> g_pTraceManager;

// -1 while the last recorded command is open ("DEBUT"), 0 after it closed ("FIN").
extern int g_CommandPhase;

// The information blocks of the trace being recorded (or of the trace a replay
// reads). A print reads into blocks of its own and never touches these.
extern InfoBlocks g_InfoBlocks;

// Elements created by the recorder and not written yet.
extern CTrLElmt g_PendingElements;

// Communication frames waiting for the next card to open, oldest first.
extern TextList g_ComTrames;

// The recording's file and its health, as sesmark/host.h reports them.
extern RecordingStatus g_RecordingStatus;
