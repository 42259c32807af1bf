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

void CardPool::Give(std::unique_ptr<CTrElmt> element) {
    if (!element || element->GetType() != 2)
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
