// The catalogue of parameter classes: which class each card kind gets, the
// partly limited renderings, and every class that departs from the common rules.
#include "TestSupport.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/Globals.h"
#include "host/DebugLog.h"
#include "platform/Env.h"
#include "platform/TraceStream.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <typeindex>
#include <typeinfo>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Reads an attribute that must exist. The text "unset" shows up in the caller's comparison if the
// parameter answers without filling out, and a failed check names the number but lets the test go
// on.
std::string Get(CTrParam& param, int n) {
    std::string out = "unset";
    EXPECT_EQ(param.GetAttribut(n, out), 1) << n;
    return out;
}

// A value whose line has exactly length characters.
std::string ValueForLine(const std::string& tag, std::size_t length) {
    // The length must be at least that of the tag's empty line; a smaller one would wrap around in
    // the unsigned subtraction.
    return std::string(length - AttributeLine(tag, "").size(), 'x');
}

TEST(ParamCatalogue, EachCardKindGetsItsClass) {
    // Some kinds share a class: 9 and 10 are both CTrPLBox, 117 and 125 both CTrPTchgtCalc. A new
    // kind needs its own line here to be covered.
    const std::pair<int, std::type_index> cases[] = {
        {1, typeid(CTrPMenu)},
        {2, typeid(CTrPCurC)},
        {3, typeid(CTrPVhc)},
        {4, typeid(CTrPDAM)},
        {5, typeid(CTrPItCh)},
        {6, typeid(CTrPTG)},
        {7, typeid(CTrPAfLD)},
        {8, typeid(CTrPAfJD)},
        {9, typeid(CTrPLBox)},
        {10, typeid(CTrPLBox)},
        {11, typeid(CTrPVIN)},
        {12, typeid(CTrPKm)},
        {13, typeid(CTrPMemo)},
        {14, typeid(CTrPTrEv)},
        {15, typeid(CTrPDSys)},
        {17, typeid(CTrPOptA)},
        {18, typeid(CTrPIden)},
        {19, typeid(CtrPDamage)},
        {20, typeid(CtrPTelecodagePVN)},
        {100, typeid(CTrPZI)},
        {101, typeid(CTrPZIF)},
        {102, typeid(CTrPLDef)},
        {103, typeid(CTrPEffD)},
        {104, typeid(CTrPTAct)},
        {105, typeid(CTrPMPar)},
        {106, typeid(CTrPJDD)},
        {107, typeid(CTrPVAss)},
        {108, typeid(CTrPRTEP)},
        {109, typeid(CTrPMPM)},
        {110, typeid(CTrPCodesPR)},
        {111, typeid(CTrPBranchement)},
        {112, typeid(CTrPInternet)},
        {113, typeid(CTrPTlcdPR)},
        {114, typeid(CTrPNotification)},
        {115, typeid(CTrPTlcdPRCfg)},
        {116, typeid(CTrPCalcGetInfo)},
        {117, typeid(CTrPTchgtCalc)},
        {118, typeid(CTrPGestionComp)},
        {119, typeid(CTrPTchgtCalcMult)},
        {120, typeid(CTrPTelechargementCalc)},
        {121, typeid(CTrPGetRefHardSoft)},
        {122, typeid(CTrPTchgtFileDownLoad)},
        {123, typeid(CTrPChoixPays)},
        {124, typeid(CTrPHtmlFile)},
        {125, typeid(CTrPTchgtCalc)},
        {126, typeid(CTrPCalcGetInfoFiat)},
        {127, typeid(CTrTestBatterie)},
        {128, typeid(CTrTestBatteriePVN)},
        {129, typeid(CTrIdentificationPVN)},
        {130, typeid(CTrModernisationPVN)},
        {131, typeid(CTrPreparationPVN)},
        {132, typeid(CTrReprisePVN)},
        {133, typeid(CTrListPVN)},
        {134, typeid(CTrStopPVN)},
        {135, typeid(CTrCalcGetInfoMMC)},
        {136, typeid(CTrGetRefHardSoftMMC)},
        {137, typeid(CTrTelecodageManuel)},
        {138, typeid(CTrApprentissage)},
        {139, typeid(CTrOperationSpecifique)},
        {140, typeid(CTrPTGPvn)},
        {141, typeid(CTrTchgtCalcLocal)},
    };
    for (const auto& [kind, type] : cases) {
        CTrCard card(kind);
        // The check must stop the test, since typeid on a null pointer's target throws. On a real
        // object it gives the class created, not the declared CTrParam.
        ASSERT_NE(card.GetParam(), nullptr) << kind;
        EXPECT_EQ(std::type_index(typeid(*card.GetParam())), type) << kind;
        // CreateParam must hand out another object of the same class, not the one the card already
        // holds.
        auto fresh = card.CreateParam();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh.get(), card.GetParam());
        EXPECT_EQ(std::type_index(typeid(*fresh)), type) << kind;
    }
}

