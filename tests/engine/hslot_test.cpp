// Who owns a slot's document: one the slot made is destroyed by the slot,
// one lent to it never is, and one given up by release belongs to the
// caller. Run under AddressSanitizer, a document freed twice, freed by the
// wrong owner or never freed fails these tests.
#include "engine/hslot.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hwav.h"

namespace {

void expect_empty(const hslot& slot) {
    EXPECT_EQ(slot.object_made, 0);
    EXPECT_EQ(slot.object, nullptr);
    EXPECT_EQ(slot.mid(), nullptr);
    EXPECT_EQ(slot.wav(), nullptr);
    EXPECT_EQ(slot.gs(), nullptr);
    EXPECT_EQ(slot.nmap(), nullptr);
}

// The ways a slot lets go of a document lent to it.
enum class letting_go { free_object, release, create_object, lend_again, slot_ends };

template <class Document>
void lend_then(Document& document, letting_go way) {
    Document other;
    auto slot = std::make_unique<hslot>();
    slot->lend(document);
    EXPECT_EQ(slot->object, &document);
    EXPECT_EQ(slot->object_made, 1);
    switch (way) {
        case letting_go::free_object: slot->free_object(); break;
        case letting_go::release: EXPECT_EQ(slot->release(), &document); break;
        case letting_go::create_object: slot->create_object(); break;
        case letting_go::lend_again: slot->lend(other); break;
        case letting_go::slot_ends: slot.reset(); break;
    }
    if (way == letting_go::create_object || way == letting_go::lend_again) {
        EXPECT_NE(slot->object, &document);
        EXPECT_EQ(slot->object_made, 1);
    } else if (slot) {
        expect_empty(*slot);
    }
}

TEST(HSlot, LentDocumentOutlivesEveryWayOfLettingItGo) {
    for (letting_go way : {letting_go::free_object, letting_go::release, letting_go::create_object,
                           letting_go::lend_again, letting_go::slot_ends}) {
        SCOPED_TRACE(static_cast<int>(way));
        // On the heap, so that a slot deleting it would free it twice.
        auto audio = std::make_unique<hwav>();
        lend_then(*audio, way);
        EXPECT_FALSE(audio->opened());
        auto gs = std::make_unique<hfguess>();
        lend_then(*gs, way);
        EXPECT_EQ(gs->count, 0);
    }
}

TEST(HSlot, ReleasedDocumentBelongsToTheCaller) {
    for (hdoctype type : {hdoc_midi, hdoc_audio, hdoc_gs, hdoc_nmap}) {
        SCOPED_TRACE(static_cast<int>(type));
        hslot slot;
        slot.type = type;
        slot.create_object();
        void* made = slot.object;
        void* taken = slot.release();
        EXPECT_EQ(taken, made);
        expect_empty(slot);
        EXPECT_EQ(slot.release(), nullptr);
        slot.free_object();
        // The caller frees it as the kind it is; the slot never does.
        switch (type) {
            case hdoc_midi: delete static_cast<hmid*>(taken); break;
            case hdoc_audio: delete static_cast<hwav*>(taken); break;
            case hdoc_gs: delete static_cast<hfguess*>(taken); break;
            default: delete static_cast<hfnmap*>(taken); break;
        }
    }
}

TEST(HSlot, LendingOverAMadeDocumentFreesItAndTakesTheLentType) {
    hwav audio;
    hslot slot;
    slot.type = hdoc_nmap;
    slot.create_object();
    slot.lend(audio);
    EXPECT_EQ(slot.type, hdoc_audio);
    EXPECT_EQ(slot.wav(), &audio);
    EXPECT_EQ(slot.nmap(), nullptr);
    slot.free_object();
    expect_empty(slot);
    slot.free_object();
    expect_empty(slot);
}

TEST(HSlot, MadeDocumentIsFreedOnceWhateverFollows) {
    hslot slot;
    slot.type = hdoc_gs;
    slot.create_object();
    slot.create_object();  // the first one is freed before the second is made
    EXPECT_NE(slot.gs(), nullptr);
    slot.free_object();
    slot.free_object();
    expect_empty(slot);
    slot.create_object();  // freed when the slot ends
    EXPECT_EQ(slot.object_made, 1);
}

}  // namespace
