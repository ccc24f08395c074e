#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QFile>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>

#include "app/shell/kuvo_midi_out.h"
#include "app/shell/main_form.h"
#include "app/store/shell_globals.h"
#include "app/tools/equa_form.h"
#include "app/tools/wave_rec_form.h"
#include "app/ui/controls.h"
#include "app/ui/mdi_area.h"
#include "platform/doubles/virtual_midi_services.h"
#include "../ui/message_log.h"
#include "../windows/gs_document.h"

namespace {

// One main window over a fresh configuration folder and virtual devices.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (config.path() + "/cache").toLocal8Bit());
        GetGenData() = wGenData();
        midiOut = std::make_unique<KuvoMidiOut>(devices.services());
        MainFormServices services{
            *midiOut,
            [this](int context) { helpContexts.push_back(context); },
            [this] { helpContexts.push_back(0); },
            [this] { ++aboutShown; },
            [this](const QString& path) { opened.push_back(path); },
            [] {},
            [this] { return recorder.get(); },
            [this] { return equalizer.get(); },
        };
        form.reset(ui::create<TMainForm>(std::move(services)));
    }
    void TearDown() override {
        form.reset();
        GetGenData() = wGenData();
    }
    QString storeText() const {
        QFile file(config.path() + "/Kestrelvandomires/kuvo.reg");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir config;
    VirtualMidiServices devices{{"Virtual MIDI Output"}};
    std::unique_ptr<KuvoMidiOut> midiOut;
    std::unique_ptr<TWaveRecForm> recorder = std::make_unique<TWaveRecForm>();
    std::unique_ptr<TEquaForm> equalizer = std::make_unique<TEquaForm>();
    std::vector<int> helpContexts;
    std::vector<QString> opened;
    int aboutShown = 0;
    std::unique_ptr<TMainForm> form;
};

QStringList captionsIn(const TMainForm& form) {
    QStringList captions;
    for (QMdiSubWindow* child : form.Workspace()->subWindowList()) captions << child->widget()->windowTitle();
    return captions;
}

QStringList itemsOf(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

TEST_F(MainFormTest, IsCalledKuvoWithTheMenusInTheirOrder) {
    EXPECT_EQ(form->windowTitle(), "KUVO");
    EXPECT_EQ(form->helpContext(), 10630);
    QStringList titles;
    for (QAction* action : form->menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Process", "&Options", "&Window", "&Help"}));
}

TEST_F(MainFormTest, EachMenuHoldsItsItemsWithTheirHints) {
    const auto menus = form->menuBar()->actions();
    EXPECT_EQ(itemsOf(menus[0]->menu()), (QStringList{"&Open", "&Save as", "&Close", "-", "&Record Wave", "-", "Reopen", "-", "E&xit"}));
    EXPECT_EQ(itemsOf(menus[1]->menu()), (QStringList{"&Go !"}));
    EXPECT_EQ(itemsOf(menus[2]->menu()), (QStringList{"&Recognition Settings", "Show Equalizer", "-", "General Options"}));
    EXPECT_EQ(itemsOf(menus[3]->menu()),
              (QStringList{"&Arrange", "-", "&Cascade", "&Tile", "Arrange &Icons", "&Minimize All"}));
    EXPECT_EQ(itemsOf(menus[4]->menu()),
              (QStringList{"Help Topics", "Features", "&About", "-", "English Readme", "Russian Readme"}));
    const std::pair<const char*, const char*> hints[] = {
        {"File1", "File related commands"},
        {"FileOpenItem", "Open an existing file"},
        {"Save1", "Save File"},
        {"FileCloseItem", "Close current file"},
        {"FileNewItem", "Create a new file"},
        {"FileExitItem", "Exit the application"},
        {"Window1", "Window related commands such as Tile and Cascade"},
        {"WindowCascadeItem", "Arrange windows to overlap"},
        {"WindowTileItem", "Arrange windows without overlap"},
        {"WindowArrangeItem", "Arrange window icons at bottom of main window"},
        {"WindowMinimizeItem", "Minimize all windows"},
        {"Help1", "Help topics"},
    };
    for (const auto& [name, hint] : hints) {
        ASSERT_NE(form->Item(name), nullptr) << name;
        EXPECT_EQ(form->Item(name)->statusTip(), hint) << name;
    }
    EXPECT_EQ(form->Item("HelpTopics1")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainFormTest, BothToolBarsHoldEveryButtonWithItsHint) {
    const std::pair<const char*, const char*> buttons[] = {
        {"OpenBtn", "Open Audio or MIDI File"}, {"SaveBtn", "Save File"},           {"CloseButton", "Close File"},
        {"WaveRecBtn", "Record a new Wave"},     {"GoBtn", "Process Source File"},  {"SettingsBtn", "Recognition Settings"},
        {"EquaBtn", "Show Equalizer"},           {"OptionsBtn", "General Options"}, {"ArrangeBtn", "Arrange Windows"},
        {"MixerBtn", "Mixer Settings"},          {"SyncPlayBtn", "Synchronous Playback"},
    };
    for (const auto& [name, hint] : buttons) {
        const QString large = name;
        const QString small = large == "CloseButton" ? QStringLiteral("CloseBtnS") : large + "S";
        for (const QString& button : {large, small}) {
            ASSERT_NE(form->Button(button), nullptr) << button.toStdString();
            EXPECT_EQ(form->Button(button)->statusTip(), hint) << button.toStdString();
            EXPECT_EQ(form->Button(button)->toolTip(), hint) << button.toStdString();
        }
        EXPECT_EQ(form->Button(large)->size(), QSize(50, 50));
        EXPECT_EQ(form->Button(small)->size(), QSize(28, 29));
    }
}

TEST_F(MainFormTest, WithoutDocumentWindowsOnlyOpenIsEnabled) {
    EXPECT_TRUE(form->Button("OpenBtn")->isEnabled());
    for (const char* name : {"SaveBtn", "CloseButton", "GoBtn", "SyncPlayBtn", "SaveBtnS", "CloseBtnS", "GoBtnS"}) {
        EXPECT_FALSE(form->Button(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(form->Item("Go1")->isEnabled());
    EXPECT_TRUE(form->Item("FileOpenItem")->isEnabled());
}

TEST_F(MainFormTest, HintsAppearInTheStatusLineOnOneLine) {
    QStatusTipEvent tip(QStringLiteral("Open an\nexisting file"));
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->StatusText(), "Open an existing file");
}

TEST_F(MainFormTest, ApplyOptionsShowsTheChosenToolBarAndLogo) {
    EXPECT_TRUE(form->LargeBarShown());
    EXPECT_TRUE(form->AnimationShown());
    GetGenData().Block.LargeIcons = 0;
    GetGenData().Block.ShowAnimation = 0;
    EXPECT_EQ(form->ApplyOptions(), 0);
    EXPECT_FALSE(form->LargeBarShown());
    EXPECT_FALSE(form->AnimationShown());
    const int frame = form->LogoFrame(false);
    form->Timer1Timer();
    EXPECT_EQ(form->LogoFrame(false), frame);  // the still logo does not move
    GetGenData().Block.ShowAnimation = 1;
    form->ApplyOptions();
    form->Timer1Timer();
    EXPECT_EQ(form->LogoFrame(false), (frame + 1) % 12);
}

TEST_F(MainFormTest, ApplyOptionsRefusesAMidiDeviceThatDoesNotExist) {
    MessageLog log;
    GetGenData().Block.MidiDevice = 5;
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].first, "Error setting Options");
    EXPECT_EQ(log.shown[0].second, "This MIDI device does not exist");
    GetGenData().Block.MidiDevice = 1;
    EXPECT_EQ(form->ApplyOptions(), 0);
    EXPECT_EQ(midiOut->SelectedDevice(), 1u);
}

TEST_F(MainFormTest, ApplyOptionsRefusesATemporaryFolderThatNoLongerExists) {
    MessageLog log;
    GetGenData().TempDir = hstring((config.path() + "/gone").toLocal8Bit().constData());
    EXPECT_EQ(form->ApplyOptions(), 1);
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].second, "The temporary files folder does not exist");
}

TEST_F(MainFormTest, HelpItemsOpenTheirContextsAndTheReadmesOpenFromTheProgramFolder) {
    form->Item("HelpTopics1")->trigger();
    form->Item("Features1")->trigger();
    form->Item("HelpAboutItem")->trigger();
    form->Item("EnglishReadme1")->trigger();
    form->Item("ReadMe1")->trigger();
    EXPECT_EQ(helpContexts, (std::vector<int>{0, 10250}));
    EXPECT_EQ(aboutShown, 1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], form->ProgramDir() + "/readme.txt");
    EXPECT_EQ(opened[1], form->ProgramDir() + "/readmer.txt");
}

