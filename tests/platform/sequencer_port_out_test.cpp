// A sequencer port as a MIDI output, over a link of the test's own (these
// machines have no sequencer): the sequencer's announcements that the port,
// its program or our connection to it went away make the device answer
// MMSYSERR_NODRIVER and name the port, so a play on it ends with one notice
// and that account; every other announcement leaves it sending.
#include "platform/midi/sequencer_port_out.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devices/win_midi.h"
#include "support/doubles/virtual_clock.h"
#include "support/doubles/virtual_timer_service.h"
#include "support/midi_image.h"

namespace {

// Our own client:port and the destination port; kLeft is the failure text kName leads to once the
// destination is gone.
constexpr snd_seq_addr_t kOwn{128, 0};
constexpr snd_seq_addr_t kDest{130, 1};
constexpr const char* kName = "Synth input port (130:1)";
constexpr const char* kLeft = "Synth input port (130:1): the MIDI port went away.";

// What the link saw and what it will hear, kept by the test.
struct LinkState {
    // Types of the events the device handed to Output, in order.
    std::vector<snd_seq_event_type_t> sent;
    // What NextAnnouncement will report, front first; only announcement entries take an event from
    // announcements, so overflow entries carry none.
    std::deque<ISequencerLink::Heard> heard;
    std::deque<snd_seq_event_t> announcements;
    bool connected = true;

