#include "TrManage/TraceTags.h"

#include "TrManage/CTrCmd.h"
#include "TrManage/CTrCtxt.h"

#include <iterator>

namespace {
template <class T> std::unique_ptr<CTrElmt> Create() {
    return std::make_unique<T>();
}

// One row per tag. Cards and the information blocks have no factory yet: their
// classes are not built, so the reader parses such an element whole and goes on
// with the next one, returning nothing for it. Giving a row its factory
// (Create<CTrCard>, Create<CTrIMemo>, ...) is all that is needed to read them.
constexpr TraceTag kTraceTags[] = {
    {"<COMMAND", 1, TagPlacement::kAtTagThenPastStartTag, &Create<CTrCmd>},
    {"<CARD", 2, TagPlacement::kAtTag, nullptr},
    {"<CONTEXT", 5, TagPlacement::kAfterTagBlank, &Create<CTrCtxt>},
    {"<INFO_MEMO", 6, TagPlacement::kAfterTagBlank, nullptr},
    {"<WORKPLACE", 7, TagPlacement::kAfterTagBlank, nullptr},
    {"<CLIENT", 8, TagPlacement::kAfterTagBlank, nullptr},
    {"<VEHICLE", 9, TagPlacement::kAfterTagBlank, nullptr},
    {"<VERSION", 10, TagPlacement::kAfterTagBlank, nullptr},
};
} // namespace

const TraceTag* FindTraceTag(const std::string& tag) {
    for (const TraceTag& row : kTraceTags)
        if (tag == row.tag)
            return &row;
    return nullptr;
}
