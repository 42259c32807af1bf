/*
 * Replays a stored trace through the library and reports what a host would get. TraceOrder says
 * which element comes next, ReplayWalk::Next asks Play for that element, and CurrentCardParams
 * collects the values while the card is open. CountLoadedElements instead lets GetInfoDiag run
 * through the trace and tallies the kinds. Both start with Simulate and close with EndSimulate,
 * also when Simulate returns 0.
 */
#include "TraceReading.h"

#include "Common.h"

#include <sesmark/sesmark.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Directory (ending with "/") and name of a trace, as Simulate takes them.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    // parent_path carries no final separator, hence the added "/": "t/a.xml" in /home/u becomes
    // "/home/u/t/" and "a.xml".
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return {absolute.parent_path().string() + "/", absolute.filename().string()};
}

// The values of the current card for the numbers of its class, in row order,
// each number asked once, into `params` (its entries and their texts reused).
void CurrentCardParams(int type, std::vector<ParamValue>& params) {
    std::size_t n = 0;
    if (const sesmark::CardClass* cls = sesmark::FindCardClass(type)) {
        for (auto row = cls->rows.begin(); row != cls->rows.end(); ++row) {
            const int number = row->number;
            // Several rows may share a number; rows numbered 5, 7, 5 lead to two requests, and the
            // first row supplies the tag and list flag.
            if (std::any_of(cls->rows.begin(), row, [number](const sesmark::CatalogueRow& r) {
                    return r.number == number;
                }))
                continue; // asked already
            char* value = nullptr;
            if (Play(TR_PARAM, static_cast<E_Parametrer>(number),
                     reinterpret_cast<char*>(&value)) != 1)
                continue;
            const std::unique_ptr<char[]> owned(value); // the library's new[] array
            if (n == params.size())
                params.emplace_back();
            // This slot may still hold a value of the previous card, so each field is overwritten,
            // and a null value has to clear the text.
            ParamValue& p = params[n++];
            p.m_Number = number;
            p.m_Tag.assign(row->tag);
            p.m_List = row->list;
            if (value != nullptr)
                p.m_Value.assign(value);
            else
                p.m_Value.clear();
        }
    }
    // Drops what a longer earlier card left behind; a type without a class ends with no values at
    // all.
    params.resize(n);
}

} // namespace

ReplayWalk::ReplayWalk(const std::string& path) {
    const auto [directory, file] = SplitPath(path);
    m_Simulate = Simulate(file.c_str(), directory.c_str());
    if (m_Simulate == 0) {
        // The destructor does not run when the constructor throws, so the replay is ended here.
        EndSimulate();
        throw CliError(kExitRefused, path + ": no such trace, or no version block");
    }
    m_Order = std::make_unique<TraceOrder>(path);
}

ReplayWalk::~ReplayWalk() {
    m_Order.reset(); // the reader stops before the replay ends
    EndSimulate();
}

bool ReplayWalk::Next(ReplayStep& step) {
    using sesmark::EntryKind;
    TraceOrder::Item item{};
    if (!m_Order->Next(item))
        return false;
    step.m_Kind = item.kind;
    step.m_Number = item.number;
    step.m_Replayed = true;
    if (item.kind == EntryKind::CommandStart) {
        int number = 0;
        // Play puts the number of the command it found into `number`, which is why the comparison
        // comes after the call.
        step.m_Replayed = Play(TR_COMMAND, number, "DEBUT") == 1 && number == item.number;
    } else if (item.kind == EntryKind::Card) {
        step.m_Replayed = Play(TR_CARD, static_cast<E_TrCardType>(item.number), "DEBUT") == 1;
        if (m_Values)
            CurrentCardParams(item.number, step.m_Params);
        else
            step.m_Params.clear();
        // The card is ended only after its values have been fetched.
        Play(TR_CARD, TR_CARD_NONE, "FIN");
        return true;
    }
    step.m_Params.clear();
    // A host's replay passes over contexts.
    return true;
}

LoadCounts CountLoadedElements(const std::string& path) {
    LoadCounts counts;
    const auto [directory, file] = SplitPath(path);
    if (Simulate(file.c_str(), directory.c_str()) == 0) {
        EndSimulate();
        return counts;
    }
    counts.m_Loaded = true;
    // Runs until GetInfoDiag returns 0; kinds other than these three are passed over without being
    // counted.
    for (;;) {
        const int kind = GetInfoDiag();
        if (kind == 0)
            break;
        counts.m_Commands += kind == TR_COMMAND ? 1 : 0;
        counts.m_Cards += kind == TR_CARD ? 1 : 0;
        counts.m_Contexts += kind == TR_CONTEXT ? 1 : 0;
    }
    EndSimulate();
    return counts;
}

// "a#b#" gives a and b, "a##b" gives a, an empty entry and b, and an empty value gives none.
// ForEachListEntry has to split the same way.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t hash = value.find('#', start);
        if (hash == std::string::npos) {
            entries.push_back(value.substr(start));
            break;
        }
        entries.push_back(value.substr(start, hash - start));
        start = hash + 1;
    }
    return entries;
}

std::string CardTypeName(int type) {
    const sesmark::CardClass* cls = sesmark::FindCardClass(type);
    return cls != nullptr ? cls->label : std::string();
}

} // namespace cli
