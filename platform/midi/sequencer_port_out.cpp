/*
 * Makes a MIDI output device out of a port on the ALSA sequencer. OpenSequencerPort opens a duplex
 * client, creates our port, subscribes it to the system announce port, connects it to the
 * destination and hands the link to MakeSequencerPortDevice. Every message the device sends goes
 * through Send, which first drains the waiting announcements in HasLeft. Once a departure is seen,
 * left_ stays set and every later send fails. Close releases the link and the encoder, after which
 * ShortMsg, LongMsg, Reset and Close return MMSYSERR_INVALHANDLE.
 */
#include "platform/midi/sequencer_port_out.h"

#include <poll.h>

#include <vector>

namespace {

constexpr const char* kOwnPortName = "kuvo MIDI out";

// True when both addresses name the same client and the same port.
bool SameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b) { return a.client == b.client && a.port == b.port; }

// The device over one link; it owns the link and the encoder from construction until Release,
// which Close or the destructor calls.
class SequencerPortDevice final : public IMidiOutDevice {
public:
    SequencerPortDevice(std::unique_ptr<ISequencerLink> link, const snd_seq_addr_t& own, const snd_seq_addr_t& dest,
                        const std::string& name, snd_midi_event_t* encoder)
        : link_(std::move(link)), own_(own), dest_(dest), name_(name), encoder_(encoder) {
        snd_midi_event_no_status(encoder_, 1);
    }

    ~SequencerPortDevice() override { Release(); }

    // The message packs the status in its low byte and the two data bytes above it: 0x00403C90
    // gives {0x90, 0x3C, 0x40}, a note-on on channel 0 for note 60 at velocity 64. A data byte in
    // the status place and system messages (0xF0 and above) are refused.
    MMRESULT ShortMsg(uint32_t message) override {
        if (!link_) return MMSYSERR_INVALHANDLE;
        const uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
        if (bytes[0] < 0x80 || bytes[0] >= 0xF0) return MMSYSERR_INVALPARAM;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // Reset so that nothing left from an earlier, incomplete encoding runs into this message.
        snd_midi_event_reset_encode(encoder_);
        // Only as many bytes as the status calls for are given, so the unused high byte is never
        // encoded.
        snd_midi_event_encode(encoder_, bytes, long(MidiShortMessageSize(bytes[0])), &event);
        // The encoder leaves the cleared event at SND_SEQ_EVENT_NONE when the bytes did not make a
        // whole message.
        if (event.type == SND_SEQ_EVENT_NONE) return MMSYSERR_INVALPARAM;
        return Send(event);
    }

    MMRESULT PrepareHeader(MidiHeader& header) override { return PrepareMidiHeader(header); }

    MMRESULT LongMsg(MidiHeader& header) override {
        if (!link_) return MMSYSERR_INVALHANDLE;
        // A nonzero result of the header check is returned as it is, and the header is not marked
        // done.
        if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
        // A header of zero length sends nothing but is still marked done.
        if (header.length > 0) {
            // Grows the output buffer, if it is smaller, to hold the data together with two event
            // structures.
            link_->ReserveOutput(size_t(header.length) + sizeof(snd_seq_event_t) * 2);
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            snd_seq_ev_set_sysex(&event, header.length, const_cast<uint8_t*>(header.data));
            if (const MMRESULT sent = Send(event)) return sent;
        }
        header.flags |= MHDR_DONE;
        return MMSYSERR_NOERROR;
    }

    MMRESULT UnprepareHeader(MidiHeader& header) override { return UnprepareMidiHeader(header); }