    // Queues the event and its marker together, keeping the two queues in step.
    void announce(snd_seq_event_type_t type, snd_seq_addr_t addr) {
        snd_seq_event_t event{};
        event.type = type;
        event.data.addr = addr;
        announcements.push_back(event);
        heard.push_back(ISequencerLink::Heard::announcement);
    }
    void announce_unsubscribed(snd_seq_addr_t sender, snd_seq_addr_t dest) {
        snd_seq_event_t event{};
        event.type = SND_SEQ_EVENT_PORT_UNSUBSCRIBED;
        event.data.connect.sender = sender;
        event.data.connect.dest = dest;
        announcements.push_back(event);
        heard.push_back(ISequencerLink::Heard::announcement);
    }
    // Stands for announcements that were lost: a marker with no event behind it.
    void overflow() { heard.push_back(ISequencerLink::Heard::overflow); }
};

// Link double that shares LinkState with the test, so the test can queue news after the device
// owns the link; every Output succeeds and Connected reports the state's flag.
class FakeLink final : public ISequencerLink {
public:
    explicit FakeLink(std::shared_ptr<LinkState> state) : state_(std::move(state)) {}
    int Output(snd_seq_event_t& event) override {
        state_->sent.push_back(event.type);
        return 0;
    }
    void DropOutput() override {}
    void ReserveOutput(size_t) override {}
    Heard NextAnnouncement(snd_seq_event_t& event) override {
        // An empty queue reads as Heard::nothing; an event is popped only for an announcement.
        if (state_->heard.empty()) return Heard::nothing;
        const Heard heard = state_->heard.front();
        state_->heard.pop_front();
        if (heard == Heard::announcement) {
            event = state_->announcements.front();
            state_->announcements.pop_front();
        }
        return heard;
    }
    bool Connected(const snd_seq_addr_t&, const snd_seq_addr_t&) override { return state_->connected; }

private:
    std::shared_ptr<LinkState> state_;
};

std::unique_ptr<IMidiOutDevice> MakeDevice(const std::shared_ptr<LinkState>& state) {
    return MakeSequencerPortDevice(std::make_unique<FakeLink>(state), kOwn, kDest, kName);
}

struct Case {
    const char* what;
    void (*hear)(LinkState&);
};

TEST(SequencerPortOut, APortThatLeftAnswersNoDriverAndNamesThePort) {
    // In each case a note goes out, the news is queued, and the very next send must fail. The
    // client exit names port 0, since a client's exit covers all its ports, while in the next test
    // a port exit on that same port 0 leaves the device sending.
    const Case cases[] = {
        {"its port exited", [](LinkState& s) { s.announce(SND_SEQ_EVENT_PORT_EXIT, kDest); }},
        {"its program exited", [](LinkState& s) { s.announce(SND_SEQ_EVENT_CLIENT_EXIT, {kDest.client, 0}); }},
        {"our connection was taken away", [](LinkState& s) { s.announce_unsubscribed(kOwn, kDest); }},
        {"among other news",
         [](LinkState& s) {
             s.announce(SND_SEQ_EVENT_PORT_START, {131, 0});
             s.announce(SND_SEQ_EVENT_PORT_EXIT, kDest);
         }},
        {"announcements were lost and the connection is gone",
         [](LinkState& s) {
             s.overflow();
             s.connected = false;
         }},
    };
    for (const Case& c : cases) {
        auto state = std::make_shared<LinkState>();
        std::unique_ptr<IMidiOutDevice> device = MakeDevice(state);
        ASSERT_NE(device, nullptr);
        // 0x007F4590 packs status 0x90 in the low byte, then note 0x45 and velocity 0x7F; sent
        // before the news, it shows the link worked.
        EXPECT_EQ(device->ShortMsg(0x007F4590), MMSYSERR_NOERROR) << c.what;
        EXPECT_EQ(device->FailureText(), "") << c.what;
        c.hear(*state);
        EXPECT_EQ(device->ShortMsg(0x00004580), MMSYSERR_NODRIVER) << c.what;
        EXPECT_EQ(device->FailureText(), kLeft) << c.what;
        // For good: nothing more goes out.
        const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        MidiHeader header;
        header.data = sysex;
        header.length = sizeof sysex;
        // Preparing still succeeds on the dead device; only sends and Reset answer
        // MMSYSERR_NODRIVER.
        ASSERT_EQ(device->PrepareHeader(header), MMSYSERR_NOERROR);
        EXPECT_EQ(device->LongMsg(header), MMSYSERR_NODRIVER) << c.what;
        EXPECT_EQ(device->Reset(), MMSYSERR_NODRIVER) << c.what;
        // Only the note-on sent before the news reached the link.
        EXPECT_EQ(state->sent.size(), 1u) << c.what;
        EXPECT_EQ(device->Close(), MMSYSERR_NOERROR) << c.what;
    }
}

TEST(SequencerPortOut, NewsOfOtherPortsAndConnectionsLeavesItSending) {
    // Each case names another port, client or connection, or loses news while the connection
    // stands; both notes must then reach the link as note-on followed by note-off.
    const Case cases[] = {
        {"another port of the same program exited", [](LinkState& s) { s.announce(SND_SEQ_EVENT_PORT_EXIT, {kDest.client, 0}); }},
        {"another program exited", [](LinkState& s) { s.announce(SND_SEQ_EVENT_CLIENT_EXIT, {131, 0}); }},
        {"another connection to the port ended", [](LinkState& s) { s.announce_unsubscribed({140, 0}, kDest); }},
        {"a port started", [](LinkState& s) { s.announce(SND_SEQ_EVENT_PORT_START, {131, 0}); }},
        {"announcements were lost, the connection stands", [](LinkState& s) { s.overflow(); }},
    };
    for (const Case& c : cases) {
        auto state = std::make_shared<LinkState>();
        std::unique_ptr<IMidiOutDevice> device = MakeDevice(state);
        ASSERT_NE(device, nullptr);
        c.hear(*state);
        EXPECT_EQ(device->ShortMsg(0x007F4590), MMSYSERR_NOERROR) << c.what;
        EXPECT_EQ(device->ShortMsg(0x00004580), MMSYSERR_NOERROR) << c.what;
        EXPECT_EQ(device->FailureText(), "") << c.what;
        EXPECT_EQ(state->sent, (std::vector<snd_seq_event_type_t>{SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_NOTEOFF})) << c.what;
    }
}

// The sequencer's outputs as the system gives them, each a port on a link
// of the test's.
class PortOutSystem final : public IMidiOutSystem {
public:
    // One device, always named kName.
    uint32_t GetNumDevs() override { return 1; }
    MMRESULT GetDevCaps(uint32_t, MidiOutCaps& caps) override {
        SetMidiDeviceName(caps, kName);
        return MMSYSERR_NOERROR;
    }
    // Each Open makes fresh link state and keeps it in state, so the test can queue news to the
    // link of the device the player opened.
    MMRESULT Open(int32_t, std::unique_ptr<IMidiOutDevice>& device) override {
        state = std::make_shared<LinkState>();
        device = MakeDevice(state);
        return MMSYSERR_NOERROR;
    }
    std::shared_ptr<LinkState> state;
};

// Plays a song through TWinMidi on a virtual clock, lets the port's program exit mid-play, and
// checks that the next timer turn ends the play once: the player falls back to Loaded, one
// play-end notice is posted, the end failure names the port and no timer is left pending.
TEST(SequencerPortOut, APortThatLeavesDuringPlayEndsThePlayOnceWithItsName) {
    constexpr NotifyWindow kWindow = 0x51;
    constexpr uint32_t kPlayEnd = 2026;
    VirtualClock clock(0);
    VirtualTimerService timers(clock);
    PortOutSystem ports;
    NotifyQueue notices;
    TWinMidi midi(MidiServices{clock, timers, ports, notices});
    midi.SetNotify(kWindow, kPlayEnd);
    testsig::MidiImage image(96);  // a note every 250 ms for 5 s
    auto& track = image.track();
    // Twenty notes, each on for 38 ticks, with 10 ticks before every note but the first, so the
    // notes are evenly spread across the song.
    for (int i = 0; i < 20; ++i) track.on(i == 0 ? 0 : 10, 0, 69, 100).off(38, 0, 69);
    track.end(0);
    const std::vector<uint8_t> song = image.bytes();
    ASSERT_TRUE(midi.Open(song.data(), uint32_t(song.size())));
    ASSERT_TRUE(midi.Play());
    // After a second the play must still be running, so the news arrives mid-play.
    timers.Advance(1000);
    ASSERT_EQ(midi.GetState(), TWinMidi::Playing);
    ports.state->announce(SND_SEQ_EVENT_CLIENT_EXIT, {kDest.client, 0});
    // The next 250 ms bring at least one scheduled send, which meets the news.
    timers.Advance(250);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
    PostedMessage notice{};
    ASSERT_TRUE(notices.Take(notice)) << "the play went on after its port left";
    EXPECT_EQ(notice.message, kPlayEnd);
    // A second notice would mean the failure ended the play twice.
    EXPECT_FALSE(notices.Take(notice)) << "a second end of play";
    EXPECT_EQ(midi.TakeEndFailure(), kLeft);
    EXPECT_EQ(timers.PendingCount(), 0u);
}

}  // namespace
