// The owning list of elements waiting to be written.
#include "TestSupport.h"
#include "TrManage/CTrLElmt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An element that records its destruction in a shared journal.
class JournalElmt : public NullElement {
public:
    // The journal is held by reference and written to in the destructor, so the vector must
    // outlive every element. The tests declare it before the list, because locals are destroyed in
    // reverse order.
    JournalElmt(int id, std::vector<int>& journal) : m_Id(id), m_Journal(journal) {}
    ~JournalElmt() override { m_Journal.push_back(m_Id); }
    std::string XMLFormat(long& pos) override {
        // The whole text goes out in a single call, so pos is set to kAtEnd whatever it held on
        // entry.
        pos = kAtEnd;
        return std::to_string(m_Id);
    }
    int GetType() const override { return 1; }
    int Id() const { return m_Id; }

private:
    int m_Id;
    std::vector<int>& m_Journal;
};

// Gives -1 both for a null pointer from At and for an element of another type, since dynamic_cast
// yields null in either case. Ids used with it must therefore not be negative.
int IdAt(const CTrLElmt& list, int index) {
    const auto* e = dynamic_cast<const JournalElmt*>(list.At(index));
    return e ? e->Id() : -1;
}

TEST(ElementList, NewListIsEmptyWithTwoSlots) {
    CTrLElmt list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(list.GrowthStep(), 1);
    EXPECT_EQ(list.At(0), nullptr);
}

