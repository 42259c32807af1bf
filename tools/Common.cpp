/*
 * Settles what a command works on before the work starts: the tool directory, the paths in
 * SETUP.CAD, trace and memo files, slot numbers and standard input. Where a command cannot go on,
 * the functions throw CliError with the exit status and the text to show; NotATraceFile and
 * TraceFileDamage return the reason as text instead, empty when there is none, and leave the
 * decision to the caller. Temporary files belong to TempDirectory, which InputFile holds for as
 * long as its path is in use.
 */
#include "Common.h"

#include "ReaderOutput.h"

#include "SignalCleanup.h"
#include "TextTrim.h"

#include <sesmark/forms.h>
#include <sesmark/host.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

// An empty option counts as not given, and so does an empty ZOLVANE_DIR. The library's own default
// is then returned unchanged.
std::string ResolveToolDirectory(const std::string& option) {
    std::string dir = option;
    if (dir.empty()) {
        const char* env = std::getenv("ZOLVANE_DIR");
        dir = env != nullptr ? env : "";
    }
    if (dir.empty())
        return sesmark::ToolDirectory();
    std::error_code ec;
    // A relative path is taken from the working directory, and "." and ".." are resolved by text
    // alone: "work/../tool" given in /srv becomes "/srv/tool", then "/srv/tool/". On an error the
    // text stays as given.
    const fs::path absolute = fs::absolute(dir, ec);
    dir = ec ? dir : absolute.lexically_normal().string();
    // File names are joined on directly, as in toolDir + "SETUP.CAD", so the slash must be there.
    // dir is not empty at this point, which back() needs.
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

void AttachLibrary(const std::string& toolDir) {
    sesmark::Reattach(toolDir);
}

std::string NotATraceFile(const std::string& path, const std::string& shown) {
    std::error_code ec;
    // status() follows symbolic links, so a link to a regular file passes.
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
    case fs::file_type::regular:
        return std::string();
    case fs::file_type::not_found:
    case fs::file_type::none:
        return shown + ": no such trace file";
    case fs::file_type::directory:
        return shown + ": a directory, not a trace file";
    default:
        return shown + ": not a regular file (a FIFO, a device or a socket), not a trace file";
    }
}

std::string TraceFileDamage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string(); // not readable: the readers say so
    char first = 0;
    if (!in.get(first))
        return "empty";
    return first == '\0' ? "filled with NUL bytes" : std::string();
}

void RequireTraceFile(const std::string& path, const std::string& shown) {
    const std::string problem = NotATraceFile(path, shown);
    if (!problem.empty())
        throw CliError(kExitRefused, problem);
}

void ChooseFormFrontEnd() {
    // A terminal goes first: SESMARK_FORMS is not even read then.
    if (isatty(STDIN_FILENO) == 1) {
        sesmark::SetFormFrontEnd(std::string("terminal"));
        return;
    }
    const char* choice = std::getenv("SESMARK_FORMS");
    if (choice == nullptr || *choice == '\0')
        return; // no choice: the window ends at once, as without a screen
    const std::string text = choice;
    if (sesmark::SetFormFrontEnd(text))
        return;
    // The library has refused the text by now; what follows only picks the message. After
    // "script:" (seven characters) comes a file name, and a file that can be read leads on to the
    // message about keys.
    const bool script = text.rfind("script=", 0) == 0 || text.rfind("script:", 0) == 0;
    if (text.rfind("script:", 0) == 0 && access(text.c_str() + 7, R_OK) != 0)
        throw CliError(kExitBadInput,
                       "SESMARK_FORMS: " + text.substr(7) + ": " + std::strerror(errno));
    throw CliError(kExitBadInput,
                   "SESMARK_FORMS: \"" + text + "\" " +
                       (script ? "holds keys that are not understood (keys are typed text and "
                                 "names in braces, e.g. {ENTER}, {F1}, {DOWN})"
                               : "is none of none, terminal, script=KEYS and script:FILE"));
}

namespace {
// A directory as a Windows tool's setup names it: a drive letter ("C:\",
// "C:/"), a share ("\\server\") or backslashes. On this system such a text
// would name a file of the working directory, never the directory meant.
bool IsWindowsPath(const std::string& value) {
    // The cast keeps isalpha() defined for bytes above 7F. The slash after the colon is required:
    // "C:/hist" is a drive, "a:b" may be a name here.
    const bool drive = value.size() >= 3 && std::isalpha(static_cast<unsigned char>(value[0])) &&
                       value[1] == ':' && (value[2] == '\\' || value[2] == '/');
    return drive || value.find('\\') != std::string::npos;
}
} // namespace

