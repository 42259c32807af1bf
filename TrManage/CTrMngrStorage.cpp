// Storing traces: the rotating history, memo slots and the data-set files that
// go with them, with their bookkeeping in "\Kelvamo.ini".
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrIVhc.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/HistoryRotation.h"
#include "TrManage/LocalTime.h"
#include "host/DebugLog.h"
#include "host/IniFile.h"
#include "host/ToolDir.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

constexpr const char* kModule = "TrManage/CTrMngr";
constexpr const char* kSettings = "\\Kelvamo.ini";
constexpr long kMaxDataSetNumber = 99;
// A longer history is taken for this one: every rotation renames each slot.
constexpr long kMaxHistoryLength = 9999;

std::string ReadSetting(const char* section, const std::string& key) {
    std::string value;
    ReadIniValue(kSettings, section, key, value);
    return value;
}

std::string DataSetFile(long number) {
    return "trjdd" + std::to_string(number) + ".jdd";
}

// The last data-set number given out, from the text of JDD "LastSaved"; 0 when
// it is no number, or a negative one.
long LastDataSetNumber(const std::string& lastSaved) {
    const long number = text::NumberOr(lastSaved, 0);
    return number < 0 ? 0 : number;
}

// The data-set number a settings value names, when it names one.
bool DataSetNumber(const std::string& text, long& number) {
    return text::ReadNumber(text, number) && number > 0;
}

// Anything at path, a link included (not followed).
bool Exists(const std::string& path) {
    FileInfo info;
    return Env::Current().Info(path, info, false);
}

// Whether a memo slot is taken: anything there, a trace cut short, a link, a
// directory or a file that is no trace alike. The library's own copies are
// never cut (each replaces the slot whole), so a cut file is one a person or
// another program put there: it stays until the slot is deleted.
bool SlotTaken(const std::string& path) {
    return Exists(path);
}

} // namespace

std::string CTrMngr::TraceFileName(int kind, const std::string& number, int withDirectory) const {
    std::string name;
    if (kind == 2)
        name = number == "0" ? "traceta.xml" : "traceS" + number + ".xml";
    else
        name = "trace" + number + ".xml";
    if (withDirectory == 1)
        return (kind == 2 ? m_PathMemo : m_PathHisto) + name;
    return name;
}

std::string CTrMngr::DataSetFileName() const {
    return DataSetFile(LastDataSetNumber(
        m_Settings.Read(ResolveToolFile(kSettings), "JDD", "LastSaved", kNotFound)));
}