TEST(ElementList, GrowsOneSlotAtATimeAndKeepsOrder) {
    std::vector<int> journal;
    CTrLElmt list;
    // The first two elements fit the initial two slots; from the third on, each Add finds the list
    // full and grows it by one, so the fifth ends at 5.
    const int expectedCapacity[] = {2, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(list.Add(std::make_unique<JournalElmt>(i, journal)));
        EXPECT_EQ(list.Count(), i + 1);
        EXPECT_EQ(list.Capacity(), expectedCapacity[i]) << "after " << i + 1 << " elements";
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IdAt(list, i), i);
    EXPECT_EQ(list.At(5), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_TRUE(journal.empty()) << "growing destroyed an element";
}

TEST(ElementList, DestroyingTheListDestroysEachElementOnceInIndexOrder) {
    std::vector<int> journal;
    {
        CTrLElmt list;
        list.Add(std::make_unique<JournalElmt>(10, journal));
        list.Add(nullptr); // a null slot is skipped
        list.Add(std::make_unique<JournalElmt>(11, journal));
        list.Add(std::make_unique<JournalElmt>(12, journal));
        // The null entry takes up an index and is counted: three elements and one null make 4,
        // though only three ids reach the journal.
        EXPECT_EQ(list.Count(), 4);
    }
    EXPECT_EQ(journal, (std::vector<int>{10, 11, 12}));
}

TEST(ElementList, DetachHandsTheElementOverWithoutDestroyingIt) {
    std::vector<int> journal;
    CTrLElmt list;
    list.Add(std::make_unique<JournalElmt>(1, journal));
    std::unique_ptr<CTrElmt> taken;
    EXPECT_TRUE(list.Detach(0, taken));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.At(0), nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(dynamic_cast<JournalElmt&>(*taken).Id(), 1);
    EXPECT_TRUE(journal.empty());
    // Ownership now lies with taken, so the id is journaled here and not when the list is
    // destroyed.
    taken.reset();
    EXPECT_EQ(journal, (std::vector<int>{1}));
}

TEST(ElementList, DetachMovesLaterItemsDown) {
    std::vector<int> journal;
    CTrLElmt list;
    for (int i = 0; i < 4; ++i)
        list.Add(std::make_unique<JournalElmt>(i, journal));
    std::unique_ptr<CTrElmt> taken;
    EXPECT_TRUE(list.Detach(1, taken));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(IdAt(list, 0), 0);
    EXPECT_EQ(IdAt(list, 1), 2);
    EXPECT_EQ(IdAt(list, 2), 3);
    EXPECT_EQ(list.At(3), nullptr);
    // The freed slot is reused by the next Add, behind the others.
    list.Add(std::make_unique<JournalElmt>(4, journal));
    // Four Adds had grown the list to 4 and Detach did not shrink it, so with three items left the
    // new one fits without growth.
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(IdAt(list, 3), 4);
    taken.reset();
    EXPECT_EQ(journal, (std::vector<int>{1}));
}

TEST(ElementList, DetachIndexRules) {
    std::vector<int> journal;
    CTrLElmt list;
    for (int i = 0; i < 3; ++i)
        list.Add(std::make_unique<JournalElmt>(i, journal));
    std::unique_ptr<CTrElmt> last;
    // This leaves index 2 between count and capacity, the one range where Detach succeeds without
    // lowering the count.
    list.Detach(2, last); // capacity 3, count 2
    last.reset();
    // Drops the id 2 just journaled by last.reset(), so that the final check sees only sentinels.
    journal.clear();
    ASSERT_EQ(list.Capacity(), 3);
    ASSERT_EQ(list.Count(), 2);
    struct Case {
        int index;
        bool result;
    } cases[] = {
        {2, true},   // at the count, inside the capacity: only that slot is cleared
        {3, false},  // at the capacity
        {50, false}, // beyond it
        {-1, false},
    };
    for (const Case& c : cases) {
        // A fresh sentinel per case shows whether Detach touched the caller's pointer. Each one
        // dies within its own pass, either replaced by Detach or released at the end of the loop
        // body, which gives four 99s.
        std::unique_ptr<CTrElmt> taken = std::make_unique<JournalElmt>(99, journal);
        EXPECT_EQ(list.Detach(c.index, taken), c.result) << c.index;
        if (!c.result) {
            EXPECT_NE(taken, nullptr) << c.index << ": taken was touched";
        }
        EXPECT_EQ(list.Count(), 2) << c.index;
        EXPECT_EQ(IdAt(list, 0), 0);
        EXPECT_EQ(IdAt(list, 1), 1);
    }
    // Only the sentinels handed in were destroyed (replaced or released here).
    EXPECT_EQ(journal, (std::vector<int>{99, 99, 99, 99}));
}

TEST(ElementList, WriterLoopDeliversInOrderAndEmptiesTheList) {
    std::vector<int> journal;
    CTrLElmt list;
    for (int i = 0; i < 3; ++i)
        list.Add(std::make_unique<JournalElmt>(i, journal));
    std::string written;
    while (list.Count() > 0) {
        long pos = CTrElmt::kAtEnd;
        // At only lends the element, so its text must be taken before Detach hands it to done,
        // which destroys it at the end of the pass.
        written += list.At(0)->XMLFormat(pos);
        EXPECT_EQ(pos, CTrElmt::kAtEnd);
        std::unique_ptr<CTrElmt> done;
        // Detaching index 0 moves the next element to the front and lowers the count, which is
        // what ends the loop. ASSERT leaves the test on failure, where EXPECT would loop forever.
        ASSERT_TRUE(list.Detach(0, done));
    }
    EXPECT_EQ(written, "012");
    EXPECT_EQ(journal, (std::vector<int>{0, 1, 2}));
}

TEST(ElementList, ClearDestroysEverythingAndTheListStaysUsable) {
    std::vector<int> journal;
    CTrLElmt list;
    for (int i = 0; i < 3; ++i)
        list.Add(std::make_unique<JournalElmt>(i, journal));
    list.Clear();
    // Checked before the next Add, while the list still exists, so the ids can only come from
    // Clear and not from the list's destructor.
    EXPECT_EQ(journal, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.Count(), 0);
    list.Add(std::make_unique<JournalElmt>(7, journal));
    EXPECT_EQ(IdAt(list, 0), 7);
}

} // namespace
