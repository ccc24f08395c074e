/*
 * Parses a standard MIDI file image held in memory and replays its tracks as one merged,
 * time-ordered event stream. ReadHeader locates the track chunks, then ScanEvents runs the whole
 * stream once to build the tempo map, size the SysEx buffer and record the length. Each read goes
 * through SmfNextEvent, which pops the track with the earliest read-ahead tick from the pending
 * heap, lets TakeEvent decode one event and re-queues the track through QueueTrack. A fresh pass
 * needs Rewind first, since the stream keeps its place in the file and its tracks. The tempo map
 * then serves the tick and millisecond conversions.
 */
#include "devices/midi_file_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

// Microseconds per quarter note assumed until a tempo event says otherwise, and used in place of a
// tempo of 0.
constexpr uint32_t kDefaultTempo = 500000;
// A maxTick no queued tick reaches, since each is at most kLastAllowedTick, so scans with it stop
// only at the end or on an error.
constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();
// The sequencer stops its scans at the length + 1, so the last tick of a
// playable file lies below the largest 32-bit value.
constexpr uint64_t kLastAllowedTick = std::numeric_limits<uint32_t>::max() - 1;

// Numbers in the file are big-endian: bytes 0x01 0xE0 read as 480.
uint32_t BigEndian16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

uint32_t BigEndian24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

uint32_t BigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (BigEndian24(p + 1)); }

// Bit 15 of the division word selects SMPTE timing; otherwise the word counts ticks per quarter
// note.
bool IsSmpte(uint32_t division) { return (division & 0x8000) != 0; }

// Program change (0xC_) and channel pressure (0xD_) carry one data byte; every other channel
// message carries two.
uint32_t ChannelDataBytes(uint8_t status) {
    const uint8_t kind = status >> 4;
    return (kind == 0xC || kind == 0xD) ? 1 : 2;
}

// Keeps every map tempo nonzero, as SmfMsToTicks divides by it.
uint32_t TempoOrDefault(uint32_t tempo) { return tempo == 0 ? kDefaultTempo : tempo; }

// Reads the track's next delta ahead, without consuming it, and queues the
// track; a delta that does not end within the track, or whose tick would not
// fit, marks the stream bad.
void QueueTrack(SmfFile& file, uint32_t index) {
    SmfTrack& track = file.tracks[index];
    uint32_t delta = 0;
    // A track whose bytes run out without an end-of-track event reads no delta here, so it marks
    // the stream bad.
    track.nextDeltaBytes = SmfReadVarLen(track.position, track.bytesLeft, delta);
    const uint64_t tick = uint64_t(track.tick) + delta;
    if (track.nextDeltaBytes == 0 || tick > kLastAllowedTick) {
        ++file.badTracks;
        return;
    }
    track.nextTick = uint32_t(tick);
    // The index fills the low 16 bits, which suffices because trackCount comes from a 16-bit
    // field, and the tick lies above them, so keys order by tick first and by index on ties; a
    // tick below 2^32 keeps the key below 2^48.
    file.pending.push_back((tick << 16) | index);
    // std::greater turns the standard max-heap into a min-heap, so front() holds the smallest key.
    std::push_heap(file.pending.begin(), file.pending.end(), std::greater<>());
}

void Rewind(SmfFile& file) {
    file.currentTick = 0;
    file.flags &= ~SmfAllFinished;
    // Emptying the heap and the bad count lets the loop below rebuild both from the start of every
    // track.
    file.pending.clear();
    file.badTracks = 0;
    for (uint32_t index = 0; index < file.tracks.size(); ++index) {
        SmfTrack& track = file.tracks[index];
        track.tick = 0;
        track.bytesLeft = track.dataLength;
        track.position = file.image.data() + track.dataOffset;
        track.runningStatus = 0;
        track.flags = 0;
        QueueTrack(file, index);
    }
}

