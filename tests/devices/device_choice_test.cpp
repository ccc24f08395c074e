// The device list and the last failure, as the players and the recorder
// keep them, against the virtual wave output.
#include <gtest/gtest.h>

#include "devices/device_error.h"
#include "devices/device_list.h"
#include "platform/virtual/virtual_wave_out.h"

namespace {

// The list puts the mapper name at index 0 and device n at index n + 1, while Count gives only the
// two cards. Index 3 is past both cards, so Name gives null and IdOf returns false. A new list
// selects the mapper, which sits at index 0.
TEST(DeviceList, TheMapperIsEntryZeroAndEachDeviceFollowsAtItsNumberPlusOne) {
    VirtualWaveOutSystem out({"Card A", "Card B"});
    const TDeviceList list = TDeviceList::Of<WaveCaps>(out, "Wave Mapper");
    EXPECT_EQ(list.Count(), 2u);
    const struct {
        uint32_t index;
        const char* name;
        bool listed;
        int32_t id;
    } cases[] = {{0, "Wave Mapper", true, TDeviceList::kMapper}, {1, "Card A", true, 0}, {2, "Card B", true, 1},
                 {3, nullptr, false, 0}};
    for (const auto& c : cases) {
        if (c.name) {
            EXPECT_STREQ(list.Name(c.index), c.name) << c.index;
        } else {
            EXPECT_EQ(list.Name(c.index), nullptr) << c.index;
        }
        int32_t id = 0;
        EXPECT_EQ(list.IdOf(c.index, id), c.listed) << c.index;
        if (c.listed) {
            EXPECT_EQ(id, c.id) << c.index;
        }
    }
    EXPECT_EQ(list.Selected(), TDeviceList::kMapper);
    EXPECT_EQ(list.SelectedIndex(), 0u);
}

// The lambda is asked for the device count when Code is read, not when SetCode is called. Emptying
// the devices after SetCode still turns the kept bad-device code into no-driver. Fail keeps its
// text and returns false. Clear drops both the code and the text, so Text gives null.
TEST(DeviceError, ABadDeviceIsNoDriverOnlyWhileTheSystemHasNoDeviceWhenAsked) {
    VirtualWaveOutSystem out({"Card A"});
    TDeviceError error([&out] { return out.GetNumDevs(); });
    EXPECT_EQ(error.Code(), 0u);
    EXPECT_EQ(error.Text(), nullptr);
    error.SetCode(MMSYSERR_BADDEVICEID);
    EXPECT_EQ(error.Code(), MMSYSERR_BADDEVICEID);
    out.SetDevices({});
    EXPECT_EQ(error.Code(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(error.Text(), MultimediaResultText(MMSYSERR_NODRIVER));
    // A kept text wins over the code, and clearing it shows the code again.
    EXPECT_FALSE(error.Fail("Invalid state."));
    EXPECT_STREQ(error.Text(), "Invalid state.");
    error.ClearText();
    EXPECT_STREQ(error.Text(), MultimediaResultText(MMSYSERR_NODRIVER));
    error.Clear();
    EXPECT_EQ(error.Text(), nullptr);
}

}  // namespace
