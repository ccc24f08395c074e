// The main window "KUVO": the workspace of the document windows under the
// menus and one of two tool bars (large or small icons), the status line with
// the hints and the small equalizer picture, and the logo animated every
// 150 ms. It reads the settings when made, applies the options, starts the
// tool-window plugins when first shown and writes the settings when it
// closes, after every document window has agreed to close. It is the host of
// the document windows: it opens the files named on the command line, chosen
// in File > Open or in File > Reopen, or recorded (through its document
// opener), saves a document window under a name asked for, runs the
// recognition, arranges the windows, and keeps the recent files in the
// store. Its commands are one table of actions the menu and both tool bars
// share. The recognition settings, the options,
// the equalizer, the recorder, help and the mixer are reached through the
// services the program hands in. While it lives, the engine's alerts are its
// message boxes. GUI thread.
#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/shell/dialog_file_names.h"
#include "app/shell/document_opener.h"
#include "app/shell/file_dialogs.h"
#include "app/shell/main_commands.h"
#include "app/shell/recent_files.h"
#include "app/shell/shell_settings.h"
#include "app/ui/form.h"
#include "app/ui/hints.h"
#include "app/ui/modal_windows_in_front.h"
#include "app/ui/notices.h"
#include "app/ui/user_alerts.h"
#include "app/windows/gen_mdi_child.h"
#include "app/windows/midi_child.h"
#include "platform/midi/midi_services.h"
#include "platform/wave/wave_out.h"

class KuvoMidiOut;
class TWaveChild;
class hfile;
class QAction;
class QLabel;
class QMenu;
class TEquaForm;
class TWaveRecForm;
namespace ui {
class MdiArea;
class SpeedButton;
}  // namespace ui

// What the main window works with, handed in by the program.
struct MainFormServices {
    KuvoMidiOut& midiOut;
    std::function<void(int)> showHelpContext;
    std::function<void()> showHelpContents;
    std::function<void()> showAbout;
    std::function<void(const QString& path)> openDocument;  // the desktop's opener
    std::function<void()> startMixer;
    // The tool windows, made after the main window.
    std::function<TWaveRecForm*()> recorderForm;
    std::function<TEquaForm*()> equalizerForm;
    // Answers a file dialog: the chosen name, empty when cancelled.
    std::function<QString(const FileDialogRequest&)> chooseFile;
    // Where the MIDI windows take their play notices, and the devices their
    // private sequencers measure the music with.
    ui::WindowRegistry& windows;
    MidiServices midiSequencer;
    // Where the wave window plays, and the queue its player tells the end on.
    IWaveOutSystem& waveOut;
    INotifyPost& notify;
    // "Open Another Wave": ui::mrOk replaces the open wave window.
    std::function<int()> askReloadWave;
    // The modal dialogs of General Options and Recognition Settings.
    std::function<void()> showOptions;
    std::function<void()> showRecognitionSettings;
    // The reader each expansion of compressed audio or a CD track reads with.
    WaveReaderFactory waveReaders = MakeWaveReader;
};

class TMainForm final : public ui::FormOf<QMainWindow>, public TChildHost {
public:
    static constexpr int kLogoMs = 150;

    explicit TMainForm(MainFormServices services);
    ~TMainForm() override;

    // ApplyOptions: 0 on success, 1 after the message box.
    int ApplyOptions();
    // The program folder, as read at start.
    const QString& ProgramDir() const { return programDir_; }
    QAction* Item(const QString& name) const;
    ui::SpeedButton* Button(const QString& name) const;
    QString StatusText() const;
    ui::MdiArea* Workspace() const { return mdi_; }
    int LogoFrame(bool small) const { return small ? frameS_ : frame_; }
    bool AnimationShown() const;
    bool LargeBarShown() const;
    void UpdateMenuItems();
    // The logo animation's step (every 150 ms).
    void Timer1Timer();

