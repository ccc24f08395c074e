/*
 * Checks hlst and sort_records. hlst is a doubly linked list of hit<Rec> nodes that sit between a
 * head and a tail sentinel. sort_records sorts an hsmb record array and is given a capacity for
 * it. Each record carries its input index as a tag. After a sort by key, the forward walk must
 * therefore match std::stable_sort on the same keys, and a backward count over the prev links must
 * match the record count. Other tests cover the empty list's sentinel links, check() throwing on a
 * broken back link, reuse after clear(), and the capacity and position sort_records leaves behind.
 */
#include "engine/hlst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Eight bytes with no padding; the SortRecords tests rely on that size when they expect four
// records to end at position 32.
struct Rec {
    int32_t key;
    int32_t tag;  // input order, to see stability
};

int32_t key_of(const Rec& r) { return r.key; }

// Tags each key with its index in the input, so records_of({5, 3}) gives {5, 0} and {3, 1}.
std::vector<Rec> records_of(const std::vector<int32_t>& keys) {
    std::vector<Rec> out;
    for (size_t i = 0; i < keys.size(); ++i) out.push_back({keys[i], static_cast<int32_t>(i)});
    return out;
}

// Walks forward from the node after the head sentinel and stops on reaching the tail sentinel, so
// neither sentinel's record appears in the result.
std::vector<std::pair<int32_t, int32_t>> walk(hlst<Rec>& list) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (hit<Rec>* n = list.head().next; n != &list.tail(); n = n->next)
        out.emplace_back(n->record.key, n->record.tag);
    return out;
}

// The order a stable sort by key must give.
std::vector<std::pair<int32_t, int32_t>> stable_order(const std::vector<int32_t>& keys) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (size_t i = 0; i < keys.size(); ++i) out.emplace_back(keys[i], static_cast<int32_t>(i));
    // The comparator looks at the key alone, so equal keys keep their ascending input indexes,
    // which is the order hlst::sort must match.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

class Sort : public ::testing::TestWithParam<std::vector<int32_t>> {};

TEST_P(Sort, IsStableByKey) {
    hlst<Rec> list;
    for (const Rec& r : records_of(GetParam())) list.append(r);
    list.sort(key_of);
    EXPECT_NO_THROW(list.check());
    EXPECT_EQ(walk(list), stable_order(GetParam()));
    // back links agree with the forward walk
    hit<Rec>* n = &list.tail();
    size_t back = 0;
    // Counts the steps from the tail sentinel back to the first real node; with intact prev links
    // this equals the number of records, and zero for an empty list.
    while (n->prev != &list.head()) {
        n = n->prev;
        ++back;
    }
    EXPECT_EQ(back, GetParam().size());
}

INSTANTIATE_TEST_SUITE_P(Hlst, Sort,
                         ::testing::Values(std::vector<int32_t>{},
                                           std::vector<int32_t>{4},
                                           std::vector<int32_t>{5, 3, 5, 1},
                                           std::vector<int32_t>{1, 2, 3, 4},
                                           std::vector<int32_t>{4, 3, 2, 1},
                                           std::vector<int32_t>{2, 2, 2},
                                           std::vector<int32_t>{0, -7, 3, -7, 0, 9, -1}));

TEST(Hlst, EqualKeysKeepInputOrder) {
    hlst<Rec> list;
    for (const Rec& r : records_of({5, 3, 5, 1})) list.append(r);
    // Trace: tags 0 to 3 hold keys 5, 3, 5, 1, so the key 1 (tag 3) comes first, then key 3 (tag
    // 1), then the two 5s with tags 0 and 2.
    list.sort(key_of);
    // 1, 3, the first 5, the second 5
    EXPECT_EQ(walk(list), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {3, 1}, {5, 0}, {5, 2}}));
}

TEST(Hlst, EmptyListLinksTheSentinels) {
    hlst<Rec> list;
    EXPECT_EQ(list.head().next, &list.tail());
    EXPECT_EQ(list.head().prev, nullptr);
    EXPECT_EQ(list.tail().next, nullptr);
    EXPECT_EQ(list.tail().prev, &list.head());
}

TEST(Hlst, BrokenBackLinkIsReported) {
    hlst<Rec> list;
    for (const Rec& r : records_of({1, 2, 3})) list.append(r);
    hit<Rec>* second = list.head().next->next;
    hit<Rec>* saved = second->prev;
    // Points the second node's prev at itself instead of at the first node, which is a link
    // check() must detect.
    second->prev = second;
    try {
        list.check();
        FAIL() << "nothing thrown";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Bad List !");
    }
    // Puts the saved link back so the list is consistent again before it is destroyed at the end
    // of the scope.
    second->prev = saved;
}

TEST(Hlst, ClearEmptiesAndTheListIsReusable) {
    hlst<Rec> list;
    for (const Rec& r : records_of({3, 1})) list.append(r);
    list.clear();
    EXPECT_TRUE(walk(list).empty());
    list.append({7, 0});
    EXPECT_EQ(walk(list), (std::vector<std::pair<int32_t, int32_t>>{{7, 0}}));
}

TEST(SortRecords, ArrayComesBackSortedInTheListCapacity) {
    hsmb<Rec> array;
    for (const Rec& r : records_of({5, 3, 5, 1})) array.append(r);
    // Four eight-byte records need 32 bytes, which fits within the 280 passed, so the array must
    // come back with exactly that capacity and with pos at the end of the data.
    sort_records(array, 280, key_of);
    EXPECT_EQ(array.capacity(), 280);
    EXPECT_EQ(array.pos(), 32);
    ASSERT_EQ(array.count(), 4);
    const std::pair<int32_t, int32_t> expected[] = {{1, 3}, {3, 1}, {5, 0}, {5, 2}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(array[i].key, expected[i].first);
        EXPECT_EQ(array[i].tag, expected[i].second);
    }
}

TEST(SortRecords, MoreRecordsThanTheListCapacityGrow) {
    hsmb<Rec> array;
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < 100; ++i) keys.push_back((i * 37) % 11);
    for (const Rec& r : records_of(keys)) array.append(r);
    // The 100 records take 800 bytes, more than the 160 passed, and the array ends with a
    // 4096-byte block; the keys (i * 37) % 11 repeat each value 0 to 10 many times, so stability
    // is tested on long runs of equal keys.
    sort_records(array, 160, key_of);
    EXPECT_EQ(array.capacity(), 4096);
    ASSERT_EQ(array.count(), 100);
    const auto expected = stable_order(keys);
    for (int32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(array[i].key, expected[i].first);
        EXPECT_EQ(array[i].tag, expected[i].second);
    }
}

TEST(SortRecords, EmptyArrayTakesTheListCapacity) {
    hsmb<Rec> array;
    sort_records(array, 160, key_of);
    EXPECT_EQ(array.capacity(), 160);
    EXPECT_EQ(array.count(), 0);
}

}  // namespace