int ReadHeader(SmfFile& file) {
    const uint8_t* image = file.image.data();
    const uint32_t size = uint32_t(file.image.size());
    // The smallest header is the 4-byte tag plus the 4-byte length.
    if (size < 8 || std::memcmp(image, "MThd", 4) != 0) return SmfInvalidFile;
    const uint32_t headerLength = BigEndian32(image + 4);
    // The header must hold format, track count and division (6 bytes) and fit in the image;
    // comparing with size - 8 avoids computing 8 + headerLength, which could wrap.
    if (headerLength < 6 || headerLength > size - 8) return SmfInvalidFile;
    file.format = BigEndian16(image + 8);
    file.trackCount = BigEndian16(image + 10);
    file.division = BigEndian16(image + 12);
    // Every conversion divides by the division's tick rate.
    if (file.division == 0) return SmfInvalidFile;
    // An SMPTE division needs nonzero ticks per frame too; its frame count is never 0.
    if (IsSmpte(file.division) && SmfSmpteTicksPerFrame(file.division) == 0) return SmfInvalidFile;

    // Exactly trackCount chunks are read in order and bytes after the last are ignored; with a
    // count of 0 the stream ends at once.
    file.tracks.resize(file.trackCount);
    uint32_t offset = 8 + headerLength;
    for (SmfTrack& track : file.tracks) {
        // Each check subtracts from size instead of adding to offset, so a huge length cannot wrap
        // around and pass.
        if (size - offset < 8) return SmfInvalidFile;
        if (std::memcmp(image + offset, "MTrk", 4) != 0) return SmfInvalidFile;
        const uint32_t length = BigEndian32(image + offset + 4);
        if (length > size - offset - 8) return SmfInvalidFile;
        track.dataOffset = offset + 8;
        track.dataLength = length;
        offset += 8 + length;
    }
    return SmfSuccess;
}

uint64_t TicksPerMs(const SmfFile& file) { return uint64_t(file.division) * 1000; }

// The last entry at or before `tick`.
const SmfTempoEntry& EntryAt(const SmfFile& file, uint64_t tick) {
    // Needs a nonempty map, which ScanEvents ensures; the first entry is always at tick 0, and
    // among entries at the same tick the last one wins.
    const SmfTempoEntry* entry = &file.tempoMap.front();
    for (const SmfTempoEntry& candidate : file.tempoMap) {
        if (tick < candidate.tick) break;
        entry = &candidate;
    }
    return *entry;
}

// Ticks stay below 2^32 and tempos below 2^24, so the exact sum stays below
// 2^56 however many entries the map has.
uint64_t ScaledUsAt(const SmfTempoEntry& entry, uint64_t tick) { return entry.scaledUs + (tick - entry.tick) * entry.tempo; }

void AddTempo(SmfFile& file, uint32_t tick, uint32_t tempo) {
    uint64_t scaledUs = 0;
    // Example: division 480, tempo 500000 from tick 0; a change at tick 960 gets scaledUs 960 x
    // 500000 = 480,000,000 and ms 480,000,000 / 480,000 = 1000.
    if (!file.tempoMap.empty()) scaledUs = ScaledUsAt(file.tempoMap.back(), tick);
    file.tempoMap.push_back({tick, uint32_t(scaledUs / TicksPerMs(file)), TempoOrDefault(tempo), scaledUs});
}