    // Opens the file in a document window of its kind (MIDI, GS, or the one
    // wave window for audio), under the hourglass; a failure ends in one
    // message box "Error opening file". The file object goes with the call.
    void OpenFile(std::unique_ptr<hfile> file);
    void OpenFileByName(const QString& path);
    // Opens each argument that names a regular file, in order, skipping
    // audio while a wave window is open, then arranges the windows; no
    // arguments: nothing.
    void OpenCommandLineFiles(const QStringList& arguments);
    // A finished recording in the wave window, after the reload question,
    // under the hourglass; true when the wave window took `file`, false
    // (after any message box) leaves it with the caller.
    bool OpenRecording(std::unique_ptr<hfile>& file);
    // The recent files, the newest first, as File > Reopen lists them.
    const QStringList& RecentFiles() const { return mruManager_.Items(); }
    QMenu* ReopenMenu() const { return reopenMenu_; }

    void AddToRecentFiles(const QString& fileName) override;
    bool SaveChildAs(TGenMDIChild& child) override;
    void ProcessChild(TGenMDIChild& child) override;
    int AskYesNoCancel(const QString& caption, const QString& text) override;
    void ShowHint(const QString& hint) override { showHint(hint); }

protected:
    void onCreate() override;
    void onShow() override;
    bool onCloseQuery() override;
    // F1 in the main window itself is the menu's Help Topics; a document
    // window's F1 opens its own context.
    bool onKeyPreview(QKeyEvent* key) override;
    void onClose(ui::CloseAction& action) override;

private:
    std::map<MainCommand, std::function<void()>> commandHandlers();
    void buildMenus();
    QWidget* buildStatusPanel();
    void logoClick();
    void showHint(const QString& hint);
    void restorePlacement();
    void keepFrameOnScreen();
    static QList<QRect> availableScreens();
    WindowPlacement placement() const;
    void destroyDocumentWindows();
    TGenMDIChild* activeChild() const;
    void goBtnClick();
    void fillReopenMenu();
    void fileOpenItemClick();
    void saveBtnClick();
    void closeButtonClick();
    // With a wave window: the wave window over the upper half, the MIDI and
    // GS windows in rows below; without one: tiled.
    void windowNewArrangeClick();
    // With a wave window and a MIDI window active: both cued, then started
    // one right after the other.
    void syncPlayBtnClick();
    // The second half of Synchronous Playback, once both players settled.
    void StartTogether(TMIDIChild& midi, TWaveChild& wave);
    void windowMinimizeItemClick();
    void openReadme(const char* name);

    MainFormServices services_;
    // The engine's alerts become message boxes for as long as the program's
    // main window lives.
    ui::UserAlerts alerts_;
    ui::MdiArea* mdi_ = nullptr;
    std::unique_ptr<TMainCommands> commands_;
    std::unique_ptr<TDocumentOpener> opener_;
    QWidget* speedPanel_ = nullptr;
    QWidget* speedPanelS_ = nullptr;
    QLabel* animator_ = nullptr;
    QLabel* animatorS_ = nullptr;
    QLabel* logoPic_ = nullptr;
    QLabel* logoPicS_ = nullptr;
    QWidget* statusPanel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    // The hints of every window of the program go to the status line.
    std::unique_ptr<ui::ApplicationHint> applicationHint_;
    // Every modal window of the program in front, with the keyboard.
    ui::ModalWindowsInFront modalWindowsInFront_;
    QLabel* smallEQImage_ = nullptr;
    QImage backGndImage_;
    QTimer timer1_;
    int frame_ = 0;
    int frameS_ = 0;
    // The menus themselves, by object name.
    std::map<QString, QAction*> menus_;
    QString programDir_;
    bool loadPluginStates_ = true;
    std::optional<WindowPlacement> storedPlacement_;
    bool closing_ = false;
    TRecentFiles mruManager_;
    TDialogFileNames dialogFileNames_;
    QMenu* reopenMenu_ = nullptr;
    // Counts the Synchronous Playback clicks, so that only the last one's
    // start runs.
    uint64_t syncCues_ = 0;
};
