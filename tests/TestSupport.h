// Shared test helpers: a temporary tool directory the library is attached to,
// and small file helpers.
#pragma once

#include "TrManage/CTrElmt.h"

#include <ctime>
#include <string>

std::string ReadFile(const std::string& path);
// A trace file as the Linux build writes it: where traces are written in text
// mode with CR LF (Windows), every line feed must come as CR LF (a bare one
// fails the test) and is given back as LF alone.
std::string ReadTrace(const std::string& path);
// The bytes a trace's text takes in the file: CR LF for each LF on Windows.
std::string InFile(const std::string& text);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);
// The text with every line feed preceded by a carriage return, as a Windows
// host writes a trace in text mode.
std::string WithCrlf(const std::string& text);
// The time of a local date and hour (month 1 to 12), daylight saving as the
// system says: what the library's clock is fixed to in tests.
std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second);
// The names of the library's temporary files in the directory holding path
// ("" when there is none): what a finished or failed replacement must not leave.
std::string TemporariesBeside(const std::string& path);

// A fresh tool directory under /tmp with "hist/" and "memo/" inside, a SETUP.CAD
// naming them, and the library reattached to it (a fresh trace manager). The
// destructor removes the directory and reattaches the library to an empty one.
class TempToolDir {
public:
    // withSetup false: no SETUP.CAD at all.
    explicit TempToolDir(bool withSetup = true);
    ~TempToolDir();
    TempToolDir(const TempToolDir&) = delete;
    TempToolDir& operator=(const TempToolDir&) = delete;

    const std::string& Dir() const { return m_Dir; } // ends with "/"
    std::string Path(const std::string& name) const { return m_Dir + name; }
    std::string Histo() const { return m_Dir + "hist/"; }
    std::string Memo() const { return m_Dir + "memo/"; }
    // Writes a file into the directory (creating it, not reattaching).
    void Write(const std::string& name, const std::string& content) const;
    // Reattaches the library (after files that the manager reads changed).
    void Reattach() const;

private:
    std::string m_Dir;
};

// One ATTRIBUT line of a card's PARAM content, as the writer produces it.
std::string AttributeLine(const std::string& tag, const std::string& value);

// The PARAM content of a parameter; also checks that it goes at the end.
std::string RenderParam(CTrParam& param);

// A body element that does nothing: tests derive from it to observe the list
// and the writer. Its text is empty and goes at the end of the file.
class NullElement : public CTrElmt {
public:
    std::string XMLFormat(long& pos) override {
        pos = kAtEnd;
        return std::string();
    }
    void SetAttribut(int, const std::string&) override {}
    int GetAttribut(int, std::string&) override { return 0; }
    void XMLLoad(TraceStream&) override {}
    void SetAttributByName(std::string, std::string) override {}
    int GetType() const override { return 5; }
    CTrParam* GetParam() override { return nullptr; }
    void Close() override {}
};
