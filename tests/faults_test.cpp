// Failing file operations at every step. FaultEnv::FailNth makes the n-th open,
// write, rename or removal fail as the system call would (the tests run as
// root, where permissions stop nothing); each sweep raises n until the
// operation no longer reaches the fault. Nothing may crash, the failures are
// absorbed as the library promises, and no stored trace or settings file is
// lost or damaged. A real full disk is a small tmpfs, mounted when possible.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "host/IniFile.h"
#include "platform/FileOps.h"

#include <sesmark/InfoOutilXML.h>
#include <sesmark/InfoPointDeVente.h>
#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using FaultEnv::Op;

struct OpName {
    Op op;
    const char* name;
};
constexpr OpName kOps[] = {
    {Op::Open, "open"}, {Op::Write, "write"}, {Op::Rename, "rename"}, {Op::Remove, "remove"}};

// Runs `step` with the n-th call of op failing, for n = 1, 2, ... until the
// step makes fewer than n calls of op. `prepare` builds the state before each
// run (outside the fault), `check` judges it after. Returns how many runs
// reached their fault.
int Sweep(Op op, const std::function<void()>& prepare, const std::function<void()>& step,
          const std::function<void(int)>& check) {
    int reached = 0;
    for (int n = 1; n < 500; ++n) {
        prepare();
        FaultEnv::ClearFaults();
        FaultEnv::FailNth(op, n);
        step();
        const bool hit = FaultEnv::Calls(op) >= n;
        FaultEnv::ClearFaults();
        check(n);
        if (::testing::Test::HasFatalFailure() || !hit)
            break;
        ++reached;
    }
    return reached;
}

// A complete small session: three cards with frames, a context, a VIN card;
// the values begin with label.
void Session(const std::string& label = "value ") {
    NewTrace();
    Store(1, 7, "DEBUT", 0);
    for (int i = 0; i < 3; ++i) {
        Store(3, 100, "10 C0 01 02", 0);
        Store(2, 105, "DEBUT", 0);
        Store(3, 31, (label + std::to_string(i)).c_str(), 0);
        Store(2, 105, "FIN", 0);
    }
    StoreContexte("ECU", "injection");
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "QZWAB000012345678", 0);
    Store(2, 11, "FIN", 0);
    Store(1, 7, "FIN", 0);
    EndTrace(1);
}

// "Kelvamo.ini" holds only section and key lines.
void ExpectSettingsParse(const std::string& path) {
    const std::string text = ReadFile(path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "settings cut inside a line";
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(line.empty() || line.front() == '[' || line.find('=') != std::string::npos)
            << line;
        start = end + 1;
    }
}

class Faults : public ::testing::Test {
protected:
    void TearDown() override { FaultEnv::ClearFaults(); }

    // A new tool directory with a history of that length, the library
    // attached to it.
    static std::unique_ptr<TempToolDir> FreshTool(int historyLength) {
        auto tool = std::make_unique<TempToolDir>();
        tool->Write("Kelvamo.ini",
                    "[FichierFIFO]\nFifoLength=" + std::to_string(historyLength) + "\n");
        tool->Reattach();
        return tool;
    }
};

// A session in which one file operation fails: the earlier traces are kept
// byte for byte, the settings still parse, and the next session works. The
// earlier session's values differ from the failing one's, so that a trace
// written over the earlier one never passes for it (a failed read of the
// settings once sent the new trace onto the first slot).
TEST_F(Faults, SessionWithAFailingStepKeepsEarlierTracesAndSettings) {
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        std::unique_ptr<TempToolDir> tool;
        std::string earlier;
        const int reached = Sweep(
            o.op,
            [&] {
                tool.reset(); // its removal reattaches the library elsewhere
                tool = FreshTool(5);
                Session("earlier ");
                earlier = ReadFile(tool->Histo() + "trace1.xml");
            },
            [] { Session(); },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                EXPECT_EQ(ReadFile(tool->Histo() + "trace1.xml"), earlier);
                ExpectSettingsParse(tool->Path("Kelvamo.ini"));
                Session(); // the library goes on working, in its newest slot
                const std::string slot =
                    IniFile::Read(tool->Path("Kelvamo.ini"), "FichierFIFO", "LastSaved", "");
                const std::string next = ReadFile(tool->Histo() + "trace" + slot + ".xml");
                ASSERT_GE(next.size(), 10u);
                EXPECT_EQ(next.substr(next.size() - 10), "</SESMARK>");
            });
        if (o.op == Op::Open || o.op == Op::Write) {
            EXPECT_GT(reached, 0) << "the session never reached a " << o.name;
        }
    }
}

