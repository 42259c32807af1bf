// Traces whose lines end in CR LF, as a Windows host writes them in text mode,
// read by every reader of the library exactly as their LF twins: the public
// reader, replay, print, the vehicle data of stored traces, and the two line
// rewriters, which keep the file's CR LF. The same for a workplace block that
// the point-of-sale record rewrote with every value whole (longer than the
// recorder writes it): whole for every reader.
#include "TestSupport.h"

#include <sesmark/InfoPointDeVente.h>
#include <sesmark/reader.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const std::string kFixtures = std::string(SESMARK_TEST_FIXTURES) + "/";

std::string Lf(const std::string& bytes) {
    std::string lf;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            lf += bytes[i];
    return lf;
}

// Every line feed of the text has its carriage return.
bool AllWithCrlf(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    return true;
}

// What the public reader hands out, without the byte offsets and lengths that
// differ with the line ends; whether each block is whole instead.
std::string PublicReader(const std::string& path) {
    using namespace sesmark;
    std::string text;
    TraceReader reader(path);
    Entry e;
    while (reader.Next(e)) {
        text += std::to_string(static_cast<int>(e.kind)) + " in " + std::to_string(e.command);
        switch (e.kind) {
        case EntryKind::HeaderBlock:
            text += " " + e.block.tag + (e.block.length == e.block.expectedLength ? " whole" : "");
            for (const Attribute& a : e.block.attributes)
                text += " " + a.name + "=[" + a.value + "]";
            break;
        case EntryKind::Card:
            text += " card " + std::to_string(e.card.type) + " " + e.card.caller + "|" +
                    e.card.recipient + "|" + e.card.dateHour + " line " +
                    std::to_string(e.card.line);
            for (const Parameter& p : e.card.parameters)
                text += " " + p.tag + "(" + std::to_string(p.number) + ")=[" + p.value + "]";
            for (const std::string& s : e.card.status)
                text += " status=[" + s + "]";
            break;
        case EntryKind::Frame:
            text += " frame=[" + e.frame + "]";
            break;
        case EntryKind::Context:
            text += " " + e.context.name + "=[" + e.context.text + "]";
            break;
        case EntryKind::Problem:
            text += std::string(" problem ") + ProblemKindName(e.problem.kind) + ": " +
                    e.problem.message;
            break;
        default:
            break;
        }
        text += "\n";
    }
    return text;
}

// The parameter values of the current card, as Play hands them to a host.
std::string PlayedValues() {
    std::string text;
    for (int n = 0; n <= 200; ++n) {
        char* value = nullptr;
        if (Play(E_TrElement(3), E_Parametrer(n), reinterpret_cast<char*>(&value)) == 1) {
            text += " " + std::to_string(n) + "=[" + (value != nullptr ? value : "") + "]";
            delete[] value;
        }
    }
    return text;
}

// What a host replaying a trace asks for, in document order: each command
// (element 1) and each card (element 2, with its type).
std::vector<std::pair<int, int>> ReplaySteps(const std::string& path) {
    std::vector<std::pair<int, int>> steps;
    sesmark::TraceReader reader(path);
    reader.SetFrameEntries(false);
    sesmark::Entry e;
    while (reader.Next(e)) {
        if (e.kind == sesmark::EntryKind::CommandStart)
            steps.emplace_back(1, e.command);
        else if (e.kind == sesmark::EntryKind::Card)
            steps.emplace_back(2, e.card.type);
    }
    return steps;
}

// A replay: the version answer, then every command and card as the host asks
// for them, with each card's values.
std::string Replay(const std::string& path, const std::vector<std::pair<int, int>>& steps) {
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    const std::string file = path.substr(dir.size());
    std::string text = "simulate " + std::to_string(Simulate(file.c_str(), dir.c_str())) + "\n";
    for (auto [element, kind] : steps) {
        const int answer = Play(E_TrElement(element), kind, "DEBUT");
        text += std::to_string(element) + " " + std::to_string(kind) + " " +
                std::to_string(answer) + (element == 2 ? PlayedValues() : "") + "\n";
    }
    int none = 0;
    text += "then " + std::to_string(Play(E_TrElement(1), none, "DEBUT")) + "\n";
    EndSimulate();
    return text;
}

