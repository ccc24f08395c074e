// hmid: the engine's MIDI document.
//
// It collects the event bytes of up to 17 note tracks, keeps the metre, key,
// tempo and a comment, and builds from them a format-1 standard MIDI file
// (the image) in memory: a conductor track with the comment, time signature,
// key signature and tempo, then one track chunk per note track. An hmid can
// also take the bytes of any existing file unchanged as its image.
//
// Times are MIDI ticks (division ticks per quarter note); channels are 1..16,
// or 255 for the track's own channel (see hmid_track_channel). Owned by one
// document slot or window; not thread safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/hmb.h"

// Highest note track number an image can hold.
constexpr int hmid_max_tracks = 17;

// Thrown for an event or a track count that no MIDI file could hold.
inline constexpr const char* hmid_bad_event = "Bad MIDI event";

// The channel meaning "the track's own channel" in an event.
constexpr int hmid_own_channel = 255;

// The MIDI channel (1..16) a track plays on when its events ask for the
// track's own channel. Track 10 moves to channel 11 so that melodic notes
// never land on the General MIDI percussion channel; every other track uses
// its own number. Tracks above 16 have no channel of their own: 0.
int hmid_track_channel(int track);

// Writes value as a standard MIDI file variable-length quantity into out
// (room for 4 bytes) and returns the number of bytes. Values below 0 are
// written as 0 and values above 0x0FFFFFFF as 0x0FFFFFFF, the largest
// quantity of four bytes.
int hmid_vlq(int64_t value, uint8_t out[4]);

class hmid {
public:
    hmid();
    ~hmid();
    hmid(const hmid&) = delete;
    hmid& operator=(const hmid&) = delete;

    // Stores a copy of text (null clears the comment); it becomes the text
    // meta event of the conductor track.
    void set_comment(const char* text);
    const char* comment() const { return comment_ ? comment_->c_str() : nullptr; }
    const char* file_name() const { return file_name_ ? file_name_->c_str() : nullptr; }
    // Names the file a later save(nullptr) writes, without touching any file.
    void set_file_name(const char* name);

    // Event bytes appended to note track 1..17, one status byte per event.
    // A track, channel or data byte out of range throws "Bad MIDI event".
    void delta(int track, int64_t ticks);
    void note_on(int track, int channel, int key, int velocity);
    void note_off(int track, int channel, int key);
    void program_change(int track, int channel, int program);

    // Builds the whole file from the fields and track buffers; sets built.
    void build_image();
    // The file image, built first when it is not built yet.
    hmb& image();
    bool built() const { return built_ != 0; }

    // Reads a whole file as the image, unparsed. name replaces the file name
    // when given. Returns 1 when no file is named or it cannot be opened as a
    // regular file (image untouched), otherwise nonzero unless the whole file
    // was read (0 = success).
    int32_t read(const char* name);
    // Writes the image (built first when needed) to name, or to the file name
    // when name is null. Returns 1 when no file is named or it cannot be
    // created, and nonzero unless every byte reached the file and it closed
    // cleanly.
    int32_t save(const char* name);

    // Musical fields of the conductor track and header.
    int note_tracks = 1;        // note tracks written, 0..17
    int32_t numerator = 4;      // time-signature numerator
    int32_t denominator = 4;    // time-signature denominator, a power of two
    int32_t tempo = 500000;     // microseconds per quarter note
    int32_t division = 120;     // ticks per quarter note
    int32_t key = 0;            // sharps (positive) or flats (negative)
    int32_t minor = 0;          // 0 major, 1 minor

private:
    void write_header();
    void write_conductor();
    void write_track(int track);
    hmb& note_track(int track);

    hmb image_;
    std::optional<std::string> file_name_;
    std::optional<std::string> comment_;
    // Buffer 0 takes the conductor track while the image is built; buffers
    // 1..17 hold the event bytes of the note tracks.
    hmb tracks_[hmid_max_tracks + 1];
    int32_t built_ = 0;
};
