// The JSON form of the reader's entries, shared by "print --json" and
// "export" (docs/json-formats.md): texts in UTF-8, numbers as JSON numbers,
// each date beside its ISO 8601 form. Each operation writes the members of an
// object the caller has opened, so that the caller can put its own first.
#pragma once

#include "JsonWriter.h"

#include <sesmark/reader.h>

namespace cli {

// The version of the JSON and JSON Lines formats.
constexpr int kJsonSchemaVersion = 1;

// tag, offset, line, length, expected_length, attributes {name: trimmed value}
// with a date attribute also as "<name>_iso".
void WriteBlockMembers(JsonWriter& w, const sesmark::HeaderBlock& block);

// How a card's parameters are written.
enum class ParameterForm {
    kList,  // "parameters": [{tag, number, list, value}] in file order, then "frames"
    kByTag, // "parameters": {tag: value or [values]}, "numbers": {tag: number}; no frames
};
void WriteCardMembers(JsonWriter& w, const sesmark::Card& card, int command, ParameterForm form);
void WriteContextMembers(JsonWriter& w, const sesmark::Context& context, int command);
void WriteProblemMembers(JsonWriter& w, const sesmark::Problem& problem);

} // namespace cli
