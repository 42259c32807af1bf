// sesmark replay TRACE [--json]: what a host replays of a stored trace, walked
// with Simulate and Play in the recorded order and written as it goes.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "ReaderOutput.h"
#include "TraceReading.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

nlohmann::json ParamsJson(const std::vector<ParamValue>& params) {
    nlohmann::json list = nlohmann::json::array();
    for (const ParamValue& p : params) {
        nlohmann::json item = {{"attribute", p.m_Number},
                               {"tag", Latin1ToUtf8(p.m_Tag)},
                               {"list", p.m_List},
                               {"value", Latin1ToUtf8(p.m_Value)}};
        if (p.m_List) {
            nlohmann::json entries = nlohmann::json::array();
            for (const std::string& entry : SplitList(p.m_Value))
                entries.push_back(Latin1ToUtf8(entry));
            item[p.m_Number == 100 ? "frames" : "entries"] = entries;
        }
        list.push_back(item);
    }
    return list;
}

void StepText(const ReplayStep& step) {
    using sesmark::EntryKind;
    if (step.m_Kind == EntryKind::CommandStart) {
        std::cout << "command " << step.m_Number
                  << (step.m_Replayed ? "" : "  [not found by the replay]") << '\n';
        return;
    }
    if (step.m_Kind == EntryKind::Context) {
        std::cout << "  context\n";
        return;
    }
    const std::string name = CardTypeName(step.m_Number);
    std::cout << "  card " << step.m_Number << (name.empty() ? "" : " (" + name + ")")
              << (step.m_Replayed ? "" : "  [not found by the replay]") << '\n';
    for (const ParamValue& p : step.m_Params) {
        if (p.m_Value.empty())
            continue;
        if (p.m_Number == 100) {
            for (const std::string& frame : SplitList(p.m_Value))
                std::cout << "    frame " << ShownText(frame) << '\n';
        } else {
            std::cout << "    " << ShownText(p.m_Tag) << " (" << p.m_Number
                      << "): " << ShownText(p.m_Value) << '\n';
        }
    }
}

nlohmann::json StepJson(const ReplayStep& step) {
    using sesmark::EntryKind;
    if (step.m_Kind == EntryKind::CommandStart) {
        nlohmann::json item = {{"kind", "command"}, {"number", step.m_Number}};
        if (!step.m_Replayed)
            item["replayed"] = false;
        return item;
    }
    if (step.m_Kind == EntryKind::Context)
        return {{"kind", "context"}};
    return {{"kind", "card"},
            {"type", step.m_Number},
            {"name", CardTypeName(step.m_Number)},
            {"replayed", step.m_Replayed},
            {"params", ParamsJson(step.m_Params)}};
}

int RunReplay(const CliContext& context, const std::string& trace, bool json) {
    context.AttachedToolDir();
    std::error_code ec;
    if (!fs::is_regular_file(trace, ec))
        throw CliError(kExitRefused, trace + ": no such trace file");
    {
        // A file that is no trace is bad input, not a missing version block.
        sesmark::TraceReader probe(trace);
        sesmark::Entry first;
        if (probe.Next(first))
            RequireTrace(first, trace);
    }
    const fs::path path = fs::absolute(trace, ec);
    ReplayWalk walk(path.string());
    ReplayStep step;
    if (!json) {
        std::cout << "replay of " << ShownText(trace) << " ("
                  << (walk.SimulateResult() == 1 ? "recorded by this version"
                                                 : "recorded by another version")
                  << ")\n";
        while (walk.Next(step))
            StepText(step);
        FinishStandardOutput();
        return kExitDone;
    }
    nlohmann::json head = {{"schema_version", kJsonSchemaVersion},
                           {"trace", Latin1ToUtf8(path.string())},
                           {"sameVersion", walk.SimulateResult() == 1}};
    std::string text = JsonDump(head);
    text.pop_back();
    std::cout << text << ",\"body\":[";
    bool first = true;
    while (walk.Next(step)) {
        std::cout << (first ? "\n" : ",\n") << JsonDump(StepJson(step));
        first = false;
    }
    std::cout << "\n]}\n";
    FinishStandardOutput();
    return kExitDone;
}

} // namespace

void AddReplayCommands(CLI::App& app, CliContext& context) {
    auto* replay =
        app.add_subcommand("replay", "replay a stored trace as a host does (Simulate, Play)");
    auto trace = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    replay->add_option("TRACE", *trace, "the trace file")->required();
    replay->add_flag("--json", *json, "write JSON (UTF-8, docs/json-formats.md)");
    replay->callback([&context, trace, json] {
        context.m_Action = [&context, trace, json] { return RunReplay(context, *trace, *json); };
    });
}

} // namespace cli
