#include "JsonReport.h"

#include "Common.h"
#include "EntryJson.h"

namespace cli {

void JsonReport::Begin(const std::string& title, const std::string& path) {
    const nlohmann::json head = {{"schema_version", kJsonSchemaVersion},
                                 {"title", Latin1ToUtf8(title)},
                                 {"path", Latin1ToUtf8(path)}};
    std::string text = JsonDump(head);
    text.pop_back(); // the closing brace: the entries follow
    m_Out << text << ",\"entries\":[";
}

void JsonReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    nlohmann::json item;
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        item = BlockJson(e.block);
        item["kind"] = "header_block";
        ++m_Blocks;
        break;
    case EntryKind::CommandStart:
        item = {{"kind", "command_start"}, {"command", e.command}, {"offset", e.offset}};
        ++m_Commands;
        break;
    case EntryKind::CommandEnd:
        item = {{"kind", "command_end"},
                {"command", e.command},
                {"end_seen", e.endSeen},
                {"offset", e.offset}};
        break;
    case EntryKind::Card:
        item = CardJson(e.card, e.command, true);
        item["kind"] = "card";
        ++m_Cards;
        m_Frames += e.card.frames.size();
        break;
    case EntryKind::Context:
        item = ContextJson(e.context, e.command);
        item["kind"] = "context";
        ++m_Contexts;
        break;
    case EntryKind::Problem:
        item = ProblemJson(e.problem);
        item["kind"] = "problem";
        ++m_Problems;
        break;
    default:
        return;
    }
    m_Out << (m_First ? "\n" : ",\n") << JsonDump(item);
    m_First = false;
}

void JsonReport::End() {
    const nlohmann::json summary = {{"header_blocks", m_Blocks}, {"commands", m_Commands},
                                    {"cards", m_Cards},          {"frames", m_Frames},
                                    {"contexts", m_Contexts},    {"problems", m_Problems}};
    m_Out << "\n],\"summary\":" << summary.dump() << "}\n";
}

} // namespace cli