// A print of the trace as memo slot 3: the information functions, then the
// kinds of the elements with the cards' values.
std::string PrintOf(const std::string& path, const TempToolDir& tool) {
    WriteFile(tool.Memo() + "traceS3.xml", ReadFile(path));
    std::string text = "print " + std::to_string(Print(3, 0)) + "\n";
    std::string s[13];
    GetInfoMemo(s[0], s[1], s[2], s[3], s[4]);
    GetInfoTrace(s[5], s[6]);
    for (int i = 0; i < 7; ++i)
        text += "[" + s[i] + "]";
    GetInfoClient(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10]);
    for (int i = 0; i < 11; ++i)
        text += "[" + s[i] + "]";
    GetInfoVehicle(s[0], s[1], s[2], s[3]);
    for (int i = 0; i < 4; ++i)
        text += "[" + s[i] + "]";
    GetInfoPdV(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12]);
    for (int i = 0; i < 13; ++i)
        text += "[" + s[i] + "]";
    text += "\n";
    for (int kind; (kind = GetInfoDiag()) != 0;) {
        text += "element " + std::to_string(kind);
        if (kind == 2)
            text += " card " + std::to_string(GiveCardType()) + PlayedValues();
        text += "\n";
    }
    EndPrint();
    return text;
}

std::string VehicleData(const std::string& path) {
    std::string type, date, vin, km, typeAlone;
    const int read = GetTraceInfoVehicule(path, type, date, vin, km);
    const int readType = GetTraceInfoTypeVehicule(path, typeAlone);
    return std::to_string(read) + " " + std::to_string(readType) + " [" + type + "][" + date +
           "][" + vin + "][" + km + "][" + typeAlone + "]";
}

// A rewrite's answer and the file it leaves, in LF (a CR LF file must keep
// CR LF on every line) with what the public reader reads of it.
std::string Rewritten(const std::string& path, int answer) {
    const std::string bytes = ReadFile(path);
    const bool crlf = bytes.find("\r\n") != std::string::npos;
    return std::to_string(answer) + (crlf && !AllWithCrlf(bytes) ? " LINE ENDS MIXED" : "") + "\n" +
           Lf(bytes) + "\n" + PublicReader(path);
}

std::string VehicleRewrite(const std::string& path) {
    return Rewritten(path, SetTraceInfoVehicule(path, "QZXKLM00999888777", "02/03/2021", "123456"));
}

std::string WorkplaceRewrite(const std::string& path) {
    InfoPointDeVente pdv;
    pdv.SetCorporateName("Atelier Brenwick des Quatre Vents");
    pdv.SetAddress("3 chemin du Moulin");
    pdv.SetZipCode("38000");
    pdv.SetPOBox("BP 12");
    pdv.SetCity("Grenoble");
    pdv.SetInterlocutor("Jo Ferrand");
    pdv.SetPrefixNumberCountry("+33");
    pdv.SetPhoneNumber("0476000000");
    pdv.SetFaxNumber("0476000001");
    pdv.SetCountry("France");
    pdv.SetLanguage("fr");
    return Rewritten(path, pdv.SauveGarder_Trace(path));
}

struct Reader {
    const char* name;
    std::function<std::string(const std::string& path, const TempToolDir& tool)> read;
};

const Reader kReaders[] = {
    {"public reader", [](const std::string& p, const TempToolDir&) { return PublicReader(p); }},
    {"replay", [](const std::string& p,
                  const TempToolDir& tool) { return Replay(p, ReplaySteps(tool.Path("lf.xml"))); }},
    {"print", [](const std::string& p, const TempToolDir& tool) { return PrintOf(p, tool); }},
    {"vehicle data", [](const std::string& p, const TempToolDir&) { return VehicleData(p); }},
    {"vehicle rewrite", [](const std::string& p, const TempToolDir&) { return VehicleRewrite(p); }},
    {"workplace rewrite",
     [](const std::string& p, const TempToolDir&) { return WorkplaceRewrite(p); }},
};