    MMRESULT Reset() override {
        if (!link_) return MMSYSERR_INVALHANDLE;
        // Undelivered events are dropped first, so the silencing messages below are not held up
        // behind them.
        link_->DropOutput();
        // For each of the 16 channels this sends controller 64 (sustain pedal) and then controller
        // 123 (all notes off) with value 0, 32 events in all. The first failing send ends the loop
        // with its result.
        for (unsigned channel = 0; channel < 16; ++channel) {
            for (const unsigned controller : {64u, 123u}) {
                snd_seq_event_t event;
                snd_seq_ev_clear(&event);
                snd_seq_ev_set_controller(&event, channel, controller, 0);
                if (const MMRESULT sent = Send(event)) return sent;
            }
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close() override {
        if (!link_) return MMSYSERR_INVALHANDLE;
        // After this link_ is null, so a second Close, or any send or reset, answers
        // MMSYSERR_INVALHANDLE.
        Release();
        return MMSYSERR_NOERROR;
    }

    // Empty until a departure has been seen.
    std::string FailureText() const override { return left_ ? name_ + ": the MIDI port went away." : std::string(); }

private:
    // Sets the source to our port and the destination to its subscribers, which is the connected
    // port, and sends the event directly rather than through a queue; a negative result from the
    // link becomes MMSYSERR_ERROR.
    MMRESULT Send(snd_seq_event_t& event) {
        if (HasLeft()) return MMSYSERR_NODRIVER;
        snd_seq_ev_set_source(&event, own_.port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return link_->Output(event) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

    // Reads the announcements that wait; true once the port has left.
    bool HasLeft() {
        snd_seq_event_t event;
        // The loop stops at the first departure; left_, once set, stays set and no further
        // announcements are read.
        while (!left_) {
            const ISequencerLink::Heard heard = link_->NextAnnouncement(event);
            if (heard == ISequencerLink::Heard::nothing) break;
            // On an overflow the lost announcements may have held the departure, so the
            // subscription itself is checked.
            if (heard == ISequencerLink::Heard::overflow) left_ = !link_->Connected(own_, dest_);
            else left_ = AnnouncesDeparture(event);
        }
        return left_;
    }

    // A client exit counts when it is the destination's client, a port exit only for the
    // destination's exact port, and an unsubscription only for our own connection to it; every
    // other announcement is ignored.
    bool AnnouncesDeparture(const snd_seq_event_t& event) const {
        switch (event.type) {
        case SND_SEQ_EVENT_CLIENT_EXIT: return event.data.addr.client == dest_.client;
        case SND_SEQ_EVENT_PORT_EXIT: return SameAddress(event.data.addr, dest_);
        case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
            return SameAddress(event.data.connect.sender, own_) && SameAddress(event.data.connect.dest, dest_);
        default: return false;
        }
    }

    // Nulling the encoder keeps the destructor, which runs Release again after Close, from freeing
    // it twice; resetting link_ destroys the link.
    void Release() {
        if (encoder_) snd_midi_event_free(encoder_);
        encoder_ = nullptr;
        link_.reset();
    }

    std::unique_ptr<ISequencerLink> link_;
    const snd_seq_addr_t own_;
    const snd_seq_addr_t dest_;
    const std::string name_;
    // Turns short-message bytes into sequencer events; freed in Release.
    snd_midi_event_t* encoder_;
    // Set once a departure is seen and kept for the device's life.
    bool left_ = false;
};

// A client of our own on the system's sequencer, output written at once.
class AlsaSequencerLink final : public ISequencerLink {
public:
    // Takes the opened sequencer handle and closes it in the destructor.
    explicit AlsaSequencerLink(snd_seq_t* seq) : seq_(seq) {}
    ~AlsaSequencerLink() override { snd_seq_close(seq_); }

    snd_seq_t* seq() const { return seq_; }

    // Our announcements come in on `own`, once it hears the system's.
    void Listen(int own) {
        // If this subscription or the descriptor query fails, polls_ stays empty and
        // NextAnnouncement reports nothing.
        if (snd_seq_connect_from(seq_, own, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) return;
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        if (count <= 0) return;
        polls_.resize(size_t(count));
        // Shrinks the list to the descriptors actually filled in.
        polls_.resize(size_t(snd_seq_poll_descriptors(seq_, polls_.data(), unsigned(count), POLLIN)));
    }

    // Passes on the library's result, a negative error number on failure.
    int Output(snd_seq_event_t& event) override { return snd_seq_event_output_direct(seq_, &event); }

    void DropOutput() override { snd_seq_drop_output(seq_); }

    void ReserveOutput(size_t bytes) override {
        // Only grows the buffer; a smaller request leaves it as it is.
        if (bytes > snd_seq_get_output_buffer_size(seq_)) snd_seq_set_output_buffer_size(seq_, bytes);
    }

    Heard NextAnnouncement(snd_seq_event_t& event) override {
        if (polls_.empty()) return Heard::nothing;
        // The input is blocking: read only what is there already.
        if (snd_seq_event_input_pending(seq_, 0) == 0) {
            // Clears revents before a poll with zero timeout, which returns at once; nothing ready
            // means nothing heard.
            for (pollfd& poll : polls_) poll.revents = 0;
            if (::poll(polls_.data(), nfds_t(polls_.size()), 0) <= 0) return Heard::nothing;
        }
        snd_seq_event_t* read = nullptr;
        const int result = snd_seq_event_input(seq_, &read);
        // -ENOSPC is the sequencer's report that its input overflowed and events were lost.
        if (result == -ENOSPC) return Heard::overflow;
        if (result < 0 || read == nullptr) return Heard::nothing;
        // Copied out, since the returned pointer lies in the library's input buffer.
        event = *read;
        return Heard::announcement;
    }

    bool Connected(const snd_seq_addr_t& own, const snd_seq_addr_t& dest) override {
        snd_seq_port_subscribe_t* subscription;
        // The subscription record lives on this function's stack.
        snd_seq_port_subscribe_alloca(&subscription);
        snd_seq_port_subscribe_set_sender(subscription, &own);
        snd_seq_port_subscribe_set_dest(subscription, &dest);
        // The query returns 0 only while the subscription from own to dest exists.
        return snd_seq_get_port_subscription(seq_, subscription) == 0;
    }

private:
    snd_seq_t* const seq_;
    std::vector<pollfd> polls_;
};

}  // namespace

std::unique_ptr<IMidiOutDevice> MakeSequencerPortDevice(std::unique_ptr<ISequencerLink> link, const snd_seq_addr_t& own,
                                                        const snd_seq_addr_t& dest, const std::string& name) {
    snd_midi_event_t* encoder = nullptr;
    // Three bytes hold the longest short message. If the encoder cannot be made, nullptr is
    // returned and the link is destroyed with it.
    if (snd_midi_event_new(3, &encoder) < 0) return nullptr;
    return std::make_unique<SequencerPortDevice>(std::move(link), own, dest, name, encoder);
}

MMRESULT OpenSequencerPort(const snd_seq_addr_t& dest, const std::string& name,
                           std::unique_ptr<IMidiOutDevice>& device) {
    snd_seq_t* seq = nullptr;
    // Duplex, since the client both sends events and reads announcements.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return MMSYSERR_NODRIVER;
    // Owned from here, so every early return below closes the client.
    auto link = std::make_unique<AlsaSequencerLink>(seq);
    snd_seq_set_client_name(seq, "kuvo");
    // Writable for the system's announcements; no other program can
    // subscribe to write into it, and what one sends to it is passed over.
    const int own = snd_seq_create_simple_port(seq, kOwnPortName,
                                               SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (own < 0) return MMSYSERR_NOMEM;
    // Listening begins before the connection, so a departure right after connecting is still
    // heard.
    link->Listen(own);
    if (snd_seq_connect_to(seq, own, dest.client, dest.port) < 0) return MMSYSERR_ALLOCATED;
    // Our address: this client's number and the new port's.
    const snd_seq_addr_t ownAddress{uint8_t(snd_seq_client_id(seq)), uint8_t(own)};
    std::unique_ptr<IMidiOutDevice> made = MakeSequencerPortDevice(std::move(link), ownAddress, dest, name);
    if (!made) return MMSYSERR_NOMEM;
    // Set only on success; on every failure `device` keeps what it held.
    device = std::move(made);
    return MMSYSERR_NOERROR;
}
