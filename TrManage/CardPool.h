// Cards the writer has written, kept one per kind and handed out again emptied:
// a session records thousands of cards of a few kinds, and a kept card brings
// its parameter and the room its values took, instead of a dozen allocations
// and releases each time. Written command brackets are kept too, a few of
// them: every card comes between two.
#pragma once

#include "TrManage/CTrCard.h"
#include "TrManage/CTrCmd.h"

#include <array>
#include <memory>
#include <vector>

class CTrElmt;

class CardPool {
public:
    // A card of that kind (validated as CTrCard does), empty, as the recorder
    // starts one: the one kept for the kind, else a new one.
    std::unique_ptr<CTrCard> Take(int kind);
    // A command bracket of that phase (see CTrCmd): a kept one, else a new one.
    std::unique_ptr<CTrCmd> TakeCommand(const int& phase);
    // Keeps a written card, emptied, when none of its kind is kept, and a
    // command while fewer than kKeptCommands are kept; anything else is
    // destroyed.
    void Give(std::unique_ptr<CTrElmt> element);

private:
    // One slot for each valid kind (1 to 20, 100 to 141) and one for kind 0.
    static constexpr std::size_t kSlots = 1 + 20 + 42;
    static std::size_t SlotOf(int validKind);
    std::array<std::unique_ptr<CTrCard>, kSlots> m_Cards;
    // The recorder hands over a command and writes it at once: one or two wait
    // at a time.
    static constexpr std::size_t kKeptCommands = 4;
    std::vector<std::unique_ptr<CTrCmd>> m_Commands;
};
