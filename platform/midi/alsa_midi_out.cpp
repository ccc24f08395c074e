#include "platform/midi/alsa_midi_out.h"

#include <alsa/asoundlib.h>

#include <cstring>


namespace {

constexpr const char* kOwnPortName = "kuvo MIDI out";
constexpr const char* kPassThroughClient = "Midi Through";
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

std::vector<AlsaMidiOutSystem::Entry> SequencerPorts() {
    std::vector<AlsaMidiOutSystem::Entry> entries;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return entries;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int self = snd_seq_client_id(seq);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        if (std::strcmp(snd_seq_client_info_get_name(client), kPassThroughClient) == 0) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & kWritable) != kWritable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            entries.push_back({snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port)});
        }
    }
    snd_seq_close(seq);
    return entries;
}

// One connection from a port of our own to a sequencer port; events go out
// directly, without the sequencer's queue.
class AlsaPortDevice final : public IMidiOutDevice {
public:
    static MMRESULT Open(int client, int port, std::unique_ptr<IMidiOutDevice>& device) {
        snd_seq_t* seq = nullptr;
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return MMSYSERR_NODRIVER;
        snd_seq_set_client_name(seq, "kuvo");
        const int own = snd_seq_create_simple_port(seq, kOwnPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        snd_midi_event_t* encoder = nullptr;
        if (own < 0 || snd_midi_event_new(3, &encoder) < 0) {
            snd_seq_close(seq);
            return MMSYSERR_NOMEM;
        }
        if (snd_seq_connect_to(seq, own, client, port) < 0) {
            snd_midi_event_free(encoder);
            snd_seq_close(seq);
            return MMSYSERR_ALLOCATED;
        }
        snd_midi_event_no_status(encoder, 1);
        device.reset(new AlsaPortDevice(seq, own, encoder));
        return MMSYSERR_NOERROR;
    }

    ~AlsaPortDevice() override { Release(); }

    MMRESULT ShortMsg(uint32_t message) override {
        if (!seq_) return MMSYSERR_INVALHANDLE;
        const uint8_t bytes[3] = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
        if (bytes[0] < 0x80 || bytes[0] >= 0xF0) return MMSYSERR_INVALPARAM;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_midi_event_reset_encode(encoder_);
        snd_midi_event_encode(encoder_, bytes, long(MidiShortMessageSize(bytes[0])), &event);
        if (event.type == SND_SEQ_EVENT_NONE) return MMSYSERR_INVALPARAM;
        return Send(event);
    }

    MMRESULT PrepareHeader(MidiHeader& header) override { return PrepareMidiHeader(header); }

    MMRESULT LongMsg(MidiHeader& header) override {
        if (!seq_) return MMSYSERR_INVALHANDLE;
        if (const MMRESULT checked = CheckMidiHeader(header)) return checked;
        if (header.length > 0) {
            const size_t need = size_t(header.length) + sizeof(snd_seq_event_t) * 2;
            if (need > snd_seq_get_output_buffer_size(seq_)) snd_seq_set_output_buffer_size(seq_, need);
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
        if (!seq_) return MMSYSERR_INVALHANDLE;
        snd_seq_drop_output(seq_);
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
        if (!seq_) return MMSYSERR_INVALHANDLE;
        Release();
        return MMSYSERR_NOERROR;
    }

private:
    AlsaPortDevice(snd_seq_t* seq, int port, snd_midi_event_t* encoder) : seq_(seq), port_(port), encoder_(encoder) {}

    MMRESULT Send(snd_seq_event_t& event) {
        snd_seq_ev_set_source(&event, port_);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(seq_, &event) < 0 ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

    void Release() {
        if (encoder_) snd_midi_event_free(encoder_);
        if (seq_) snd_seq_close(seq_);
        encoder_ = nullptr;
        seq_ = nullptr;
    }

    snd_seq_t* seq_;
    int port_;
    snd_midi_event_t* encoder_;
};

}  // namespace

bool AlsaHasAudioOutput() {
    SilenceAlsaErrors();
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) return true;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

AlsaMidiOutSystem::AlsaMidiOutSystem(SynthLoader loadSynth)
    : soundFont_(FindGeneralMidiSoundFont()), loadSynth_(std::move(loadSynth)) {
    SilenceAlsaErrors();
    std::lock_guard lock(mutex_);
    Refresh();
}

void AlsaMidiOutSystem::Refresh() {
    entries_ = SequencerPorts();
    if (!soundFont_.empty() && AlsaHasAudioOutput()) entries_.push_back({FluidSynthMidiOut::kName, -1, -1});
}

uint32_t AlsaMidiOutSystem::GetNumDevs() {
    std::lock_guard lock(mutex_);
    Refresh();
    return uint32_t(entries_.size());
}

MMRESULT AlsaMidiOutSystem::GetDevCaps(uint32_t deviceId, MidiOutCaps& caps) {
    std::lock_guard lock(mutex_);
    if (deviceId >= entries_.size()) return MMSYSERR_BADDEVICEID;
    SetMidiDeviceName(caps, entries_[deviceId].name.c_str());
    return MMSYSERR_NOERROR;
}

MMRESULT AlsaMidiOutSystem::Open(int32_t deviceId, std::unique_ptr<IMidiOutDevice>& device) {
    Entry entry;
    if (deviceId == MIDI_MAPPER) {
        const std::vector<Entry> ports = SequencerPorts();
        if (!ports.empty()) entry = ports.front();
        else if (soundFont_.empty()) return MMSYSERR_BADDEVICEID;
    } else {
        std::lock_guard lock(mutex_);
        if (deviceId < 0 || size_t(deviceId) >= entries_.size()) return MMSYSERR_BADDEVICEID;
        entry = entries_[size_t(deviceId)];
    }
    if (entry.client >= 0) return AlsaPortDevice::Open(entry.client, entry.port, device);
    return OpenSynth(device);
}

MMRESULT AlsaMidiOutSystem::OpenSynth(std::unique_ptr<IMidiOutDevice>& device) {
    std::lock_guard lock(synthMutex_);
    if (!synth_) {
        if (const MMRESULT loaded = loadSynth_(soundFont_, synth_)) {
            synth_.reset();
            return loaded;
        }
    }
    std::unique_ptr<FluidSynthMidiOut> synth;
    const MMRESULT opened = FluidSynthMidiOut::Open(synth_, true, synth);
    if (opened == MMSYSERR_NOERROR) device = std::move(synth);
    return opened;
}

IMidiOutSystem& SystemMidiOut() {
    static AlsaMidiOutSystem system;
    return system;
}
