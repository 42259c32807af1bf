// sesmark replay TRACE [--json]: what a host replays of a stored trace.
#include "Commands.h"
#include "Common.h"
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
        nlohmann::json item = {{"attribute", p.m_Number}, {"value", Latin1ToUtf8(p.m_Value)}};
        if (p.m_Number == 100) {
            nlohmann::json frames = nlohmann::json::array();
            for (const std::string& frame : SplitList(p.m_Value))
                frames.push_back(Latin1ToUtf8(frame));
            item["frames"] = frames;
        }
        list.push_back(item);
    }
    return list;
}

void PrintText(const std::string& path, const ReplayResult& replay) {
    std::cout << "replay of " << Latin1ToUtf8(path) << " ("
              << (replay.m_Simulate == 1 ? "recorded by this version"
                                         : "recorded by another version")
              << ")\n";
    for (const BodyElement& e : replay.m_Body) {
        if (e.m_Kind == 1) {
            std::cout << "command " << e.m_Number << '\n';
        } else if (e.m_Kind == 5) {
            std::cout << "  context\n";
        } else {
            const std::string name = CardTypeName(e.m_Number);
            std::cout << "  card " << e.m_Number << (name.empty() ? "" : " (" + name + ")")
                      << (e.m_Replayed ? "" : "  [not found by the replay]") << '\n';
            for (const ParamValue& p : e.m_Params) {
                if (p.m_Value.empty())
                    continue;
                if (p.m_Number == 100) {
                    for (const std::string& frame : SplitList(p.m_Value))
                        std::cout << "    frame " << Latin1ToUtf8(frame) << '\n';
                } else {
                    std::cout << "    " << p.m_Number << " = " << Latin1ToUtf8(p.m_Value) << '\n';
                }
            }
        }
    }
}

int RunReplay(const CliContext& context, const std::string& trace, bool json) {
    const std::string toolDir = context.AttachedToolDir();
    (void)toolDir;
    std::error_code ec;
    if (!fs::is_regular_file(trace, ec))
        throw CliError(kExitRefused, trace + ": no such trace file");
    const fs::path path = fs::absolute(trace, ec);
    const ReplayResult replay =
        ReplayTrace(path.filename().string(), path.parent_path().string() + "/");
    if (!json) {
        PrintText(trace, replay);
        return kExitDone;
    }
    nlohmann::json body = nlohmann::json::array();
    for (const BodyElement& e : replay.m_Body) {
        if (e.m_Kind == 1)
            body.push_back({{"kind", "command"}, {"number", e.m_Number}});
        else if (e.m_Kind == 5)
            body.push_back({{"kind", "context"}});
        else
            body.push_back({{"kind", "card"},
                            {"type", e.m_Number},
                            {"name", CardTypeName(e.m_Number)},
                            {"replayed", e.m_Replayed},
                            {"params", ParamsJson(e.m_Params)}});
    }
    const nlohmann::json out = {{"trace", Latin1ToUtf8(path.string())},
                                {"sameVersion", replay.m_Simulate == 1},
                                {"body", body}};
    std::cout << out.dump(2) << '\n';
    return kExitDone;
}

} // namespace

void AddReplayCommands(CLI::App& app, CliContext& context) {
    auto* replay =
        app.add_subcommand("replay", "replay a stored trace as a host does (Simulate, Play)");
    auto trace = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    replay->add_option("TRACE", *trace, "the trace file")->required();
    replay->add_flag("--json", *json, "write JSON (UTF-8)");
    replay->callback([&context, trace, json] {
        context.m_Action = [&context, trace, json] { return RunReplay(context, *trace, *json); };
    });
}

} // namespace cli
