/*
 * Builds a benchmark session as a flat list of host calls, then plays that list through the
 * library. The constructor runs one of two generators, which first fill pools of texts from a
 * seeded random sequence and then append calls that pick from them. A call holds bare pointers,
 * either to static strings or to texts owned by m_Texts, so the script must outlive any use of its
 * calls. Run makes no text and changes nothing in the script, so one script can be recorded round
 * after round.
 */
#include "SessionScript.h"

#include <sesmark/sesmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// A frame of the given length, hexadecimal bytes separated by blanks.
std::string HexFrame(std::mt19937& random, std::size_t length) {
    // The loop adds whole bytes and may overshoot by one character, which the resize cuts. Length
    // 4 grows through "AB " to "AB CD" and ends as "AB C"; length 600 ends with a blank.
    static const char kHex[] = "0123456789ABCDEF";
    std::string f;
    f.reserve(length);
    while (f.size() < length) {
        f += kHex[random() % 16];
        f += kHex[random() % 16];
        if (f.size() < length)
            f += ' ';
    }
    f.resize(length);
    return f;
}

// What a diagnosis names: invented ECUs and families, the texts of its fault
// lists and measures.
const char* const kEcus[] = {"KVR-310", "MXL 7.2", "TRN-44B", "ZPA 9.1", "KVR-315"};
const char* const kFamilies[] = {"Injection", "ABS", "Airbag", "Climatisation", "Boite"};
const char* const kCharacters[] = {"intermittent", "permanent"};
// ASCII only: libxml2 hands texts over in UTF-8 and the other readers as the
// file's bytes, and the readers' checksums must agree.
const char* const kLabels[] = {"Capteur de pression : tension elevee", "Circuit ouvert",
                               "Signal incoherent", "Temperature hors plage",
                               "Communication perdue"};
const char* const kMeasures[] = {"Engine speed", "Coolant temperature", "Battery voltage",
                                 "Rail pressure", "Intake air temperature"};
// "OK" is listed three times so that an even draw from five gives it three times in five.
const char* const kResults[] = {"OK", "OK", "OK", "KO", "ABORTED"};
// VINs do not use I, O and Q, so the set leaves them out.
const char kVinChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";

} // namespace

FramePool::FramePool(std::mt19937& random, std::size_t length) {
    // 257 is prime, so cards taking four frames each do not fall into a short cycle: card 64 gets
    // frames 256, 0, 1 and 2.
    for (int i = 0; i < 257; ++i)
        m_Frames.push_back(HexFrame(random, length));
}

ValuePool::ValuePool(std::mt19937& random) {
    for (int i = 0; i < 17; ++i)
        m_Families.push_back("FAMILY " + std::to_string(i));
    // 17 and 1009 share no factor, so a card index used for both lists repeats a family and value
    // pair only after 17153 cards.
    for (int i = 0; i < 1009; ++i)
        m_Values.push_back(std::to_string(random() % 100000) + " rpm");
}

// ProfileMode also compares its shape argument with this text, so a new wording changes what it
// accepts.
const char* ShapeName(Shape shape) {
    return shape == Shape::kRealistic ? "realistic mix" : "long frames";
}

SessionScript::SessionScript(Shape shape, int cards, const std::string& dataSetFile, unsigned seed)
    : m_Shape(shape), m_Cards(cards) {
    if (shape == Shape::kRealistic)
        MakeRealistic(dataSetFile, seed);
    else
        MakeLongFrames(seed);
}

const char* SessionScript::Keep(std::string text) {
    // A deque leaves its elements in place when it grows at the end, so pointers handed out
    // earlier stay valid. A vector would move the strings, and short texts stored inside the
    // string objects would move with them.
    m_Texts.push_back(std::move(text));
    return m_Texts.back().c_str();
}

void SessionScript::Store(unsigned type, unsigned code, const char* text) {
    m_Calls.push_back({HostCall::kStore, type, code, text});
}

