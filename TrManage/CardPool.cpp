#include "TrManage/CardPool.h"

std::size_t CardPool::SlotOf(int validKind) {
    if (validKind >= 100)
        return static_cast<std::size_t>(validKind - 100 + 21);
    return static_cast<std::size_t>(validKind); // 0 to 20
}

std::unique_ptr<CTrCard> CardPool::Take(int kind) {
    std::unique_ptr<CTrCard>& kept = m_Cards[SlotOf(CTrCard::ValidateCardKind(kind))];
    if (!kept)
        return std::make_unique<CTrCard>(kind);
    return std::move(kept);
}

std::unique_ptr<CTrCmd> CardPool::TakeCommand(const int& phase) {
    if (m_Commands.empty())
        return std::make_unique<CTrCmd>(phase);
    std::unique_ptr<CTrCmd> command = std::move(m_Commands.back());
    m_Commands.pop_back();
    command->Renew(phase);
    return command;
}

void CardPool::Give(std::unique_ptr<CTrElmt> element) {
    if (!element)
        return;
    if (element->GetType() == 1) {
        // Type 1 is the command and nothing else.
        if (m_Commands.size() < kKeptCommands) {
            if (m_Commands.capacity() == 0)
                m_Commands.reserve(kKeptCommands);
            m_Commands.emplace_back(static_cast<CTrCmd*>(element.release()));
        }
        return;
    }
    if (element->GetType() != 2)
        return;
    // Type 2 is the card and nothing else.
    auto* card = static_cast<CTrCard*>(element.get());
    std::unique_ptr<CTrCard>& slot = m_Cards[SlotOf(card->GetKind())];
    if (!slot) {
        // Emptied now: a kept card holds no frames while it waits.
        card->Empty();
        element.release();
        slot.reset(card);
    }
}