// Numbers a class has no row for are ignored on setting and answered with 0.
TEST(ParamCatalogue, UnknownNumbersAreIgnoredAndAnsweredZero) {
    const struct {
        int kind;
        int unknown;
    } cases[] = {{1, 7},   {11, 51}, {19, 100}, {20, 126}, {110, 100}, {112, 100},
                 {121, 9}, {126, 5}, {140, 5},  {102, 27}, {106, 31}};
    for (const auto& c : cases) {
        CTrCard card(c.kind);
        CTrParam& param = *card.GetParam();
        // The rendering before the call is the reference, as several of these classes write lines
        // even when nothing has been set.
        const std::string before = RenderParam(param);
        param.SetAttribut(c.unknown, "stray");
        EXPECT_EQ(RenderParam(param), before) << c.kind;
        std::string out = "untouched";
        EXPECT_EQ(param.GetAttribut(c.unknown, out), 0) << c.kind;
        EXPECT_EQ(out, "untouched");
    }
}

// Fault clearing: frames that would bring the content to the limit are left
// out whole; a later short frame still fits.
TEST(ParamLineLimit, FaultClearingDropsFramesPastTheLimit) {
    CTrPEffD param;
    param.SetAttribut(12, "F");
    param.SetAttribut(27, "1");
    param.SetAttribut(28, "0");
    const std::string head = AttributeLine("FAMILY", "F") + AttributeLine("EFFDEFOK", "1") +
                             AttributeLine("JDDERASE", "0");
    // Two frames of 25000 characters and the short head stay below 60000; the third would take the
    // text past 75000. Skipping it does not end the list, so "short" is still written.
    const std::string big = ValueForLine("COMTRAME", 25000);
    for (const std::string& frame : {big, big, big, std::string("short")})
        param.SetAttribut(100, frame);
    const std::string text = RenderParam(param);
    EXPECT_EQ(text, head + AttributeLine("COMTRAME", big) + AttributeLine("COMTRAME", big) +
                        AttributeLine("COMTRAME", "short"));
    EXPECT_LT(text.size(), 60000u);
    // Every frame is still held and read back.
    EXPECT_EQ(Get(param, 100), big + "#" + big + "#" + big + "#short#");
}

