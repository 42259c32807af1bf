// sesmark replay TRACE [--json]: what a host replays of a stored trace, walked
// with Simulate and Play in the recorded order and written as it goes.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "JsonWriter.h"
#include "ReaderOutput.h"
#include "TraceReading.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

void StepText(std::ostream& out, const ReplayStep& step) {
    using sesmark::EntryKind;
    if (step.m_Kind == EntryKind::CommandStart) {
        out << "command " << step.m_Number << (step.m_Replayed ? "" : "  [not found by the replay]")
            << '\n';
        return;
    }
    if (step.m_Kind == EntryKind::Context) {
        out << "  context\n";
        return;
    }
    const std::string name = CardTypeName(step.m_Number);
    out << "  card " << step.m_Number << (name.empty() ? "" : " (" + name + ")")
        << (step.m_Replayed ? "" : "  [not found by the replay]") << '\n';
    for (const ParamValue& p : step.m_Params) {
        if (p.m_Value.empty())
            continue;
        if (p.m_Number == 100) {
            for (const std::string& frame : SplitList(p.m_Value))
                out << "    frame " << ShownText(frame) << '\n';
        } else {
            out << "    " << ShownText(p.m_Tag) << " (" << p.m_Number
                << "): " << ShownText(p.m_Value) << '\n';
        }
    }
}

void StepJson(JsonWriter& w, const ReplayStep& step, std::string& escaped) {
    using sesmark::EntryKind;
    w.BeginObject();
    if (step.m_Kind == EntryKind::CommandStart) {
        w.Member("kind", "command");
        w.MemberNumber("number", step.m_Number);
        if (!step.m_Replayed)
            w.MemberBool("replayed", false);
    } else if (step.m_Kind == EntryKind::Context) {
        w.Member("kind", "context");
    } else {
        w.Member("kind", "card");
        w.MemberNumber("type", step.m_Number);
        w.Member("name", CardTypeName(step.m_Number));
        w.MemberBool("replayed", step.m_Replayed);
        w.Key("params");
        w.BeginArray();
        for (const ParamValue& p : step.m_Params) {
            w.BeginObject();
            w.MemberNumber("attribute", p.m_Number);
            w.Member("tag", p.m_Tag);
            w.MemberBool("list", p.m_List);
            // Escaping leaves '#' as it is: a list's entries are the pieces of
            // its escaped value, which is escaped once.
            escaped.clear();
            JsonWriter::AppendEscaped(escaped, p.m_Value);
            w.Key("value");
            w.EscapedString(escaped);
            if (p.m_List) {
                w.Key(p.m_Number == 100 ? "frames" : "entries");
                w.BeginArray();
                ForEachListEntry(escaped, [&w](std::string_view entry) { w.EscapedString(entry); });
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

int RunReplay(const CliContext& context, const std::string& argument, bool json) {
    context.AttachedToolDir();
    const InputFile input(argument); // "-": standard input
    const std::string& trace = input.Path();
    // A file that is no trace is bad input, not a missing version block.
    RequireTraceAt(trace, argument == "-" ? "standard input" : argument);
    std::error_code ec;
    const fs::path path = fs::absolute(trace, ec);
    ReplayWalk walk(path.string());
    ReplayStep step;
    if (!json) {
        {
            BlockStream out(std::cout);
            out << "replay of " << ShownText(argument) << " ("
                << (walk.SimulateResult() == 1 ? "recorded by this version"
                                               : "recorded by another version")
                << ")\n";
            while (walk.Next(step))
                StepText(out, step);
        }
        FinishStandardOutput();
        return kExitDone;
    }
    {
        BufferedOut out(std::cout);
        JsonWriter w(out.Text());
        w.BeginObject();
        w.MemberNumber("schema_version", kJsonSchemaVersion);
        w.Member("trace", path.string());
        w.MemberBool("sameVersion", walk.SimulateResult() == 1);
        w.Key("body");
        w.BeginArray();
        std::string escaped; // a value's escaped text, kept for the next
        while (walk.Next(step)) {
            out.Text() += '\n';
            StepJson(w, step, escaped);
            out.Step();
        }
        out.Text() += '\n';
        w.EndArray();
        w.EndObject();
        out.Text() += '\n';
    }
    FinishStandardOutput();
    return kExitDone;
}

} // namespace

void AddReplayCommands(CLI::App& app, CliContext& context) {
    auto* replay =
        app.add_subcommand("replay", "replay a stored trace as a host does (Simulate, Play)");
    auto trace = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    replay->add_option("TRACE", *trace, "the trace file (\"-\": standard input)")->required();
    replay->add_flag("--json", *json, "write JSON (UTF-8, docs/json-formats.md)");
    replay->callback([&context, trace, json] {
        context.m_Action = [&context, trace, json] { return RunReplay(context, *trace, *json); };
    });
}

} // namespace cli