int ScanEvents(SmfFile& file) {
    Rewind(file);
    // 64 bits, so the length + 1 below cannot wrap.
    uint64_t sysexNeed = 0;
    bool tempoSeen = false;
    SmfEvent event;
    int code;
    while ((code = SmfNextEvent(file, event, kNoLimit)) == SmfSuccess) {
        if (event.status == 0xF0) {
            // An F0 event needs one byte more than its data, an F7 event just its data: F0 with 10
            // data bytes needs 11.
            sysexNeed = std::max<uint64_t>(sysexNeed, uint64_t(event.length) + 1);
        } else if (event.status == 0xF7) {
            sysexNeed = std::max<uint64_t>(sysexNeed, event.length);
        } else if (event.status == 0xFF && event.data1 == 0x51) {
            if (event.length != 3) return SmfInvalidFile;
            // When the first tempo event comes after tick 0, a default-tempo entry covers the span
            // before it.
            if (!tempoSeen && file.currentTick != 0) AddTempo(file, 0, kDefaultTempo);
            tempoSeen = true;
            AddTempo(file, file.currentTick, BigEndian24(event.data));
        }
    }
    if (sysexNeed > 0) file.sysex.assign(sysexNeed, 0);
    // A file without tempo events gets one default entry, so EntryAt always has a map to search.
    if (!tempoSeen) file.tempoMap.assign(1, SmfTempoEntry{0, 0, kDefaultTempo, 0});
    // Any stop other than the end, including a bad track, makes the file invalid.
    if (code != SmfEndOfFile) return SmfInvalidFile;
    // currentTick now holds the largest tick of the merged stream.
    file.lengthTicks = file.currentTick;
    return SmfSuccess;
}

// Reads the length and data of a SysEx or meta event whose header (status,
// and type for meta) takes `headerBytes` of the track's `available` bytes.
int ReadVariableEvent(const uint8_t* p, uint32_t available, uint32_t headerBytes, SmfEvent& event, uint32_t& used) {
    uint32_t length = 0;
    const uint32_t lengthBytes = SmfReadVarLen(p + headerBytes, available - 2, length);
    if (lengthBytes == 0) return SmfInvalidFile;
    const uint32_t before = headerBytes + lengthBytes;
    // Compared with what remains after the header and the length bytes, so before + length cannot
    // wrap.
    if (length > available - before) return SmfInvalidFile;
    event.length = length;
    event.data = p + before;
    used = before + length;
    return SmfSuccess;
}

// Consumes the track's next event, whose delta was read ahead.
int TakeEvent(SmfFile& file, SmfTrack& track, SmfEvent& event) {
    // QueueTrack only measured the delta; skipping it here moves position to the status or data
    // byte.
    track.position += track.nextDeltaBytes;
    track.bytesLeft -= track.nextDeltaBytes;
    // Three bytes is the most a channel message reads and the least a meta event takes, so p[0] to
    // p[2] can be read below without further checks.
    if (track.bytesLeft < 3) return SmfInvalidFile;
    // The heap hands out ticks in nondecreasing order, so the delta never wraps.
    event.delta = track.nextTick - file.currentTick;
    track.tick = track.nextTick;
    file.currentTick = track.nextTick;

    // Data bytes of channel messages are masked to 7 bits: a stray top bit
    // would otherwise reach the device as a status byte.
    const uint8_t* p = track.position;
    const uint32_t available = track.bytesLeft;
    uint32_t used = 0;
    const uint8_t first = p[0];
    if (first >= 0x80 && first < 0xF0) {
        // A status byte in 0x80..0xEF starts this event and becomes the running status for
        // following data-only events.
        track.runningStatus = first;
        event.status = first;
        event.data1 = p[1] & 0x7F;
        used = 2;
        if (ChannelDataBytes(first) == 2) {
            event.data2 = p[2] & 0x7F;
            used = 3;
        }
    } else if (first < 0x80) {
        // A data byte with no running status in force cannot be decoded.
        if (track.runningStatus == 0) return SmfInvalidFile;
        event.status = track.runningStatus;
        event.data1 = first;
        used = 1;
        if (ChannelDataBytes(track.runningStatus) == 2) {
            event.data2 = p[1] & 0x7F;
            used = 2;
        }
    } else {
        // SysEx and meta events cancel running status, so a data byte that follows them without a
        // status is invalid.
        track.runningStatus = 0;
        uint32_t headerBytes = 1;
        if (first == 0xFF) {
            event.status = 0xFF;
            event.data1 = p[1];
            headerBytes = 2;
        } else if (first == 0xF0 || first == 0xF7) {
            event.status = first;
        } else {
            // Other system status bytes are rejected.
            return SmfInvalidFile;
        }
        const int code = ReadVariableEvent(p, available, headerBytes, event, used);
        if (code != SmfSuccess) return code;
        // End of track stops re-queueing, so bytes after it are never read.
        if (first == 0xFF && event.data1 == 0x2F) track.flags |= SmfTrackFinished;
    }
    track.position += used;
    track.bytesLeft -= used;
    return SmfSuccess;
}

}  // namespace