// Classes where only some lines obey the limit: the others are written even
// past it.
TEST(ParamLineLimit, OnlySomeLinesAreLimited) {
    const std::string huge(70000, 'k');
    {
        // The key line alone is past 60000 and is written whole, which leaves no room for the
        // DAMAGE lines. The damages are set before and after the key to show that the order of
        // setting does not decide the order of writing.
        CtrPDamage damage;
        damage.SetAttribut(115, "d1");
        damage.SetAttribut(5, huge);
        damage.SetAttribut(115, "d2");
        EXPECT_EQ(RenderParam(damage), AttributeLine("KEYPRESSED", huge));
        // The same class with a short key writes its damages, so their absence above comes from
        // the limit.
        CtrPDamage small;
        for (const char* d : {"d1", "d2", "d3"})
            small.SetAttribut(115, d);
        small.SetAttribut(5, "K");
        EXPECT_EQ(RenderParam(small),
                  AttributeLine("KEYPRESSED", "K") + AttributeLine("DAMAGE", "d1") +
                      AttributeLine("DAMAGE", "d2") + AttributeLine("DAMAGE", "d3"));
    }
    {
        CTrPGetRefHardSoft refs;
        const std::string hard = ValueForLine("REF HARD", 30000);
        const std::string soft = ValueForLine("REF SOFT", 25000);
        const std::string frame = ValueForLine("COMTRAME", 3000);
        const std::string four = ValueForLine("FOUR", 10000);
        refs.SetAttribut(104, hard);
        refs.SetAttribut(105, soft);
        refs.SetAttribut(100, frame); // 58000: fits
        refs.SetAttribut(100, frame); // 61000: dropped
        refs.SetAttribut(66, four);   // not limited: written past the limit
        // The written lines reach 58000 characters before FOUR, which takes them to 68000. The
        // empty rows after it are written as well, so passing the limit does not end the
        // rendering.
        EXPECT_EQ(RenderParam(refs),
                  AttributeLine("REF HARD", hard) + AttributeLine("REF SOFT", soft) +
                      AttributeLine("COMTRAME", frame) + AttributeLine("FOUR", four) +
                      AttributeLine("SYST", "") + AttributeLine("APLI", "") +
                      AttributeLine("VERS", "") + AttributeLine("EDIT", ""));
    }
    {
        // The first heading line already passes the limit, yet the three headings after it are
        // written. The record made of L1 and V1 is left out whole.
        CtrPTelecodagePVN telecoding;
        telecoding.SetAttribut(122, huge);
        telecoding.SetAttribut(118, "L1");
        telecoding.SetAttribut(119, "V1");
        EXPECT_EQ(RenderParam(telecoding),
                  AttributeLine("TITRE_ECRAN", huge) + AttributeLine("FONCTION_TELECODAGE", "") +
                      AttributeLine("CALCULATEUR", "") + AttributeLine("RESULT_TELECODAGE", ""));
    }
}

// A vehicle block that records what it is given.
class FakeVehicle : public CTrInfo {
public:
    // The calls in the order they came, repeats included, so a test can tell two hand-overs from
    // one.
    std::vector<std::pair<int, std::string>> calls;
    std::string XMLFormatAt(long) override { return std::string(); }
    void CopyFrom(CTrInfo&) override {}
    // A clone takes the calls noted so far with it; what it receives later does not appear in the
    // original's list.
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<FakeVehicle>(*this); }
    // Moves the caller's position to kAtEnd and gives no text, so the fake adds nothing to what is
    // written.
    std::string XMLFormat(long& pos) override {
        pos = kAtEnd;
        return std::string();
    }
    void SetAttribut(int n, const std::string& value) override { calls.emplace_back(n, value); }
    int GetAttribut(int, std::string&) override { return 0; }
    void XMLLoad(TraceStream&) override {}
    void SetAttributByName(std::string, std::string) override {}
    int GetType() const override { return 9; }
};

// The recording passes what an entry screen captures on to the vehicle block.
class VehicleHandOverTest : public ::testing::Test {
protected:
    // The trace is started before the fake is placed, so the block under test is the one put in
    // last. The plain pointer is taken before the move, because the unique_ptr is empty
    // afterwards.
    void SetUp() override {
        NewTrace();
        auto block = std::make_unique<FakeVehicle>();
        vehicle = block.get();
        g_InfoBlocks.Set(kVehicleBlock, std::move(block));
    }
    // Takes the fake out before the trace ends. From here on the vehicle pointer must not be used.
    void TearDown() override {
        g_InfoBlocks.Reset(kVehicleBlock);
        EndTrace(1);
    }
    static void S(unsigned type, unsigned kind, const char* text) { Store(type, kind, text, 0); }
    // Gives the parameter of the recording's current card without checking for null, so a card
    // must have been opened with "DEBUT" first. Fetch it again after opening another card.
    static CTrParam& OpenParam() { return *g_pTraceManager->GetCurElmt()->GetParam(); }
    TempToolDir dir; // attached before the block is placed: attaching releases the blocks
    // Not owned: the block belongs to g_InfoBlocks, and a test that resets that slot must not use
    // this pointer any more.
    FakeVehicle* vehicle = nullptr;
};

