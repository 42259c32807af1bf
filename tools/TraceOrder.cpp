/*
 * Reduces the read-ahead entries to command starts, cards and contexts, each paired with its
 * command number, its card type or 0; other kinds are skipped inside the loop.
 */
#include "TraceOrder.h"

namespace cli {

bool TraceOrder::Next(Item& item) {
    using sesmark::EntryKind;
    while (m_Reader.Next(m_Entry)) {
        const sesmark::Entry& e = m_Entry;
        if (e.kind == EntryKind::CommandStart) {
            item = {e.kind, e.command};
            return true;
        }
        if (e.kind == EntryKind::Card) {
            item = {e.kind, e.card.type};
            return true;
        }
        if (e.kind == EntryKind::Context) {
            item = {e.kind, 0};
            return true;
        }
    }
    return false;
}

} // namespace cli
