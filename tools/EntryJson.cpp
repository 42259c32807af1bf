#include "EntryJson.h"

#include "Common.h"
#include "ReaderOutput.h"

namespace cli {

namespace {
nlohmann::json DateJson(const std::string& text) {
    const std::string iso = IsoDateTime(text);
    return iso.empty() ? nlohmann::json(nullptr) : nlohmann::json(iso);
}
} // namespace

nlohmann::json BlockJson(const sesmark::HeaderBlock& block) {
    nlohmann::json attributes = nlohmann::json::object();
    for (const sesmark::Attribute& a : block.attributes) {
        const std::string name = Latin1ToUtf8(a.name);
        attributes[name] = Latin1ToUtf8(TrimRight(a.value));
        if (a.name == "DATE_HOUR")
            attributes[name + "_iso"] = DateJson(TrimRight(a.value));
    }
    return {{"tag", block.tag},
            {"offset", block.offset},
            {"line", block.line},
            {"length", block.length},
            {"expected_length", block.expectedLength},
            {"attributes", attributes}};
}

nlohmann::json CardJson(const sesmark::Card& card, int command, bool withFrames) {
    const sesmark::CardClass* cls = sesmark::FindCardClass(card.type);
    nlohmann::json parameters = nlohmann::json::array();
    for (const sesmark::Parameter& p : card.parameters)
        parameters.push_back({{"tag", Latin1ToUtf8(p.tag)},
                              {"number", p.number >= 0 ? nlohmann::json(p.number) : nullptr},
                              {"list", p.list},
                              {"value", Latin1ToUtf8(p.value)}});
    nlohmann::json status = nlohmann::json::array();
    for (const std::string& s : card.status)
        status.push_back(Latin1ToUtf8(s));
    nlohmann::json out = {
        {"type", card.type},
        {"class", cls != nullptr ? nlohmann::json(cls->className) : nullptr},
        {"label", cls != nullptr ? nlohmann::json(cls->label) : nullptr},
        {"command", command},
        {"offset", card.offset},
        {"line", card.line},
        {"caller", Latin1ToUtf8(card.caller)},
        {"recipient", Latin1ToUtf8(card.recipient)},
        {"date_hour", Latin1ToUtf8(card.dateHour)},
        {"date_hour_iso", DateJson(card.dateHour)},
        {"status", status},
        {"parameters", parameters},
        {"frame_count", card.frames.size()},
    };
    if (withFrames) {
        nlohmann::json frames = nlohmann::json::array();
        for (const std::string& f : card.frames)
            frames.push_back(Latin1ToUtf8(f));
        out["frames"] = frames;
    }
    return out;
}

nlohmann::json ContextJson(const sesmark::Context& context, int command) {
    return {{"command", command},
            {"offset", context.offset},
            {"line", context.line},
            {"name", Latin1ToUtf8(context.name)},
            {"text", Latin1ToUtf8(context.text)}};
}

nlohmann::json ProblemJson(const sesmark::Problem& problem) {
    return {{"problem", sesmark::ProblemKindName(problem.kind)},
            {"offset", problem.offset},
            {"line", problem.line},
            {"message", Latin1ToUtf8(problem.message)}};
}

} // namespace cli
