/*
 * Writes a trace report as one JSON object, entry by entry. Begin opens the object and its entries
 * array, Add appends one object per entry of a known kind and keeps the totals, and End closes the
 * array and writes the totals after it. The calls must come in that order, since each leaves the
 * writer inside the container the next one needs.
 */
#include "JsonReport.h"

#include "EntryJson.h"
#include "PathText.h"

namespace cli {

void JsonReport::Begin(const std::string& title, const std::string& path) {
    m_Json.BeginObject();
    m_Json.MemberNumber("schema_version", kJsonSchemaVersion);
    m_Json.MemberUtf8("title", PathText(title));
    m_Json.MemberUtf8("path", PathText(path));
    m_Json.Key("entries");
    m_Json.BeginArray();
}

void JsonReport::Add(const sesmark::Entry& e) {
    using sesmark::EntryKind;
    // Goes in ahead of the comma that BeginObject adds, so from the second entry on a line starts
    // with ",{".
    m_Out.Text() += '\n';
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        m_Json.BeginObject();
        m_Json.Member("kind", "header_block");
        WriteBlockMembers(m_Json, e.block);
        ++m_Blocks;
        break;
    case EntryKind::CommandStart:
        m_Json.BeginObject();
        m_Json.Member("kind", "command_start");
        m_Json.MemberNumber("command", e.command);
        m_Json.MemberUnsigned("offset", e.offset);
        ++m_Commands;
        break;
    case EntryKind::CommandEnd:
        m_Json.BeginObject();
        m_Json.Member("kind", "command_end");
        m_Json.MemberNumber("command", e.command);
        m_Json.MemberBool("end_seen", e.endSeen);
        m_Json.MemberUnsigned("offset", e.offset);
        break;
    case EntryKind::Card:
        m_Json.BeginObject();
        m_Json.Member("kind", "card");
        WriteCardMembers(m_Json, e.card, e.command, ParameterForm::kList);
        ++m_Cards;
        // A card with three frames adds 1 to m_Cards and 3 here.
        m_Frames += e.card.frames.size();
        break;
    case EntryKind::Context:
        m_Json.BeginObject();
        m_Json.Member("kind", "context");
        WriteContextMembers(m_Json, e.context, e.command);
        ++m_Contexts;
        break;
    case EntryKind::Problem:
        m_Json.BeginObject();
        m_Json.Member("kind", "problem");
        WriteProblemMembers(m_Json, e.problem);
        ++m_Problems;
        break;
    default:
        // Nothing but the line break has been written for such an entry, so removing one character
        // leaves the array as it was.
        m_Out.Text().pop_back();
        return;
    }
    m_Json.EndObject();
    m_Out.Step();
}

void JsonReport::End() {
    m_Out.Text() += '\n';
    m_Json.EndArray();
    m_Json.Key("summary");
    m_Json.BeginObject();
    m_Json.MemberUnsigned("header_blocks", m_Blocks);
    m_Json.MemberUnsigned("commands", m_Commands);
    m_Json.MemberUnsigned("cards", m_Cards);
    m_Json.MemberUnsigned("frames", m_Frames);
    m_Json.MemberUnsigned("contexts", m_Contexts);
    m_Json.MemberUnsigned("problems", m_Problems);
    m_Json.EndObject();
    m_Json.EndObject();
    m_Out.Text() += '\n';
    // Step holds back less than a block, so the rest goes out here.
    m_Out.Flush();
}

} // namespace cli
