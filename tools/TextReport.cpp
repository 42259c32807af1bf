/*
 * Renders a trace as indented plain text on the stream given at construction. Begin writes the
 * title and opens the header section, Add writes one entry per call, and End closes the report.
 * Two flags carry the state between calls of Add: one records that the body heading is out, the
 * other that a command is open, which sets the indent of what follows. Entries are written as they
 * come, so the caller must pass them in trace order.
 */
#include "TextReport.h"

#include "Common.h"
#include "ReaderOutput.h"

namespace cli {

void TextReport::Begin(const std::string& title, const std::string& path) {
    m_Out << "Trace " << ShownPath(title) << '\n';
    if (!path.empty() && path != title)
        m_Out << "file: " << ShownPath(path) << '\n';
    m_Out << "\nheader\n";
}

void TextReport::Card(const sesmark::Card& card, const std::string& indent) {
    const sesmark::CardClass* cls = sesmark::FindCardClass(card.type);
    m_Out << indent << "card " << card.type;
    if (cls != nullptr)
        m_Out << " (" << cls->label << ')';
    // Trimmed first, so that a date of nothing but blanks counts as absent.
    const std::string date = TrimRight(card.dateHour);
    if (!date.empty())
        m_Out << "  " << ShownText(date);
    m_Out << "  [line " << card.line << "]\n";
    const std::string inner = indent + "  ";
    if (!card.caller.empty())
        m_Out << inner << "caller: " << ShownText(card.caller) << '\n';
    if (!card.recipient.empty())
        m_Out << inner << "recipient: " << ShownText(card.recipient) << '\n';
    for (const sesmark::Parameter& p : card.parameters) {
        if (p.value.empty())
            continue; // rows of the card the session never set
        m_Out << inner << ShownText(p.tag);
        // A negative number marks a parameter without one; 0 is shown as "(0)".
        if (p.number >= 0)
            m_Out << " (" << p.number << ")";
        m_Out << ": " << ShownText(p.value) << '\n';
    }
    for (const std::string& s : card.status)
        if (!s.empty())
            m_Out << inner << "status: " << ShownText(s) << '\n';
    // Frames are numbered from 1: card.frames[0] is shown as "frame 1".
    for (std::size_t i = 0; i < card.frames.size(); ++i)
        m_Out << inner << "frame " << i + 1 << ": " << ShownText(card.frames[i]) << '\n';
}

void TextReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    if (e.kind == EntryKind::HeaderBlock) {
        m_Out << "  " << BlockLabel(e.block.tag) << '\n';
        for (const sesmark::Attribute& a : e.block.attributes) {
            const std::string value = TrimRight(a.value);
            if (!value.empty())
                m_Out << "    " << ShownText(a.name) << ": " << ShownText(value) << '\n';
        }
        return;
    }
    // The first entry that is neither a header block nor a problem opens the body. A problem met
    // before that stays under the header.
    if (!m_InBody && e.kind != EntryKind::Problem) {
        m_Out << "\nbody\n";
        m_InBody = true;
    }
    // Taken before the switch changes the flag, so a command's own lines are written with a fixed
    // indent of two.
    const std::string indent = m_InCommand ? "    " : "  ";
    switch (e.kind) {
    case EntryKind::CommandStart:
        m_Out << "  command " << e.command << '\n';
        m_InCommand = true;
        break;
    case EntryKind::CommandEnd:
        m_Out << "  end of command " << e.command << (e.endSeen ? "" : " (no end tag)") << '\n';
        m_InCommand = false;
        break;
    case EntryKind::Card:
        Card(e.card, indent);
        break;
    case EntryKind::Context:
        m_Out << indent << "context " << ShownText(e.context.name) << ": "
              << ShownText(e.context.text) << '\n';
        break;
    case EntryKind::Problem:
        m_Out << indent << "problem at line " << e.problem.line << ": "
              << sesmark::ProblemKindName(e.problem.kind) << ": " << ShownText(e.problem.message)
              << '\n';
        break;
    // Header blocks have returned above; a kind without a case prints nothing, yet it has opened
    // the body.
    default:
        break;
    }
}

void TextReport::End() {
    if (!m_InBody)
        m_Out << "\nbody\n  (empty)\n";
}

} // namespace cli