struct Twins {
    const char* lf;   // under tests/fixtures/
    const char* crlf; // its CR LF twin, committed for the readers outside this
                      // suite; null: made here by conversion
};

const Twins kTwins[] = {
    {"readers/demo-diagnosis.xml", "line-ends/diagnosis-crlf.xml"},
    // The workplace block as the point-of-sale record rewrites a stored
    // trace: post-office box, dialling prefix and country filled, a trade
    // name of 33 characters kept whole.
    {"line-ends/workplace-long.xml", "line-ends/workplace-long-crlf.xml"},
    // The same rewrite made by the point-of-sale record itself.
    {"info/workplace_rewritten.xml", nullptr},
};

TEST(LineEnds, EveryReaderReadsACrlfTraceAsItsLfTwin) {
    for (const Twins& twins : kTwins) {
        const std::string lf = ReadFile(kFixtures + twins.lf);
        ASSERT_FALSE(lf.empty()) << twins.lf;
        const std::string crlf = twins.crlf ? ReadFile(kFixtures + twins.crlf) : WithCrlf(lf);
        ASSERT_EQ(crlf, WithCrlf(lf)) << twins.crlf << " is not the CR LF twin of " << twins.lf;
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(twins.lf) + ", " + reader.name);
            TempToolDir tool;
            tool.Write("lf.xml", lf);
            tool.Write("crlf.xml", crlf);
            const std::string fromLf = reader.read(tool.Path("lf.xml"), tool);
            const std::string fromCrlf = reader.read(tool.Path("crlf.xml"), tool);
            EXPECT_EQ(fromCrlf, fromLf);

            // Both are read whole: no problem, every block whole.
            EXPECT_EQ(fromLf.find(" problem "), std::string::npos) << fromLf;
            EXPECT_EQ(fromLf.find("LINE ENDS MIXED"), std::string::npos);
        }
    }
}

// The workplace block rewritten with every value whole is sound at its own
// length; a value shorter than its field, or a line of another name, makes it
// damaged again. Other blocks are never rewritten with wider values.
TEST(LineEnds, ALongWorkplaceBlockIsWholeAtTheLengthOfItsValues) {
    using namespace sesmark;
    const std::string lf = ReadFile(kFixtures + "line-ends/workplace-long.xml");
    std::string shortened = lf;
    shortened.erase(shortened.find(" TEL=\"0478000000 ") + 16, 1); // a telephone of 29
    std::string misnamed = lf;
    misnamed.replace(misnamed.find("POSTBOX="), 7, "POSTBIX");
    std::string vehicle = lf;
    vehicle.insert(vehicle.find("KM=\"84250 ") + 4, "1"); // a mileage of 31
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t expected; // the workplace block's sound length
        bool workplaceWhole;
        bool lengthProblem;
    };
    const Case cases[] = {
        {"as rewritten", lf, 759, true, false},
        {"with CR LF", WithCrlf(lf), 759 + 13, true, false},
        {"a value one short of its field", shortened, 667 - 1, false, true},
        {"a line of another name", misnamed, 667 - 1, false, true},
        {"a wider value in the vehicle block", vehicle, 759, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempToolDir tool;
        tool.Write("t.xml", c.bytes);
        TraceReader reader(tool.Path("t.xml"));
        Entry e;
        bool seen = false, lengthProblem = false;
        while (reader.Next(e)) {
            if (e.kind == EntryKind::HeaderBlock && e.block.tag == "WORKPLACE") {
                seen = true;
                EXPECT_EQ(e.block.expectedLength, c.expected);
                EXPECT_EQ(e.block.length == e.block.expectedLength, c.workplaceWhole);
            }
            lengthProblem = lengthProblem || (e.kind == EntryKind::Problem &&
                                              e.problem.kind == ProblemKind::BlockLength);
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(lengthProblem, c.lengthProblem);
    }
}

} // namespace
