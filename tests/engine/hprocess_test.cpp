// The document slots and the conversion pipeline: which conversions exist,
// what each reads and reports, what stays in the slots after a failure,
// and how slots write their documents.
#include "engine/hprocess.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmb.h"
#include "engine/hmid.h"
#include "engine/hooks.h"
#include "engine/hslot.h"
#include "engine/hwav.h"
#include "engine/process_init_tables.h"
#include "support/checks_in_child.h"
#include "support/memory_sample_source.h"
#include "support/signals.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/thrown_text.h"

namespace {

// Collects every status text in order as one string, so a test can compare a whole run's reports
// at once.
std::string reported;
void record_text(const char* text) { reported += text; }

class Pipeline : public ::testing::Test {
protected:
    // The conversion tables are built once for the suite, before any test converts.
    static void SetUpTestSuite() { process_init_tables(); }
    void SetUp() override {
        reported.clear();
        process_info_hook = nullptr;
        // Only status texts are recorded; info texts are dropped, so reported holds just the
        // stage, read and write messages.
        process_status_hook = record_text;
    }
    void TearDown() override { process_status_hook = nullptr; }

    // An audio slot holding one second of an A major chord made in memory.
    static void fill_audio(hslot& slot, double seconds = 1.0) {
        slot.type = hdoc_audio;
        // The slot makes an empty hwav for its audio type, which wav() then returns and open fills
        // from the in-memory samples.
        slot.create_object();
        auto samples = testsig::chord({220.0, 277.18, 329.63}, seconds);
        slot.wav()->open(std::make_unique<testsig::MemorySampleSource>(std::move(samples)), "chord");
    }

