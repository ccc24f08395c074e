/*
 * Checks hmidev's event lists. A fresh object has highest set to 1, and each list in tracks is
 * empty with capacity 160. sort orders lists 1 through highest by time, keeps events with equal
 * times in insertion order, and grows a list past its starting capacity when it holds more events.
 */
#include "engine/hmidev.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Only time and key vary, so keys_of can show the order that sort left.
hnote event(int32_t time, uint8_t key) { return hnote{time, key, 0, 255, 0}; }

std::vector<int> keys_of(const hsmb<hnote>& list)
{
    std::vector<int> keys;
    for (int32_t i = 0; i < list.count(); ++i)
        keys.push_back(list[i].key);
    return keys;
}

TEST(Hmidev, StartsWithEighteenListsOfTenEvents)
{
    hmidev events;
    EXPECT_EQ(events.highest, 1);
    for (const hsmb<hnote>& t : events.tracks) {
        EXPECT_EQ(t.capacity(), 160);
        EXPECT_EQ(t.size(), 0);
    }
}

TEST(Hmidev, SortIsStableByTimeOnTracksOneToHighest)
{
    hmidev events;
    const int32_t times[] = {5, 3, 5, 1, 3};
    for (int t : {0, 1, 2, 3}) {
        for (uint8_t k = 0; k < 5; ++k)
            events.tracks[t].append(event(times[k], k));
    }
    events.highest = 2;
    events.sort();
    // Times 5,3,5,1,3 on keys 0 to 4 sort to time 1 (key 3), then time 3 (keys 1 then 4), then
    // time 5 (keys 0 then 2).
    EXPECT_EQ(keys_of(events.tracks[1]), (std::vector<int>{3, 1, 4, 0, 2}));
    EXPECT_EQ(keys_of(events.tracks[2]), (std::vector<int>{3, 1, 4, 0, 2}));
    // Track 0 and the tracks above the highest are not touched.
    EXPECT_EQ(keys_of(events.tracks[0]), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(keys_of(events.tracks[3]), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(events.tracks[1].capacity(), 160);
}

TEST(Hmidev, SortGrowsPastTheListCapacity)
{
    hmidev events;
    for (int32_t i = 0; i < 300; ++i)
        events.tracks[1].append(event(300 - i, static_cast<uint8_t>(i % 84)));
    // highest is still 1 here. Times ran from 300 down to 1, so after sorting, slot i must hold
    // time i+1.
    events.sort();
    ASSERT_EQ(events.tracks[1].count(), 300);
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_EQ(events.tracks[1][i].time, i + 1);
}

}  // namespace