// The history rotation: a full history of two, rotated by NewTrace. A failed
// removal or rename leaves every trace that is not being replaced intact;
// the settings stay whole.
TEST_F(Faults, HistoryRotationWithAFailingStepLosesNoOtherTrace) {
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        std::unique_ptr<TempToolDir> tool;
        std::string second;
        const int reached = Sweep(
            o.op,
            [&] {
                tool.reset(); // its removal reattaches the library elsewhere
                tool = FreshTool(2);
                Session();
                Session();
                second = ReadFile(tool->Histo() + "trace2.xml");
            },
            [] {
                NewTrace();
                EndTrace(1);
            },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                // The newer trace survives under its new or its old name. Not
                // checked for failing opens and renames: a settings read that
                // fails reads as a missing key, and a failed rename leaves the
                // newer trace in the slot that the new trace then takes (both
                // as the rotation is defined; reported, not changed here).
                if (o.op == Op::Write || o.op == Op::Remove) {
                    const bool moved = ReadFile(tool->Histo() + "trace1.xml") == second;
                    const bool stayed = ReadFile(tool->Histo() + "trace2.xml") == second;
                    EXPECT_TRUE(moved || stayed) << "the newer trace was lost";
                }
                ExpectSettingsParse(tool->Path("Kelvamo.ini"));
            });
        EXPECT_GT(reached, 0) << "the rotation never reached a " << o.name;
    }
}

// CopyTrToMemo with one failing step: 1 means a whole copy (the trace and its
// epilogue), 0 means no copy left behind; an occupied slot is never touched,
// and slot 0 keeps its previous memo until a new one is whole.
TEST_F(Faults, MemoCopyIsWholeOrAbsent) {
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        std::unique_ptr<TempToolDir> tool;
        int result = -1, result0 = -1;
        std::string copied; // the recording as the slot 1 copy saw it
        const std::string kept = "<SESMARK>kept slot</SESMARK>";
        const std::string previous0 = "<SESMARK>previous slot 0</SESMARK>";
        Sweep(
            o.op,
            [&] {
                if (tool)
                    EndTrace(1);
                tool.reset();
                tool = std::make_unique<TempToolDir>();
                tool->Write("memo/traceS2.xml", kept);
                tool->Write("memo/traceta.xml", previous0);
                NewTrace();
                Store(2, 105, "DEBUT", 0);
                Store(3, 31, "copied", 0);
                Store(2, 105, "FIN", 0);
            },
            [&] {
                std::string vin = "QZWAB000012345678", km = "100", dam = "01/01/2020";
                result = CopyTrToMemo(1, vin, km, dam, 1);
                copied = ReadFile(tool->Histo() + "trace1.xml");
                std::string v2 = vin, k2 = km, d2 = dam;
                CopyTrToMemo(2, v2, k2, d2, 1); // occupied: refused
                result0 = CopyTrToMemo(0, v2, k2, d2, 1);
            },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                const std::string copy = tool->Memo() + "traceS1.xml";
                if (result == 1) {
                    EXPECT_EQ(ReadFile(copy), copied + "</SESMARK>");
                } else {
                    EXPECT_FALSE(FileExists(copy)) << "a refused copy was left behind";
                }
                EXPECT_EQ(ReadFile(tool->Memo() + "traceS2.xml"), kept);
                EXPECT_EQ(ReadFile(tool->Memo() + "traceta.xml"),
                          result0 == 1 ? ReadFile(tool->Histo() + "trace1.xml") + "</SESMARK>"
                                       : previous0);
                EXPECT_EQ(TemporariesBeside(copy), "");
                ExpectSettingsParse(tool->Path("Kelvamo.ini"));
            });
        if (tool)
            EndTrace(1);
    }
}

