/*
 * Checks the order a RenderList sorts its entries into and when it counts as sorted, by adding
 * entries, sorting, and reading the node pointers back by index.
 */
#include "engine/core/RenderList.h"

#include <gtest/gtest.h>

using namespace corvado;

namespace {

// Entries are told apart by their node pointer; no node is ever reached.
BaseNode* tag(int n)
{
    return reinterpret_cast<BaseNode*>(static_cast<std::uintptr_t>(0x1000 + n * 16));
}

} // namespace

TEST(RenderList, SortsByDepthThenBatchKey)
{
    RenderList list;
    list.add(tag(0), 0.f, 7);
    list.add(tag(1), -4000.f, 0);
    list.add(tag(2), 0.f, 0xFFFFFFF0u); // compared as unsigned
    list.add(tag(3), 0.f, 2);
    list.add(tag(4), 10.f, 0);
    EXPECT_FALSE(list.isSorted());

    list.sort();
    EXPECT_TRUE(list.isSorted());
    // By depth: -4000, then the three at 0, then 10. Keys 2, 7 and 0xFFFFFFF0 order those three;
    // read as signed, the last would be -16 and come first.
    const BaseNode* expected[] = {tag(1), tag(3), tag(0), tag(2), tag(4)};
    ASSERT_EQ(5u, list.size());
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], list[i].node) << i;
}

TEST(RenderList, AddingClearsTheSortedMarkAndClearingKeepsNothing)
{
    RenderList list;
    EXPECT_TRUE(list.isSorted());
    list.add(tag(0), 5.f);
    list.add(tag(1), 1.f);
    list.sort();
    list.add(tag(2), 0.f);
    EXPECT_FALSE(list.isSorted());
    list.sort();
    EXPECT_EQ(tag(2), list[0].node);
    // An entry added without a key gets 0.
    EXPECT_EQ(0u, list[0].batchKey);

    list.clear();
    EXPECT_TRUE(list.empty());
    list.add(tag(3), 2.f);
    list.add(tag(4), 1.f);
    list.sort();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(tag(4), list[0].node);
}
