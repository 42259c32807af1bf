// The JSON form of the reader's entries, shared by "print --json" and
// "export --format jsonl" (docs/json-formats.md): texts in UTF-8, numbers as
// JSON numbers, each date beside its ISO 8601 form.
#pragma once

#include <sesmark/reader.h>

#include <nlohmann/json.hpp>

namespace cli {

// The version of the JSON and JSON Lines formats.
constexpr int kJsonSchemaVersion = 1;

// The compact text of a value with every control character escaped: JSON
// requires it of C0 only, this also escapes DEL and C1 (U+0080 to U+009F), so
// that no text of a trace reaches a terminal raw.
std::string JsonDump(const nlohmann::json& value, int indent = -1);

// A header block: {"tag", "offset", "line", "length", "attributes": {name: value}}
// with values trimmed of their padding; a date attribute also as "<name>_iso".
nlohmann::json BlockJson(const sesmark::HeaderBlock& block);
// A card with its class, label, attributes, status texts, parameters by tag
// (in file order, each with number and list flag) and, when withFrames, its frames.
nlohmann::json CardJson(const sesmark::Card& card, int command, bool withFrames);
nlohmann::json ContextJson(const sesmark::Context& context, int command);
nlohmann::json ProblemJson(const sesmark::Problem& problem);

} // namespace cli
