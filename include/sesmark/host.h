/// @file
/// What a Linux host needs beyond the trace interface: choosing the tool
/// directory, restarting the library's trace manager on it, choosing where debug
/// output goes, learning which file is being recorded and whether it is sound,
/// the library's version, and the settings of the host's display server and
/// phrase dictionary.
///
/// Threads. The functions marked "any thread" may be called from any thread at
/// any time, also while the host's thread records; each returns a whole state,
/// never half of one. Every other function here belongs to the host thread that
/// drives the trace interface of sesmark/sesmark.h, and is called when no call
/// of that interface runs.
///
/// After Detach (until Attach or Reattach) every function here still works:
/// the queries answer as when nothing is recorded (the health of the last
/// recording aside, see RecordingHealthy), and the settings are kept.
///
/// Every text is returned by value: the caller owns its copy; nothing here hands
/// out memory to release.
#pragma once

#include <sesmark/export.h>

#include <string>

namespace sesmark {

// ---- Tool directory and the trace manager ------------------------------------

/// The tool directory holds SETUP.CAD, Kelvamo.ini, version.txt and the other
/// files of the tool. It is taken, in this order, from SetToolDirectory, from the
/// environment variable ZOLVANE_DIR, or else is "$XDG_DATA_HOME/sesmark/tool/"
/// ("$HOME/.local/share/sesmark/tool/" when XDG_DATA_HOME is unset, "./zolvane/"
/// when HOME is unset too). The returned text always ends with "/".
SESMARK_API std::string ToolDirectory();

/// Sets the tool directory for every later look-up; the empty text goes back to
/// the environment and the default. Does not restart the trace manager: call
/// Reattach for that.
SESMARK_API void SetToolDirectory(const std::string& directory);

/// Runs the library's unload step (the trace manager is destroyed) and then its
/// load step again (a fresh manager reads its directories from the tool's setup
/// file). With a non-empty directory, that directory becomes the tool directory
/// first.
SESMARK_API void Reattach(const std::string& toolDirectory = std::string());

/// Destroys the trace manager as unloading the library does. A trace being
/// recorded is closed as it stands, without its end (the file keeps everything
/// written before). Until Attach, the trace interface does nothing: the
/// recording calls are ignored, the queries answer "not found" or "refused"
/// (0, or the empty text), DeleteTrace answers 1 (not deleted) and EndSimulate
/// 1; the exported records and windows still work on their own files. Detach
/// twice does nothing more. Attach creates a fresh manager (Attach while one
/// exists replaces it). Both are what the library runs when it is loaded and
/// unloaded.
SESMARK_API void Detach();
/// Creates a fresh trace manager on the tool directory, as loading the
/// library does (see Detach).
SESMARK_API void Attach();

/// Where debug lines go: "" (off, the default), "stderr", or a file path that is
/// appended to. The environment variable SESMARK_DEBUG gives the same choice when
/// the library is loaded.
SESMARK_API void SetDebugOutput(const std::string& target);

// ---- The recording -------------------------------------------------------

/// Any thread. The full path (directory followed by file name) of the trace
/// file being recorded, from NewTrace to EndTrace, also while a print has set
/// the recording aside; "" when nothing is recorded: before the first NewTrace,
/// after EndTrace, after a replay took the recording's place, after Detach.
/// (GetTracePath of sesmark.h gives the directory of whatever trace file is
/// open, a replayed one included.)
SESMARK_API std::string RecordingFile();

/// Any thread. Whether the recording's file is sound: it could be opened, and
/// no write to it (nor its closing) has failed since the NewTrace that started
/// it. lastError receives the text of the last failure, naming the file and the
/// system's reason ("cannot write /tool/hist/trace1.xml: No space left on
/// device"), or "" when sound. The answer concerns the last recording started:
/// after EndTrace and after Detach it still tells whether that trace was
/// written whole, until the next NewTrace; Attach (and Reattach) start afresh.
/// With nothing recorded since then: true and "".
SESMARK_API bool RecordingHealthy(std::string& lastError);
/// Any thread. RecordingHealthy without the failure's text.
SESMARK_API bool RecordingHealthy();

/// Any thread. How many changes to files the library could not make since it
/// was loaded: a write, copy, sync, rename, removal or creation that failed
/// (the settings, a memo copy or its bookkeeping, the tool identity file, a
/// rewritten trace, the recording itself); lastError receives the last one's
/// text ("cannot rename /tool/sesmark-12-ab.tmp' to '/tool/Kelvamo.ini:
/// Input/output error"), "" when none. Functions that return nothing (a
/// settings write, InfoOutilXML::copyToFile) or that go on after such a
/// failure report it only here: a host compares the count before and after
/// a call.
SESMARK_API unsigned long FailedFileChanges(std::string& lastError);

/// Holds, while it lives, the lock between processes that the library takes
/// around its own reads, changes and writes of the files in the directory of
/// filePath (the settings "Kelvamo.ini", the point-of-sale record
/// "infopdv.xml" in the tool directory, the history rotation). A host that
/// reads a record, changes it and saves it holds one from the read to the
/// save, so that two processes saving at once never lose each other's
/// changes. The library's own lock of that directory, taken meanwhile in
/// this process, nests in it. Waits while another process holds it; a file
/// system without locks is reported on the debug output and nothing waits.
class SESMARK_API FilesLock {
public:
    /// Takes the lock of the directory that holds filePath.
    explicit FilesLock(const std::string& filePath);
    /// Gives the lock back (the library's own lock of the directory, when it
    /// holds one nested in this, stays until it ends).
    ~FilesLock();
    FilesLock(const FilesLock&) = delete;
    FilesLock& operator=(const FilesLock&) = delete;

private:
    void* m_Lock;
};

// ---- The library ---------------------------------------------------------

/// Any thread. The library's version as "major.minor.patch" ("1.0.0"), the
/// text the sesmark command shows for --version.
SESMARK_API std::string LibraryVersion();
/// Any thread. The library's version as three numbers (1, 0, 0).
SESMARK_API void LibraryVersionNumbers(int& major, int& minor, int& patch);

// ---- The host's display server and phrase dictionary ------------------------

/// The display server: with a target, its tool title is the title of the
/// vehicle identification window (in place of the vehicle type). Without one
/// (the default) the window shows the vehicle type. Kept across Detach and
/// Attach, as the host's own objects are.
SESMARK_API void SetDisplayTarget(bool hasTarget, const std::string& toolTitle);
/// Whether there is a target; toolTitle receives the tool title set last
/// ("" by default).
SESMARK_API bool DisplayTarget(std::string& toolTitle);

/// The column order of the library's forms: true puts the value column before
/// the label column; false (the default) puts the label first. Taken by each
/// form when it is created. Kept across Detach and Attach.
SESMARK_API void SetValueColumnFirst(bool valueFirst);
/// The column order set last: true value column first, false (the default)
/// label first.
SESMARK_API bool ValueColumnFirst();

} // namespace sesmark
