// hslot: a document slot, the unit in which documents travel through the
// conversion pipeline and out to files.
//
// A slot names a file, carries the document type, may hold the document
// object, and for audio sources carries the stretch of samples to analyse.
// The object is held by a typed owner: one the slot made is destroyed as the
// kind it was made as by free_object (or the slot's own destruction), one
// lent to it is only let go, and one given up by release belongs to the
// caller from then on. object and object_made show what the slot holds; only
// the slot's calls change them. Not thread safe.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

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

// Destroys a document a slot owns; one lent to it is only let go.
template <class Document>
struct hslot_deleter {
    bool owned = true;
    void operator()(Document* document) const {
        if (owned) delete document;
    }
};

struct hslot {
    hslot();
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
    // Frees any object, then holds a document its caller keeps owning, such
    // as a window's audio or GS data, with the slot's type set to match.
    void lend(hwav& audio);
    void lend(hfguess& gs);
    // Gives the object up without destroying it, for a caller that takes it
    // over (a lent one goes back to its owner); null when the slot holds
    // none. The slot is then empty.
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
    int32_t object_made = 0;  // 1 while the slot holds an object
    int32_t start = 0;        // first sample of the stretch (audio sources)
    int32_t end = -1;         // sample after the stretch; -1: to the end of the audio
    int32_t type = hdoc_none;
    void* object = nullptr;   // the object held, whatever its kind
    char name[hslot_name_limit + 1] = {};

private:
    template <class Document>
    using owner = std::unique_ptr<Document, hslot_deleter<Document>>;
    // What the slot holds: nothing, or one document of the kinds in the
    // order of their alternatives. The alternative decides how the document
    // is let go, even when type is changed while it is held.
    using holding = std::variant<std::monostate, owner<hmid>, owner<hwav>, owner<hfguess>, owner<hfnmap>>;

    holding held_;
    // The type of the document held; hdoc_none when there is none.
    hdoctype held_kind() const;
    void hold(holding document);
};
