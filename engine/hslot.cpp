/*
 * Manages a slot's single document through a variant of typed owners. hold is the one place that
 * stores a holding and refreshes the public object and object_made fields, and create_object,
 * free_object, lend and release all go through it. The alternative held, not the public type
 * field, decides how the document is destroyed and which typed accessor returns it. A type changed
 * while an object is held shows up only as a mismatch that read_file resolves by remaking the
 * object. read_file and write_file move the document between the object and the named file,
 * reporting through process_status and failing with thrown texts.
 */
#include "engine/hslot.h"

#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hooks.h"
#include "engine/hwav.h"
#include "engine/staged_file.h"

hslot::hslot() = default;

hslot::~hslot() = default;

void hslot::set_name(const char* text) {
    const size_t length = std::strlen(text);
    // A length of 255 plus its NUL fills the 256-byte name exactly; the check comes before any
    // byte is copied.
    if (length > static_cast<size_t>(hslot_name_limit)) throw hslot_name_too_long;
    // Copies length + 1 bytes so the terminating NUL comes along.
    std::memcpy(name, text, length + 1);
    has_name = 1;
}

void hslot::hold(holding document) {
    held_ = std::move(document);
    // The raw pointer is taken from held_ after the move, so it points at what the slot now owns.
    object = std::visit(
        [](const auto& held) -> void* {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return nullptr;
            else
                return held.get();
        },
        held_);
    object_made = object ? 1 : 0;
}

hdoctype hslot::held_kind() const {
    // In the order of the alternatives of holding.
    constexpr hdoctype kinds[] = {hdoc_none, hdoc_midi, hdoc_audio, hdoc_gs, hdoc_nmap};
    // Adding an alternative to holding without a code here fails to compile.
    static_assert(std::size(kinds) == std::variant_size_v<holding>);
    return kinds[held_.index()];
}

void hslot::create_object() {
    // The old object goes first, so the slot is already empty if making the new one throws.
    free_object();
    holding made;
    // A document whose own buffers cannot be allocated is no object either.
    try {
        switch (type) {
            case hdoc_midi: made = owner<hmid>(new hmid()); break;
            case hdoc_audio: made = owner<hwav>(new hwav(hwav::default_rate)); break;
            case hdoc_gs: made = owner<hfguess>(new hfguess()); break;
            case hdoc_nmap: made = owner<hfnmap>(new hfnmap()); break;
            // hdoc_none and unknown codes leave made as monostate, which the check below reports
            // as an allocation error.
            default: break;
        }
    } catch (...) {
        made = std::monostate{};
    }
    if (std::holds_alternative<std::monostate>(made)) throw "Memory allocation error";
    hold(std::move(made));
}

void hslot::free_object() { hold(std::monostate{}); }

void hslot::lend(hwav& audio) {
    free_object();
    type = hdoc_audio;
    // The deleter built with false only drops the pointer, so free_object or the slot's
    // destruction leave the caller's hwav alive; it must outlive its time in the slot.
    hold(owner<hwav>(&audio, hslot_deleter<hwav>{false}));
}

void hslot::lend(hfguess& gs) {
    free_object();
    type = hdoc_gs;
    hold(owner<hfguess>(&gs, hslot_deleter<hfguess>{false}));
}

void* hslot::release() {
    // unique_ptr::release hands back the pointer without calling the deleter, so even a document
    // the slot made survives; the emptied owner is then replaced by monostate.
    void* document = std::visit(
        [](auto& held) -> void* {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return nullptr;
            else
                return held.release();
        },
        held_);
    hold(std::monostate{});
    return document;
}

namespace {

// The document of the alternative owner in holding h, or null.
template <class Owner, class Holding>
auto* held_as(const Holding& h) {
    // get_if gives null for any other alternative, so gs() on a slot holding an hwav returns null
    // rather than a reinterpreted pointer.
    const Owner* owned = std::get_if<Owner>(&h);
    return owned ? owned->get() : nullptr;
}

}  // namespace

hmid* hslot::mid() const { return held_as<owner<hmid>>(held_); }
hwav* hslot::wav() const { return held_as<owner<hwav>>(held_); }
hfguess* hslot::gs() const { return held_as<owner<hfguess>>(held_); }
hfnmap* hslot::nmap() const { return held_as<owner<hfnmap>>(held_); }

void hslot::read_file() {
    // Remakes the object when none is held or when type was changed after it was made, so each
    // loader below gets the kind type names. A type with no document throws from create_object
    // here, before the name is checked.
    if (!object_made || held_kind() != type) create_object();
    // The object is made before this check, so a nameless slot is left holding an empty document.
    if (!has_name) throw "Read from no file";
    switch (type) {
        case hdoc_midi: throw "No MIDI file reading available";
        case hdoc_audio:
            // Loaders report failure as a nonzero result; the accessor cannot be null here since
            // the object was just matched to type.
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
            // The callback turns save's 0-on-success into the boolean that write_staged expects.
            const bool written = write_staged(name, [document](const char* path) { return document->save(path) == 0; });
            // The document wrote to the staging name; it belongs to the slot's file.
            document->set_file_name(name);
            // Checked only after set_file_name, so the document is pointed back at name even when
            // writing failed.
            if (!written)
                throw "Error writing MIDI file";
            process_status("Write MIDI complete.\n");
            break;
        }
        case hdoc_audio: throw "Writing to WAV is not available";
        case hdoc_gs: {
            hfguess* document = gs();
            // Short-circuits: a null document throws before write_staged touches any file.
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
