// sesmark_trace_corpus OUTDIR COUNT [SEED] [--small]: records COUNT sessions of
// invented vehicles through the library (as a host does) and keeps each trace
// as OUTDIR/trace-NNNNN.xml, with OUTDIR/manifest.jsonl telling what each one
// holds (VIN, dates, cards, frames, fault list cards, fault codes by ECU and
// family, download results), so that the archive's answers can be checked against it. Sizes
// follow a workshop's mix: mostly a few KB, some hundreds of KB, a few MB;
// --small keeps every trace under about 40 KB. Card dates are spread over two
// years by rewriting each card's DATE_HOUR after recording.
#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Generates a corpus together with its answer key. Each round of main draws a vehicle and a target
// size from one seeded generator, plays a session into the library call by call, and tallies in
// JSON arrays what it sends. The recorded file is then read back from a temporary tool directory,
// given new dates by Redate and written under its own name, while the tallies become one manifest
// line. The setup files must exist before Reattach, and EndTrace must come before the file is
// read. All draws share one sequence, so an added or moved draw changes what follows it for the
// same seed.
const char* const kMakers[] = {"Korvane Sable 1.6", "Miravel Ondine 2.0", "Tessaly Brume 1.2",
                               "Korvane Lisse 1.4 e", "Miravel Cobalt 2.2"};
// A standard VIN contains no Q, so a number that begins with one of these cannot be a real
// vehicle's.
const char* const kVinPrefixes[] = {"QZV", "QZW", "QZX", "QLM"};
const char* const kEcus[] = {"KVR-310", "MXL 7.2", "TRN-44B", "ZPA 9.1", "KVR-315"};
const char* const kFamilies[] = {"Injection", "ABS", "Airbag", "Climatisation", "Boite"};
// Pick weighs all entries alike, so the repeats make about 60% of the downloads OK, 20% KO and 20%
// ABORTED.
const char* const kResults[] = {"OK", "OK", "OK", "KO", "ABORTED"};
// The accents are single ISO-8859-1 bytes. The first text is cut in two because a hex escape
// swallows every hex digit after it: unsplit, the final e would become part of the escape.
const char* const kLabels[] = {"Capteur de pression : tension \xE9lev\xE9"
                               "e",
                               "Circuit ouvert", "Signal incoh\xE9rent",
                               "Temp\xE9rature hors plage", "Communication perdue"};
const char kVinChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";

struct Rng {
    std::mt19937_64 m_Gen;
    explicit Rng(std::uint64_t seed) : m_Gen(seed) {}
    // Gives 0 to n - 1; n is the divisor, so it must be above 0.
    int Below(int n) { return static_cast<int>(m_Gen() % static_cast<std::uint64_t>(n)); }
    template <std::size_t N> const char* Pick(const char* const (&list)[N]) {
        return list[Below(static_cast<int>(N))];
    }
};

void Put(unsigned type, unsigned kind, const std::string& text) {
    Store(type, kind, text.c_str(), 0);
}

// The limit counts characters, not hex pairs. The text starts with three and grows by three until
// it reaches the limit, so it can pass it by two: a limit of 20 gives 21.
std::string Frame(Rng& rng, int bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string f = "7E" + std::string(1, kHex[rng.Below(16)]);
    while (static_cast<int>(f.size()) < bytes) {
        f += ' ';
        f += kHex[rng.Below(16)];
        f += kHex[rng.Below(16)];
    }
    return f;
}