// Bit 15 set makes the high byte read as -128..-1, so frames are 1..128 and never 0; 0xE7 gives
// 25, and 29 is counted as 30.
uint32_t SmfSmpteFramesPerSecond(uint32_t division) {
    const int frames = -int(int8_t(uint8_t(division >> 8)));
    return frames == 29 ? 30 : uint32_t(frames);
}

uint32_t SmfSmpteTicksPerFrame(uint32_t division) { return division & 0xFF; }

int SmfOpen(const uint8_t* image, uint32_t size, std::unique_ptr<SmfFile>& file) {
    // Cleared first so that every failure path leaves the caller's pointer null.
    file.reset();
    try {
        auto made = std::make_unique<SmfFile>();
        // The image is copied, so the stream does not depend on the caller's buffer after the
        // call.
        made->image.assign(image, image + size);
        const int code = SmfParse(*made);
        if (code != SmfSuccess) return code;
        file = std::move(made);
        return SmfSuccess;
    } catch (const std::bad_alloc&) {
        return SmfOutOfMemory;
    } catch (const std::length_error&) {
        return SmfOutOfMemory;
    }
}

// Taken by value, so the call owns the file and the reset frees it.
int SmfClose(std::unique_ptr<SmfFile> file) {
    file.reset();
    return SmfSuccess;
}

int SmfParse(SmfFile& file) {
    const int code = ReadHeader(file);
    if (code != SmfSuccess) return code;
    return ScanEvents(file);
}

uint32_t SmfReadVarLen(const uint8_t* data, uint32_t available, uint32_t& value) {
    uint32_t sum = 0;
    // With available 0 the loop does not run and 0 is returned.
    for (uint32_t i = 0; i < available; ++i) {
        // The check before shifting keeps all 32 bits: 0x8F FF FF FF 7F gives 0xFFFFFFFF, but a
        // leading 0x90 fails on the fifth byte.
        if (sum > (std::numeric_limits<uint32_t>::max() >> 7)) return 0;
        sum = (sum << 7) | (data[i] & 0x7F);
        if ((data[i] & 0x80) == 0) {
            value = sum;
            return i + 1;
        }
    }
    return 0;
}

int SmfNextEvent(SmfFile& file, SmfEvent& event, uint32_t maxTick) {
    // Once the end has been reported, later calls report it again until Rewind clears the flag.
    if (file.flags & SmfAllFinished) return SmfEndOfFile;
    // One bad track blocks the whole stream, including events of other tracks still in order.
    if (file.badTracks > 0) return SmfInvalidFile;
    if (file.pending.empty()) {
        file.flags |= SmfAllFinished;
        return SmfEndOfFile;
    }
    // The earliest event wins; on equal ticks the track first in the file.
    const uint32_t index = uint32_t(file.pending.front() & 0xFFFF);
    SmfTrack& track = file.tracks[index];
    // The read-ahead tick is compared before popping, so a stop at maxTick leaves the heap and the
    // track as they were for the next call.
    if (track.nextTick >= maxTick) return SmfMaxPosition;
    std::pop_heap(file.pending.begin(), file.pending.end(), std::greater<>());
    file.pending.pop_back();

    const int code = TakeEvent(file, track, event);
    if (code != SmfSuccess) {
        // The failing track is not re-queued, and the count makes every later call fail.
        ++file.badTracks;
        return code;
    }
    if (!(track.flags & SmfTrackFinished)) QueueTrack(file, index);
    return SmfSuccess;
}

