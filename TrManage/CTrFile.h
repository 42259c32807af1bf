// The trace file: the stream of one trace document together with the hidden
// window through which queued elements are written. The same class opens stored
// traces for reading and holds the trace reader (ReadElement and its helpers).
#pragma once

#include "TrManage/CardPool.h"
#include "TrManage/TraceDecoder.h"
#include "platform/HiddenWindow.h"
#include "platform/TextBuffer.h"
#include "platform/TraceStream.h"

#include <memory>
#include <string>

class CTrElmt;
class CTrInfo;
class CTrLElmt;
class FileErrorSink;

class CTrFile {
public:
    // The message that asks the window to write the pending elements.
    static constexpr unsigned kWriteElementsMessage = 0x0400 + 1003; // 2027

    // Reader position: before the root start tag, inside the root, or the file
    // ended while looking for the root. Kept per file, so that opening a second
    // trace (a memo block for a list) does not disturb a replay.
    enum ReadState { kBeforeRoot = 0, kInRoot = 1, kNoRoot = 2 };

    // Opens directory + file (nothing inserted between them) in the given
    // TraceStream mode (1 read, 2 write from empty, 6 write at the end). A
    // failure to open the file, and every later failed write, is reported to
    // sink when one is given.
    CTrFile(const std::string& directory, const std::string& file, int mode,
            FileErrorSink* sink = nullptr);
    ~CTrFile();
    CTrFile(const CTrFile&) = delete;
    CTrFile& operator=(const CTrFile&) = delete;

    // The document's last text.
    static constexpr const char* kEpilogue = "</SESMARK>";
    // Writing. Every write is flushed at once.
    void WriteProlog();
    void WriteEpilogue();
    void WriteText(const std::string& text);
    void WriteInfo(CTrInfo* block);
    int WriteElement(CTrElmt& element);
    void Close();
    int IsGood() const;
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetFileName() const { return m_FileName; }
    std::string GetFullPath() const { return m_Path + m_FileName; }
    // The name the open file now has in its directory (after a rename by
    // another process).
    void Rename(const std::string& file) { m_FileName = file; }

    // Handler of the write message: writes and destroys every element of the
    // list, oldest first, unless a write is already running further up.
    int EvWriteElements(CTrLElmt* list);
    HiddenWindow& Window() { return m_Window; }
    // The cards this file's writer has written, for the recorder to take again.
    CardPool& SpareCards() { return m_SpareCards; }

    // Reading.
    std::unique_ptr<CTrElmt> ReadElement(int kind);
    // Takes back an element read from this file that its caller is done with:
    // a card is loaded again by the next card read, with its parameter and the
    // room its values took, instead of a new one (a print reads thousands).
    // Anything else is destroyed.
    void GiveBackRead(std::unique_ptr<CTrElmt> element);
    std::string NextTag();
    int IsReportedTag(const std::string& tag);
    int SkipToRoot();
    static int KindOfTag(const std::string& tag);
    long SkipPastTagEnd();
    int GetReadState() const { return m_ReadState; }
    TraceStream& Stream() { return m_Stream; }

private:
    // WriteElement in its two steps: the element's text made in m_Text, with
    // the place it goes to; then that text written there.
    long FormatElement(CTrElmt& element);
    void WriteFormatted(long pos);

    std::string m_Path;
    std::string m_FileName;
    TraceStream m_Stream;
    // The text of the element being written, kept from one element to the
    // next so that a session of cards does not allocate it each time.
    TextBuffer m_Text;
    int m_WriteState = 1;
    int m_ReadState = kBeforeRoot;
    HiddenWindow m_Window;
    CardPool m_SpareCards;
    std::unique_ptr<CTrCard> m_ReadCard; // given back, cleared for the next card read
    // Every element read is decoded by it (its parse state, its room kept).
    TraceDecoder m_Decoder;
};