TEST_F(MainFormTest, F1InTheMainWindowOpensTheHelpContents) {
    form->show();
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(helpContexts, (std::vector<int>{0}));
}

TEST_F(MainFormTest, ClosingWritesTheStoreOnceShown) {
    form->show();
    EXPECT_TRUE(form->close());
    const QString text = storeText();
    EXPECT_TRUE(text.contains("\"Options Size\"=dword:00000054")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Wave Recording Data Size\"=dword:00000014"));
    EXPECT_TRUE(text.contains("\"Equalizer Data Size\"=dword:00000004"));
    EXPECT_TRUE(text.contains("\\MainWindow]"));
    EXPECT_FALSE(text.contains("\"Settings\""));
}

TEST_F(MainFormTest, TheCommandLineOpensEachRegularGSFileInAWindowCaptionedWithItsPath) {
    QTemporaryDir files;
    const QString upper = files.filePath("song.GS");
    const QString lower = files.filePath("take.gs");
    for (const QString& path : {upper, lower}) ASSERT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    const QString folder = files.filePath("folder.gs");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString text = files.filePath("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    MessageLog messages;
    form->OpenCommandLineFiles({upper, folder, text, files.filePath("missing.gs"), lower});
    EXPECT_EQ(captionsIn(*form), (QStringList{upper, lower}));
    EXPECT_TRUE(messages.shown.empty());
    delete form->Workspace()->subWindowList().front();
    EXPECT_EQ(form->RecentFiles(), (QStringList{upper}));
}

TEST_F(MainFormTest, ADamagedGSFileShowsTheReadingErrorAndOpensNoWindow) {
    QTemporaryDir files;
    const QString damaged = files.filePath("damaged.gs");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not GS");
    file.close();
    MessageLog messages;
    form->OpenCommandLineFiles({damaged});
    EXPECT_TRUE(form->Workspace()->subWindowList().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error opening file");
    EXPECT_EQ(messages.shown[0].second, "Error reading GS file (May be wrong version)");
    EXPECT_TRUE(form->RecentFiles().isEmpty());
}

TEST_F(MainFormTest, ArrangingKeepsAGSWindowAtTheSizeOfItsPicture) {
    QTemporaryDir files;
    const QString path = files.filePath("song.gs");
    ASSERT_EQ(MakeGS(50, 441, -2000)->save(QFile::encodeName(path).constData()), 0);
    form->resize(1200, 900);
    form->show();
    form->OpenCommandLineFiles({path});
    QMdiSubWindow* window = form->Workspace()->subWindowList().value(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_LT(window->width(), form->Workspace()->width());
}