    AlgorithmData settings;
    hprocess process;
};

TEST_F(Pipeline, AudioToMidiRunsEveryStageInOrderAndFreesTheWorkSlots) {
    hslot source, target;
    fill_audio(source);
    target.type = hdoc_midi;
    // Audio to MIDI runs three stages in turn: Audio to GS, GS to NMAP and NMAP to MID. Each stage
    // reports its start and its end.
    process.convert(source, target, settings);
    EXPECT_EQ(reported,
              "Processing Audio->GS:\nProcessing Audio done.\n"
              "Processing GS->NMAP:\nProcessing GS done.\n"
              "Processing NMAP->MID:\nProcessing NMAP done.\n");
    ASSERT_NE(target.mid(), nullptr);
    EXPECT_STREQ(target.mid()->comment(), "Created by KUVO 2.7");
    // Both work slots hold no object once the conversion has finished.
    EXPECT_EQ(process.gs_work.object_made, 0);
    EXPECT_EQ(process.nmap_work.object_made, 0);
}

TEST_F(Pipeline, AudioToNoteMapThroughWorkSlotZero) {
    hslot source, target;
    fill_audio(source);
    target.type = hdoc_nmap;
    process.convert(source, target, settings);
    ASSERT_NE(target.nmap(), nullptr);
    EXPECT_GT(target.nmap()->count, 0);
    EXPECT_EQ(process.gs_work.object_made, 0);
}

TEST_F(Pipeline, TargetHoldingAnObjectIsFilledInPlace) {
    hslot source, target;
    fill_audio(source);
    target.type = hdoc_gs;
    target.create_object();
    // The pointer is kept to show that convert fills this object rather than making a new one.
    hfguess* before = target.gs();
    process.convert(source, target, settings);
    EXPECT_EQ(target.gs(), before);
    EXPECT_GT(before->count, 0);
}

TEST_F(Pipeline, StretchShorterThanAFrameFailsAndKeepsTheWorkSlotsObject) {
    hslot source, target;
    fill_audio(source);
    // A selection of samples 100 to 200 is too short for one analysis frame, so the first stage
    // throws.
    source.start = 100;
    source.end = 200;
    target.type = hdoc_midi;
    EXPECT_EQ(testsig::thrown_text([&] { process.convert(source, target, settings); }),
              "Audio block selected for conversion is bad or too short");
    // After the throw, gs_work still holds its object while nmap_work holds none.
    EXPECT_NE(process.gs_work.gs(), nullptr);
    EXPECT_EQ(process.nmap_work.object_made, 0);
}

// One failing conversion: the source slot's type, whether it holds an object and a name, the
// target type, and the text convert must throw.
struct SlotCase {
    int32_t source_type;
    bool made;  // the source already holds its object
    bool named;
    int32_t target_type;
    const char* thrown;
};

// Lets gtest print a failing case as its types and flags.
std::ostream& operator<<(std::ostream& out, const SlotCase& c) {
    return out << c.source_type << (c.made ? " made" : "") << (c.named ? " named" : "") << " -> " << c.target_type;
}

class PipelineFailure : public Pipeline, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(PipelineFailure, ThrowsItsText) {
    const SlotCase& c = GetParam();
    testsig::TempDir dir;
    hslot source, target;
    source.type = c.source_type;
    // A name inside the temporary folder that no file has, so any read from it fails.
    if (c.named) source.set_name(dir.file("absent").c_str());
    // Audio sources get real samples; other made sources get an empty object of their type.
    if (c.made && c.source_type == hdoc_audio)
        fill_audio(source);
    else if (c.made)
        source.create_object();
    target.type = c.target_type;
    EXPECT_EQ(testsig::thrown_text([&] { process.convert(source, target, settings); }), c.thrown);
    // Whichever check fails, the target is left without an object.
    EXPECT_EQ(target.object_made, 0);
}

// Types 0 and 4 throw the allocation text, and an unnamed audio source has nothing to read. Named
// sources without objects fail to read the absent file, while a made MIDI source is an unknown
// source. A target of the source's own or an earlier kind is refused.
INSTANTIATE_TEST_SUITE_P(
    Slots, PipelineFailure,
    ::testing::Values(SlotCase{hdoc_midi, false, true, hdoc_gs, "No MIDI file reading available"},
                      SlotCase{hdoc_midi, true, true, hdoc_gs, "Unknown source type"},
                      SlotCase{0, false, true, hdoc_midi, "Memory allocation error"},
                      SlotCase{4, false, true, hdoc_midi, "Memory allocation error"},
                      SlotCase{hdoc_audio, false, false, hdoc_midi, "Read from no file"},
                      SlotCase{hdoc_audio, false, true, hdoc_midi, "Can not read Audio file"},
                      SlotCase{hdoc_gs, false, true, hdoc_midi, "Can note read GS file (May be wrong version)"},
                      SlotCase{hdoc_nmap, false, true, hdoc_midi, "Can note read NMP file (May be wrong version)"},
                      SlotCase{hdoc_audio, true, false, hdoc_audio, "Unknown target type"},
                      SlotCase{hdoc_gs, true, false, hdoc_gs, "Unknown target type"},
                      SlotCase{hdoc_gs, true, false, hdoc_audio, "Unknown target type"},
                      SlotCase{hdoc_nmap, true, false, hdoc_gs, "Unknown target type"}));

TEST_F(Pipeline, NameLongerThanTheSlotIsRefusedUnchanged) {
    hslot slot;
    // 255 characters fit; one more throws and keeps both the earlier name and has_name.
    slot.set_name(std::string(255, 'a').c_str());
    EXPECT_EQ(testsig::thrown_text([&] { slot.set_name(std::string(256, 'b').c_str()); }), hslot_name_too_long);
    EXPECT_EQ(std::string(slot.name), std::string(255, 'a'));
    EXPECT_EQ(slot.has_name, 1);
}

void* refusing_realloc(void*, size_t) { return nullptr; }

TEST_F(Pipeline, DocumentWhoseBuffersCannotBeAllocatedIsNoObject) {
    hslot slot;
    slot.type = hdoc_nmap;
    // Every hmb allocation now returns null, so making the NMAP object fails.
    hmb_set_realloc(refusing_realloc);
    const std::string thrown = testsig::thrown_text([&] { slot.create_object(); });
    // The default allocator is restored before any expectation can stop the test, so later tests
    // allocate normally.
    hmb_set_realloc(nullptr);
    EXPECT_EQ(thrown, "Memory allocation error");
    EXPECT_EQ(slot.object_made, 0);
    EXPECT_EQ(slot.object, nullptr);
}

TEST_F(Pipeline, ObjectIsDestroyedAsTheKindItWasMadeAs) {
    hslot slot;
    slot.type = hdoc_nmap;
    slot.create_object();
    slot.type = hdoc_midi;  // a type changed under an object must not change how it is freed
    // Accessors follow the kind the object was made as, so mid() gives null for an object made as
    // NMAP.
    EXPECT_EQ(slot.mid(), nullptr);
    slot.free_object();
    EXPECT_EQ(slot.object, nullptr);
    EXPECT_EQ(slot.object_made, 0);
}

TEST_F(Pipeline, WriteRefusals) {
    hslot slot;
    slot.type = hdoc_gs;
    // Refusals are checked in order: no name, then no object, then a document kind that cannot be
    // written. None of them reports a status text.
    EXPECT_EQ(testsig::thrown_text([&] { slot.write_file(); }), "Write to no file");
    slot.set_name("x.gs");
    EXPECT_EQ(testsig::thrown_text([&] { slot.write_file(); }), "Nothing to write");
    hslot audio;
    fill_audio(audio);
    audio.set_name("x.wav");
    EXPECT_EQ(testsig::thrown_text([&] { audio.write_file(); }), "Writing to WAV is not available");
    EXPECT_EQ(reported, "");
}

TEST_F(Pipeline, WrittenDocumentsReadBackAndLeaveNoStagingFile) {
    testsig::TempDir dir;
    hslot source, gs;
    fill_audio(source);
    gs.type = hdoc_gs;
    gs.set_name(dir.file("x.gs").c_str());
    process.convert(source, gs, settings);
    hslot nmap, mid;
    nmap.type = hdoc_nmap;
    nmap.set_name(dir.file("x.nt").c_str());
    mid.type = hdoc_midi;
    mid.set_name(dir.file("x.mid").c_str());
    // Each conversion's target is the next one's source: audio to GS, GS to NMAP, NMAP to MIDI.
    process.convert(gs, nmap, settings);
    process.convert(nmap, mid, settings);
    reported.clear();
    gs.write_file();
    nmap.write_file();
    mid.write_file();
    EXPECT_EQ(reported, "Writing GS complete.\nWriting NMP complete.\nWrite MIDI complete.\n");
    // Only the three named files remain, so no write leaves a temporary or staging file beside its
    // target.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"x.gs", "x.nt", "x.mid"}));
    EXPECT_STREQ(mid.mid()->file_name(), mid.name);

    hslot gs_back, nmap_back;
    gs_back.type = hdoc_gs;
    gs_back.set_name(gs.name);
    nmap_back.type = hdoc_nmap;
    nmap_back.set_name(nmap.name);
    reported.clear();
    // A slot with a type and a name but no object reads its document from that file.
    gs_back.read_file();
    nmap_back.read_file();
    EXPECT_EQ(reported, "Read GS complete.\nRead NMP complete.\n");
    ASSERT_NE(gs_back.gs(), nullptr);
    EXPECT_EQ(gs_back.gs()->count, gs.gs()->count);
    EXPECT_EQ(std::memcmp(&gs_back.gs()->frame(0), &gs.gs()->frame(0), sizeof(hguess)), 0);
    EXPECT_EQ(nmap_back.nmap()->notes.size(), nmap.nmap()->notes.size());
}

TEST_F(Pipeline, FailedWriteKeepsTheEarlierFile) {
    // The folder is reachable by every user, so a child run as nobody can reach the files in it.
    testsig::TempDir dir(testsig::TempReach::every_user);
    hslot source, gs;
    fill_audio(source);
    gs.type = hdoc_gs;
    process.convert(source, gs, settings);
    // A name whose folder does not exist cannot be written at all.
    gs.set_name(dir.file("absent/x.gs").c_str());
    EXPECT_EQ(testsig::thrown_text([&] { gs.write_file(); }), "Error writing GS file");
    // The failed write does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent")));
    // A file that may not be written is left as it was, though its folder
    // would let a new file be moved over it. Root may write any file: the
    // write runs as nobody then, in a folder open to every user, over a file
    // of root's.
    testsig::write_bytes(dir.file("kept.gs"), {'o', 'l', 'd'});
    ::chmod(dir.file("kept.gs").c_str(), 0444);
    gs.set_name(dir.file("kept.gs").c_str());
    const bool as_nobody = testsig::checks_run_as_nobody();
    // As nobody, the folder is opened to all users, so only the file's own permissions can stop
    // the write.
    if (as_nobody) ::chmod(dir.path().c_str(), 0777);
    testsig::check_in_child(
        [&] { EXPECT_EQ(testsig::thrown_text([&] { gs.write_file(); }), "Error writing GS file"); }, as_nobody);
    // The file still holds its three old bytes after the refused write.
    EXPECT_EQ(testsig::read_bytes(dir.file("kept.gs")), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// A write that stops part way (here at a file-size limit, which holds for
// every user) is a failure and leaves the earlier file as it was.
TEST_F(Pipeline, WriteStoppedPartWayKeepsTheEarlierFile) {
    testsig::TempDir dir;
    testsig::write_bytes(dir.file("kept.mid"), {'o', 'l', 'd'});
    hslot mid;
    mid.type = hdoc_midi;
    mid.create_object();
    mid.set_name(dir.file("kept.mid").c_str());
    for (int i = 0; i < 500; ++i) {
        mid.mid()->delta(1, 1);
        mid.mid()->note_on(1, hmid_own_channel, 60, 100);
    }
    // The 500 delta and note-on pairs make an image larger than this 1024-byte limit, which is
    // checked after the write.
    constexpr rlim_t limit = 1024;
    std::string thrown;
    {
        // The limit holds only inside this block, so it is lifted before the checks read files.
        testsig::ScopedFileSizeLimit small(limit);
        thrown = testsig::thrown_text([&] { mid.write_file(); });
    }

    EXPECT_EQ(thrown, "Error writing MIDI file");
    EXPECT_GT(mid.mid()->image().size(), static_cast<int32_t>(limit));
    EXPECT_EQ(testsig::read_bytes(dir.file("kept.mid")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // No partly written file is left beside the kept one, and no completion text is reported.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"kept.mid"});
    EXPECT_EQ(reported, "");
}

TEST_F(Pipeline, SlotOfNoDocumentTypeWritesNothing) {
    for (int32_t type : {0, 4}) {
        hfguess document;
        hslot slot;
        // Lending gives the slot a document without reading a file, so write_file has an object it
        // could write.
        slot.lend(document);
        slot.set_name("never-written");
        slot.type = type;
        slot.write_file();
        // For types 0 and 4, write_file returns without throwing and creates no file.
        EXPECT_FALSE(std::filesystem::exists("never-written"));
    }
    EXPECT_EQ(reported, "");
}

TEST_F(Pipeline, LentSourceIsUsedUnreadAndNotDestroyed) {
    hwav audio;
    audio.open(std::make_unique<testsig::MemorySampleSource>(testsig::chord({220.0, 330.0}, 1.0)), "lent");
    {
        hslot source, target;
        source.lend(audio);
        // The lent audio is used as it is; the name is never read, so only the processing texts
        // are reported.
        source.set_name("not-read.wav");
        target.type = hdoc_gs;
        process.convert(source, target, settings);
        EXPECT_EQ(reported, "Processing Audio->GS:\nProcessing Audio done.\n");
        // release hands the GS object to the caller, which must delete it.
        hfguess* taken = static_cast<hfguess*>(target.release());
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(target.object_made, 0);
        delete taken;
    }
    // The lent audio is still open after both slots end, so neither slot destroyed or closed it.
    EXPECT_TRUE(audio.opened());
}

}  // namespace
