// The start tags of a stored trace that lead to an element: for each, the
// element kind it holds, where the trace reader leaves the stream before the
// element loads itself, and how the element is created.
#pragma once

#include "TrManage/CTrElmt.h"

#include <memory>
#include <string>

// Where the stream stands when the element's XMLLoad is called. The reader has
// just consumed the tag name and the blank after it.
enum class TagPlacement {
    // At the "<" of the start tag; after XMLLoad the reader moves the stream to
    // just past the start tag's ">", so that the content is read element by
    // element (a command).
    kAtTagThenPastStartTag,
    // Stepped back to the "<" of the start tag (a card).
    kAtTag,
    // Just after the tag name and its blank; the element steps back itself
    // (a context, the information blocks).
    kAfterTagBlank,
};

struct TraceTag {
    const char* tag; // as scanned: "<" and the name, no blank
    int kind;        // E_TrElement
    TagPlacement placement;
    // Creates the empty element, or null while the element's class is not
    // available: the reader then parses such an element and passes over it.
    std::unique_ptr<CTrElmt> (*create)();
};

// The row of a scanned tag text, or null for a tag that leads to no element.
const TraceTag* FindTraceTag(const std::string& tag);
