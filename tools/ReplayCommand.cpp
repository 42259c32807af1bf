// sesmark replay TRACE [--json]: what a host replays of a stored trace, walked
// with Simulate and Play in the recorded order and written as it goes.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "HandOver.h"
#include "JsonWriter.h"
#include "PathText.h"
#include "ReaderOutput.h"
#include "TraceReading.h"

#include <atomic>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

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
        w.PlainKey("kind");
        w.String("command");
        w.PlainKey("number");
        w.Number(step.m_Number);
        if (!step.m_Replayed) {
            w.PlainKey("replayed");
            w.Bool(false);
        }
    } else if (step.m_Kind == EntryKind::Context) {
        w.PlainKey("kind");
        w.String("context");
    } else {
        w.PlainKey("kind");
        w.String("card");
        w.PlainKey("type");
        w.Number(step.m_Number);
        const sesmark::CardClass* cls = sesmark::FindCardClass(step.m_Number);
        w.PlainKey("name");
        w.String(cls != nullptr && cls->label != nullptr ? cls->label : "");
        w.PlainKey("replayed");
        w.Bool(step.m_Replayed);
        w.PlainKey("params");
        w.BeginArray();
        for (const ParamValue& p : step.m_Params) {
            w.BeginObject();
            w.PlainKey("attribute");
            w.Number(p.m_Number);
            w.PlainKey("tag");
            w.String(p.m_Tag);
            w.PlainKey("list");
            w.Bool(p.m_List);
            // Escaping leaves '#' as it is: a list's entries are the pieces of
            // its escaped value, which is escaped once.
            escaped.clear();
            JsonWriter::AppendEscaped(escaped, p.m_Value);
            w.PlainKey("value");
            w.EscapedString(escaped);
            if (p.m_List) {
                w.PlainKey(p.m_Number == 100 ? "frames" : "entries");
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

// The text a step carries, as the weight of what waits to be written.
std::size_t StepBytes(const ReplayStep& step) {
    std::size_t bytes = 0;
    for (const ParamValue& p : step.m_Params)
        bytes += p.m_Value.size();
    return bytes;
}

// The replay as JSON. The walk goes on in this thread (the library's replay
// is one per process) and the JSON is written in another, a few steps behind:
// each step is handed over whole and its memory comes back for the next.
void ReplayJson(ReplayWalk& walk, const std::string& trace) {
    HandOver<ReplayStep, 64> steps(4 << 20);
    std::exception_ptr failed;
    std::atomic<bool> walkFailed{false}; // the document is then left open, as written so far
    std::thread writer(
        [&steps, &failed, &walkFailed, &trace, sameVersion = walk.SimulateResult() == 1] {
            try {
                BufferedOut out(std::cout);
                JsonWriter w(out.Text());
                w.BeginObject();
                w.MemberNumber("schema_version", kJsonSchemaVersion);
                w.MemberUtf8("trace", PathText(trace));
                w.MemberBool("same_version", sameVersion);
                // The name of before snake_case everywhere, kept for one
                // version (docs/json-formats.md).
                w.MemberBool("sameVersion", sameVersion);
                w.Key("body");
                w.BeginArray();
                std::string escaped; // a value's escaped text, kept for the next
                ReplayStep step;
                while (steps.Take(step)) {
                    out.Text() += '\n';
                    StepJson(w, step, escaped);
                    out.Step();
                }
                if (!walkFailed) {
                    out.Text() += '\n';
                    w.EndArray();
                    w.EndObject();
                    out.Text() += '\n';
                }
            } catch (...) {
                failed = std::current_exception();
            }
            steps.Stop(); // a walk still going is told to end
        });
    // However the walk ends, the writer is told so and joined.
    struct Join {
        HandOver<ReplayStep, 64>& steps;
        std::thread& writer;
        std::atomic<bool>& walkFailed;
        ~Join() {
            walkFailed = std::uncaught_exceptions() > 0;
            steps.Close();
            writer.join();
        }
    };
    {
        const Join join{steps, writer, walkFailed};
        ReplayStep step;
        while (walk.Next(step))
            if (!steps.Put(step, StepBytes(step)))
                break;
    }
    if (failed)
        std::rethrow_exception(failed);
}

int RunReplay(const CliContext& context, const std::string& argument, bool json) {
    context.ReadingToolDir();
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
            out << "replay of " << ShownPath(argument) << " ("
                << (walk.SimulateResult() == 1 ? "recorded by this version"
                                               : "recorded by another version")
                << ")\n";
            while (walk.Next(step))
                StepText(out, step);
        }
        FinishStandardOutput();
        return kExitDone;
    }
    ReplayJson(walk, path.string());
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
