/*
 * Checks TPluginDataWriter, which holds up to ten plugin states registered in pairs and moves them
 * between the store, a snapshot, the states as registered, and the plugin windows. In FakePlugin
 * the Window block plays the part of a form: FormToState copies it into the state's block, and
 * StateToForm copies back and counts in shown. The fixture registers a 20-byte recorder starting
 * at 0x10 and a 4-byte equalizer starting at 0x20, and those start values are what later checks
 * compare against. Failures are thrown as const char* texts.
 */
#include "app/store/plugin_store.h"

#include <array>
#include <cstring>

#include "app/store/plugin.h"
#include "app/store/registry_image.h"
#include "engine/hmb.h"
#include "store_fixture.h"
#include "support/file_size_limit.h"

namespace {

using storetest::DwordLine;
using storetest::HexLine;
using storetest::StoreTest;

constexpr char product_key[] = "HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70";

template <size_t N>
struct Block {
    // Zeroed N bytes, written and read as they lie.
    std::array<uint8_t, N> bytes{};
};

// A plugin whose "window" is a block of bytes beside its state.
template <size_t N>
class FakePlugin : public TGenPlugin {
public:
    using State = TStateDataPlus<hserialplus<Block<N>>>;

    // The state and the window start with the same block, so a test can tell which one a call
    // changed.
    FakePlugin(const char* name, const char* state_name, uint8_t initial)
        : TGenPlugin(name, std::make_unique<State>(state_name, nullptr, hserialplus<Block<N>>(Filled(initial)))) {
        Window = Filled(initial);
    }

    static Block<N> Filled(uint8_t byte) {
        Block<N> block;
        block.bytes.fill(byte);
        return block;
    }
    // The cast holds only because the constructor made the state a State.
    Block<N>& Data() { return *static_cast<State&>(GetState()).Data.GetData(); }
    uint8_t First() { return Data().bytes[0]; }

    void FormToState() override { Data() = Window; }
    void StateToForm() override {
        Window = Data();
        ++shown;
    }
    int32_t ShowModal() override { return 1; }
    void Show() override {}
    void Close() override {}
    bool IsVisible() const override { return false; }

    Block<N> Window;
    int shown = 0;
};

using Recorder = FakePlugin<20>;
using Equalizer = FakePlugin<4>;

// store_ works on the fixture's reg_. Register must return 2, the number of states it took.
class PluginStoreTest : public StoreTest {
protected:
    PluginStoreTest() : store_(reg_) {}

    void Register() { ASSERT_EQ(store_.Register(recorder_.GetState(), equalizer_.GetState()), 2); }