TEST_F(VehicleHandOverTest, EntryScreensPassTheirValueOn) {
    // Each line gives the card kind, the number the host stores, and the attribute the block is to
    // receive. A VIN screen, for example, stores number 50 and the block gets attribute 1.
    const struct {
        int kind, number, blockAttribute;
    } cases[] = {{3, 6, 0}, {11, 50, 1}, {4, 9, 2}, {12, 51, 3}};
    for (const auto& c : cases) {
        // The same fake serves all four cases, so the calls of the previous one are dropped first.
        vehicle->calls.clear();
        S(2, c.kind, "DEBUT");
        S(3, 100, "frame");
        S(3, c.number, "first");
        S(3, c.number, "second");
        // The card's row keeps the last value, while the block is told of both. The frame under
        // number 100 must not appear among the calls.
        EXPECT_EQ(Get(OpenParam(), c.number), "second");
        const std::vector<std::pair<int, std::string>> expected = {{c.blockAttribute, "first"},
                                                                   {c.blockAttribute, "second"}};
        EXPECT_EQ(vehicle->calls, expected) << c.kind;
    }
}

// A stored card read back (a replay or a print) describes another session:
// the vehicle block of the recording is left alone.
TEST_F(VehicleHandOverTest, LoadingAStoredCardLeavesTheBlockAlone) {
    // A minimal stored card of kind 11. The loaded card takes its parameter class from NAME, and
    // the VIN tag leads to number 50.
    WriteFile(dir.Path("card.xml"), "<CARD NAME=\"11\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"\">\n"
                                    "<PARAM>\n<ATTRIBUT NAME=\"VIN\">QZWXYZ</ATTRIBUT>\n</PARAM>\n"
                                    "<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n");
    TraceStream stream;
    ASSERT_TRUE(stream.Open(dir.Path("card.xml"), TraceStream::kRead));
    CTrCard card;
    card.XMLLoad(stream);
    // Shows that the value did arrive, without which the empty list of calls would prove nothing.
    EXPECT_EQ(Get(*card.GetParam(), 50), "QZWXYZ");
    EXPECT_TRUE(vehicle->calls.empty());
    // Nor does a parameter set directly, outside the recording.
    card.GetParam()->SetAttribut(50, "QZWDIRECT");
    EXPECT_TRUE(vehicle->calls.empty());
}

TEST_F(VehicleHandOverTest, OtherScreensLeaveTheBlockAlone) {
    // The numbers 6, 50 and 51 are handed over on the entry screens, but here they come under
    // other kinds. The hand-over must therefore depend on the card kind together with the number.
    const struct {
        int kind, number;
    } cases[] = {{129, 50}, {129, 51}, {129, 6}, {18, 50}, {18, 51}, {13, 6}, {110, 50}, {136, 50}};
    for (const auto& c : cases) {
        S(2, c.kind, "DEBUT");
        S(3, c.number, "value");
        // The value is accepted by the card itself, so the block is left alone for the right
        // reason and not because the store failed.
        EXPECT_EQ(Get(OpenParam(), c.number), "value");
    }
    EXPECT_TRUE(vehicle->calls.empty());
}

TEST_F(VehicleHandOverTest, WithoutAVehicleBlockOnlyTheRowIsSet) {
    // Empties the slot that SetUp filled, so the recording meets a null block when it has a VIN to
    // pass on.
    g_InfoBlocks.Reset(kVehicleBlock);
    S(2, 11, "DEBUT");
    S(3, 50, "QZW");
    EXPECT_EQ(Get(OpenParam(), 50), "QZW");
    // The hand-over must not create a block where there was none.
    EXPECT_EQ(g_InfoBlocks.Get(kVehicleBlock), nullptr);
}

// The data set: the recorder copies the host's file into the history directory
// under the data-set name of the trace and names the copy in the card.
class DataSetTest : public ::testing::Test {
protected:
    static void S(unsigned type, unsigned kind, const char* text) { Store(type, kind, text, 0); }
    // A data-set card opened in a new trace, and its parameter.
    static CTrParam& OpenDataSetCard() {
        // The trace comes first, as the card is recorded into it and the copy takes its number
        // from it. The reference returned belongs to the current card, so a test should open no
        // further card while using it.
        NewTrace();
        S(2, 106, "DEBUT");
        return *g_pTraceManager->GetCurElmt()->GetParam();
    }
    void TearDown() override { EndTrace(1); }
    TempToolDir dir;
};

