// Room for a new trace in a full history, made so that no step of it can lose
// a trace: neither a kill between two of its renames, nor a trace still being
// recorded by another process.
//
// The rotation is planned first, from the files that are there. When the
// newest slot holds no trace (a rotation was cut short after its last rename),
// the new trace takes it and nothing moves. Otherwise the oldest trace goes and
// every trace moves down one slot. A trace that a live recorder holds locked
// (or a rewriter, while it copies it) stays where it is: the rotation passes
// over its slot, removing the oldest trace that is not held and moving each
// other one to the next slot below that is not held either.
// The plan is saved in the settings (with the data-set numbers as they will
// be once it is done) before the first file is touched, and cleared once the
// last rename is made; a rotation cut short is completed by the next one, from
// the files it finds.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class HistoryRotation {
public:
    // The settings key that holds a rotation under way (a section of its
    // own: the keys of "FichierFIFO" are numbers, and others read them).
    static constexpr const char* kSection = "HistoryRotation";
    static constexpr const char* kKey = "Plan";
    // Its value when no rotation is under way.
    static constexpr const char* kNone = "0";

    // The path of the history file of a slot, and of a data-set file.
    using SlotPath = std::function<std::string(long slot)>;
    using DataSetPath = std::function<std::string(long number)>;

    // Plans room among slots 1 to length. False when every slot holds a trace
    // being recorded (no slot can be freed).
    static bool Plan(long length, const SlotPath& path, HistoryRotation& plan);
    // The plan as saved in the settings, and back; Parse refuses a text that
    // names a slot outside 1 to length or is no plan.
    std::string Text() const;
    static bool Parse(const std::string& text, long length, HistoryRotation& plan);

    // The slot the new trace takes once the plan is carried out.
    long NewSlot() const { return m_NewSlot; }
    // The slot whose trace is removed (0: none).
    long Removed() const { return m_Removed; }
    // The traces that move, each from a slot to a lower one, lowest first.
    const std::vector<std::pair<long, long>>& Moves() const { return m_Moves; }
    // Every slot's step down, a slot without a trace included: what the
    // data-set numbers of the slots follow.
    const std::vector<std::pair<long, long>>& Shifts() const { return m_Shifts; }
    // Whether carrying it out removes or renames any file.
    bool MovesFiles() const { return m_Removed != 0 || !m_Moves.empty(); }
    // The data-set number of the removed trace, to remove with it (0: none).
    void SetDataSet(long number) { m_DataSet = number; }

    // Carries the plan out from the step an earlier, interrupted run reached.
    // False, with errno, when a removal or rename fails (reported on the
    // debug output).
    bool CarryOut(const SlotPath& path, const DataSetPath& dataSetPath) const;

private:
    long m_NewSlot = 0;
    long m_Removed = 0;
    long m_DataSet = 0;
    std::vector<std::pair<long, long>> m_Moves;
    std::vector<std::pair<long, long>> m_Shifts; // planned only, not saved
};
