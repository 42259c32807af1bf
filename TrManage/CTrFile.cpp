#include "TrManage/CTrFile.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrInfo.h"
#include "TrManage/CTrLElmt.h"
#include "host/DebugLog.h"
#include "platform/FileOps.h"

#include <string_view>

namespace {
constexpr const char* kModule = "TrManage/CTrFile";
constexpr const char* kProlog =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
    "<!DOCTYPE SESMARK SYSTEM \"kelvamo.dtd\">\n\n"
    "<SESMARK>\n\n";
} // namespace

CTrFile::CTrFile(const std::string& directory, const std::string& file, int mode,
                 FileErrorSink* sink)
    : m_Path(directory), m_FileName(file),
      m_Window([this](unsigned message, std::uintptr_t, void* lParam) -> long {
          if (message != kWriteElementsMessage)
              return 0;
          return EvWriteElements(static_cast<CTrLElmt*>(lParam));
      }) {
    DebugLog(kModule, "CTrFile::CTrFile(Path: '%s', File: '%s', %d)\n", directory.c_str(),
             file.c_str(), mode);
    const std::string fullPath = GetFullPath();
    DebugLog(kModule, "TraceFilePath: '%s'\n", fullPath.c_str());
    m_Stream.SetFailureSink(sink);
    m_Stream.Open(fullPath, mode);
    m_ReadState = kBeforeRoot;
}

CTrFile::~CTrFile() {
    m_Stream.Close();
}

void CTrFile::WriteProlog() {
    m_Stream.Write(kProlog);
}

void CTrFile::WriteEpilogue() {
    m_Stream.Write(kEpilogue);
}

void CTrFile::WriteText(const std::string& text) {
    m_Stream.Write(text);
}

void CTrFile::WriteInfo(CTrInfo* block) {
    if (block == nullptr)
        return;
    const long pos = m_Stream.Tell();
    m_Stream.Write(block->XMLFormatAt(pos));
}

int CTrFile::WriteElement(CTrElmt& element) {
    WriteFormatted(FormatElement(element));
    return 0;
}

long CTrFile::FormatElement(CTrElmt& element) {
    long pos = CTrElmt::kAtEnd;
    m_Text.clear();
    element.AppendXML(m_Text, pos);
    return pos;
}

void CTrFile::WriteFormatted(long pos) {
    // An unusually large element does not keep its memory for the session.
    constexpr std::size_t kKeptCapacity = 1 << 20;
    if (pos != CTrElmt::kNoPosition) { // a block never written has no place to go
        if (pos == CTrElmt::kAtEnd)
            m_Stream.SeekEnd();
        else
            m_Stream.Seek(pos);
        m_Stream.Write(m_Text.View());
        m_Stream.SeekEnd();
    }
    if (m_Text.capacity() > kKeptCapacity)
        m_Text.Release();
}

void CTrFile::Close() {
    m_Stream.Close();
}

int CTrFile::IsGood() const {
    return m_Stream.IsGood() ? 1 : 0;
}

int CTrFile::EvWriteElements(CTrLElmt* list) {
    if (m_WriteState != 1 || list == nullptr)
        return 0; // a write is already running further up this thread; it takes these too
    // An element whose text cannot be made (memory exhausted) is lost and its
    // failure goes up to the exported call, but the writer is free again: the
    // elements after it are written at the next request.
    struct Writing {
        int& state;
        ~Writing() { state = 1; }
    } writing{m_WriteState};
    while (list->Count() > 0) {
        m_WriteState = 0;
        std::unique_ptr<CTrElmt> element;
        list->Detach(0, element);
        if (!element)
            continue;
        // The element is done with once its text is made: it goes back to the
        // pool (a card, emptied) or is destroyed before the text goes to the
        // file, while its memory is still in the processor's caches, which the
        // write's system call leaves cold.
        const long pos = FormatElement(*element);
        m_SpareCards.Give(std::move(element));
        WriteFormatted(pos);
    }
    return 0;
}
