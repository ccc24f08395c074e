// One port of the ALSA sequencer (another program's, or hardware's) as a
// MIDI output device: a port of our own connected to it, whose events go
// out directly, without the sequencer's queue.
//
// A send to a port whose reader has gone still succeeds (the event just
// reaches no subscriber), so the device listens to the sequencer's
// announcements instead: before each message it reads those that are
// waiting, and once the port has left (its port or its whole client exited,
// as a synthesizer program that quits or a USB device unplugged) or our
// connection to it was taken away, it answers that message and every later
// one with MMSYSERR_NODRIVER, and FailureText names the port. When more
// announcements came than the sequencer kept, it asks whether the
// connection still stands.
//
// The sequencer's calls go through an ISequencerLink, so that the device
// can be tried without a sequencer. One thread uses a device at a time.
#pragma once

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

#include "platform/midi/midi_out.h"

class ISequencerLink {
public:
    enum class Heard { nothing, announcement, overflow };

    virtual ~ISequencerLink() = default;
    // Sends one event at once to the subscribers of our port; a negative
    // error number on failure.
    virtual int Output(snd_seq_event_t& event) = 0;
    // Forgets the events not yet delivered.
    virtual void DropOutput() = 0;
    // Makes room for one event of `bytes` in the output buffer.
    virtual void ReserveOutput(size_t bytes) = 0;
    // The next announcement that waits, without waiting for one; overflow
    // when announcements were lost.
    virtual Heard NextAnnouncement(snd_seq_event_t& event) = 0;
    // Whether `own` is still connected to `dest`.
    virtual bool Connected(const snd_seq_addr_t& own, const snd_seq_addr_t& dest) = 0;
};

// Connects a port of our own to the sequencer port `dest`, named `name`,
// listening to the announcements: MMSYSERR_NODRIVER without a sequencer,
// MMSYSERR_NOMEM when our port cannot be made, MMSYSERR_ALLOCATED when the
// connection is refused.
MMRESULT OpenSequencerPort(const snd_seq_addr_t& dest, const std::string& name,
                           std::unique_ptr<IMidiOutDevice>& device);

// The device over a link of the caller's: `own` is our port, `dest` the one
// it is connected to.
std::unique_ptr<IMidiOutDevice> MakeSequencerPortDevice(std::unique_ptr<ISequencerLink> link, const snd_seq_addr_t& own,
                                                        const snd_seq_addr_t& dest, const std::string& name);
