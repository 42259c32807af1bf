// Library entry: the state kept beside the trace manager, the attach and detach
// steps run when the library is loaded into and unloaded from a process, and the
// host controls and queries of sesmark/host.h.
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "host/DebugLog.h"
#include "host/IniFile.h"
#include "host/Phrase.h"
#include "host/ToolDir.h"
#include "platform/FileLock.h"

#include <sesmark/host.h>

#include <cstdlib>

// Defined in this order, before the loader below, so that they exist when the
// manager is created at load time and are destroyed only after it.
std::unique_ptr<CTrMngr> g_pTraceManager;
int g_CommandPhase = -1;
InfoBlocks g_InfoBlocks;
CTrLElmt g_PendingElements;
TextList g_ComTrames;
RecordingStatus g_RecordingStatus;

namespace {

// A failed assertion is reported on the system debug output; the library goes
// on, as a release build of the host expects.
void Check(bool condition, const char* text) {
    if (!condition)
        SystemDebugOutput(std::string("Assertion failed: ") + text + "\n");
}

// What unloading the library releases besides the manager: the pending
// elements, the buffered frames and any information block still held.
void ReleaseStaticState() {
    g_PendingElements.Clear();
    g_ComTrames.Release();
    g_InfoBlocks.Clear();
    g_CommandPhase = -1;
}

bool ProcessAttach() {
    SystemDebugOutput("Sesmark.DLL DLL_PROCESS_ATTACH (start)\n");
    Check(g_pTraceManager == nullptr, "g_pTraceManager == NULL");
    // A manager that cannot be created leaves the pointer null; the attach
    // still succeeds, and nothing may escape the library's load step.
    try {
        g_RecordingStatus.Reset();
        g_pTraceManager = std::make_unique<CTrMngr>();
    } catch (...) {
        g_pTraceManager.reset();
    }
    SystemDebugOutput("Sesmark.DLL DLL_PROCESS_ATTACH (end)\n");
    return true;
}

bool ProcessDetach() {
    SystemDebugOutput("Sesmark.DLL DLL_PROCESS_DETACH\n");
    Check(g_pTraceManager != nullptr, "g_pTraceManager != NULL");
    g_pTraceManager.reset();
    g_RecordingStatus.SetPath(std::string());
    return true;
}

// Runs the attach step when the library is loaded and the detach step when it is
// unloaded, as the loader does for a Windows DLL.
struct LibraryLoader {
    LibraryLoader() {
        if (const char* target = std::getenv("SESMARK_DEBUG"))
            SetDebugTarget(target);
        ProcessAttach();
    }
    ~LibraryLoader() { ProcessDetach(); }
};
LibraryLoader g_Loader;

} // namespace

namespace sesmark {

std::string ToolDirectory() {
    return ::ToolDirectory();
}

void SetToolDirectory(const std::string& directory) {
    SetToolDirectoryOverride(directory);
    ResetPhraseDictionary();
}

void Detach() {
    ProcessDetach();
    ReleaseStaticState();
}

void Attach() {
    ResetPhraseDictionary();
    ProcessAttach();
}

void Reattach(const std::string& toolDirectory) {
    Detach();
    if (!toolDirectory.empty())
        SetToolDirectoryOverride(toolDirectory);
    Attach();
}

void SetDebugOutput(const std::string& target) {
    SetDebugTarget(target);
}

std::string RecordingFile() {
    return g_RecordingStatus.Path();
}

bool RecordingHealthy(std::string& lastError) {
    return g_RecordingStatus.Healthy(lastError);
}

bool RecordingHealthy() {
    std::string unused;
    return g_RecordingStatus.Healthy(unused);
}

unsigned long FailedFileChanges(std::string& lastError) {
    return ::FailedFileChanges(&lastError);
}

FilesLock::FilesLock(const std::string& filePath)
    : m_Lock(new FileLock(IniFile::LockPath(filePath))) {}

FilesLock::~FilesLock() {
    delete static_cast<FileLock*>(m_Lock);
}

std::string LibraryVersion() {
    return SESMARK_VERSION_TEXT;
}

void LibraryVersionNumbers(int& major, int& minor, int& patch) {
    major = SESMARK_VERSION_MAJOR;
    minor = SESMARK_VERSION_MINOR;
    patch = SESMARK_VERSION_PATCH;
}

void SetDisplayTarget(bool hasTarget, const std::string& toolTitle) {
    DisplayServer& server = DisplayServer::Global();
    server.m_HasTarget = hasTarget;
    server.m_ToolTitle = toolTitle;
}

bool DisplayTarget(std::string& toolTitle) {
    const DisplayServer& server = DisplayServer::Global();
    toolTitle = server.m_ToolTitle;
    return server.m_HasTarget;
}

void SetValueColumnFirst(bool valueFirst) {
    PhraseDictionary::Global().m_ValueColumnFirst = valueFirst;
}

bool ValueColumnFirst() {
    return PhraseDictionary::Global().m_ValueColumnFirst;
}

} // namespace sesmark