void SessionScript::Context(const char* name, const char* text) {
    m_Calls.push_back({HostCall::kContext, 0, 0, name, text});
}

void SessionScript::Run(std::vector<double>* fins) const {
    using Clock = std::chrono::steady_clock;
    // Only the "FIN" of a card (type 2) is timed, not that of a command (type 1). The leading ::
    // reaches the library's Store, which the member of the same name hides.
    for (const HostCall& call : m_Calls) {
        if (call.kind == HostCall::kContext) {
            StoreContexte(call.text, call.second);
        } else if (fins != nullptr && call.type == 2 && std::strcmp(call.text, "FIN") == 0) {
            const auto t0 = Clock::now();
            ::Store(call.type, call.code, call.text, 0);
            fins->push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        } else {
            ::Store(call.type, call.code, call.text, 0);
        }
    }
}

void SessionScript::MakeRealistic(const std::string& dataSetFile, unsigned seed) {
    // Every choice draws from this one generator, so adding, removing or moving a draw changes all
    // that follows it for the same seed.
    std::mt19937 random(seed);
    const auto Below = [&random](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    // The texts a diagnosis repeats are kept once, as a host keeps them.
    std::vector<const char*> frames;
    for (int i = 0; i < 509; ++i) {
        // "7E8 07 59 02 ...": an address, then bytes; 12 to 80 characters.
        std::string frame = "7E" + std::string(1, "08"[Below(2)]);
        const std::size_t length = 12 + static_cast<std::size_t>(Below(69));
        // The address takes 3 characters and the blank 1: a length of 12 leaves 8 for the bytes,
        // "AB CD EF". The minimum of 12 keeps this unsigned subtraction from wrapping.
        frame += ' ' + HexFrame(random, length - frame.size() - 1);
        frames.push_back(Keep(frame));
    }
    std::vector<const char*> values, codes, serials;
    for (int i = 0; i < 1013; ++i) {
        values.push_back(Keep(std::string(kMeasures[Below(5)]) + " " + std::to_string(Below(9000)) +
                              "." + std::to_string(Below(10))));
        char code[8];
        std::snprintf(code, sizeof code, "%c%04d", "PCBU"[Below(4)], Below(3000));
        codes.push_back(Keep(code));
        serials.push_back(Keep("SN" + std::to_string(Below(99999))));
    }
    std::vector<const char*> vins, contexts;
    for (int i = 0; i < 97; ++i) {
        std::string vin = "QZW";
        // Fourteen characters follow the prefix; the - 1 keeps the array's closing null out of the
        // draw.
        while (vin.size() < 17)
            vin += kVinChars[Below(sizeof kVinChars - 1)];
        vins.push_back(Keep(vin));
    }
    // The order matters: the context of a card is found at ecu * 5 + family, so ECU 2 with family
    // 3 is entry 13, "TRN-44B Climatisation". Both arrays must keep five entries.
    for (const char* ecu : kEcus)
        for (const char* family : kFamilies)
            contexts.push_back(Keep(std::string(ecu) + " " + family));
    const char* const dataSet = Keep(dataSetFile);
    const char* const noFault[] = {"0", "1", "2", "3"};

    int command = 1;
    for (int card = 0; card < m_Cards; ++card) {
        const int ecu = Below(5), family = Below(5);
        Store(1, static_cast<unsigned>(command), "DEBUT");
        for (int f = Below(4); f > 0; --f)
            Store(3, 100, frames[static_cast<std::size_t>(Below(509))]);
        // The limits below are cumulative: 30% fault lists, 30% measured values, 10% data sets,
        // 12% downloads, 8% VINs and 10% menus.
        const int kind = Below(100);
        const auto Pick = [&](const std::vector<const char*>& list) {
            return list[static_cast<std::size_t>(Below(static_cast<int>(list.size())))];
        };
        if (kind < 30) { // a fault list
            const int faults = Below(4);
            Store(2, 102, "DEBUT");
            Store(3, 12, kFamilies[family]);
            Store(3, 19, kEcus[ecu]);
            Store(3, 21, noFault[faults]);
            // The drawn codes are kept because attributes 18 and 116 must carry the same ones in
            // the same order. Each attribute is stored for all faults before the next: two faults
            // make 5 fixed calls and 4 passes of 2, 13 in all. A code can occur twice.
            std::vector<const char*> found;
            for (int i = 0; i < faults; ++i)
                found.push_back(Pick(codes));
            for (const char* code : found)
                Store(3, 18, code);
            for (int i = 0; i < faults; ++i)
                Store(3, 23, kCharacters[Below(2)]);
            for (const char* code : found)
                Store(3, 116, code);
            for (int i = 0; i < faults; ++i)
                Store(3, 103, kLabels[Below(5)]);
            Store(2, 102, "FIN");
        } else if (kind < 60) { // measured values
            Store(2, 105, "DEBUT");
            Store(3, 12, kFamilies[family]);
            Store(3, 31, Pick(values));
            Store(3, 19, kEcus[ecu]);
            Store(2, 105, "FIN");
        } else if (kind < 70) { // a data set, the host's file copied into the history
            Store(2, 106, "DEBUT");
            Store(3, 12, kFamilies[family]);
            Store(3, 32, dataSet);
            Store(2, 106, "FIN");
        } else if (kind < 82) { // an ECU download
            Store(2, 117, "DEBUT");
            Store(3, 9, Pick(serials));
            Store(3, 12, kFamilies[family]);
            Store(3, 19, kEcus[ecu]);
            Store(3, 73, kResults[Below(5)]);
            Store(2, 117, "FIN");
        } else if (kind < 90) { // the VIN read or typed
            Store(2, 11, "DEBUT");
            Store(3, 50, Pick(vins));
            Store(2, 11, "FIN");
        } else { // a menu
            Store(2, 1, "DEBUT");
            Store(3, 1, "diag.sgml");
            Store(3, 2, noFault[Below(4)]);
            Store(3, 5, "ENTER");
            Store(2, 1, "FIN");
        }
        if (Below(4) == 0)
            Context("ECU", contexts[static_cast<std::size_t>(ecu * 5 + family)]);
        Store(1, static_cast<unsigned>(command), "FIN");
        // Command numbers run from 1 to 53 and then start again at 1.
        command = command % 53 + 1;
    }
}

void SessionScript::MakeLongFrames(unsigned seed) {
    // The same calls, frames and values as the benchmark's earlier runs made.
    std::mt19937 random(seed);
    // The frames must be made before the values, since both pools draw from the same generator.
    FramePool framePool(random, 600);
    const ValuePool valuePool(random);
    std::vector<const char*> frames, families, values, contexts;
    for (int i = 0; i < 257; ++i)
        frames.push_back(Keep(framePool.Next()));
    for (int i = 0; i < 17; ++i)
        families.push_back(Keep(valuePool.Family(i)));
    for (int i = 0; i < 1009; ++i)
        values.push_back(Keep(valuePool.Value(i)));
    for (int i = 0; i < 1000; ++i)
        contexts.push_back(Keep("context " + std::to_string(i)));
    const auto At = [](const std::vector<const char*>& list, std::size_t i) {
        return list[i % list.size()];
    };
    std::size_t frame = 0;
    Store(1, 12, "DEBUT");
    for (int card = 0; card < m_Cards; ++card) {
        const auto n = static_cast<std::size_t>(card);
        // Cards 99, 199 and so on get a context before their frames, taking contexts 0, 1 and
        // onwards; a session under 100 cards has none.
        if (card % 100 == 99)
            Context("ECU", At(contexts, n / 100));
        for (int f = 0; f < 4; ++f)
            Store(3, 100, At(frames, frame++));
        Store(2, 105, "DEBUT");
        Store(3, 12, At(families, n));
        Store(3, 31, At(values, n));
        Store(3, 19, "ECU MOTEUR");
        Store(2, 105, "FIN");
    }
    Store(1, 12, "FIN");
}