uint32_t SmfTicksToMs(const SmfFile& file, uint32_t tick) {
    // Ticks past the end count as the end.
    const uint64_t t = std::min(tick, file.lengthTicks);
    if (IsSmpte(file.division)) {
        // Example: 25 frames x 40 ticks = 1000 ticks per second, so tick 2500 gives 2500 ms.
        const uint64_t perSecond = uint64_t(SmfSmpteFramesPerSecond(file.division)) * SmfSmpteTicksPerFrame(file.division);
        return uint32_t(t * 1000 / perSecond);
    }
    // Example: division 480 at tempo 500000, tick 720 gives 720 x 500000 / 480,000 = 750 ms.
    return uint32_t(SmfTicksToScaledUs(file, tick) / TicksPerMs(file));
}

uint64_t SmfTicksToScaledUs(const SmfFile& file, uint32_t tick) {
    const uint64_t t = std::min(tick, file.lengthTicks);
    return ScaledUsAt(EntryAt(file, t), t);
}

uint32_t SmfMsToTicks(const SmfFile& file, uint32_t ms) {
    if (IsSmpte(file.division)) {
        const uint64_t perSecond = uint64_t(SmfSmpteFramesPerSecond(file.division)) * SmfSmpteTicksPerFrame(file.division);
        return uint32_t(uint64_t(ms) * perSecond / 1000);
    }
    // The entry is chosen by its exact time: one whose cut milliseconds equal
    // `ms` may still start after it.
    const uint64_t target = uint64_t(ms) * TicksPerMs(file);
    const SmfTempoEntry* entry = &file.tempoMap.front();
    for (const SmfTempoEntry& candidate : file.tempoMap) {
        if (target < candidate.scaledUs) break;
        entry = &candidate;
    }
    return uint32_t(entry->tick + (target - entry->scaledUs) / entry->tempo);
}

int SmfChase(SmfFile& file, uint32_t tick, SmfChaseState& state) {
    // Programs and controllers are masked to 7 bits, so 0xFF never occurs as their value and can
    // mark a slot as not set.
    std::memset(&state, 0xFF, sizeof state);
    Rewind(file);
    SmfEvent event;
    int code;
    // Stops before the first event at or after tick, so SmfNextEvent goes on from there; a tick
    // past the song runs to the end and returns SmfEndOfFile.
    while ((code = SmfNextEvent(file, event, tick)) == SmfSuccess) {
        const uint8_t kind = event.status >> 4;
        const uint8_t channel = event.status & 0x0F;
        if (event.status < 0xF0 && kind == 0xB) {
            // data1 is below 128 on both decoding paths, so the index stays in range; later events
            // overwrite earlier ones, leaving the last before tick.
            state.controller[channel][event.data1] = event.data2;
        } else if (event.status < 0xF0 && kind == 0xC) {
            state.program[channel] = event.data1;
        } else if (event.status == 0xFF && event.data1 == 0x51 && event.length == 3) {
            std::memcpy(state.tempo, event.data, 3);
        }
    }
    return code;
}

// Unknown codes get a general text.
const char* SmfErrorText(int code) {
    switch (code) {
    case SmfSuccess: return "Success.";
    case SmfInvalidFile: return "Invalid MIDI file.";
    case SmfOutOfMemory: return "Out of memory.";
    case SmfOpenFailed: return "Attempt to open MIDI file failed.";
    case SmfSaveFailed: return "Attempt to save MIDI file failed.";
    case SmfInvalidTrack: return "Invalid MIDI file track.";
    case SmfEndOfFile: return "End of file reached.";
    case SmfMaxPosition: return "Maximum position reached.";
    default: return "MIDI file error.";
    }
}