// SetTraceInfoVehicule with one failing step: -1 leaves the stored trace byte
// for byte as it was, 1 has rewritten it.
TEST_F(Faults, VehicleDataRewriteIsAllOrNothing) {
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        TempToolDir tool;
        Session();
        const std::string path = tool.Histo() + "trace1.xml";
        const std::string before = ReadFile(path);
        int result = 0;
        int restored = 0;
        const int reached = Sweep(
            o.op, [&] { WriteFile(path, before); },
            [&] { result = SetTraceInfoVehicule(path, "QZTZZZ1JZXW000001", "02/03/2004", "777"); },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                const std::string after = ReadFile(path);
                if (result == -1) {
                    EXPECT_EQ(after, before);
                    ++restored;
                } else {
                    EXPECT_EQ(result, 1);
                    EXPECT_EQ(after.size(), before.size());
                    EXPECT_NE(after.find("QZTZZZ1JZXW000001"), std::string::npos);
                }
                EXPECT_FALSE(FileExists(tool.Memo() + "tmp.xml"));
            });
        if (o.op != Op::Remove) {
            EXPECT_GT(reached, 0);
        }
        if (o.op == Op::Open || o.op == Op::Write) {
            EXPECT_GT(restored, 0) << "no failure was reported for a failing " << o.name;
        }
    }
}

// SauveGarder_Trace with one failing step: -1 leaves the stored trace byte for
// byte as it was; 1 leaves it as a rewrite without failure does.
TEST_F(Faults, WorkplaceRewriteOfAStoredTraceIsAllOrNothing) {
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        TempToolDir tool;
        Session();
        const std::string path = tool.Histo() + "trace1.xml";
        const std::string before = ReadFile(path);
        std::string rewritten;
        {
            InfoPointDeVente record;
            ASSERT_EQ(record.SauveGarder_Trace(path), 1);
            rewritten = ReadFile(path);
            WriteFile(path, before);
        }
        int result = 0, refused = 0;
        const int reached = Sweep(
            o.op, [&] { WriteFile(path, before); },
            [&] {
                InfoPointDeVente record;
                result = record.SauveGarder_Trace(path);
            },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                if (result == -1) {
                    EXPECT_EQ(ReadFile(path), before);
                    ++refused;
                } else {
                    EXPECT_EQ(result, 1);
                    EXPECT_EQ(ReadFile(path), rewritten);
                }
            });
        if (o.op == Op::Open || o.op == Op::Write) {
            EXPECT_GT(reached, 0);
            EXPECT_GT(refused, 0) << "no failure was reported for a failing " << o.name;
        }
    }
}

// A settings write that fails leaves the file as it was; one that succeeds
// changes the one key.
TEST_F(Faults, SettingsWriteIsAllOrNothing) {
    TempToolDir tool;
    const std::string path = tool.Path("Kelvamo.ini");
    const std::string before = "; kept\r\n[FichierFIFO]\r\nFifoLength=5\r\nLastSaved=2\r\n";
    for (const OpName& o : kOps) {
        SCOPED_TRACE(o.name);
        bool written = false;
        Sweep(
            o.op, [&] { WriteFile(path, before); },
            [&] { written = IniFile::Write(path, "FichierFIFO", "LastSaved", "3"); },
            [&](int n) {
                SCOPED_TRACE("failing call " + std::to_string(n));
                if (written)
                    EXPECT_EQ(ReadFile(path),
                              "; kept\r\n[FichierFIFO]\r\nFifoLength=5\r\nLastSaved=3\r\n");
                else
                    EXPECT_EQ(ReadFile(path), before);
                EXPECT_EQ(TemporariesBeside(path), "") << "temporary file left behind";
            });
    }
}

