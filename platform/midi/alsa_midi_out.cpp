/*
 * Lists and opens the MIDI outputs on Linux: the ALSA sequencer ports of other clients, found by a
 * fresh query each time, then the software synthesizer when a soundfont and an audio output exist.
 * entries_, guarded by mutex_, holds the list as last read; GetNumDevs reads it again, and
 * GetDevCaps and numbered opens index into it. The mapper ignores entries_ and queries the ports
 * anew. The synthesizer engine is loaded once under synthMutex_ and reused by later opens.
 */
#include "platform/midi/alsa_midi_out.h"

#include <alsa/asoundlib.h>

#include <cstring>

#include "platform/midi/sequencer_port_out.h"

namespace {

constexpr const char* kPassThroughClient = "Midi Through";
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Each call opens and closes a sequencer handle of its own; when that open fails, the list is
// empty. The system client, this handle's own client and the pass-through client are skipped.
std::vector<AlsaMidiOutSystem::Entry> SequencerPorts() {
    std::vector<AlsaMidiOutSystem::Entry> entries;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return entries;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int self = snd_seq_client_id(seq);
    // Starting from -1 makes the next query return the first client; the port query below starts
    // the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
        if (std::strcmp(snd_seq_client_info_get_name(client), kPassThroughClient) == 0) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // A port needs both direct write and subscription write, and must not be marked as not
            // for export.
            if ((caps & kWritable) != kWritable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            entries.push_back({snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port)});
        }
    }
    snd_seq_close(seq);
    return entries;
}

}  // namespace

bool AlsaHasAudioOutput() {
    SilenceAlsaErrors();
    int card = -1;
    // Any sound card answers at once; without one, the default playback device is opened without
    // blocking and closed straight away.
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
    // The synthesizer's entry has client -1, which Open takes as the sign to call OpenSynth
    // instead of a sequencer port.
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
    // With no sequencer port now, the default entry (client -1) opens the synthesizer whenever a
    // soundfont exists, without checking for an audio output.
    if (deviceId == MIDI_MAPPER) {
        const std::vector<Entry> ports = SequencerPorts();
        if (!ports.empty()) entry = ports.front();
        else if (soundFont_.empty()) return MMSYSERR_BADDEVICEID;
    } else {
        std::lock_guard lock(mutex_);
        // Numbers refer to the list as last refreshed, so a port that has since left can still be
        // chosen here.
        if (deviceId < 0 || size_t(deviceId) >= entries_.size()) return MMSYSERR_BADDEVICEID;
        entry = entries_[size_t(deviceId)];
    }
    if (entry.client >= 0) return OpenSequencerPort({uint8_t(entry.client), uint8_t(entry.port)}, entry.name, device);
    return OpenSynth(device);
}

MMRESULT AlsaMidiOutSystem::OpenSynth(std::unique_ptr<IMidiOutDevice>& device) {
    // synthMutex_ is separate from mutex_, so listing devices does not wait while a soundfont
    // loads. A failed load leaves synth_ empty, so the next open tries again.
    std::lock_guard lock(synthMutex_);
    if (!synth_) {
        if (const MMRESULT loaded = loadSynth_(soundFont_, synth_)) {
            synth_.reset();
            return loaded;
        }
    }
    std::unique_ptr<FluidSynthMidiOut> synth;
    MMRESULT opened = FluidSynthMidiOut::Open(synth_, true, synth);
    // An engine that a closed device's driver still holds may never be let
    // go (its server died under it): the synthesizer plays on an engine of
    // its own, and the old one goes with that driver, if ever.
    if (opened == MMSYSERR_ALLOCATED && synth_->HeldByAClosedDevice()) {
        if (const MMRESULT loaded = loadSynth_(soundFont_, synth_)) {
            synth_.reset();
            return loaded;
        }
        opened = FluidSynthMidiOut::Open(synth_, true, synth);
    }
    // device is set only on success.
    if (opened == MMSYSERR_NOERROR) device = std::move(synth);
    return opened;
}

IMidiOutSystem& SystemMidiOut() {
    // Made at the first call, once, even when several threads call at the same time.
    static AlsaMidiOutSystem system;
    return system;
}
