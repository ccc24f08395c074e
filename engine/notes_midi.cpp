/*
 * Turns a note map into a MIDI document in two passes. notes_to_events checks every kind-0 note
 * before appending an on-event and an off-event per note to its track, and records the highest
 * track used. events_to_mid reads that highest track to bound the tracks it writes. It converts
 * each event's sample time to a tick with notes_samples_per_tick and writes the deltas between
 * consecutive ticks of a track.
 */
#include "engine/notes_midi.h"

#include <cstdint>
#include <limits>

#include "engine/notes_velocity.h"

namespace {

const char* const bad_note = "Bad note in note map";

// Band k sounds as MIDI key k + 24 (band 45, 440 Hz, is key 69).
constexpr int key_offset = 24;

void check_note(const hfnote& n)
{
    // The end is formed in 64 bits so that start + length cannot overflow before it is checked;
    // the off-event later stores it in 32 bits.
    const int64_t end = int64_t{n.start} + n.length;
    const bool own_channel = n.channel == hfnote::own_channel;
    if (n.track < 1 || n.track > hmid_max_tracks || n.pitch >= semitone_bands ||
        n.patch > 127 || (!own_channel && (n.channel < 1 || n.channel > 16)) ||
        (own_channel && hmid_track_channel(n.track) == 0) ||
        end < std::numeric_limits<int32_t>::min() || end > std::numeric_limits<int32_t>::max())
        throw bad_note;
}

}  // namespace

float notes_samples_per_tick(int32_t tempo)
{
    // 1323000 is 22050 samples per second times 60. Dividing it by the tempo gives samples per
    // beat, and dividing again by 120 gives samples per tick.
    return static_cast<float>((1323000.0L / tempo) * (1.0L / 120.0L));
}

void notes_to_events(hfnmap& nmap, hmidev& events)
{
    const int32_t count = nmap.notes.count();
    for (int32_t i = 0; i < count; ++i) {
        const hfnote& n = nmap.notes[i];
        if (n.kind == hfnote::note)
            check_note(n);
    }
    events.highest = 0;
    nmap.notes.set_pos(0);
    while (const hfnote* n = nmap.next()) {
        if (n->kind != hfnote::note)
            continue;
        hsmb<hnote>& track = events.tracks[n->track];
        track.append(hnote{n->start, n->pitch, n->level, n->channel, n->patch});
        track.append(hnote{n->start + n->length, n->pitch, hnote_off_level, n->channel, n->patch});
        if (n->track > events.highest)
            events.highest = n->track;
    }
    events.sort();
}

void events_to_mid(hmidev& events, hmid& mid, const AlgorithmData& settings)
{
    mid.numerator = settings.get(apMidiMetreNum);
    // The setting is the exponent: 2 gives a denominator of 4.
    mid.denominator = int32_t{1} << settings.get(apMidiMetreDen);
    // The tempo is stored as microseconds per quarter note: 120 beats per minute gives 500000.
    mid.tempo = 60000000 / settings.get(apMidiTempo);
    mid.key = settings.get(apMidiKey);
    mid.minor = settings.get(apMidiKeyMinor);
    events.spt = notes_samples_per_tick(settings.get(apMidiTempo));

    if (events.highest > hmid_max_tracks)
        throw hmid_bad_event;
    for (int t = 0; t <= events.highest; ++t)
        events.tracks[t].set_pos(0);

    constexpr int32_t event_bytes = static_cast<int32_t>(sizeof(hnote));
    for (int t = 1; t <= events.highest; ++t) {
        hsmb<hnote>& track = events.tracks[t];
        int last_patch = 255;  // no program yet: the first note-on always sets one
        int64_t previous_tick = 0;
        for (; track.pos() + event_bytes <= track.size(); track.set_pos(track.pos() + event_bytes)) {
            const hnote& e = track[track.pos() / event_bytes];
            // Ticks come from absolute times and each delta is the difference between two of them,
            // so truncation never accumulates. With 91.875 samples per tick, sample 1000 falls on
            // tick 10.
            const int64_t tick = static_cast<int64_t>(e.time / static_cast<long double>(events.spt));
            mid.delta(t, tick - previous_tick);
            if (e.level == hnote_off_level) {
                mid.note_off(t, e.channel, e.key + key_offset);
            } else {
                if (e.patch != last_patch) {
                    // Programs go to the track's own channel; a track without
                    // one (17) can only hold notes of an explicit channel.
                    mid.program_change(t, hmid_track_channel(t) != 0 ? hmid_own_channel : e.channel, e.patch);
                    // A zero delta keeps the following note-on at the same tick as the program
                    // change.
                    mid.delta(t, 0);
                    last_patch = e.patch;
                }
                mid.note_on(t, e.channel, e.key + key_offset, notes_midi_velocity(e.level));
            }
            previous_tick = tick;
        }
    }
    mid.note_tracks = events.highest;
}