TEST_F(DataSetTest, NameComesFromTheLastDataSetNumber) {
    // Blanks and a leading zero are dropped, so " 07 " gives 7. Text, a path such as "../x" and a
    // negative number count as 0, which keeps anything but digits out of the file name.
    const struct {
        const char* settings;
        const char* name;
    } cases[] = {
        {nullptr, "trjdd0.jdd"},
        {"[JDD]\nLastSaved=7\n", "trjdd7.jdd"},
        {"[JDD]\nLastSaved= 07 \n", "trjdd7.jdd"},
        {"[JDD]\nLastSaved=abc\n", "trjdd0.jdd"},
        {"[JDD]\nLastSaved=../x\n", "trjdd0.jdd"},
        {"[JDD]\nLastSaved=-3\n", "trjdd0.jdd"},
    };
    for (const auto& c : cases) {
        // The case without settings has to stay first: the directory is shared by the cases, and a
        // file once written would remain for those that follow.
        if (c.settings != nullptr)
            dir.Write("Kelvamo.ini", c.settings);
        EXPECT_EQ(g_pTraceManager->DataSetFileName(), c.name) << (c.settings ? c.settings : "");
    }
}

// Counts the opens of the files whose name ends with name, while it lives.
class OpenCounter : public EnvWrapper {
public:
    explicit OpenCounter(std::string name)
        : EnvWrapper(Env::Current()), m_Name(std::move(name)), m_Replaced(Env::Install(this)) {}
    ~OpenCounter() override { Env::Install(m_Replaced); }
    FileHandle Open(const std::string& path, OpenMode mode) override {
        if (path.size() >= m_Name.size() &&
            path.compare(path.size() - m_Name.size(), m_Name.size(), m_Name) == 0)
            ++opens;
        return EnvWrapper::Open(path, mode);
    }
    int opens = 0;

private:
    std::string m_Name;
    Env* m_Replaced;
};