    Recorder recorder_{"Wave Recorder", "Wave Recording Data", 0x10};
    Equalizer equalizer_{"Equalizer", "Equalizer Data", 0x20};
    TPluginDataWriter store_;
};

TEST(PluginStoreTexts, AreTheProgramsOwn) {
    EXPECT_STREQ(plugin_write_error, "Error writing to Program Registry");
    EXPECT_STREQ(plugin_read_error, "Error reading Program Registry");
    EXPECT_STREQ(plugin_restore_error, "Trying to Restore plugin data that was not Saved");
    EXPECT_STREQ(plugin_defaults_error, "Trying to set Default plugin data that was not Saved");
}

// The recorder takes index 0 and the equalizer index 1, and registering sets each state's Owner to
// its plugin.
TEST_F(PluginStoreTest, RegistersTheRecorderFirst) {
    Register();
    EXPECT_EQ(&store_.StateAt(0), &recorder_.GetState());
    EXPECT_EQ(&store_.StateAt(1), &equalizer_.GetState());
    EXPECT_EQ(store_.RecorderState, &recorder_.GetState());
    EXPECT_EQ(store_.EqualizerState, &equalizer_.GetState());
    EXPECT_EQ(recorder_.GetState().Owner, &recorder_);
}

// Five pairs fill all ten places. The sixth pair throws plugin_capacity_error and the count stays
// 10, so neither state of that pair is kept.
TEST_F(PluginStoreTest, AnEleventhStateIsRefused) {
    std::vector<std::unique_ptr<Equalizer>> plugins;
    for (int i = 0; i < 12; ++i) plugins.push_back(std::make_unique<Equalizer>("P", "P Data", 0));
    for (int i = 0; i < 10; i += 2) store_.Register(plugins[static_cast<size_t>(i)]->GetState(), plugins[static_cast<size_t>(i + 1)]->GetState());
    EXPECT_EQ(store_.StateCount(), 10);
    try {
        store_.Register(plugins[10]->GetState(), plugins[11]->GetState());
        ADD_FAILURE() << "an eleventh state was taken";
    } catch (const char* text) {
        EXPECT_STREQ(text, plugin_capacity_error);
    }
    EXPECT_EQ(store_.StateCount(), 10);
}

// The window values 0x31 and 0x32 reaching the file show that SaveAll collects each window before
// writing. Each state gets its "Size" dword, and the recorder comes first in the text.
TEST_F(PluginStoreTest, SaveAllWritesTheRecorderThenTheEqualizerWithTheirSizes) {
    Register();
    recorder_.Window = Recorder::Filled(0x31);
    equalizer_.Window = Equalizer::Filled(0x32);
    EXPECT_EQ(store_.SaveAll(), 2);
    const std::string text = ReadText();
    const RegistryImage image = RegistryImage::parse(text);
    ASSERT_NE(image.find(product_key, "Wave Recording Data"), nullptr) << text;
    ASSERT_NE(image.find(product_key, "Equalizer Data"), nullptr) << text;
    EXPECT_EQ(image.find(product_key, "Wave Recording Data")->bytes, std::vector<uint8_t>(20, 0x31));
    EXPECT_EQ(image.find(product_key, "Wave Recording Data Size")->dword, 20u);
    EXPECT_EQ(image.find(product_key, "Equalizer Data")->bytes, std::vector<uint8_t>(4, 0x32));
    EXPECT_EQ(image.find(product_key, "Equalizer Data Size")->dword, 4u);
    const size_t recorder_at = text.find("\"Wave Recording Data\"=");
    const size_t equalizer_at = text.find("\"Equalizer Data\"=");
    EXPECT_LT(recorder_at, equalizer_at);
}

// LoadAll takes both stored values and shows each state once.
TEST_F(PluginStoreTest, LoadAllShowsTheStoredStates) {
    WriteStore(HexLine("Wave Recording Data", 20, "41") + DwordLine("Wave Recording Data Size", "00000014") +
               HexLine("Equalizer Data", 4, "42") + DwordLine("Equalizer Data Size", "00000004"));
    Register();
    EXPECT_EQ(store_.LoadAll(), 2);
    EXPECT_EQ(recorder_.First(), 0x41);
    EXPECT_EQ(recorder_.Window.bytes[19], 0x41);
    EXPECT_EQ(equalizer_.Window.bytes[0], 0x42);
    EXPECT_EQ(recorder_.shown, 1);
    EXPECT_EQ(equalizer_.shown, 1);
}

// With neither value stored, LoadAll neither throws nor keeps 0x10. The recorder's state ends as
// its window's 0x51.
TEST_F(PluginStoreTest, AStoreWithoutToolWindowStatesKeepsTheirOwnWithoutAMessage) {
    WriteStore(HexLine("Options", 84) + DwordLine("Options Size", "00000054"));
    Register();
    recorder_.Window = Recorder::Filled(0x51);
    EXPECT_NO_THROW(store_.LoadAll());
    EXPECT_EQ(recorder_.First(), 0x51);
    EXPECT_EQ(recorder_.Window.bytes[0], 0x51);
    EXPECT_EQ(equalizer_.First(), 0x20);
}

// Each damage throws plugin_read_error. Both states keep their start values, so the equalizer
// after the recorder is not loaded even though its values are whole. 0x800 is a size of 2048
// against 20 bytes.
TEST_F(PluginStoreTest, ADamagedStateFailsAndTheStatesAfterItAreNotLoaded) {
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"shorter than the block", HexLine("Wave Recording Data", 19, "41") + DwordLine("Wave Recording Data Size", "00000013")},
        {"size without its value", DwordLine("Wave Recording Data Size", "00000014")},
        {"value without its size", HexLine("Wave Recording Data", 20, "41")},
        {"size beyond its value", HexLine("Wave Recording Data", 20, "41") + DwordLine("Wave Recording Data Size", "00000800")},
        {"another type", "\"Wave Recording Data\"=\"x\"\n" + DwordLine("Wave Recording Data Size", "00000014")},
    };
    Register();
    for (const auto& [what, lines] : damaged) {
        SCOPED_TRACE(what);
        WriteStore(lines + HexLine("Equalizer Data", 4, "42") + DwordLine("Equalizer Data Size", "00000004"));
        try {
            store_.LoadAll();
            ADD_FAILURE() << "the damaged state was taken";
        } catch (const char* text) {
            EXPECT_STREQ(text, plugin_read_error);
        }
        EXPECT_EQ(recorder_.First(), 0x10);
        EXPECT_EQ(equalizer_.First(), 0x20);
    }
}

// Six stored bytes for a 4-byte block: the four 0x42 are taken and the 0x43 are dropped.
TEST_F(PluginStoreTest, AStoredStateLongerThanItsBlockGivesItsFirstBytes) {
    WriteStore("\"Equalizer Data\"=hex:42,42,42,42,43,43\n" + DwordLine("Equalizer Data Size", "00000006"));
    Register();
    store_.LoadAll();
    EXPECT_EQ(equalizer_.Data().bytes, Equalizer::Filled(0x42).bytes);
}