std::unique_ptr<CTrFile> CTrMngr::NewHistoTrace() {
    DebugLog(kModule, "CTrMngr::NewHistoTrace()\n");
    // The whole step under the settings' lock, the new trace created too: two
    // hosts starting at once take two slots and two data-set numbers, and
    // neither rotation is lost.
    const std::string settings = ResolveToolFile(kSettings);
    FileLock lock(IniFile::LockPath(settings));
    FileOps::RemoveStaleTemporariesBeside(TraceFileName(1, "1", 1));
    // The settings are read once: every value below comes from the same text.
    std::string content;
    if (!IniFile::Load(settings, content)) {
        // Settings that are there but cannot be read say nothing of the
        // history: it is left as it is, no number is given out, and the trace
        // goes where the first slot would be only when no trace is there (a
        // stored trace is never replaced on a guess).
        // The recording says why, after the refused open that follows from it.
        const int error = errno;
        g_RecordingStatus.Begin();
        auto file = std::make_unique<CTrFile>(m_PathHisto, TraceFileName(1, "1", 0),
                                              TraceStream::kWriteFresh, &g_RecordingStatus);
        g_RecordingStatus.Failed(FileError{"read", settings, error, std::string()});
        return file;
    }
    const auto Setting = [&content](const char* section, const std::string& key) {
        return IniFile::ReadFrom(content, section, key, kNotFound);
    };
    const auto SlotPath = [this](long n) { return TraceFileName(1, std::to_string(n), 1); };
    long dataSet = LastDataSetNumber(Setting("JDD", "LastSaved"));
    long length = text::NumberOr(Setting("FichierFIFO", "FifoLength"), 5);
    long last = text::NumberOr(Setting("FichierFIFO", "LastSaved"), 0);
    if (length <= 0)
        length = 5;
    if (length > kMaxHistoryLength) {
        DebugLog(kModule, "FifoLength %ld counts as %ld\n", length, kMaxHistoryLength);
        length = kMaxHistoryLength;
    }
    if (last < 0)
        last = 0; // as the data-set number: no slot below 1

    // A rotation that a kill or a failure cut short is completed first; its
    // plan already gave every moved trace its data-set number.
    const std::string pending = Setting(HistoryRotation::kSection, HistoryRotation::kKey);
    if (pending != kNotFound && pending != HistoryRotation::kNone && !pending.empty()) {
        HistoryRotation unfinished;
        if (HistoryRotation::Parse(pending, length, unfinished)) {
            const FileError failure = CarryOutRotation(settings, unfinished);
            if (!failure.operation.empty())
                return Refused(failure);
        } else if (!IniFile::Write(settings, {{HistoryRotation::kSection, HistoryRotation::kKey,
                                               HistoryRotation::kNone}})) {
            return Refused(FileError{"write", settings, errno, std::string()});
        }
        if (!IniFile::Load(settings, content))
            return Refused(FileError{"read", settings, errno, std::string()});
    }

    std::vector<IniFile::Change> changes;
    long slot;
    HistoryRotation rotation;
    if (length == last) { // the history is full: room is made by a rotation
        if (!HistoryRotation::Plan(length, SlotPath, rotation))
            return Refused(FileError{"start a trace in", m_PathHisto, 0,
                                     "every history slot holds a trace being recorded"});
        // Every data-set number of the history, read once.
        std::map<long, std::string> histo;
        for (const auto& [key, value] : IniFile::EntriesFrom(content, "JDD")) {
            long n;
            if (key.size() > 5 && strncasecmp(key.c_str(), "Histo", 5) == 0 &&
                text::ReadNumber(key.substr(5), n) && n >= 1 && n <= length &&
                key.substr(5) == std::to_string(n))
                histo.emplace(n, value); // the first of a repeated key, as a read gives
        }
        // The numbers as they will be once the traces have moved down.
        for (const auto& [from, to] : rotation.Shifts()) {
            auto it = histo.find(from);
            changes.push_back({"JDD", "Histo" + std::to_string(to),
                               it == histo.end() ? std::string(" ") : it->second});
        }
        long oldDataSet;
        if (rotation.Removed() != 0 && histo.count(rotation.Removed()) &&
            DataSetNumber(histo[rotation.Removed()], oldDataSet))
            rotation.SetDataSet(oldDataSet);
        slot = rotation.NewSlot();
        if (rotation.MovesFiles())
            changes.push_back({HistoryRotation::kSection, HistoryRotation::kKey, rotation.Text()});
    } else {
        slot = last + 1;
        changes.push_back({"FichierFIFO", "LastSaved", std::to_string(slot)});
    }
    if (dataSet + 1 > kMaxDataSetNumber)
        dataSet = 0;
    const std::string newDataSet = std::to_string(dataSet + 1);
    changes.push_back({"JDD", "LastSaved", newDataSet});
    changes.push_back({"JDD", "Histo" + std::to_string(slot), newDataSet});
    const std::string name = TraceFileName(1, std::to_string(slot), 0);
    std::unique_ptr<CTrFile> file;
    if (!rotation.MovesFiles()) {
        // Nothing moves: the trace is there before the settings name its
        // slot, so that a kill between the two leaves no empty slot (the next
        // trace takes the same slot: this one was never handed out). A slot
        // of a full history is taken only when free.
        g_RecordingStatus.Begin();
        file = std::make_unique<CTrFile>(
            m_PathHisto, name, length == last ? TraceStream::kWriteFresh : TraceStream::kWriteNew,
            &g_RecordingStatus);
    }
    // One replacement of the settings, whatever the history length.
    const bool counted = IniFile::Write(settings, changes);
    const int error = errno;
    if (rotation.MovesFiles()) {
        // Traces are moved only once the settings say how: a rotation that
        // cannot be written down is not made, and no trace is replaced.
        if (!counted)
            return Refused(FileError{"write", settings, error, std::string()});
        const FileError failure = CarryOutRotation(settings, rotation);
        if (!failure.operation.empty())
            return Refused(failure);
        // The slot the rotation made free is taken only when it is free: a
        // trace there is never written over.
        g_RecordingStatus.Begin();
        file = std::make_unique<CTrFile>(m_PathHisto, name, TraceStream::kWriteFresh,
                                         &g_RecordingStatus);
    }
    // Settings that cannot be read or written give every later trace the
    // same slot: the recording says so.
    if (!counted)
        g_RecordingStatus.Failed(FileError{"write", settings, error, std::string()});
    return file;
}