// The recorder reads the settings once and again only when the file has
// changed: a change another process makes between two data-set cards is seen
// by the next one, whether it replaces the file or edits it in place.
#ifndef _WIN32 // the settings are changed by a forked process
TEST_F(DataSetTest, SettingsAreReadAgainOnlyWhenTheFileChanged) {
    dir.Write("host/out.jdd", "data set");
    const std::string host = dir.Path("host/out.jdd");
    const std::string settings = dir.Path("Kelvamo.ini");
    const auto InPlace = [](const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool written = fd >= 0 && ::pwrite(fd, text.data(), text.size(), 0) ==
                                            static_cast<ssize_t>(text.size());
        if (fd >= 0)
            ::close(fd);
        return written;
    };
    struct Case {
        const char* how;
        std::function<bool(const std::string&)> change;
        const char* name;
    } cases[] = {
        {"replaced",
         [](const std::string& path) {
             const std::string fresh = path + ".new";
             std::ofstream(fresh) << "[JDD]\nLastSaved=42\n";
             return ::rename(fresh.c_str(), path.c_str()) == 0;
         },
         "trjdd42.jdd"},
        {"edited in place, same size",
         [&](const std::string& path) { return InPlace(path, "[JDD]\nLastSaved=47\n"); },
         "trjdd47.jdd"},
        {"edited in place, longer",
         [&](const std::string& path) { return InPlace(path, "[JDD]\nLastSaved=99\n\n\n"); },
         "trjdd99.jdd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        dir.Write("Kelvamo.ini", "[JDD]\nLastSaved=11\n");
        NewTrace(); // data set 12, written into the settings
        // Modified long ago, so that the file's identity vouches for its text.
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 10, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, settings.c_str(), times, 0), 0);
        const auto DataSetCard = [&] {
            S(2, 106, "DEBUT");
            S(3, 32, host.c_str());
            std::string name;
            g_pTraceManager->GetCurElmt()->GetParam()->GetAttribut(32, name);
            S(2, 106, "FIN");
            return name;
        };
        {
            OpenCounter reads("Kelvamo.ini");
            EXPECT_EQ(DataSetCard(), "trjdd12.jdd");
            EXPECT_EQ(DataSetCard(), "trjdd12.jdd");
            EXPECT_EQ(reads.opens, 1);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(c.change(settings) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(DataSetCard(), c.name);
        EndTrace(1);
    }
}
#endif

TEST_F(DataSetTest, RecordingCopiesTheFileAndNamesTheCopy) {
    // Has to be written before the card is opened, because starting the trace moves the number on
    // from 12 to 13.
    dir.Write("Kelvamo.ini", "[JDD]\nLastSaved=12\n");
    // The explicit length of 10 keeps the zero byte and what follows it. With the byte 0xFF and
    // the line end, this shows that the copy is made byte for byte.
    const std::string content = std::string("data\0set\xff\n", 10);
    dir.Write("host/out.jdd", content);
    CTrParam& param = OpenDataSetCard(); // the new trace has data set 13
    S(3, 12, "ABS");
    S(3, 32, dir.Path("host/out.jdd").c_str());
    EXPECT_EQ(ReadFile(dir.Histo() + "trjdd13.jdd"), content);
    // The card keeps the bare name of the copy, not the path the host gave.
    EXPECT_EQ(Get(param, 32), "trjdd13.jdd");
    EXPECT_EQ(RenderParam(param),
              AttributeLine("FAMILY", "ABS") + AttributeLine("JDDFILE", "trjdd13.jdd"));
    // A second file replaces the copy.
    dir.Write("host/second.jdd", "second");
    S(3, 32, dir.Path("host/second.jdd").c_str());
    // The name belongs to the trace, so a second file in the same trace goes to the same place and
    // the first content is lost.
    EXPECT_EQ(ReadFile(dir.Histo() + "trjdd13.jdd"), "second");
}

TEST_F(DataSetTest, MissingFileStillNamesTheCopy) {
    // Without a settings file the last number counts as 0, so the new trace has data set 1.
    CTrParam& param = OpenDataSetCard();
    S(3, 32, dir.Path("no-such.jdd").c_str());
    EXPECT_FALSE(FileExists(dir.Histo() + "trjdd1.jdd"));
    // The card is given the name even though the copy failed, so a name in a card does not prove
    // that the file exists.
    EXPECT_EQ(Get(param, 32), "trjdd1.jdd");
}

TEST_F(DataSetTest, EmptyValueDoesNothing) {
    CTrParam& param = OpenDataSetCard();
    // An empty value neither copies a file nor puts the data-set name in the card.
    S(3, 32, "");
    EXPECT_EQ(Get(param, 32), "");
    EXPECT_FALSE(FileExists(dir.Histo() + "trjdd1.jdd"));
}

TEST_F(DataSetTest, APrintOfTheRunningTraceDoesNotStopTheCopy) {
    dir.Write("host/out.jdd", "content");
    CTrParam& param = OpenDataSetCard();
    // The print starts between opening the card and storing the file. The copy must still go under
    // the running trace's number, and the value must reach the card opened before the print.
    ASSERT_EQ(Print(0, 0), 1);
    S(3, 32, dir.Path("host/out.jdd").c_str());
    EndPrint();
    EXPECT_EQ(ReadFile(dir.Histo() + "trjdd1.jdd"), "content");
    EXPECT_EQ(Get(param, 32), "trjdd1.jdd");
}

// A card read back from a stored trace, or a parameter set outside the
// recording, keeps the value as given and copies nothing.
TEST(DataSet, OutsideTheRecordingTheValueIsKeptAndNothingCopied) {
    TempToolDir dir;
    dir.Write("host/out.jdd", "content");
    // The parameter is made directly, with no card and no recorder, so the host's full path stays
    // in the row. With no settings the name would be trjdd0.jdd, which is why that file is looked
    // for.
    CTrPJDD param;
    param.SetAttribut(32, dir.Path("host/out.jdd"));
    EXPECT_EQ(Get(param, 32), dir.Path("host/out.jdd"));
    EXPECT_FALSE(FileExists(dir.Histo() + "trjdd0.jdd"));
}

// The fault list keeps each frame as the row's table value too.
class FaultListProbe : public CTrPLDef {
public:
    // Reads the protected table by tag. An unknown tag gives the row count as its index, so ask
    // only for tags this class has.
    const std::string& TableValue(const std::string& tag) const {
        return m_SetOfValue[static_cast<std::size_t>(IndexOfTag(tag))];
    }
};

TEST(FaultList, FrameAlsoOverwritesTheTableValueOfRow100) {
    FaultListProbe param;
    param.SetAttribut(100, "frame 1");
    param.SetAttribut(100, "frame 2");
    // A frame goes to two places: the table value is overwritten by the latest, while the list
    // read through number 100 keeps both.
    EXPECT_EQ(param.TableValue("COMTRAME"), "frame 2");
    EXPECT_EQ(Get(param, 100), "frame 1#frame 2#");
    param.SetAttribut(18, "P0100");
    // A fault code goes to its list alone and leaves the table value empty, unlike a frame. In the
    // rendering it comes before the frames, although it was set after them.
    EXPECT_EQ(param.TableValue("DEFCODE"), "");
    EXPECT_EQ(RenderParam(param),
              AttributeLine("FAMILY", "") + AttributeLine("CALCULO", "") +
                  AttributeLine("NBDEF", "") + AttributeLine("HASJDD", "") +
                  AttributeLine("SOURCE_LIBELLES", "") + AttributeLine("DEFCODE", "P0100") +
                  AttributeLine("COMTRAME", "frame 1") + AttributeLine("COMTRAME", "frame 2"));
}

TEST(EcuDownloadWithFile, ReportAndResultAreWrittenButNotRead) {
    CTrPTelechargementCalc param;
    param.SetAttribut(26, "report");
    param.SetAttribut(74, "result");
    param.SetAttribut(73, "ok");
    // Both numbers were set above and are written below, yet reading answers 0 and leaves out
    // untouched. Number 73 shows the usual behaviour beside them.
    for (int n : {26, 74}) {
        std::string out = "untouched";
        EXPECT_EQ(param.GetAttribut(n, out), 0) << n;
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_EQ(Get(param, 73), "ok");
    const std::string text = RenderParam(param);
    // The three lines must follow one another in this order, which is not the order of setting.
    // The search ignores whatever other lines surround them.
    EXPECT_NE(text.find(AttributeLine("RESULT", "ok") + AttributeLine("FNC_RESULT", "result") +
                        AttributeLine("FNC_REPORT", "report")),
              std::string::npos)
        << text;
}

TEST(PvnTelecoding, HeadingFieldsRecordsAndTheUnwrittenKey) {
    CtrPTelecodagePVN param;
    param.SetAttribut(122, "old title");
    // A heading field is overwritten by a second value, whereas the record fields set below
    // collect one entry per call.
    param.SetAttribut(122, "title");
    param.SetAttribut(125, "done");
    param.SetAttribut(5, "F2");
    for (const char* l : {"L1", "L2", "L3"})
        param.SetAttribut(118, l);
    param.SetAttribut(119, "V1");
    param.SetAttribut(121, "S1");
    param.SetAttribut(121, "S2");
    EXPECT_EQ(Get(param, 122), "title");
    EXPECT_EQ(Get(param, 123), "");
    // The key can be read back but has no line in the rendering that follows.
    EXPECT_EQ(Get(param, 5), "F2");
    EXPECT_EQ(Get(param, 118), "L1#L2#L3#");
    // Records are put together by position: S2 goes with L2 although the second record has no
    // value. Three come out, as many as there are LIBELLE entries, and a shorter list gives empty
    // lines for the rest.
    EXPECT_EQ(RenderParam(param),
              AttributeLine("TITRE_ECRAN", "title") + AttributeLine("FONCTION_TELECODAGE", "") +
                  AttributeLine("CALCULATEUR", "") + AttributeLine("RESULT_TELECODAGE", "done") +
                  AttributeLine("LIBELLE", "L1") + AttributeLine("VALEUR", "V1") +
                  AttributeLine("TYPE_TELECODAGE", "") + AttributeLine("STATUS", "S1") +
                  AttributeLine("LIBELLE", "L2") + AttributeLine("VALEUR", "") +
                  AttributeLine("TYPE_TELECODAGE", "") + AttributeLine("STATUS", "S2") +
                  AttributeLine("LIBELLE", "L3") + AttributeLine("VALEUR", "") +
                  AttributeLine("TYPE_TELECODAGE", "") + AttributeLine("STATUS", ""));
}

TEST(Connection, TwoVinRowsShareOneNumber) {
    CTrPBranchement param;
    // One value for number 50 fills both VIN rows, so the rendering carries the line twice, while
    // reading gives it once and without a "#".
    param.SetAttribut(50, "QZW");
    param.SetAttribut(5, "K");
    EXPECT_EQ(Get(param, 50), "QZW");
    EXPECT_EQ(RenderParam(param), AttributeLine("FUNCTION", "") + AttributeLine("WAITTEXT", "") +
                                      AttributeLine("VIN", "QZW") + AttributeLine("VIN", "QZW") +
                                      AttributeLine("KEY", "K"));
    // Plain table: a frame has no row to go to.
    param.SetAttribut(100, "frame");
    std::string out;
    EXPECT_EQ(param.GetAttribut(100, out), 0);
}

TEST(NetworkDownload, NoEcuRecordWithoutLfourEntries) {
    CTrPInternet param;
    param.SetAttribut(86, "family");
    param.SetAttribut(84, "ecu");
    // The family and the ECU are held in lists that are written as parts of a record. With no
    // LFOUR entry there is no record, so neither tag appears, though the family can still be read.
    const std::string text = RenderParam(param);
    EXPECT_EQ(text.find("LFAM"), std::string::npos) << text;
    EXPECT_EQ(text.find("LCALC"), std::string::npos) << text;
    EXPECT_EQ(Get(param, 86), "family#");
}

TEST(FiatEcuInformation, TracesEveryCallOnTheDebugOutput) {
    TempToolDir dir;
    const std::string log = dir.Path("debug.log");
    // The target is set before the parameter is made, because the constructor already writes a
    // line.
    SetDebugTarget(log);
    {
        CTrPCalcGetInfoFiat param;
        param.SetAttribut(128, "REF");
        // Number 7 has no row, but the call is traced all the same. When it is read, out still
        // holds "REF" from the read before, and the trace must show an empty value.
        param.SetAttribut(7, "x");
        std::string out;
        param.GetAttribut(128, out);
        param.GetAttribut(7, out);
        long pos = 2;
        const std::string xml = param.XMLFormat(pos);
        // The output is turned away from the log before it is compared, so the file ends with the
        // rendering's lines.
        SetDebugTarget("");
        std::string expected = "CTrPCalcGetInfoFiat::CTrPCalcGetInfoFiat()\n"
                               "CTrPCalcGetInfoFiat::SetAttribut\np_NAttr = 128\np_Value = REF\n"
                               "CTrPCalcGetInfoFiat::SetAttribut\np_NAttr = 7\np_Value = x\n"
                               "CTrPCalcGetInfoFiat::GetAttribut\np_NAttr = 128\np_Value = REF\n"
                               "CTrPCalcGetInfoFiat::GetAttribut\np_NAttr = 7\np_Value = \n"
                               "CTrPCalcGetInfoFiat::XMLFormat\n";
        const char* tags[] = {"NOUVEAU_NUM_HOMOLOGATION_FIAT",
                              "NUM_REFERENCE_FIAT_CALC",
                              "NUM_VER_REFERENCE_FIAT_CALC",
                              "NUM_SOFT_CALC",
                              "NUM_VER_SOFT_CALC",
                              "CODE_HOMOLOGATION",
                              "CODE_ISO",
                              "CODE_OUTIL",
                              "DATE"};
        std::string lines;
        // Builds the trace and the rendering side by side: three trace lines per row, then the
        // row's attribute line. Number 128 belongs to row 1, the one row with a value.
        for (int i = 0; i < 9; ++i) {
            const std::string value = i == 1 ? "REF" : "";
            expected += "i = " + std::to_string(i) + "\nm_SetOfTag[i] = " + tags[i] +
                        "\nm_SetOfValue[i] = " + value + "\n";
            lines += AttributeLine(tags[i], value);
        }
        expected += "l_StrXML = " + lines + "\n";
        EXPECT_EQ(xml, lines);
        EXPECT_EQ(ReadFile(log), expected);
    }
}

TEST(EcuDownload, Kinds117And125DifferOnlyByName) {
    CTrCard a(117), b(125);
    // Both cards get the same values, so any difference in the text can come only from the kind.
    for (CTrCard* card : {&a, &b}) {
        card->GetParam()->SetAttribut(9, "serial");
        card->GetParam()->SetAttribut(100, "frame");
        card->SetAttribut(1, "caller");
    }
    long pos = 2;
    std::string ta = a.XMLFormat(pos), tb = b.XMLFormat(pos);
    // The first 16 characters end just after the closing quote of NAME. The check stops the test
    // if the opening differs, since the text after that point is then reused for the expected card
    // 125.
    ASSERT_EQ(ta.substr(0, 16), "<CARD NAME=\"117\"");
    EXPECT_EQ(tb, "<CARD NAME=\"125\"" + ta.substr(16));
}

} // namespace
