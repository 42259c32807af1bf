// The file layer's one way of replacing a file: what a replaced file keeps,
// what a new one gets, what it refuses, the names of its temporary files and
// their removal after a killed process, and the failure line of every failed
// operation.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_Lines;
struct Capture final : FileErrorSink {
    void Failed(const FileError& error) override { g_Lines += error.DebugLine(); }
} g_Capture;

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Lines.clear();
        m_Previous = FileOps::SetFailureSink(&g_Capture);
    }
    void TearDown() override {
        FaultEnv::ClearFaults();
        FileOps::SetFailureSink(m_Previous); // back to the library's debug output
        ::umask(m_Umask);
    }
    mode_t ModeOf(const std::string& path) const {
        struct stat st;
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    TempToolDir tool;
    FileErrorSink* m_Previous = nullptr;
    mode_t m_Umask = ::umask(022);
};

// The temporary file's path, seen from inside the writer.
std::string PathOfDescriptor(FileHandle fd) {
    char target[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// A process id that is certainly gone: a child that ended and was reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FileOpsTest, ReplacedFileKeepsItsModeAndNewFileFollowsTheUmask) {
    struct Case {
        const char* name;
        bool exists;
        mode_t before; // mode of the existing file
        mode_t umask;
        mode_t after;
    } cases[] = {
        {"private file stays private", true, 0600, 022, 0600},
        {"group-readable file keeps it", true, 0640, 077, 0640},
        {"new file under umask 022", false, 0, 022, 0644},
        {"new file under umask 077", false, 0, 077, 0600},
        {"new file under umask 000", false, 0, 000, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tool.Path("settings.ini");
        std::filesystem::remove(path);
        if (c.exists) {
            WriteFile(path, "old\n");
            ::chmod(path.c_str(), c.before);
        }
        ::umask(c.umask);
        ASSERT_TRUE(FileOps::WriteAtomically(path, "new\n"));
        EXPECT_EQ(ReadFile(path), "new\n");
        EXPECT_EQ(ModeOf(path), c.after);
        EXPECT_EQ(TemporariesBeside(path), "");
    }
}

// A copy (a data-set file brought into the history or a memo slot) takes its
// source's mode, never the umask's nor that of a file it replaces: it is
// never more readable than the source.
TEST_F(FileOpsTest, CopyTakesItsSourcesMode) {
    struct Case {
        const char* name;
        mode_t source;
        bool targetExists;
        mode_t target; // mode of a file already at the target
    } cases[] = {
        {"group-readable source, new copy", 0640, false, 0},
        {"private source, new copy", 0600, false, 0},
        {"private source over a readable copy", 0600, true, 0666},
        {"readable source over a private copy", 0644, true, 0600},
    };
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = tool.Path("data.jdd"), to = tool.Histo() + "trjdd3.jdd";
        std::filesystem::remove(to);
        WriteFile(from, "data set\n");
        ::chmod(from.c_str(), c.source);
        if (c.targetExists) {
            WriteFile(to, "old\n");
            ::chmod(to.c_str(), c.target);
        }
        ASSERT_TRUE(FileOps::Copy(from, to));
        EXPECT_EQ(ReadFile(to), "data set\n");
        EXPECT_EQ(ModeOf(to), c.source);
    }
    ::umask(mask);
}

TEST_F(FileOpsTest, ReplacedFileKeepsItsOwnerWhenRunAsRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    const std::string path = tool.Path("infopdv.xml");
    WriteFile(path, "old\n");
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    ASSERT_TRUE(FileOps::WriteAtomically(path, "new\n"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

// The temporary file is made exclusively beside the target, readable by its
// owner only while it is written, under a name that carries the process id
// and cannot be guessed.
TEST_F(FileOpsTest, TemporaryFileIsPrivateUnpredictableAndBesideTheTarget) {
    const std::string path = tool.Path("Kelvamo.ini");
    std::string first, second;
    for (std::string* seen : {&first, &second}) {
        ASSERT_TRUE(FileOps::Replace(path, [&](FileHandle fd) {
            *seen = PathOfDescriptor(fd);
            EXPECT_EQ(ModeOf(*seen), 0644u) << "the final mode, set before any byte";
            return FileOps::WriteAll(fd, "x", 1);
        }));
    }
    const std::regex name("sesmark-" + std::to_string(::getpid()) + "-[0-9a-f]{16}\\.tmp");
    EXPECT_EQ(std::filesystem::path(first).parent_path().string() + "/", tool.Dir());
    EXPECT_TRUE(std::regex_match(std::filesystem::path(first).filename().string(), name)) << first;
    EXPECT_NE(first, second);
    EXPECT_FALSE(FileExists(first));
}

TEST_F(FileOpsTest, LinkIsReplacedNeverFollowedAndOtherKindsAreRefused) {
    const std::string target = tool.Path("outside.txt");
    WriteFile(target, "not ours\n");
    const std::string link = tool.Path("traceS5.xml");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(FileOps::WriteAtomically(link, "copy\n"));
    EXPECT_EQ(ReadFile(target), "not ours\n");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(link), "copy\n");

    // A directory or a FIFO in the file's place: refused at once, untouched.
    const std::string dir = tool.Path("adir"), fifo = tool.Path("afifo");
    std::filesystem::create_directory(dir);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& place : {dir, fifo}) {
        SCOPED_TRACE(place);
        g_Lines.clear();
        bool wrote = false;
        EXPECT_FALSE(FileOps::Replace(place, [&](FileHandle) { return wrote = true; }));
        EXPECT_FALSE(wrote);
        EXPECT_EQ(g_Lines, "replace '" + place + "': not a regular file\n");
        std::string content;
        g_Lines.clear();
        EXPECT_FALSE(FileOps::ReadAll(place, content)) << "read of something not a file";
        EXPECT_EQ(g_Lines, "open '" + place + "': not a regular file\n");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(TemporariesBeside(link), "");
}

TEST_F(FileOpsTest, KeepExistingRefusesAFileThatAppearedAndLeavesIt) {
    const std::string path = tool.Path("traceS3.xml");
    EXPECT_FALSE(FileOps::Replace(
        path,
        [&](FileHandle fd) {
            WriteFile(path, "filled meanwhile\n"); // another process was quicker
            return FileOps::WriteAll(fd, "mine\n", 5);
        },
        FileOps::Existing::kKeep));
    EXPECT_EQ(ReadFile(path), "filled meanwhile\n");
    EXPECT_EQ(TemporariesBeside(path), "");
    std::filesystem::remove(path);
    EXPECT_TRUE(FileOps::Replace(
        path, [&](FileHandle fd) { return FileOps::WriteAll(fd, "mine\n", 5); },
        FileOps::Existing::kKeep));
    EXPECT_EQ(ReadFile(path), "mine\n");
}

// A failed writer, a failed write, a failed rename: the old file as it was,
// no temporary file, and one failure line naming the operation, the path and
// the system's error text.
TEST_F(FileOpsTest, FailureLeavesTheOldFileAndWritesOneLine) {
    const std::string path = tool.Path("InfoTool.xml");
    struct Case {
        const char* name;
        FaultEnv::Op op;
        std::string line; // a regular expression
    } cases[] = {
        {"creation", FaultEnv::Op::Open,
         "create '" + tool.Dir() + "sesmark-[0-9]+-[0-9a-f]+\\.tmp': Input/output error\n"},
        {"write", FaultEnv::Op::Write,
         "write '" + tool.Dir() + "sesmark-[0-9]+-[0-9a-f]+\\.tmp': Input/output error\n"},
        {"rename", FaultEnv::Op::Rename,
         "rename '" + tool.Dir() + "sesmark-[0-9]+-[0-9a-f]+\\.tmp' to '" + path +
             "': Input/output error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "old\n");
        g_Lines.clear();
        FaultEnv::FailNth(c.op, 1);
        EXPECT_FALSE(FileOps::WriteAtomically(path, "new\n"));
        FaultEnv::ClearFaults();
        EXPECT_EQ(ReadFile(path), "old\n");
        EXPECT_EQ(TemporariesBeside(path), "");
        EXPECT_TRUE(std::regex_match(g_Lines, std::regex(c.line))) << g_Lines;
    }
    g_Lines.clear();
    std::string content;
    EXPECT_FALSE(FileOps::ReadAll(tool.Path("none.ini"), content));
    EXPECT_FALSE(FileOps::Remove(tool.Path("none.ini")));
    EXPECT_EQ(g_Lines, "open '" + tool.Path("none.ini") + "': No such file or directory\n" +
                           "remove '" + tool.Path("none.ini") + "': No such file or directory\n");
    g_Lines.clear();
    EXPECT_FALSE(FileOps::ReadAll(tool.Path("none.ini"), content, FileOps::Missing::kQuiet));
    EXPECT_EQ(g_Lines, "") << "a look-up among possible places reports no missing file";
}

TEST_F(FileOpsTest, StaleTemporariesOfGoneProcessesAreRemovedOthersKept) {
    const std::string dead = "sesmark-" + std::to_string(DeadPid()) + "-00112233aabbccdd.tmp";
    const std::string mine = "sesmark-" + std::to_string(::getpid()) + "-0123456789abcdef.tmp";
    const std::string parent = "sesmark-" + std::to_string(::getppid()) + "-0123456789abcdef.tmp";
    const char* const notOurs[] = {"sesmark-notes.tmp", "sesmark-12-xyz.tmp", "trace1.xml",
                                   "sesmark--ab.tmp",   "notes.ini.tmp1",     "Kelvamo.ini.tmpx"};
    // The names the settings and data-set copies had before.
    const std::string deadPid = std::to_string(DeadPid());
    const std::string legacy[] = {"Kelvamo.ini.tmp" + deadPid, "trjdd7.jdd.tmp" + deadPid};
    const std::string legacyLive = "Kelvamo.ini.tmp" + std::to_string(::getppid());
    for (const std::string& name : {dead, mine, parent, legacy[0], legacy[1], legacyLive})
        tool.Write("hist/" + name, "partial");
    for (const char* name : notOurs)
        tool.Write("hist/" + std::string(name), "kept");
    FileOps::RemoveStaleTemporariesBeside(tool.Histo() + "trace1.xml");
    EXPECT_FALSE(FileExists(tool.Histo() + dead));
    EXPECT_TRUE(FileExists(tool.Histo() + mine)) << "this process may still write it";
    EXPECT_TRUE(FileExists(tool.Histo() + parent)) << "a live process may still write it";
    for (const std::string& name : legacy)
        EXPECT_FALSE(FileExists(tool.Histo() + name)) << name;
    EXPECT_TRUE(FileExists(tool.Histo() + legacyLive));
    for (const char* name : notOurs)
        EXPECT_TRUE(FileExists(tool.Histo() + name)) << name;
}

// The library clears its directories of what killed processes left when it
// starts on them: history, memo and the settings' directory.
TEST_F(FileOpsTest, LibraryRemovesStaleTemporariesWhenItStarts) {
    const std::string dead = "sesmark-" + std::to_string(DeadPid()) + "-00112233aabbccdd.tmp";
    for (const std::string& dir : {tool.Histo(), tool.Memo(), tool.Dir()})
        WriteFile(dir + dead, "partial");
    tool.Reattach();
    for (const std::string& dir : {tool.Histo(), tool.Memo(), tool.Dir()})
        EXPECT_FALSE(FileExists(dir + dead)) << dir;
}

} // namespace
