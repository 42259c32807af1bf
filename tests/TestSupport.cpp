/*
 * Gives the tests their files and a library attached to a directory of their own. A TempToolDir
 * makes the directory, its two subdirectories and the setup file first and reattaches the library
 * last, so that the library starts on a complete directory; its destructor moves the library away
 * before the files go. The file helpers read and write bytes unchanged, in binary mode, and
 * ReadTrace and InFile convert line ends on top of that where kTextModeCrLf is set.
 */
#include "TestSupport.h"

#include "TrManage/CTrParam.h"
#include "platform/Env.h"
#include "platform/FileOps.h"

#include <sesmark/host.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// A file that cannot be opened reads as "", just as an empty one does, so a comparison with ""
// does not prove that the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ReadTrace(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (!kTextModeCrLf)
        return bytes;
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Drops the CR of a CR LF pair and nothing else: "a\r\nb" gives "a\nb", while a lone CR
        // stays in the text and shows in the caller's comparison.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        // Looks back in bytes, not in text, because the CR has already been left out of text.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            ADD_FAILURE() << path << ": a line feed without its carriage return at byte " << i;
        text.push_back(bytes[i]);
    }
    return text;
}

std::string InFile(const std::string& text) {
    if (!kTextModeCrLf)
        return text;
    std::string bytes;
    for (const char c : text) {
        if (c == '\n')
            bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string WithCrlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

#ifdef _WIN32
// A new directory of the user's temporary directory (Windows has no mkdtemp).
static std::string MakeTemporaryDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "sesmark-test-%08x", static_cast<unsigned>(random()));
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        // The result is false for an error and also for a directory that exists already, so a name
        // in use leads to another draw and not to a shared directory.
        if (std::filesystem::create_directory(dir, ec))
            return dir.string();
    }
    throw std::runtime_error("no temporary directory could be made");
}
#endif

TempToolDir::TempToolDir(bool withSetup) {
#ifdef _WIN32
    m_Dir = MakeTemporaryDirectory() + "/";
#else
    // An array and not a pointer to a literal: mkdtemp writes the name it chose over the X's.
    char pattern[] = "/tmp/sesmark-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_Dir = std::string(pattern) + "/";
#endif
    std::filesystem::create_directories(Histo());
    std::filesystem::create_directories(Memo());
    if (withSetup)
        Write("SETUP.CAD", "PathTraceHistorise=" + Histo() + "\nPathTraceMemorise=" + Memo() +
                               "\nPathPreservedFiles=" + m_Dir + "\n");
    Reattach();
}

TempToolDir::~TempToolDir() {
    // The manager lets go of its files first: Windows removes no file that
    // is still open.
    sesmark::Reattach("/nonexistent-sesmark-tool-dir/");
    // With an error code the removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
}

void TempToolDir::Write(const std::string& name, const std::string& content) const {
    WriteFile(m_Dir + name, content);
}

void TempToolDir::Reattach() const {
    sesmark::Reattach(m_Dir);
}

std::string AttributeLine(const std::string& tag, const std::string& value) {
    return "<ATTRIBUT NAME=\"" + tag + "\">" + value + "</ATTRIBUT>\n";
}

std::string RenderParam(CTrParam& param) {
    // A start value the call has to replace, so that the check sees XMLFormat set it.
    long pos = 99;
    std::string text = param.XMLFormat(pos);
    EXPECT_EQ(pos, CTrElmt::kAtEnd);
    return text;
}

std::string TemporariesBeside(const std::string& path) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::string names;
    std::error_code ec;
    // With ec, a directory that cannot be read gives an empty walk and so "". A bare file name has
    // no parent path and is looked up in ".".
    for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec))
        if (FileOps::IsTemporaryName(e.path().filename().string()))
            names += e.path().filename().string() + " ";
    return names;
}

std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    when.tm_isdst = -1;
    return std::mktime(&when);
}
