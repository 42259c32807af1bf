// The sessions the benchmark records, each made in full before any timing
// starts: the list of host calls a session makes, in order, with every text
// at hand, as a host has them. Two shapes:
//   - the realistic mix: what a workshop's diagnosis records (the shape of the
//     demo sessions and of the corpus generator): each card in a command of
//     its own, 0 to 3 short frames (12 to 80 characters) before it, the card
//     kinds of a diagnosis (fault lists, measured values, data sets, ECU
//     downloads, VIN entries, menus) and a context note after one card in
//     four: about 575 bytes a card. The targets apply to this shape.
//   - long frames: one command of measured-parameter cards with four frames
//     of 600 characters each (about 2.8 KB a card), kept for continuity with
//     earlier runs.
#pragma once

#include <deque>
#include <random>
#include <string>
#include <vector>

// Communication frames of one length (hexadecimal bytes as the host passes
// them), made once and handed out in turn.
class FramePool {
public:
    FramePool(std::mt19937& random, std::size_t length);
    const std::string& Next() { return m_Frames[m_Next++ % m_Frames.size()]; }
    void Restart() { m_Next = 0; }

private:
    std::vector<std::string> m_Frames;
    std::size_t m_Next = 0;
};

// The measured values a session shows, made once: the host has them at hand,
// their making is no part of recording.
class ValuePool {
public:
    explicit ValuePool(std::mt19937& random);
    const std::string& Family(int index) const {
        return m_Families[static_cast<std::size_t>(index) % m_Families.size()];
    }
    const std::string& Value(int index) const {
        return m_Values[static_cast<std::size_t>(index) % m_Values.size()];
    }

private:
    std::vector<std::string> m_Families;
    std::vector<std::string> m_Values;
};

enum class Shape { kRealistic, kLongFrames };

// The name every line of the table gives the shape.
const char* ShapeName(Shape shape);

struct HostCall {
    enum Kind : unsigned char { kStore, kContext };
    Kind kind;
    unsigned type = 0;            // Store: element kind
    unsigned code = 0;            // Store: command number, card type or attribute number
    const char* text;             // Store: the text; a context: its name
    const char* second = nullptr; // a context: its text
};

class SessionScript {
public:
    // cards cards of the shape; dataSetFile is the file a data-set card names
    // (the host's, written before the session), seed the random sequence.
    SessionScript(Shape shape, int cards, const std::string& dataSetFile, unsigned seed);

    Shape shape() const { return m_Shape; }
    int Cards() const { return m_Cards; }
    const std::vector<HostCall>& Calls() const { return m_Calls; }
    // Makes every call of the session through the library, NewTrace and
    // EndTrace aside. With fins, the seconds each card's "FIN" took are added
    // there (two clock reads a card that a timed session does not make).
    void Run(std::vector<double>* fins = nullptr) const;

private:
    const char* Keep(std::string text);
    void Store(unsigned type, unsigned code, const char* text);
    void Context(const char* name, const char* text);
    void MakeRealistic(const std::string& dataSetFile, unsigned seed);
    void MakeLongFrames(unsigned seed);

    Shape m_Shape;
    int m_Cards;
    std::vector<HostCall> m_Calls;
    std::deque<std::string> m_Texts; // every text a call points to
};
