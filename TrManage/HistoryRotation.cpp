#include "TrManage/HistoryRotation.h"

#include "platform/Env.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include <cerrno>
#include <sstream>

namespace {

bool Present(const std::string& path) {
    FileInfo info;
    return Env::Current().Info(path, info, false);
}

// Whether a live process holds the trace at path locked: a recorder holds its
// trace from its first byte to its end, a rewriter while it copies it. The
// probe is no operation on the trace (nothing reported): a file that cannot
// be opened is held by no recorder (a recorder's trace opens), and moves.
bool Held(const std::string& path) {
    FileInfo info;
    if (!Env::Current().Info(path, info, false) || info.kind != FileInfo::Kind::kRegular)
        return false; // a link or anything else is moved as it is, never followed
    Env& env = Env::Current();
    const FileHandle file = env.Open(path, Env::OpenMode::kRead);
    if (file == kNoFile)
        return false;
    const bool held = env.TryLock(file) == Env::LockResult::kBusy;
    env.Close(file); // releases the probe's own lock
    return held;
}

} // namespace

bool HistoryRotation::Plan(long length, const SlotPath& path, HistoryRotation& plan) {
    plan = HistoryRotation();
    std::vector<long> movable; // the slots not held, lowest first
    std::vector<bool> present(static_cast<std::size_t>(length) + 1);
    for (long i = 1; i <= length; ++i) {
        const std::string file = path(i);
        present[i] = Present(file);
        if (!present[i] || !Held(file))
            movable.push_back(i);
    }
    if (movable.empty())
        return false; // every slot holds a trace being recorded
    plan.m_NewSlot = movable.back();
    if (!present[plan.m_NewSlot])
        return true; // free already: nothing moves
    if (present[movable.front()])
        plan.m_Removed = movable.front();
    for (std::size_t i = 1; i < movable.size(); ++i) {
        plan.m_Shifts.emplace_back(movable[i], movable[i - 1]);
        if (present[movable[i]])
            plan.m_Moves.emplace_back(movable[i], movable[i - 1]);
    }
    return true;
}

std::string HistoryRotation::Text() const {
    std::string text = std::to_string(m_NewSlot) + " " + std::to_string(m_Removed) + " " +
                       std::to_string(m_DataSet);
    for (const auto& [from, to] : m_Moves)
        text += " " + std::to_string(from) + " " + std::to_string(to);
    return text;
}

bool HistoryRotation::Parse(const std::string& text, long length, HistoryRotation& plan) {
    plan = HistoryRotation();
    std::istringstream in(text);
    std::string word;
    std::vector<long> numbers;
    while (in >> word) {
        long n;
        if (!text::ReadNumber(word, n) || n < 0 || word != std::to_string(n))
            return false;
        numbers.push_back(n);
    }
    if (numbers.size() < 3 || numbers.size() % 2 == 0)
        return false;
    const auto Slot = [length](long n) { return n >= 1 && n <= length; };
    plan.m_NewSlot = numbers[0];
    plan.m_Removed = numbers[1];
    plan.m_DataSet = numbers[2];
    if (!Slot(plan.m_NewSlot) || (plan.m_Removed != 0 && !Slot(plan.m_Removed)))
        return false;
    for (std::size_t i = 3; i < numbers.size(); i += 2) {
        const long from = numbers[i], to = numbers[i + 1];
        // Each move goes down, from above the one before.
        if (!Slot(from) || !Slot(to) || to >= from ||
            (!plan.m_Moves.empty() && from <= plan.m_Moves.back().first))
            return false;
        plan.m_Moves.emplace_back(from, to);
    }
    return true;
}

bool HistoryRotation::CarryOut(const SlotPath& path, const DataSetPath& dataSetPath) const {
    // The moves are made lowest first, and each one's slot is filled again
    // only by the move after it: the last move whose slot is empty is the
    // last one made. With none made, the removal is made when its trace is
    // still there.
    std::size_t done = 0;
    for (std::size_t i = m_Moves.size(); i > 0 && done == 0; --i)
        if (!Present(path(m_Moves[i - 1].first)))
            done = i;
    if (done == 0 && m_Removed != 0 && Present(path(m_Removed)) &&
        !FileOps::Remove(path(m_Removed)))
        return false;
    if (m_Removed != 0 && m_DataSet > 0)
        FileOps::Remove(dataSetPath(m_DataSet), FileOps::Missing::kQuiet); // may be gone already
    for (std::size_t i = done; i < m_Moves.size(); ++i)
        if (!FileOps::Rename(path(m_Moves[i].first), path(m_Moves[i].second)))
            return false;
    return true;
}
