/*
 * A SmallList with room for two values in place is filled, thinned and refilled, so that it
 * crosses that limit in both directions, and its contents are compared in order after each step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "report/SmallList.h"

namespace tarnweld::report {
namespace {

std::vector<int> Held(const SmallList<int, 2>& list) {
    return {list.begin(), list.end()};
}

TEST(SmallList, KeepsItsValuesInOrderInPlaceAndBeyond) {
    SmallList<int, 2> list;
    EXPECT_TRUE(list.Empty());
    for (const int value : {1, 2, 3, 4, 5}) {
        list.Add(value);
    }
    EXPECT_EQ(Held(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(list.Has(4));

    list.EraseIf([](int value) { return value == 2; });  // still more than fit in place
    EXPECT_EQ(Held(list), (std::vector<int>{1, 3, 4, 5}));
    // Four values become two, exactly what fits in place; the 6 added below is the third and
    // crosses the limit again.
    list.EraseIf([](int value) { return value > 3; });  // back in place
    EXPECT_EQ(Held(list), (std::vector<int>{1, 3}));
    EXPECT_FALSE(list.Has(4));
    list.Add(6);  // beyond again
    list.Add(7);
    EXPECT_EQ(Held(list), (std::vector<int>{1, 3, 6, 7}));

    list.Clear();
    EXPECT_TRUE(list.Empty());
    // After Clear the list must take values anew, with none of the four old ones showing.
    list.Add(8);
    EXPECT_EQ(Held(list), (std::vector<int>{8}));
}

}  // namespace
}  // namespace tarnweld::report