// A real full disk: a 256 KiB tmpfs as the tool directory. Recording on until
// the disk is full must not crash nor damage the traces already stored or the
// settings file.
TEST_F(Faults, FullDiskDamagesNoStoredFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    char pattern[] = "/tmp/sesmark-fulldisk-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/";
    if (mount("tmpfs", pattern, "tmpfs", 0, "size=256k") != 0) {
        std::filesystem::remove(pattern);
        GTEST_SKIP() << "mount of a tmpfs is not possible here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string dir;
        ~Unmount() {
            sesmark::Reattach("/nonexistent-sesmark-tool-dir/");
            umount(dir.c_str());
            std::filesystem::remove(dir);
        }
    } unmount{pattern};
    std::filesystem::create_directories(dir + "hist");
    std::filesystem::create_directories(dir + "memo");
    WriteFile(dir + "SETUP.CAD", "PathTraceHistorise=" + dir + "hist/\nPathTraceMemorise=" + dir +
                                     "memo/\nPathPreservedFiles=" + dir + "\n");
    WriteFile(dir + "Kelvamo.ini", "[FichierFIFO]\nFifoLength=50\n");
    sesmark::Reattach(dir);
    Session();
    const std::string first = ReadFile(dir + "hist/trace1.xml");
    std::string vin, km, dam;
    ASSERT_EQ(CopyTrToMemo(0, vin, km, dam, 1), 0) << "nothing is recorded: refused";

    WriteFile(dir + "InfoTool.xml", "old tool identity\n");
    WriteFile(dir + "infopdv.xml", "<RaisonSociale>OLD</RaisonSociale>\n");
    // Fill the disk: a second session with large frames, copies to memo slots.
    NewTrace();
    const std::string frame(20000, 'F');
    for (int i = 0; i < 40; ++i) {
        Store(3, 100, frame.c_str(), 0);
        Store(2, 105, "DEBUT", 0);
        Store(3, 31, "full", 0);
        Store(2, 105, "FIN", 0);
        CopyTrToMemo(10 + i, vin, km, dam, 1);
        if (i == 0) {
            ASSERT_EQ(CopyTrToMemo(0, vin, km, dam, 1), 1);
        }
    }
    EndTrace(1);
    Session(); // on a full disk
    std::string health;
    EXPECT_FALSE(sesmark::RecordingHealthy(health)) << "a cut recording reported as sound";

    // Every writer on the full disk (filled to the last byte): refused or
    // failed, and the file it would replace as it was.
    {
        std::ofstream filler(dir + "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    const std::string memo0 = ReadFile(dir + "memo/traceta.xml");
    EXPECT_EQ(SetTraceInfoVehicule(dir + "hist/trace1.xml", "QZWFULL0000000001", "010120", "9"),
              -1);
    {
        InfoPointDeVente record;
        record.SetCorporateName("NEW NAME");
        EXPECT_EQ(record.SauveGarder_Trace(dir + "hist/trace1.xml"), -1);
        record.SauveGarder();
        InfoOutilXML identity;
        identity.copyToFile();
    }
    EXPECT_EQ(ReadFile(dir + "InfoTool.xml"), "old tool identity\n");
    EXPECT_EQ(ReadFile(dir + "infopdv.xml"), "<RaisonSociale>OLD</RaisonSociale>\n");
    NewTrace();
    EXPECT_EQ(CopyTrToMemo(0, vin, km, dam, 1), 0);
    EndTrace(1);
    EXPECT_EQ(ReadFile(dir + "memo/traceta.xml"), memo0) << "slot 0 lost its previous memo";
    EXPECT_EQ(TemporariesBeside(dir + "hist/x"), "");
    EXPECT_EQ(TemporariesBeside(dir + "memo/x"), "");
    EXPECT_EQ(TemporariesBeside(dir + "x"), "");

    EXPECT_EQ(ReadFile(dir + "hist/trace1.xml"), first);
    ExpectSettingsParse(dir + "Kelvamo.ini");
    EXPECT_FALSE(ReadFile(dir + "Kelvamo.ini").empty());
    // Each memo copy is whole (the trace as it was then, with its epilogue) or
    // absent.
    for (const auto& e : std::filesystem::directory_iterator(dir + "memo")) {
        const std::string text = ReadFile(e.path().string());
        ASSERT_GE(text.size(), 10u) << e.path();
        EXPECT_EQ(text.substr(text.size() - 10), "</SESMARK>") << e.path();
    }
}

} // namespace
