// The virtual MIDI output: its devices, its log and the faults it can be
// asked for.
#include "platform/virtual/virtual_midi_out.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/doubles/virtual_clock.h"

namespace {

TEST(VirtualMidiOut, MapperOpensTheFirstDevice) {
    // The clock stands at 50, and the message records carry that time.
    VirtualClock clock(50);
    VirtualMidiOutSystem system(clock, {"One", "Two"});
    ASSERT_EQ(system.GetNumDevs(), 2u);
    MidiOutCaps caps;
    ASSERT_EQ(system.GetDevCaps(1, caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.name, "Two");
    EXPECT_EQ(system.GetDevCaps(2, caps), MMSYSERR_BADDEVICEID);
    std::unique_ptr<IMidiOutDevice> device;
    // MIDI_MAPPER opens device 0, as the first record shows.
    ASSERT_EQ(system.Open(MIDI_MAPPER, device), MMSYSERR_NOERROR);
    EXPECT_EQ(device->ShortMsg(0x00403C90), MMSYSERR_NOERROR);
    // A 0xC1 program change is two bytes long, so the packed value's second data byte is not
    // logged.
    EXPECT_EQ(device->ShortMsg(0x000005C1), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    // A closed device answers MMSYSERR_INVALHANDLE and adds no record, leaving four: open, two
    // messages and close.
    EXPECT_EQ(device->ShortMsg(0x00403C90), MMSYSERR_INVALHANDLE);
    const auto records = system.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, MidiRecord::Open);
    EXPECT_EQ(records[0].device, 0);
    EXPECT_EQ(records[1].bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(records[2].bytes, (std::vector<uint8_t>{0xC1, 0x05}));
    EXPECT_EQ(records[1].time, 50u);
    EXPECT_EQ(records[3].kind, MidiRecord::Close);
}

TEST(VirtualMidiOut, NoDevicesAndFaults) {
    VirtualClock clock;
    VirtualMidiOutSystem system(clock);
    std::unique_ptr<IMidiOutDevice> device;
    EXPECT_EQ(system.GetNumDevs(), 0u);
    EXPECT_EQ(system.Open(MIDI_MAPPER, device), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(system.Open(0, device), MMSYSERR_BADDEVICEID);
    // Neither failed Open sets the device pointer.
    EXPECT_EQ(device, nullptr);

    system.SetDevices({"One"});
    // The first Close fails with the given code and the device stays counted open; the second
    // Close then succeeds.
    system.FailCloses(1, MMSYSERR_HANDLEBUSY);
    ASSERT_EQ(system.Open(0, device), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_HANDLEBUSY);
    EXPECT_EQ(system.OpenDevices(), 1);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(system.OpenDevices(), 0);

    ASSERT_EQ(system.Open(0, device), MMSYSERR_NOERROR);
    // Destroying an open device without Close still takes it off the open count.
    device.reset();  // released without asking
    EXPECT_EQ(system.OpenDevices(), 0);
    system.FailOpens(MMSYSERR_ALLOCATED);
    EXPECT_EQ(system.Open(0, device), MMSYSERR_ALLOCATED);
}

TEST(VirtualMidiOut, LongMessagesStayQueuedAWhile) {
    VirtualClock clock;
    VirtualMidiOutSystem system(clock, {"One"});
    // SetStillPlaying(2) makes the first two unprepares after LongMsg answer MIDIERR_STILLPLAYING;
    // the third succeeds, and the header is marked done.
    system.SetStillPlaying(2);
    std::unique_ptr<IMidiOutDevice> device;
    ASSERT_EQ(system.Open(0, device), MMSYSERR_NOERROR);
    const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
    MidiHeader header;
    header.data = bytes;
    header.length = 3;
    // LongMsg refuses a header that was never prepared.
    EXPECT_EQ(device->LongMsg(header), MIDIERR_UNPREPARED);
    ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
    ASSERT_EQ(device->LongMsg(header), MMSYSERR_NOERROR);
    EXPECT_EQ(device->UnprepareHeader(header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(device->UnprepareHeader(header), MIDIERR_STILLPLAYING);
    EXPECT_EQ(device->UnprepareHeader(header), MMSYSERR_NOERROR);
    EXPECT_TRUE(header.flags & MHDR_DONE);
    // The last record holds the sysex bytes as sent.
    EXPECT_EQ(system.Records().back().bytes, (std::vector<uint8_t>(bytes, bytes + 3)));
}

}  // namespace
