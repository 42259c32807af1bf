#include "TrManage/TraceTags.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrCmd.h"
#include "TrManage/CTrCtxt.h"
#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"

#include <iterator>

namespace {
template <class T> std::unique_ptr<CTrElmt> Create() {
    return std::make_unique<T>();
}

// One row per tag: the kind, where the stream stands when the element loads
// itself, and the class created. A row without factory would be parsed whole
// and passed over.
constexpr TraceTag kTraceTags[] = {
    {"<COMMAND", 1, TagPlacement::kAtTagThenPastStartTag, &Create<CTrCmd>},
    {"<CARD", 2, TagPlacement::kAtTag, &Create<CTrCard>},
    {"<CONTEXT", 5, TagPlacement::kAfterTagBlank, &Create<CTrCtxt>},
    {"<INFO_MEMO", 6, TagPlacement::kAfterTagBlank, &Create<CTrIMemo>},
    {"<WORKPLACE", 7, TagPlacement::kAfterTagBlank, &Create<CTrIPdV>},
    {"<CLIENT", 8, TagPlacement::kAfterTagBlank, &Create<CTrICstm>},
    {"<VEHICLE", 9, TagPlacement::kAfterTagBlank, &Create<CTrIVhc>},
    {"<VERSION", 10, TagPlacement::kAfterTagBlank, &Create<CTrITr>},
};
} // namespace

const TraceTag* FindTraceTag(const std::string& tag) {
    for (const TraceTag& row : kTraceTags)
        if (tag == row.tag)
            return &row;
    return nullptr;
}
