/*
 * Checks the record list's order, its cursor and its ownership of records. A fixture supplies an
 * empty list for each test, adds named entries at the tail and reads them back with a
 * First/NextAfter walk. That walk moves the same cursor that Current reports and leaves it null at
 * the end, so a test reads Current before walking. Removal is tried at the head, middle and tail,
 * and a record type that counts its destructions shows when records are freed.
 */
#include "process/ProcessList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "process/ProcessEntry.h"

namespace tarnweld {
namespace {

class ProcessListTest : public ::testing::Test {
protected:
    ProcessEntry* Add(std::string name) {
        // The list takes ownership. The returned pointer only observes the record and dangles once
        // that record is removed.
        return list.Append(std::make_unique<ProcessEntry>(ProcessEntry{std::move(name), 1}));
    }

    // The names met by a First/NextAfter walk.
    std::vector<std::string> Walk() {
        std::vector<std::string> names;
        // Passing the entry back in is what advances the walk. A record removed inside such a loop
        // could not be used to find the next one.
        for (ProcessEntry* entry = list.First(); entry; entry = list.NextAfter(entry)) {
            names.push_back(entry->name);
        }
        return names;
    }

    CProcessList<ProcessEntry> list;
};

using Names = std::vector<std::string>;

TEST_F(ProcessListTest, EmptyListHasNothingToWalk) {
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.NextAfter(nullptr), nullptr);
    EXPECT_EQ(list.FindNode(nullptr), nullptr);
    // A null record is refused, not stored, so the count stays at 0.
    EXPECT_EQ(list.Append(nullptr), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.begin(), list.end());
}

TEST_F(ProcessListTest, AppendAddsAtTailAndMovesCursorToTheNewRecord) {
    ProcessEntry* const a = Add("a");
    list.First();
    ProcessEntry* const b = Add("b");

    EXPECT_EQ(list.Count(), 2);
    // Read before Walk below, which runs the cursor off the end.
    EXPECT_EQ(list.Current(), b);
    EXPECT_EQ(list.LastAppended(), b);
    EXPECT_EQ(list.FindNode(a)->record.get(), a);
    EXPECT_EQ(Walk(), (Names{"a", "b"}));
}

TEST_F(ProcessListTest, NextAfterNullStartsFromTheHead) {
    ProcessEntry* const a = Add("a");
    Add("b");
    // The cursor stands on b after the two appends, so getting a here shows that null means the
    // head, not "go on from the cursor".
    EXPECT_EQ(list.NextAfter(nullptr), a);
    EXPECT_EQ(list.Current(), a);
}

TEST_F(ProcessListTest, NestedWalksOfTheSameListStayIndependent) {
    Add("a");
    Add("b");
    Add("c");

    std::vector<std::pair<std::string, std::string>> pairs;
    for (ProcessEntry* outer = list.First(); outer; outer = list.NextAfter(outer)) {
        // Each inner walk ends with the shared cursor at null. The outer walk survives because
        // NextAfter starts from the record it is given. Three records therefore give all 3 x 3 = 9
        // pairs; an outer step taken from the cursor would break off or start again after a.
        for (ProcessEntry* inner = list.First(); inner; inner = list.NextAfter(inner)) {
            pairs.emplace_back(outer->name, inner->name);
        }
    }

    const std::vector<std::pair<std::string, std::string>> expected{
        {"a", "a"}, {"a", "b"}, {"a", "c"}, {"b", "a"}, {"b", "b"},
        {"b", "c"}, {"c", "a"}, {"c", "b"}, {"c", "c"}};
    EXPECT_EQ(pairs, expected);
}

TEST_F(ProcessListTest, NextAfterWorksFromTheRecordGivenWhereverTheCursorIs) {
    ProcessEntry* const a = Add("a");
    ProcessEntry* const b = Add("b");
    ProcessEntry* const c = Add("c");

    list.First();
    EXPECT_EQ(list.NextAfter(b), c);  // cursor on a, record given is b
    EXPECT_EQ(list.NextAfter(a), b);  // cursor on c
    EXPECT_EQ(list.NextAfter(c), nullptr);
    EXPECT_EQ(list.Current(), nullptr);

    // Same name and pid as a, yet not in the list: records are matched by address, not by content.
    ProcessEntry stranger{"a", 1};
    list.First();
    EXPECT_EQ(list.NextAfter(&stranger), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST_F(ProcessListTest, OneRecordList) {
    ProcessEntry* const only = Add("only");

    EXPECT_EQ(list.First(), only);
    EXPECT_EQ(list.NextAfter(only), nullptr);
    EXPECT_EQ(list.Current(), nullptr);

    // The walk above left the cursor null, so it is put back on the record. Otherwise the check
    // that Remove clears it would prove nothing.
    list.First();
    list.Remove(only);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.LastAppended(), nullptr);
    EXPECT_EQ(list.First(), nullptr);

    // Head and tail were both reset: the list starts over cleanly.
    Add("again");
    EXPECT_EQ(Walk(), (Names{"again"}));
}

struct RemoveCase {
    std::size_t position;
    // Appending after the removal tests the tail link too. With position 2, c was the tail, so the
    // tail must fall back to b for d to follow it: a, b, d.
    Names afterAppendingD;
};

class ProcessListRemoveTest : public ProcessListTest,
                              public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(ProcessListRemoveTest, RemovesOneRecordAndKeepsHeadAndTailRight) {
    const std::vector<ProcessEntry*> records{Add("a"), Add("b"), Add("c")};

    list.Remove(records[GetParam().position]);
    EXPECT_EQ(list.Count(), 2);
    Add("d");

    EXPECT_EQ(Walk(), GetParam().afterAppendingD);
    EXPECT_EQ(list.Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(HeadMiddleTail, ProcessListRemoveTest,
                         ::testing::Values(RemoveCase{0, {"b", "c", "d"}},
                                           RemoveCase{1, {"a", "c", "d"}},
                                           RemoveCase{2, {"a", "b", "d"}}));

TEST_F(ProcessListTest, RemoveClearsCursorAndLastAppendedOnlyWhenTheyWereThatNode) {
    ProcessEntry* const a = Add("a");
    ProcessEntry* const b = Add("b");
    ProcessEntry* const c = Add("c");

    // Sets the cursor to b while the last appended record is c, so the removals below can tell the
    // two apart: a is neither, b is the cursor only, c is the last appended only.
    EXPECT_EQ(list.NextAfter(a), b);
    list.Remove(a);
    EXPECT_EQ(list.Current(), b);
    EXPECT_EQ(list.LastAppended(), c);

    list.Remove(b);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.LastAppended(), c);

    list.Remove(c);
    EXPECT_EQ(list.LastAppended(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ProcessListTest, RemoveOfARecordNotInTheListLeavesEverythingAlone) {
    Add("a");
    ProcessEntry* const b = Add("b");
    // Equal in content to b, and on the stack. A match by content would remove b instead of
    // leaving the list alone.
    ProcessEntry stranger{"b", 1};

    list.Remove(&stranger);
    list.Remove(nullptr);

    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Current(), b);
    EXPECT_EQ(list.LastAppended(), b);
    EXPECT_EQ(Walk(), (Names{"a", "b"}));
    EXPECT_EQ(list.FindNode(&stranger), nullptr);
}

// Counts the records destroyed, to see who frees them.
struct Counted {
    explicit Counted(int& counter) : destroyed(counter) {}
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { ++destroyed; }
    // A reference to the test's own counter, which must therefore outlive every record. The tests
    // declare the counter before the list, since locals are destroyed in reverse order.
    int& destroyed;
};

TEST(ProcessListOwnership, ClearDestroysEveryRecordAndEmptiesTheList) {
    int destroyed = 0;
    CProcessList<Counted> list;
    for (int i = 0; i < 3; ++i) {
        list.Append(std::make_unique<Counted>(destroyed));
    }
    list.First();

    list.Clear();

    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.LastAppended(), nullptr);
    EXPECT_EQ(list.First(), nullptr);
    // An emptied list must take new records: head and tail have to be reset together for this one
    // to be found as the first.
    Counted* const again = list.Append(std::make_unique<Counted>(destroyed));
    EXPECT_EQ(list.First(), again);
}

TEST(ProcessListOwnership, RemoveAndDestructionFreeTheRecords) {
    int destroyed = 0;
    {
        CProcessList<Counted> list;
        Counted* const first = list.Append(std::make_unique<Counted>(destroyed));
        list.Append(std::make_unique<Counted>(destroyed));
        list.Remove(first);
        EXPECT_EQ(destroyed, 1);
    }
    // One record was freed by Remove and the other by the list's destructor at the end of the
    // block. A total of 2 also shows that the removed one was not freed twice.
    EXPECT_EQ(destroyed, 2);
}

// The real check is the list's destructor, which runs after the last line. Nodes that own their
// successors would by default be destroyed one inside another, and a million nested calls can
// exhaust the stack.
TEST(ProcessListOwnership, AVeryLongListIsDestroyedWithoutDeepRecursion) {
    CProcessList<int> list;
    for (int i = 0; i < 1'000'000; ++i) {
        list.Append(std::make_unique<int>(i));
    }
    EXPECT_EQ(list.Count(), 1'000'000);
}

TEST_F(ProcessListTest, RangeWalkVisitsEveryRecordInOrderAndLeavesTheCursor) {
    ProcessEntry* const a = Add("a");
    Add("b");
    Add("c");
    list.First();

    Names names;
    // The const view selects the const iterators; the loop below uses the mutable ones. Neither
    // may move the cursor, which First has just put on a.
    for (const ProcessEntry& entry : std::as_const(list)) {
        names.push_back(entry.name);
    }
    for (ProcessEntry& entry : list) {
        entry.pid = 7;
    }

    EXPECT_EQ(names, (Names{"a", "b", "c"}));
    EXPECT_EQ(list.Current(), a);
    // The last record shows the new pid, so the loop handed out references to the stored records
    // and not copies.
    EXPECT_EQ(list.LastAppended()->pid, 7U);
}

}  // namespace
}  // namespace tarnweld
