/*
 * Tests how LoadSettings fills the options block and the recognition settings from a
 * registry-style store file, and how SaveSettings writes them back together with the main window's
 * placement. Besides filling the two blocks, LoadSettings returns whether the tool-window states
 * may be loaded, the stored program folder and the placement, if any. Each test gets a fresh
 * temporary folder, writes its store text through the fixture when it needs one, opens a TKuvoReg
 * on that path and then loads or saves. Write failures are checked through the boxes that a
 * MessageLog records.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/shell/shell_settings.h"
#include "app/store/gen_data.h"
#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "app/store/store_file.h"
#include "engine/algorithm_data.h"
#include "engine/hmb.h"
#include "../store/store_fixture.h"
#include "../ui/message_log.h"

namespace {

// The tool-window states are not under test here.
class NoStates final : public TAllPluginDataIface {
public:
    // Each member returns 0 and does nothing, so SaveSettings gets a plugin-state interface
    // without any tool window existing.
    int32_t Register(TStateData&, TStateData&) override { return 0; }
    int32_t SaveAll() override { return 0; }
    int32_t LoadAll() override { return 0; }
    int32_t CollectAll() override { return 0; }
    int32_t ApplyAll() override { return 0; }
    int32_t SaveSnapshot() override { return 0; }
    int32_t RestoreSnapshot() override { return 0; }
    int32_t SetDefaults() override { return 0; }
    void WriteOne(TStateData&) override {}
    void ReadOne(TStateData&) override {}
};

// A new QTemporaryDir is made for each test, so the store file does not exist until a test writes
// it.
class ShellSettings : public ::testing::Test {
protected:
    QString storePath() const { return folder.path() + QStringLiteral("/kuvo.reg"); }
    // Replaces the whole file with the REGEDIT4 header and the program's key line, then the
    // values. Each value line must end in a newline. A failed open ends only this helper, not the
    // test.
    void writeStore(const QString& values) {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70]\n" + values).toUtf8());
    }
    // Returns an empty string when the file cannot be opened, so a later contains() check fails
    // instead of reading garbage.
    QString readStore() const {
        QFile file(storePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Writes size() bytes as two lowercase hex digits each, joined by commas. For example, the
    // bytes 1 and 29 give "hex:01,1d".
    static QString hexOf(const hmb& bytes) {
        QStringList parts;
        for (int32_t i = 0; i < bytes.size(); ++i) parts << QStringLiteral("%1").arg(bytes.buf()[i], 2, 16, QLatin1Char('0'));
        return QStringLiteral("hex:") + parts.join(',');
    }
    // Serialises the block and stores it with its byte count as an eight-digit hex dword. This
    // rewrites the file, so a test that needs more values appends them afterwards.
    void storeOptions(const wGenData& options) {
        hmb bytes(2048);
        options.write(bytes);
        writeStore(QStringLiteral("\"Options\"=%1\n\"Options Size\"=dword:%2\n")
                       .arg(hexOf(bytes))
                       .arg(bytes.size(), 8, 16, QLatin1Char('0')));
    }

    QTemporaryDir folder;
    NoStates states;
};

}  // namespace

// No store file exists, so LoadSettings has nothing to read and the default-constructed options
// must survive untouched.
TEST_F(ShellSettings, AFirstStartKeepsTheDefaultsAndLoadsNoToolWindowStates) {
    TKuvoReg reg(storePath().toStdString());
    wGenData options;
    AlgorithmData settings;
    const LoadedSettings loaded = LoadSettings(reg, options, settings);
    EXPECT_FALSE(loaded.loadPluginStates);
    EXPECT_FALSE(loaded.programDir);
    EXPECT_EQ(options.Block.Version, 29);
    EXPECT_EQ(options.Block.ShowAnimation, 1);
}

TEST_F(ShellSettings, DamagedOptionsLeaveTheDefaultsAndKeepTheToolWindowStatesFromLoading) {
    // The four damaged forms are a six-byte block, a size far larger than the four bytes given, a
    // string where bytes belong, and a byte list with a non-hex entry.
    const QString damaged[] = {
        QStringLiteral("\"Options\"=hex:1d,00,00,00,00,00\n\"Options Size\"=dword:00000006\n"),
        QStringLiteral("\"Options\"=hex:1d,00,00,00\n\"Options Size\"=dword:ee6b2800\n"),
        QStringLiteral("\"Options\"=\"text\"\n\"Options Size\"=dword:00000054\n"),
        QStringLiteral("\"Options\"=hex:1d,zz\n\"Options Size\"=dword:00000054\n"),
    };
    for (const QString& values : damaged) {
        writeStore(values);
        TKuvoReg reg(storePath().toStdString());
        wGenData options;
        AlgorithmData settings;
        // Streaming the values names the failing case in the test output.
        EXPECT_FALSE(LoadSettings(reg, options, settings).loadPluginStates) << values.toStdString();
        // LargeIcons is 1 in a default block (see the version test below), so 1 here shows the
        // damaged block was not taken.
        EXPECT_EQ(options.Block.LargeIcons, 1);
    }
}

TEST_F(ShellSettings, StoredOptionsAreTakenAndTheProgramFolderRead) {
    wGenData stored;
    stored.Block.LargeIcons = 0;
    stored.Block.MidiDevice = 1;
    storeOptions(stored);
    // Appending keeps the Options values written just before and adds the program folder under the
    // same key.
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\"Dir\"=\"/opt/kuvo\"\n");
    file.close();
    TKuvoReg reg(storePath().toStdString());
    wGenData options;
    AlgorithmData settings;
    const LoadedSettings loaded = LoadSettings(reg, options, settings);
    // Unlike damaged options, a readable block of the current version lets the tool-window states
    // load.
    EXPECT_TRUE(loaded.loadPluginStates);
    ASSERT_TRUE(loaded.programDir);
    EXPECT_EQ(*loaded.programDir, "/opt/kuvo");
    EXPECT_EQ(options.Block.LargeIcons, 0);
    EXPECT_EQ(options.Block.MidiDevice, 1);
}

TEST_F(ShellSettings, OptionsOfAnotherVersionGiveTheDefaultsAndStillLetTheToolWindowStatesLoad) {
    wGenData stored;
    stored.Block.Version = 28;
    stored.Block.LargeIcons = 0;
    stored.Block.AutoSaveOptions = 0;
    storeOptions(stored);
    TKuvoReg reg(storePath().toStdString());
    wGenData options;
    AlgorithmData settings;
    // A block of version 28 is readable but of another version. Its values are dropped, yet the
    // states still load, which separates this case from damage.
    EXPECT_TRUE(LoadSettings(reg, options, settings).loadPluginStates);
    EXPECT_EQ(options.Block.Version, 29);
    EXPECT_EQ(options.Block.LargeIcons, 1);
    EXPECT_EQ(options.Block.AutoSaveOptions, 1);
}

// Out-of-range recognition values must be corrected while loading, not passed on as stored.
TEST_F(ShellSettings, StoredRecognitionSettingsAreRepairedBeforeTheyAreTaken) {
    wGenData stored;
    stored.Block.AutoSaveSettings = 1;
    storeOptions(stored);
    AlgorithmData damaged;
    damaged.params[0].value = 1 << 30;  // far outside every range
    damaged.eq[3] = 5000;
    // The blob is wrapped in an hmb so that hexOf can write it in the same "hex:" form as the
    // options.
    const auto blob = damaged.to_blob();
    hmb bytes(2048);
    bytes.append(blob.data(), static_cast<int32_t>(blob.size()));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("\"Settings\"=%1\n").arg(hexOf(bytes)).toUtf8());
    file.close();
    TKuvoReg reg(storePath().toStdString());
    wGenData options;
    AlgorithmData settings;
    LoadSettings(reg, options, settings);
    const AlgorithmData defaults;
    // The far-off parameter falls back to its default value, while eq[3] comes back as 1000
    // instead of 5000.
    EXPECT_EQ(settings.params[0].value, defaults.params[0].value);
    EXPECT_EQ(settings.eq[3], 1000);
    EXPECT_EQ(options.Block.AutoSaveSettings, 1);
}

TEST_F(ShellSettings, SavingWritesTheOptionsAndThePlacementButNoSettingsWhileTheirAutoSaveIsOff) {
    TKuvoReg reg(storePath().toStdString());
    reg.SetProductKey();
    wGenData options;
    AlgorithmData settings;
    // Default options are saved here. The test expects no Settings value from this save.
    SaveSettings(reg, options, settings, states, WindowPlacement{QRect(12, 34, 871, 540), false});
    const QString text = readStore();
    // 0x54 is 84, the byte count of a default options block.
    EXPECT_TRUE(text.contains("\"Options Size\"=dword:00000054")) << text.toStdString();
    EXPECT_FALSE(text.contains("\"Settings\""));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow]"));
    // 0x0c and 0x22 are 12 and 34, the left and top of the saved rectangle.
    EXPECT_TRUE(text.contains("\"Left\"=dword:0000000c"));
    EXPECT_TRUE(text.contains("\"Top\"=dword:00000022"));
    wGenData loadedOptions;
    AlgorithmData loadedSettings;
    // Loading the same store back must give the placement's geometry unchanged.
    const LoadedSettings loaded = LoadSettings(reg, loadedOptions, loadedSettings);
    ASSERT_TRUE(loaded.placement);
    EXPECT_EQ(loaded.placement->geometry, QRect(12, 34, 871, 540));
}

// Each case stores one rectangle under MainWindow. A placement is read only when its right and
// bottom edges stay within the signed 32-bit range and its width and height are positive. For
// example, 0 + 0x7fffffff ends in range, but 1 + 0x7fffffff and 0x7fff0000 + 0x10000 pass
// 0x7fffffff. 0x80000000 is the lowest int, so adding 0x7fffffff ends at -1, which is in range.
// 0xffffffff is a height of -1.
TEST_F(ShellSettings, AStoredPlaceWithAnEdgePastTheIntegerRangeOrNoSizeReadsAsNone) {
    const struct {
        const char* what;
        const char* values;
        bool read;
    } cases[] = {
        {"the largest place that ends in range", "Left=dword:00000000 Width=dword:7fffffff Top=dword:00000000 Height=dword:7fffffff", true},
        {"left and width past the range", "Left=dword:00000001 Width=dword:7fffffff Top=dword:00000000 Height=dword:00000100", false},
        {"top and height past the range", "Left=dword:00000000 Width=dword:00000100 Top=dword:7fff0000 Height=dword:00010000", false},
        {"far to the left with the largest width", "Left=dword:80000000 Width=dword:7fffffff Top=dword:00000000 Height=dword:00000100", true},
        {"no width", "Left=dword:00000000 Width=dword:00000000 Top=dword:00000000 Height=dword:00000100", false},
        {"a negative height", "Left=dword:00000000 Width=dword:00000100 Top=dword:00000000 Height=dword:ffffffff", false},
    };
    for (const auto& c : cases) {
        // Starts a MainWindow subsection below the product key, which carries its own Version
        // value.
        QString values = QStringLiteral("\n[HKEY_CURRENT_USER\\Software\\Kestrelvandomires\\KUVO 2.70\\MainWindow]\n\"Version\"=dword:0000001a\n");
        // Turns each "Name=value" pair of the case into a quoted registry value line.
        for (const QString& pair : QString::fromLatin1(c.values).split(' ')) {
            const QStringList nameValue = pair.split('=');
            values += "\"" + nameValue[0] + "\"=" + nameValue[1] + "\n";
        }
        writeStore(values);
        TKuvoReg reg(storePath().toStdString());
        reg.SetProductKey();
        wGenData options;
        AlgorithmData settings;
        EXPECT_EQ(LoadSettings(reg, options, settings).placement.has_value(), c.read) << c.what;
    }
}

// With automatic saving of options off, only the two auto-save flags are written. The Settings
// value is still written, because AutoSaveSettings is 1.
TEST_F(ShellSettings, WithAutoSavingOfOptionsOffOnlyTheTwoAutoSaveBytesAreWritten) {
    TKuvoReg reg(storePath().toStdString());
    reg.SetProductKey();
    wGenData options;
    options.Block.AutoSaveOptions = 0;
    options.Block.AutoSaveSettings = 1;
    options.Block.LargeIcons = 0;
    AlgorithmData settings;
    SaveSettings(reg, options, settings, states, WindowPlacement{QRect(0, 0, 10, 10), false});
    EXPECT_TRUE(readStore().contains("\"Settings\"="));
    wGenData loaded;
    AlgorithmData loadedSettings;
    LoadSettings(reg, loaded, loadedSettings);
    EXPECT_EQ(loaded.Block.AutoSaveOptions, 0);
    EXPECT_EQ(loaded.Block.AutoSaveSettings, 1);
    // LargeIcons was set to 0 but comes back as the default 1, which shows that the rest of the
    // block was not stored.
    EXPECT_EQ(loaded.Block.LargeIcons, 1);
}

TEST_F(ShellSettings, AStoreThatCannotBeWrittenIsToldInOneBoxAndSavingGoesOn) {
    // A plain file named like a folder makes the store's parent path a file, so writing the store
    // must fail.
    QFile blocker(folder.path() + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TKuvoReg reg((folder.path() + QStringLiteral("/not-a-folder/kuvo.reg")).toStdString());
    reg.SetProductKey();
    MessageLog log;
    wGenData options;
    AlgorithmData settings;
    SaveSettings(reg, options, settings, states, WindowPlacement{}, {QStringLiteral("/music/take.mid")});
    // One box for the store, telling of the write, not one for every value.
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, ui::defaultCaption());
    EXPECT_TRUE(log.shown[0].second.startsWith("Can not write the program store ")) << log.shown[0].second.toStdString();
}

// A store that the close's saving would write past the bound the next start
// reads is kept as it was, and the user is told why in one box under the
// program's caption.
TEST_F(ShellSettings, AStoreThatWouldGrowPastItsBoundIsKeptAndToldInOneBox) {
    // The store starts at exactly the size bound, so anything the save adds would take it past the
    // bound.
    const std::string before = storetest::StoreOfSingleHexDigits(store_file_limit);
    {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before.data(), static_cast<qint64>(before.size())), static_cast<qint64>(before.size()));
    }
    TKuvoReg reg(storePath().toStdString());
    reg.SetProductKey();
    MessageLog log;
    SaveSettings(reg, wGenData(), AlgorithmData(), states, WindowPlacement{}, {QStringLiteral("/music/take.mid")});
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, ui::defaultCaption());
    EXPECT_EQ(log.shown[0].second.toStdString(),
              "Can not write the program store " + storePath().toStdString() +
                  ": it would be larger than a store can be (64 MiB); the file is left as it was");
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A byte-for-byte comparison shows the save left the oversized store as it was.
    EXPECT_TRUE(file.readAll().toStdString() == before) << "the file changed";
}
