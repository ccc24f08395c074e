/*
 * Each list starts with room for ten events; sort orders lists 1..highest by time, never past the
 * last list.
 */
#include "engine/hmidev.h"

#include "engine/hlst.h"

hmidev::hmidev()
{
    for (hsmb<hnote>& t : tracks)
        t.reset(hmidev_list_capacity);
}

void hmidev::sort()
{
    for (int t = 1; t <= highest && t < hmidev_lists; ++t)
        sort_records(tracks[t], hmidev_list_capacity, [](const hnote& e) { return e.time; });
}