// A 32-byte limit fails the write. The text thrown is plugin_write_error, and the file stays as
// before.
TEST_F(PluginStoreTest, AFailedWriteThrowsTheWritingText) {
    WriteStore(DwordLine("Kept", "00000001"));
    const std::string before = ReadText();
    Register();
    testsig::ScopedFileSizeLimit limit(32);
    try {
        store_.SaveAll();
        ADD_FAILURE() << "the write passed";
    } catch (const char* text) {
        EXPECT_STREQ(text, plugin_write_error);
    }
    EXPECT_EQ(ReadText(), before);
}

// Restoring before SaveSnapshot throws. After it, each restore brings back the snapshot's 0x61 and
// 0x20, twice over, so restoring does not use the snapshot up.
TEST_F(PluginStoreTest, RestoreSnapshotNeedsASnapshotAndRestoresItEachTime) {
    Register();
    try {
        store_.RestoreSnapshot();
        ADD_FAILURE() << "restored without a snapshot";
    } catch (const char* text) {
        EXPECT_STREQ(text, plugin_restore_error);
    }
    recorder_.Data() = Recorder::Filled(0x61);
    store_.SaveSnapshot();
    for (int round = 0; round < 2; ++round) {
        recorder_.Data() = Recorder::Filled(0x62);
        equalizer_.Data() = Equalizer::Filled(0x63);
        EXPECT_EQ(store_.RestoreSnapshot(), 2);
        EXPECT_EQ(recorder_.First(), 0x61);
        EXPECT_EQ(equalizer_.First(), 0x20);
    }
    // The windows are not refreshed.
    EXPECT_EQ(recorder_.shown, 0);
}

// SetDefaults throws before any Register. Afterwards it brings back the values the states held
// when registered (0x10, 0x20), not the ones loaded since.
TEST_F(PluginStoreTest, SetDefaultsBringsBackTheStatesAsRegistered) {
    try {
        store_.SetDefaults();
        ADD_FAILURE() << "defaults set before registration";
    } catch (const char* text) {
        EXPECT_STREQ(text, plugin_defaults_error);
    }
    Register();
    WriteStore(HexLine("Wave Recording Data", 20, "41") + DwordLine("Wave Recording Data Size", "00000014") +
               HexLine("Equalizer Data", 4, "42") + DwordLine("Equalizer Data Size", "00000004"));
    store_.LoadAll();
    ASSERT_EQ(recorder_.First(), 0x41);
    EXPECT_EQ(store_.SetDefaults(), 2);
    EXPECT_EQ(recorder_.First(), 0x10);
    EXPECT_EQ(equalizer_.First(), 0x20);
}

// CollectAll copies windows into states, and ApplyAll copies states into windows. The equalizer's
// one show comes from ApplyAll.
TEST_F(PluginStoreTest, CollectAllTakesTheWindowsAndApplyAllShowsTheStates) {
    Register();
    recorder_.Window = Recorder::Filled(0x71);
    EXPECT_EQ(store_.CollectAll(), 2);
    EXPECT_EQ(recorder_.First(), 0x71);
    recorder_.Data() = Recorder::Filled(0x72);
    EXPECT_EQ(store_.ApplyAll(), 2);
    EXPECT_EQ(recorder_.Window.bytes[0], 0x72);
    EXPECT_EQ(recorder_.First(), 0x72);
    EXPECT_EQ(equalizer_.shown, 1);
}

// Assigning a state to itself must leave its block intact, and Apply then shows it in the window.
TEST_F(PluginStoreTest, AStateAssignedItselfKeepsItsData) {
    TStateData& state = recorder_.GetState();
    recorder_.Data() = Recorder::Filled(0x7a);
    state.Assign(state);
    state.Apply();
    EXPECT_EQ(recorder_.First(), 0x7a);
    EXPECT_EQ(recorder_.Window.bytes[0], 0x7a);
}

// The clone's block is separate: zeroing the state leaves the clone at 0x7b for Assign to bring
// back. Assigning from the equalizer's state, whose block has another size, throws.
TEST_F(PluginStoreTest, ACloneCarriesNameOwnerAndData) {
    recorder_.Data() = Recorder::Filled(0x7b);
    const std::unique_ptr<TStateData> clone = recorder_.GetState().Clone();
    EXPECT_STREQ(clone->Name.c_str(), "Wave Recording Data");
    EXPECT_EQ(clone->Owner, &recorder_);
    recorder_.Data() = Recorder::Filled(0);
    recorder_.GetState().Assign(*clone);
    EXPECT_EQ(recorder_.First(), 0x7b);
    try {
        recorder_.GetState().Assign(equalizer_.GetState());
        ADD_FAILURE() << "a state of another kind was taken";
    } catch (const char*) {
    }
}

}  // namespace
