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

std::string JsonDump(const nlohmann::json& value, int indent) {
    const std::string text = value.dump(indent);
    std::string out;
    out.reserve(text.size());
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Outside strings a dump holds ASCII only: these bytes are in strings.
        if (c == 0x7f) {
            out += "\\u007f";
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            const unsigned char code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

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