FileError CTrMngr::CarryOutRotation(const std::string& settings,
                                    const HistoryRotation& rotation) const {
    const auto SlotPath = [this](long n) { return TraceFileName(1, std::to_string(n), 1); };
    const auto DataSetPath = [this](long n) { return m_PathHisto + DataSetFile(n); };
    if (!rotation.CarryOut(SlotPath, DataSetPath))
        return FileError{"rotate the history in", m_PathHisto, errno, std::string()};
    // The moves reach the disk before the plan that describes them goes.
    if (rotation.MovesFiles() && !FileOps::SyncDirectory(m_PathHisto))
        return FileError{"sync", m_PathHisto, errno, std::string()};
    // Done: the plan is cleared before the new trace exists, so that a later
    // run never takes the new trace for one that still has to move.
    if (!IniFile::Write(
            settings, {{HistoryRotation::kSection, HistoryRotation::kKey, HistoryRotation::kNone}}))
        return FileError{"write", settings, errno, std::string()};
    return FileError();
}

std::unique_ptr<CTrFile> CTrMngr::Refused(const FileError& why) const {
    g_RecordingStatus.Begin();
    // A file that is never opened: the session records nothing, and says why.
    auto file = std::make_unique<CTrFile>(m_PathHisto, std::string(), 0, &g_RecordingStatus);
    g_RecordingStatus.Failed(why);
    return file;
}

int CTrMngr::CopyTrToMemo(int slot, std::string& vin, std::string& km, std::string& dam, int ask) {
    // Only the trace being recorded is copied (a replay's open file is not).
    if (m_Mode != kRecording || !m_pTrFile || m_pTrFile->GetFileName().empty())
        return 0;
    const std::string slotText = std::to_string(slot);
    const std::string target = TraceFileName(2, slotText, 0);
    if (slot != 0 && SlotTaken(m_PathMemo + target))
        return 0;

    CTrIPdV& workplace = g_InfoBlocks.EnsureWorkplace();
    workplace.UpdateAttr();
    CTrIVhc& vehicle = g_InfoBlocks.EnsureVehicle();
    if (ask == 0 && !(vehicle.IsVINCaptured() == 1 && vehicle.IsKMCaptured() == 1)) {
        vehicle.SetVIN(vin);
        vehicle.SetDAM(dam);
        vehicle.SetKM(km);
        vehicle.AskVehicleData(0, 0);
        vehicle.GetAttribut(1, vin);
        vehicle.GetAttribut(3, km);
        vehicle.GetAttribut(2, dam);
    }

    CTrInfo& memo = g_InfoBlocks.Ensure(kMemoBlock);
    std::string contact, type;
    workplace.GetAttribut(5, contact);
    vehicle.GetAttribut(0, type);
    memo.SetAttribut(0, slotText);
    memo.SetAttribut(1, LocalTimeText19());
    memo.SetAttribut(2, contact);
    memo.SetAttribut(3, type);
    memo.SetAttribut(4, std::string());

    g_InfoBlocks.Ensure(kVersionBlock);
    g_InfoBlocks.Ensure(kCustomerBlock);
    RewriteBlocksInPlace();

    // The slot check again, the copy and its bookkeeping under the settings'
    // lock (the entry window above is not: it waits for the technician): two
    // hosts never fill one slot, and the trace's history slot, which another
    // host's rotation may have renamed, is found again first.
    FileLock lock(IniFile::LockPath(ResolveToolFile(kSettings)));
    LocateRecordedTrace();
    if (slot != 0 && SlotTaken(m_PathMemo + target))
        return 0;

    // The copy and its epilogue are written beside the slot, which they
    // replace only once whole: until then the old slot (slot 0 included) stays
    // as it was, and a copy that cannot be made whole is removed and reported
    // as refused, with no bookkeeping written for it. A link in slot 0's
    // place is replaced, never followed; a slot other than 0 filled meanwhile
    // is kept and the copy refused.
    // The copy is made from the recording's own open file, never from a name
    // looked up again: the file is the session's whatever happened to the
    // names around it. When no history slot names it any more (a rotation of
    // an older library removed or replaced it), the copy is refused: its
    // bookkeeping would give the memo another trace's data set.
    const FileHandle source = m_pTrFile->Stream().Descriptor();
    if (source == kNoFile || !FileLock::StillNames(source, m_pTrFile->GetFullPath())) {
        FileOps::ReportFailure("copy", m_pTrFile->GetFullPath(),
                               "no longer the file being recorded");
        return 0;
    }
    const bool whole = FileOps::Replace(
        m_PathMemo + target,
        [&](FileHandle out) {
            std::int64_t size = 0;
            const std::size_t epilogue = std::strlen(CTrFile::kEpilogue);
            // The bytes are copied inside the kernel, as a plain file copy does.
            return FileOps::Size(source, size) &&
                   FileOps::CopyRangeAt(source, 0, out, 0, static_cast<std::size_t>(size)) &&
                   FileOps::WriteAllAt(out, CTrFile::kEpilogue, epilogue, size);
        },
        slot == 0 ? FileOps::Existing::kReplace : FileOps::Existing::kKeep);
    if (!whole)
        return 0;

    // The memo slot keeps the data-set number of the history slot it came from.
    const std::string& name = m_pTrFile->GetFileName();
    std::string number;
    if (name.size() > 9 && name.compare(0, 5, "trace") == 0 &&
        name.compare(name.size() - 4, 4, ".xml") == 0)
        number = name.substr(5, name.size() - 9);
    const std::string dataSet = ReadSetting("JDD", "Histo" + number);
    WriteIniValue("JDD", "Memo" + slotText, dataSet);
    long dataSetNumber;
    if (DataSetNumber(dataSet, dataSetNumber) &&
        !FileOps::SameFile(m_pTrFile->GetPath(), m_PathMemo))
        FileOps::Copy(m_pTrFile->GetPath() + DataSetFile(dataSetNumber),
                      m_PathMemo + DataSetFile(dataSetNumber));
    return 1;
}

