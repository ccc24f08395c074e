// The modal "Options" dialog of the main window: three pages (General,
// Processing, Devices) over a private copy of the options in force, and two
// values of the wave recorder's state (its device and whether recordings go
// to temporary files).
//
// Every showing starts from the options in force and a fresh snapshot of the
// tool-window states. OK commits and applies the copy; a refused apply puts
// the previous options back in force, applies them again and keeps the
// dialog open. Any other close (Cancel, Esc, the close box) restores the
// snapshot. Default fills the controls with the defaults, committing
// nothing. "Remove All" deletes the temporary WAV files of the folder in
// force. Device combos list the mapper as item 0 and device i - 1 as item i;
// an item index is the option's device index. GUI thread only.
#pragma once

#include <QString>
#include <functional>

#include "app/store/gen_data.h"
#include "app/ui/dialog.h"

class IMidiOutSystem;
class IWaveInSystem;
class IWaveOutSystem;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TAllPluginData;
struct Data2;
namespace ui {
class CheckBox;
}

// What the dialog works with, handed in by the program.
struct OptionsDialogServices {
    wGenData& options;        // the options in force (GetGenData)
    TAllPluginData& plugins;  // the tool-window states (PluginStore)
    // The devices listed: playback, MIDI output, recording.
    IWaveOutSystem& waveOut;
    IMidiOutSystem& midiOut;
    IWaveInSystem& waveIn;
    // The main window's ApplyOptions: 0 applied, 1 refused after its box.
    std::function<int()> applyOptions;
    // Answers a folder dialog: the chosen folder, empty when cancelled.
    std::function<QString(const QString& caption, const QString& folder)> chooseFolder;
    std::function<void(int context)> showHelpContext;
};

class TOptions final : public ui::Dialog {
public:
    static constexpr int kHelpContext = 10635;

    explicit TOptions(OptionsDialogServices services, QWidget* parent = nullptr);

    // The handlers of the buttons and boxes, as the controls call them.
    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void DefaultBtnClick();
    void HelpBtnClick();
    void CBoxMakeGSClick();
    void RemoveTempFilesBtnClick();
    void TempDirBrowseClick();

    // A programmatic accept is OK's click.
    void accept() override;

protected:
    // FormShow at every showing the program asks for.
    void showEvent(QShowEvent* event) override;
    void onClose(ui::CloseAction& action) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildProcessingPage();
    QWidget* buildDevicesPage();
    ui::CheckBox* addBox(QWidget* parent, const char* name, const char* caption);
    QComboBox* addCombo(QWidget* parent, const char* name);
    void listDevices();
    void fillControls();
    void controlsToCopy();
    Data2* recorderData() const;

    OptionsDialogServices services_;
    wGenData copy_;
    bool restoreOnClose_ = false;  // a snapshot waits for a close without OK

    QTabWidget* tabs_ = nullptr;
    ui::CheckBox* askMidi_ = nullptr;
    ui::CheckBox* askGs_ = nullptr;
    ui::CheckBox* askWave_ = nullptr;
    ui::CheckBox* animation_ = nullptr;
    ui::CheckBox* bigIcons_ = nullptr;
    ui::CheckBox* intSave_ = nullptr;
    ui::CheckBox* recSave_ = nullptr;
    ui::CheckBox* makeGs_ = nullptr;
    ui::CheckBox* makeGsOnly_ = nullptr;
    QLineEdit* tempDir_ = nullptr;
    QToolButton* tempDirBrowse_ = nullptr;
    ui::CheckBox* recToTemp_ = nullptr;
    ui::CheckBox* compressedToTemp_ = nullptr;
    ui::CheckBox* cdToTemp_ = nullptr;
    QPushButton* removeTempFiles_ = nullptr;
    QComboBox* waveDev_ = nullptr;
    QComboBox* waveRecDev_ = nullptr;
    QComboBox* midiDev_ = nullptr;
};
