// hslot: a document slot, the unit in which documents travel through the
// conversion pipeline and out to files.
//
// A slot names a file, carries the document type, may hold the document
// object, and for audio sources carries the stretch of samples to analyse.
// While object_made is 1 the slot owns its object and destroys it with
// free_object (or its own destruction); a host that takes the object over
// calls release. Not thread safe.
#pragma once

#include <cstdint>

class hfguess;
class hfnmap;
class hmid;
class hwav;

// Document type codes of a slot.
enum hdoctype : int32_t {
    hdoc_none = 0,
    hdoc_midi = 1,   // hmid, MIDI image
    hdoc_audio = 2,  // hwav, audio source
    hdoc_gs = 3,     // hfguess, GS pitch data
    hdoc_nmap = 5,   // hfnmap, note map (4 is not used)
};

// Longest file name a slot holds.
constexpr int32_t hslot_name_limit = 255;
// Thrown when a name does not fit a slot.
inline constexpr const char* hslot_name_too_long = "File name is longer than 255 characters";

struct hslot {
    hslot() = default;
    ~hslot();
    hslot(const hslot&) = delete;
    hslot& operator=(const hslot&) = delete;

    // Copies text into name and sets has_name; a text longer than
    // hslot_name_limit throws hslot_name_too_long and changes nothing.
    void set_name(const char* text);

    // Frees any object, then makes an empty one of the slot's type (an hwav
    // at its default rate). Throws "Memory allocation error" when none can
    // be made (also for a type that has no document); the slot is then empty.
    void create_object();
    // Destroys the object as the kind it was made as (a lent one is only let
    // go); object and object_made are cleared.
    void free_object();
    // Holds a document its caller keeps owning, such as a window's audio or
    // GS data, with the slot's type set to match.
    void lend(hwav& audio);
    void lend(hfguess& gs);
    // Gives the object up without destroying it, for a caller that takes it
    // over; null when the slot holds none.
    void* release();
    // Reads the named file into the slot's object (made first when missing)
    // and reports the status. Failures are thrown texts.
    void read_file();
    // Writes the slot's object to the named file; the file appears only once
    // every byte has reached it. Failures are thrown texts.
    void write_file();

    // The object as its document kind, or null when the slot holds no object
    // of that kind.
    hmid* mid() const;
    hwav* wav() const;
    hfguess* gs() const;
    hfnmap* nmap() const;

    int32_t has_name = 0;
    int32_t object_made = 0;
    int32_t start = 0;  // first sample of the stretch (audio sources)
    int32_t end = -1;   // sample after the stretch; -1: to the end of the audio
    int32_t type = hdoc_none;
    void* object = nullptr;
    char name[hslot_name_limit + 1] = {};

private:
    // The type the object was made as; it decides how it is destroyed, even
    // when type is changed while the object exists.
    int32_t made_type_ = hdoc_none;
    bool lent_ = false;
    void* object_of(int32_t kind) const;
    void hold(void* document, hdoctype kind);
};
