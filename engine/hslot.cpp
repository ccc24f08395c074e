#include "engine/hslot.h"

#include <cstring>

#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hooks.h"
#include "engine/hwav.h"
#include "engine/staged_file.h"

hslot::~hslot() { free_object(); }

void hslot::set_name(const char* text) {
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(hslot_name_limit)) throw hslot_name_too_long;
    std::memcpy(name, text, length + 1);
    has_name = 1;
}

void hslot::create_object() {
    if (object_made) free_object();
    void* made = nullptr;
    // A document whose own buffers cannot be allocated is no object either.
    try {
        switch (type) {
            case hdoc_midi: made = new hmid(); break;
            case hdoc_audio: made = new hwav(hwav::default_rate); break;
            case hdoc_gs: made = new hfguess(); break;
            case hdoc_nmap: made = new hfnmap(); break;
            default: break;
        }
    } catch (...) {
        made = nullptr;
    }
    if (!made) throw "Memory allocation error";
    object = made;
    made_type_ = type;
    object_made = 1;
}

void hslot::free_object() {
    if (object_made && !lent_) {
        switch (made_type_) {
            case hdoc_midi: delete static_cast<hmid*>(object); break;
            case hdoc_audio: delete static_cast<hwav*>(object); break;
            case hdoc_gs: delete static_cast<hfguess*>(object); break;
            case hdoc_nmap: delete static_cast<hfnmap*>(object); break;
            default: break;
        }
    }
    object = nullptr;
    object_made = 0;
    made_type_ = hdoc_none;
    lent_ = false;
}

void hslot::hold(void* document, hdoctype kind) {
    free_object();
    type = kind;
    object = document;
    made_type_ = kind;
    object_made = 1;
    lent_ = true;
}

void hslot::lend(hwav& audio) { hold(&audio, hdoc_audio); }
void hslot::lend(hfguess& gs) { hold(&gs, hdoc_gs); }

void* hslot::release() {
    void* document = object_made ? object : nullptr;
    object = nullptr;
    object_made = 0;
    made_type_ = hdoc_none;
    lent_ = false;
    return document;
}

void* hslot::object_of(int32_t kind) const {
    return object_made && made_type_ == kind ? object : nullptr;
}

hmid* hslot::mid() const { return static_cast<hmid*>(object_of(hdoc_midi)); }
hwav* hslot::wav() const { return static_cast<hwav*>(object_of(hdoc_audio)); }
hfguess* hslot::gs() const { return static_cast<hfguess*>(object_of(hdoc_gs)); }
hfnmap* hslot::nmap() const { return static_cast<hfnmap*>(object_of(hdoc_nmap)); }

void hslot::read_file() {
    if (!object_of(type)) create_object();
    if (!has_name) throw "Read from no file";
    switch (type) {
        case hdoc_midi: throw "No MIDI file reading available";
        case hdoc_audio:
            if (wav()->open(name) != 0) throw "Can not read Audio file";
            wav()->print_info();
            process_status("Reading Audio complete.\n");
            break;
        case hdoc_gs:
            if (gs()->load(name) != 0) throw "Can note read GS file (May be wrong version)";
            process_status("Read GS complete.\n");
            break;
        case hdoc_nmap:
            if (nmap()->load(name) != 0) throw "Can note read NMP file (May be wrong version)";
            process_status("Read NMP complete.\n");
            break;
        default: break;
    }
}

void hslot::write_file() {
    if (!has_name) throw "Write to no file";
    if (!object_made) throw "Nothing to write";
    switch (type) {
        case hdoc_midi: {
            hmid* document = mid();
            if (!document)
                throw "Error writing MIDI file";
            const bool written = write_staged(name, [document](const char* path) { return document->save(path) == 0; });
            // The document wrote to the staging name; it belongs to the slot's file.
            document->set_file_name(name);
            if (!written)
                throw "Error writing MIDI file";
            process_status("Write MIDI complete.\n");
            break;
        }
        case hdoc_audio: throw "Writing to WAV is not available";
        case hdoc_gs: {
            hfguess* document = gs();
            if (!document || !write_staged(name, [document](const char* path) { return document->save(path) == 0; }))
                throw "Error writing GS file";
            process_status("Writing GS complete.\n");
            break;
        }
        case hdoc_nmap: {
            hfnmap* document = nmap();
            if (!document || !write_staged(name, [document](const char* path) { return document->save(path) == 0; }))
                throw "Error writing NMP file";
            process_status("Writing NMP complete.\n");
            break;
        }
        default: break;
    }
}