ToolPaths ReadToolPaths(const std::string& toolDir) {
    ToolPaths paths;
    std::error_code ec;
    if (!fs::is_regular_file(toolDir + "SETUP.CAD", ec))
        return paths; // a FIFO or a device is never waited on
    std::ifstream in(toolDir + "SETUP.CAD", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Lines may end in CR LF, and getline() leaves the CR: "PathTraceMemorise=/srv/memo/ \r"
        // gives "/srv/memo/".
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        if (key != "PathTraceHistorise" && key != "PathTraceMemorise")
            continue;
        // The split is at the first "=", so a value may hold more of them. When a key comes twice,
        // the later line replaces the earlier.
        const std::string value = line.substr(eq + 1);
        if (IsWindowsPath(value))
            throw CliError(kExitBadInput,
                           toolDir + "SETUP.CAD: " + key + "=" + value +
                               " is a Windows path; on this system name a directory here (" + key +
                               "=/srv/zolvane/" + (key == "PathTraceHistorise" ? "hist" : "memo") +
                               "/)");
        (key == "PathTraceHistorise" ? paths.m_Histo : paths.m_Memo) = value;
    }
    return paths;
}

std::string TrimRight(const std::string& text) {
    return std::string(text::TrimRight(text, " "));
}

std::string ReadBytes(const fs::path& path) {
    std::error_code ec;
    // Checked before the open, since opening a FIFO for reading waits for a writer. A missing path
    // passes here and is refused at the open below.
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        throw CliError(kExitRefused, path.string() + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CliError(kExitRefused, path.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool MemoSlotIsCut(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file of 1000 bytes is read from 936, one of 64 or fewer from 0. The tail has room for the
    // ten characters of the closing tag and 54 blanks after it.
    const std::streamoff from = size > 64 ? size - 64 : 0;
    in.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    while (!tail.empty() && std::string_view(" \t\r\n").find(tail.back()) != std::string_view::npos)
        tail.pop_back();
    const std::string_view epilogue = "</SESMARK>";
    // The size is compared first: for a shorter tail the subtraction would wrap round and substr()
    // would throw.
    return tail.size() < epilogue.size() ||
           std::string_view(tail).substr(tail.size() - epilogue.size()) != epilogue;
}

bool WriteIfAbsent(const fs::path& path, const std::string& bytes) {
    // Created exclusively, and never through a link planted in its place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw CliError(kExitRefused,
                       path.string() + ": cannot be written: " + std::strerror(errno));
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // write() may take fewer bytes than asked, so the loop goes on from done. A result of 0
        // counts as a failure, as the loop might otherwise never end.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // close() stands first so that the descriptor is closed after a failed write too. Its own
    // failure counts, since some file systems report a write error only there.
    ok = ::close(fd) == 0 && ok;
    // A part-written file left in place would make the next call return false, as though the file
    // were complete.
    if (!ok) {
        ::unlink(path.c_str());
        throw CliError(kExitRefused, path.string() + ": cannot be written");
    }
    return true;
}

TempDirectory::TempDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp() replaces the six X in the string's own buffer, so pattern holds the real name
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw CliError(kExitRefused, "cannot create a temporary directory under " +
                                         fs::temp_directory_path().string());
    m_Path = pattern;
    SignalCleanup::Add(m_Path.string());
}

TempDirectory::~TempDirectory() {
    std::error_code ec;
    // The error_code form is used because a destructor must not throw. The path is withdrawn from
    // SignalCleanup only once the removal has been tried.
    fs::remove_all(m_Path, ec);
    SignalCleanup::Remove(m_Path.string());
}

InputFile::InputFile(const std::string& argument) : m_Path(argument) {
    if (argument != "-")
        return;
    // The copy goes when m_Spool does, so Path() must not be used after the InputFile is gone.
    m_Spool = std::make_unique<TempDirectory>("sesmark-stdin-");
    m_Path = (m_Spool->Path() / "stdin.xml").string();
    SpoolStandardInput(m_Path);
}

int ParseSlot(const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi() stops at the first character it cannot use: "12x" gives 12 with used at 2 against a
    // size of 3, and is refused. No number at all, or one beyond int, ends with used at 0. No
    // upper limit for slots is applied here.
    if (used == 0 || used != text.size() || value < 0)
        throw CliError(kExitBadInput, "not a slot number: \"" + text + "\"");
    return value;
}

} // namespace cli