int CTrMngr::DeleteTrace(int slot) {
    FileLock lock(IniFile::LockPath(ResolveToolFile(kSettings)));
    const std::string slotText = std::to_string(slot);
    if (!FileOps::Remove(m_PathMemo + "traceS" + slotText + ".xml"))
        return 1;
    FileOps::SyncDirectory(m_PathMemo); // reported when it fails
    const std::string key = "Memo" + slotText;
    long number;
    if (DataSetNumber(ReadSetting("JDD", key), number)) {
        // Two slots copied from one recording share its data-set file: it goes
        // only with the last slot that names it.
        bool shared = false;
        for (const auto& [otherKey, value] : IniFile::Entries(ResolveToolFile(kSettings), "JDD")) {
            long other;
            if (otherKey.size() > 4 && strncasecmp(otherKey.c_str(), "Memo", 4) == 0 &&
                strcasecmp(otherKey.c_str(), key.c_str()) != 0 && DataSetNumber(value, other) &&
                other == number)
                shared = true;
        }
        if (!shared)
            FileOps::Remove(m_PathMemo + DataSetFile(number));
    }
    WriteIniValue("JDD", key, std::string());
    return 0;
}

void CTrMngr::LocateRecordedTrace() const {
    if (m_Mode != kRecording || !m_pTrFile || m_pTrFile->GetFileName().empty())
        return;
    const FileHandle fd = m_pTrFile->Stream().Descriptor();
    if (fd == kNoFile || FileLock::StillNames(fd, m_pTrFile->GetFullPath()))
        return;
    // Another host's rotation moved it down the history: the slot that now
    // names the open file is its name.
    FileLock lock(IniFile::LockPath(ResolveToolFile(kSettings)));
    long length = text::NumberOr(ReadSetting("FichierFIFO", "FifoLength"), 5);
    if (length <= 0 || length > kMaxHistoryLength)
        length = length <= 0 ? 5 : kMaxHistoryLength;
    for (long i = 1; i <= length; ++i) {
        const std::string name = TraceFileName(1, std::to_string(i), 0);
        if (FileLock::StillNames(fd, m_pTrFile->GetPath() + name)) {
            m_pTrFile->Rename(name);
            g_RecordingStatus.SetPath(m_pTrFile->GetFullPath());
            return;
        }
    }
}

std::string CTrMngr::GetTracePath() const {
    const CTrFile* file = CurrentFile();
    return file != nullptr ? file->GetPath() : std::string();
}

void CTrMngr::RewriteBlocksInPlace() {
    g_InfoBlocks.ForEach([this](CTrInfo& block) { m_pTrFile->WriteElement(block); });
}
