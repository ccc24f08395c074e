// The modal "Wave Recorder" dialog: records from a wave input into a PCM WAV
// file (a temporary "w_Rec<n>.wav" or one chosen in a save dialog) through
// the TWaveFileRecorder it owns, with Prepare, Record, Pause and Stop, the
// rate, bits and channels choices, a two-channel level meter that runs while
// the dialog shows, and the recorded time, samples and bytes. Done hands the
// finished file to the program's opener; a recording the opener does not
// take stays on disk and the user is told where. Cancel (Esc, the close box)
// deletes an unfinished temporary recording.
//
// The plugin copies the device, format and temporary-files flag in and out.
// GUI thread; the recorder's worker fills the meter and the byte count that
// the 50 ms timer reads.
#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ui/controls.h"
#include "app/ui/dialog.h"
#include "app/ui/form.h"
#include "app/ui/help_context.h"
#include "devices/wave_file_recorder.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TLevelBars;
class hfile;

// Opens a finished recording as a document: true when a window took the file
// (moved out of `file`); false when it was not opened (refused, too short,
// unreadable), leaving the file object in `file`.
using TRecordingOpener = std::function<bool(std::unique_ptr<hfile>& file)>;

// What the recorder works with, handed in by the program.
struct TWaveRecServices {
    IWaveInSystem& waveIn;
    // The save dialog for recordings: the chosen path, empty when cancelled.
    std::function<QString()> chooseFile;
    // Where Done hands the recording; none: every recording is kept.
    TRecordingOpener openRecording;
    ui::HelpOpener showHelp;
};

class TWaveRecForm : public QDialog {
public:
    static constexpr int kHelpContext = 10674;
    static constexpr int kTimerMs = 50;

    // On the system's wave input, with Qt's save dialog and no opener.
    explicit TWaveRecForm(QWidget* parent = nullptr);
    TWaveRecForm(TWaveRecServices services, QWidget* parent = nullptr);
    ~TWaveRecForm() override;

    // The opener may come after the dialog is made (the main window is).
    void SetRecordingOpener(TRecordingOpener opener);
    // "Wave Mapper", then the name of each input device.
    QStringList RecordDeviceNames() const;

    void PrepareBtnClick();
    void RecordBtnClick();
    void PauseBtnClick();
    void StopBtnClick();
    void DoneBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void MeterCBoxClick();
    // The timer's step: the levels, and while recording the counters. A
    // device that failed for good ends the recording (or the meter) instead:
    // the window stopped, then one message with what failed.
    void Timer1Timer();

    // Every way the dialog ends (Done, Cancel, Esc, the close box) passes
    // here: the recorder stops, an unfinished recording's file object goes,
    // and after a Done the recording goes to the opener.
    void done(int result) override;
    void reject() override;

    TWaveFileRecorder& Recorder() { return recorder_; }
    // The file being recorded, or null.
    const hfile* RecordedFile() const { return recordedFile_.get(); }
    bool MeterOn() const { return meterOn_ != 0; }
    // The locale the counters are written in (the user's by default).
    void SetReadoutLocale(const QLocale& locale) { locale_ = locale; }

    int32_t DeviceIndex = 0;  // 0 "Wave Mapper", i the input device i - 1
    uint8_t RecordToTemp = 1;

    QPushButton* PrepareBtn;
    QPushButton* RecordBtn;
    QPushButton* PauseBtn;
    QPushButton* StopBtn;
    QLabel* TimeL;
    QLabel* SamplesL;
    QLabel* BytesL;
    ui::ComboBox* RateCombo;
    QRadioButton* RB16;
    QRadioButton* RB8;
    QRadioButton* StereoRB;
    QRadioButton* MonoRB;
    TLevelBars* Levels;
    ui::CheckBox* MeterCBox;
    QPushButton* HelpBtn;
    QPushButton* DoneBtn;
    QPushButton* CancelBtn;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void formShow();
    void formClose();
    bool formKeyPress(QKeyEvent* key);
    void prepare();
    void selectDevice();
    void resetRecording();
    void setMeter(bool on, bool showError);
    void showMeterState();
    void updateControls();
    void showCounters();
    void showLevels();
    void deviceLost();
    void formatClick();
    void handOverRecording();
    uint32_t rate() const;
    uint16_t channels() const;
    uint16_t bits() const;

    TWaveRecServices services_;
    TWaveFileRecorder recorder_;
    uint8_t doneFlag_ = 0;
    uint8_t meterOn_ = 0;
    // Clear while setMeter runs, so the Meter box's own click does nothing.
    bool meterGuard_ = true;
    std::unique_ptr<hfile> recordedFile_;
    QLocale locale_;
    ui::KeyPreviewFilter keys_;
};