void Frames(Rng& rng, int count) {
    for (int i = 0; i < count; ++i)
        Put(3, 100, Frame(rng, 20 + rng.Below(60)));
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the value of every DATE_HOUR="..." of the cards with a time that
// starts at `start` (seconds since 2025-01-01) and advances a few seconds a card.
std::string Redate(const std::string& trace, long start, Rng& rng, std::string& firstDay) {
    std::string out;
    out.reserve(trace.size());
    const std::string key = "DATE_HOUR=\"";
    std::size_t from = 0;
    long t = start;
    const std::size_t body = trace.find("<CARD ");
    // A trace without cards comes back unchanged and leaves firstDay empty; so does the empty text
    // ReadAll gives for a file it cannot open.
    if (body == std::string::npos)
        return trace;
    out.append(trace, 0, body);
    from = body;
    // Each turn copies up to and including the opening quote, writes the new time, and resumes at
    // the old closing quote, which the next append carries over. An unclosed value ends the loop,
    // and the rest is copied as it stands.
    for (std::size_t at = trace.find(key, from); at != std::string::npos;
         at = trace.find(key, from)) {
        const std::size_t end = trace.find('"', at + key.size());
        if (end == std::string::npos)
            break;
        out.append(trace, from, at + key.size() - from);
        // Days from 2025-01-01 to a civil date.
        long days = t / 86400, secs = t % 86400;
        // Whole years are taken off first, then whole months. With t = 34588800, days is 400 and
        // secs 28800; 2025 takes 365 and January 31, which leaves month 1 and days 4, written as
        // 5/2/2026 8:0:0.
        int year = 2025;
        for (;;) {
            const int length = (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 366 : 365;
            if (days < length)
                break;
            days -= length;
            ++year;
        }
        static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        for (;; ++month) {
            int length = kMonth[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
            if (days < length)
                break;
            days -= length;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%ld/%d/%d %ld:%ld:%ld", days + 1, month + 1, year,
                      secs / 3600, secs / 60 % 60, secs % 60);
        // Only the first card sets the day; later cards may run past midnight without changing it.
        // This form is zero-padded, 2026-02-05, unlike the one in the trace.
        if (firstDay.empty()) {
            char iso[64];
            std::snprintf(iso, sizeof iso, "%04d-%02d-%02ld", year, month + 1, days + 1);
            firstDay = iso;
        }
        out += text;
        from = end;
        t += 5 + rng.Below(40);
    }
    out.append(trace, from, std::string::npos);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: sesmark_trace_corpus OUTDIR COUNT [SEED] [--small]\n";
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const int count = std::atoi(argv[2]);
    std::uint64_t seed = 1;
    bool small = false;
    // Options may come in any order after COUNT. Whatever is not --small is taken as the seed, and
    // a text that is no number gives seed 0.
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--small")
            small = true;
        else
            seed = std::strtoull(argv[i], nullptr, 10);
    }
    const fs::path tool = out / ".tool";
    fs::create_directories(tool / "hist");
    fs::create_directories(tool / "memo");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before Reattach is given the directory.
    std::ofstream(tool / "SETUP.CAD") << "PathTraceHistorise=" << (tool / "hist").string()
                                      << "/\nPathTraceMemorise=" << (tool / "memo").string()
                                      << "/\nPathPreservedFiles=" << tool.string() << "/\n";
    // A history of one slot: every session is recorded as trace1.xml.
    std::ofstream(tool / "Kelvamo.ini")
        << "[FichierFIFO]\nFifoLength=1\n[InfoTrace]\nVersion=3.2\n";
    std::ofstream(tool / "version.txt") << "VSOFTVISU=CORPUS 1.0\n";
    sesmark::Reattach(tool.string() + "/");

    Rng rng(seed);
    std::ofstream manifest(out / "manifest.jsonl", std::ios::binary);
    for (int n = 0; n < count; ++n) {
        // Target size: 80% 4-40 KB, 18% 40-400 KB, 2% 0.4-3 MB.
        const int mix = rng.Below(100);
        // This draw is made for large traces too and then replaced, so --small leaves out only the
        // second draw.
        long target = 4000 + rng.Below(36000);
        if (!small && mix >= 80)
            target = mix < 98 ? 40000 + rng.Below(360000) : 400000 + rng.Below(2600000);
        std::string vin = rng.Pick(kVinPrefixes);
        // The minus 1 keeps the string's terminating zero out of the draw. The prefix gives 3
        // characters and the loop adds 14.
        while (vin.size() < 17)
            vin += kVinChars[rng.Below(sizeof kVinChars - 1)];
        const std::string model = rng.Pick(kMakers);
        nlohmann::json record = {{"vin", vin}, {"model", model}};
        nlohmann::json faults = nlohmann::json::array(), downloads = nlohmann::json::array();
        nlohmann::json faultLists = nlohmann::json::array();
        int cards = 0, frames = 0, contexts = 0;

        NewTrace();
        Put(1, 1, "DEBUT");
        Put(2, 3, "DEBUT");
        Put(3, 6, model);
        Put(2, 3, "FIN");
        Put(2, 11, "DEBUT");
        Put(3, 50, vin);
        Put(2, 11, "FIN");
        Put(2, 12, "DEBUT");
        Put(3, 51, std::to_string(1000 + rng.Below(250000)));
        Put(2, 12, "FIN");
        Put(1, 1, "FIN");
        // The three type 2 pairs above, 3, 11 and 12, are the opening cards; the loop below counts
        // its own.
        cards += 3;
        // An estimate that decides when to stop, not a measured size: 3000 for the opening, 100
        // per frame and a round sum per card. The loop checks it only between commands, so the
        // last one may overshoot the target. The manifest takes its size from the finished text.
        long written = 3000;
        int command = 2;
        while (written < target) {
            const std::string ecu = rng.Pick(kEcus);
            const std::string family = rng.Pick(kFamilies);
            Put(1, static_cast<unsigned>(command), "DEBUT");
            const int f = 5 + rng.Below(46);
            // The frames go in after the command opens and before its card does.
            Frames(rng, f);
            frames += f;
            written += f * 100L;
            // Half of the cards are fault lists (0 to 4), three in ten are measures (5 to 7) and
            // two in ten are downloads (8 and 9).
            const int kind = rng.Below(10);
            if (kind < 5) { // a fault list
                Put(2, 102, "DEBUT");
                Put(3, 12, family);
                Put(3, 19, ecu);
                const int nb = rng.Below(4);
                Put(3, 21, std::to_string(nb));
                // Recorded even when nb is 0, so the manifest also tells of lists that were read
                // and found empty.
                faultLists.push_back({{"ecu", ecu}, {"family", family}, {"faults", nb}});
                std::vector<std::string> codes;
                for (int i = 0; i < nb; ++i) {
                    static const char kSystems[] = "PCBU";
                    char code[8];
                    std::snprintf(code, sizeof code, "%c%04d", kSystems[rng.Below(4)],
                                  rng.Below(3000));
                    // The codes are kept because the same ones are sent again under 116 once the
                    // 23 values are through. With nb = 2 the order is two 18, two 23, two 116, two
                    // 103. Codes are drawn independently, so a list may hold one twice, and the
                    // manifest then does too.
                    codes.push_back(code);
                    Put(3, 18, code);
                    faults.push_back({{"ecu", ecu}, {"family", family}, {"code", code}});
                }
                for (int i = 0; i < nb; ++i)
                    Put(3, 23, rng.Below(2) ? "intermittent" : "permanent");
                for (const std::string& code : codes)
                    Put(3, 116, code);
                // The labels stay out of the manifest: dump throws on text that is not UTF-8, and
                // some of these hold ISO-8859-1 bytes.
                for (int i = 0; i < nb; ++i)
                    Put(3, 103, rng.Pick(kLabels));
                Put(2, 102, "FIN");
                written += 400 + nb * 200;
            } else if (kind < 8) { // parameter measures
                Put(2, 105, "DEBUT");
                Put(3, 12, family);
                for (int i = 0, m = 1 + rng.Below(6); i < m; ++i)
                    Put(3, 31,
                        "Mesure " + std::to_string(i) + " = " + std::to_string(rng.Below(900)));
                Put(3, 19, ecu);
                Put(2, 105, "FIN");
                written += 500;
            } else { // an ECU download
                const std::string result = rng.Pick(kResults);
                Put(2, 117, "DEBUT");
                Put(3, 9, "SN" + std::to_string(rng.Below(99999)));
                Put(3, 12, family);
                Put(3, 19, ecu);
                Put(3, 73, result);
                Put(2, 117, "FIN");
                downloads.push_back({{"ecu", ecu}, {"family", family}, {"result", result}});
                written += 700;
            }
            ++cards;
            if (rng.Below(4) == 0) {
                StoreContexte("ECU", (ecu + " " + family).c_str());
                ++contexts;
            }
            Put(1, static_cast<unsigned>(command), "FIN");
            // Runs through 1 to 53 and wraps: 2 gives 3, 53 gives 1.
            command = command % 53 + 1;
        }
        EndTrace(1);

        std::string firstDay;
        // A day among the first 700 from 2025-01-01, at a time between 08:00:00 and 16:19:59.
        const long start = static_cast<long>(rng.Below(700)) * 86400 + 28800 + rng.Below(30000);
        const std::string trace =
            Redate(ReadAll(tool / "hist" / "trace1.xml"), start, rng, firstDay);
        char name[32];
        std::snprintf(name, sizeof name, "trace-%05d.xml", n);
        std::ofstream(out / name, std::ios::binary) << trace;
        record["file"] = name;
        // Taken after Redate, since the new dates differ in length from the recorded ones.
        record["size"] = trace.size();
        record["cards"] = cards;
        record["frames"] = frames;
        record["contexts"] = contexts;
        record["first_day"] = firstDay;
        record["faults"] = faults;
        record["fault_lists"] = faultLists;
        record["downloads"] = downloads;
        manifest << record.dump() << '\n';
    }
    // Removes the setup files and the last recording, so that OUTDIR keeps only the traces and the
    // manifest.
    fs::remove_all(tool);
    return 0;
}
