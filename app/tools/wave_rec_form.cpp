/*
 * The wave recorder dialog wraps a TWaveFileRecorder with format choices, transport buttons,
 * counters and a level meter. Showing the dialog selects the device, resets the recording, starts
 * metering and starts Timer1. Each timer tick polls for device failure, levels and counters.
 * Prepare creates the target file, either temporary or chosen through services_.chooseFile, and
 * prepares the recorder. Record, Pause and Stop then step the recorder's state, and updateControls
 * enables the controls to match. Done with data closes with mrIgnore and hands the file to
 * services_.openRecording; any other close stops the recorder and drops an unfinished file.
 */
#include "app/tools/wave_rec_form.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/tools/level_bars.h"
#include "app/tools/recorder_readouts.h"
#include "app/ui/dialog.h"
#include "app/ui/guard.h"
#include "app/ui/hints.h"
#include "app/ui/placement.h"
#include "engine/hfile.h"

namespace {

// This caption goes to the guarded call in PrepareBtnClick, which also receives what prepare
// throws.
const QString kPrepareCaption = QStringLiteral("Prepare recording");
// A device that failed for good during a recording or while metering.
const QString kDeviceLostCaption = QStringLiteral("Wave Recorder");

// A null error text becomes an empty message.
QString errorText(const char* text) { return QString::fromLocal8Bit(text ? text : ""); }

void showError(const QString& caption, const char* text) { ui::showMessage(caption, errorText(text)); }

// The file's path bytes are decoded with QFile's file-name encoding, the counterpart of the
// encodeName call in prepare.
QString decoded(const hfile& file) { return QFile::decodeName(file.path().c_str()); }

// A recording made into a file the user chose stays where it is.
QString keptRecordingText(const QString& path) {
    return QStringLiteral("The recording was not opened. It is kept in\n%1").arg(path);
}

QString keptTemporaryRecordingText(const QString& path) {
    return QStringLiteral(
               "The recording was not opened. It is kept in the temporary-files folder:\n%1\n\n"
               "Remove All in the General Options deletes it with the other temporary files. To keep it, "
               "copy it to a folder of your own, or clear \"Record to Temporary Files\" in the General Options: "
               "the recorder then asks for a file to record into.")
        .arg(path);
}

enum class Glyph { Record, Pause, Stop };

// The picture buttons' glyphs, drawn here.
QIcon glyphIcon(Glyph glyph) {
    // The pixmap is transparent, so only the glyph shows on the button.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter paint(&picture);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(Qt::NoPen);
    switch (glyph) {
        case Glyph::Record:
            paint.setBrush(QColor(200, 0, 0));
            paint.drawEllipse(2, 2, 12, 12);
            break;
        case Glyph::Pause:
            paint.setBrush(Qt::black);
            paint.drawRect(3, 2, 4, 12);
            paint.drawRect(9, 2, 4, 12);
            break;
        case Glyph::Stop:
            paint.setBrush(Qt::black);
            paint.drawRect(3, 3, 10, 10);
            break;
    }
    return QIcon(picture);
}

QPushButton* pictureButton(QWidget* parent, Glyph glyph, const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setIcon(glyphIcon(glyph));
    ui::setHint(button, hint);
    button->setFixedSize(40, 28);
    return button;
}

// Returns an empty string on cancel or when nothing is selected, and prepare then does nothing.
// When the user types no suffix, "wav" is added.
QString qtSaveDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PCM Wave Files (*.wav *.WAV)"));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

// This constructor uses the system wave-in. chooseFile is set in the body to a save dialog owned
// by this window. openRecording and showHelp stay empty until they are set, so Help does nothing
// and a recording made with Done is kept on disk, not opened.
TWaveRecForm::TWaveRecForm(QWidget* parent)
    : TWaveRecForm(TWaveRecServices{SystemWaveIn(), nullptr, nullptr, nullptr}, parent) {
    services_.chooseFile = [this] { return qtSaveDialog(this); };
}

TWaveRecForm::TWaveRecForm(TWaveRecServices services, QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      recorder_(services_.waveIn),
      keys_(this, [this](QKeyEvent* key) { return formKeyPress(key); }) {
    setWindowTitle(QStringLiteral("Wave Recorder"));
    setWindowFlags(ui::kDialogBorder);
    ui::setHelpContext(this, kHelpContext);
    buildControls();
    setFixedSize(292, 538);
    Timer1.setInterval(kTimerMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
    // Index 2 is "44100". The setChecked calls below fire toggled and then formatClick, but
    // setMeter returns at once while the dialog is hidden.
    RateCombo->setCurrentIndex(2);
    MonoRB->setChecked(true);
    RB16->setChecked(true);
    // resetRecording ends in updateControls, so the controls show the Idle state before the first
    // show.
    resetRecording();
}

// The worker stops before the file it writes goes.
TWaveRecForm::~TWaveRecForm() { recorder_.Stop(true); }

void TWaveRecForm::buildControls() {
    PrepareBtn = new QPushButton(QStringLiteral("Prepare"), this);
    ui::setHint(PrepareBtn, QStringLiteral("Prepare disk file for immediate recording"));
    RecordBtn = pictureButton(this, Glyph::Record, QStringLiteral("Start recording"));
    PauseBtn = pictureButton(this, Glyph::Pause, QStringLiteral("Pause recording"));
    StopBtn = pictureButton(this, Glyph::Stop, QStringLiteral("Stop recording"));
    auto* transport = new QHBoxLayout;
    transport->addWidget(PrepareBtn);
    transport->addStretch();
    for (QPushButton* button : {RecordBtn, PauseBtn, StopBtn}) transport->addWidget(button);

    auto* recorded = new QGroupBox(QStringLiteral("Recorded Data"), this);
    TimeL = new QLabel(QStringLiteral("00:00:00.000"), recorded);
    SamplesL = new QLabel(QStringLiteral("0"), recorded);
    BytesL = new QLabel(QStringLiteral("0"), recorded);
    auto* counters = new QGridLayout(recorded);
    const QString names[] = {QStringLiteral("Time :"), QStringLiteral("Samples :"), QStringLiteral("Bytes :")};
    QLabel* values[] = {TimeL, SamplesL, BytesL};
    for (int row = 0; row < 3; ++row) {
        counters->addWidget(new QLabel(names[row], recorded), row, 0);
        values[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counters->addWidget(values[row], row, 1);
    }

    RateCombo = new ui::ComboBox(this);
    RateCombo->addItems({QStringLiteral("11025"), QStringLiteral("22050"), QStringLiteral("44100")});
    ui::setHint(RateCombo, QStringLiteral("Number of samples per second"));

    auto* bitsBox = new QGroupBox(QStringLiteral("Bit Resolution"), this);
    ui::setHint(bitsBox, QStringLiteral("Bit number per sample"));
    RB16 = new QRadioButton(QStringLiteral("16"), bitsBox);
    RB8 = new QRadioButton(QStringLiteral("8"), bitsBox);
    auto* channelsBox = new QGroupBox(QStringLiteral("Channels"), this);
    ui::setHint(channelsBox, QStringLiteral("Number of channels"));
    StereoRB = new QRadioButton(QStringLiteral("Stereo"), channelsBox);
    MonoRB = new QRadioButton(QStringLiteral("Mono"), channelsBox);
    auto* bitsLayout = new QVBoxLayout(bitsBox);
    auto* channelsLayout = new QVBoxLayout(channelsBox);
    auto* bitsGroup = new QButtonGroup(this);
    auto* channelsGroup = new QButtonGroup(this);
    for (QRadioButton* button : {RB16, RB8}) {
        bitsLayout->addWidget(button);
        bitsGroup->addButton(button);
    }
    for (QRadioButton* button : {StereoRB, MonoRB}) {
        channelsLayout->addWidget(button);
        channelsGroup->addButton(button);
    }
    Levels = new TLevelBars(this);
    MeterCBox = new ui::CheckBox(QStringLiteral("Meter"), this);
    ui::setHint(MeterCBox, QStringLiteral("Turns Meter on or off."));
    // The format choices on the left, the meter on the right.
    auto* choices = new QVBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Samples Per Second :"), this));
    choices->addWidget(RateCombo);
    choices->addWidget(bitsBox);
    choices->addWidget(channelsBox);
    choices->addStretch();
    choices->addWidget(MeterCBox);
    auto* middle = new QHBoxLayout;
    middle->addLayout(choices, 1);
    middle->addWidget(Levels, 0, Qt::AlignTop);

    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    ui::setHint(HelpBtn, QStringLiteral("Help on Recorder"));
    DoneBtn = new QPushButton(QStringLiteral("Done"), this);
    ui::setHint(DoneBtn, QStringLiteral("Proceed with recorded file"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    ui::setHint(CancelBtn, QStringLiteral("Cancel recording"));
    auto* endRow = new QHBoxLayout;
    for (QPushButton* button : {HelpBtn, DoneBtn, CancelBtn}) {
        // With auto-default off, pressing Enter does not click a focused button.
        button->setAutoDefault(false);
        endRow->addWidget(button);
    }
    for (QPushButton* button : {PrepareBtn, RecordBtn, PauseBtn, StopBtn}) button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(transport);
    layout->addWidget(recorded);
    layout->addLayout(middle);
    layout->addStretch();
    layout->addLayout(endRow);

    const auto click = [this](QPushButton* button, void (TWaveRecForm::*handler)()) {
        // Each button calls its member function through ui::guarded, so all buttons share the same
        // error handling.
        connect(button, &QPushButton::clicked, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }); });
    };
    click(PrepareBtn, &TWaveRecForm::PrepareBtnClick);
    click(RecordBtn, &TWaveRecForm::RecordBtnClick);
    click(PauseBtn, &TWaveRecForm::PauseBtnClick);
    click(StopBtn, &TWaveRecForm::StopBtnClick);
    click(HelpBtn, &TWaveRecForm::HelpBtnClick);
    click(DoneBtn, &TWaveRecForm::DoneBtnClick);
    click(CancelBtn, &TWaveRecForm::CancelBtnClick);
    // A radio button's click is its becoming checked, by the user or by code.
    for (QRadioButton* button : {RB16, RB8, StereoRB, MonoRB}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // Only the newly checked button reacts; the toggled(false) of the one it replaces is
            // ignored. One change in a group therefore gives one formatClick.
            if (checked) ui::guarded([this] { formatClick(); });
        });
    }
    // A new rate, like a new bit or channel choice, calls setMeter with the current meter state,
    // so an active meter asks the device to start with the new format.
    RateCombo->onChange = [this] { formatClick(); };
    MeterCBox->onClick = [this] { MeterCBoxClick(); };
}

void TWaveRecForm::SetRecordingOpener(TRecordingOpener opener) { services_.openRecording = std::move(opener); }

QStringList TWaveRecForm::RecordDeviceNames() const {
    QStringList names;
    TWaveRecorder& devices = const_cast<TWaveFileRecorder&>(recorder_).Recorder();
    // The indices run 0..count inclusive, giving count + 1 names. This is the same range
    // selectDevice accepts, and index 0 is where selectDevice falls back.
    for (uint32_t i = 0; i <= devices.GetDeviceCount(); ++i) names << QString::fromLocal8Bit(devices.GetDeviceName(i));
    return names;
}

// The combo holds only the three numeric rates, so the text always parses.
uint32_t TWaveRecForm::rate() const { return RateCombo->currentText().toUInt(); }
uint16_t TWaveRecForm::channels() const { return StereoRB->isChecked() ? 2 : 1; }
// Any choice other than 8 gives 16.
uint16_t TWaveRecForm::bits() const { return RB8->isChecked() ? 8 : 16; }

void TWaveRecForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the system restoring the window, is skipped. Only a show made by
    // code centres the dialog and resets the device and the recording.
    if (event->spontaneous()) return;
    ui::centreWindow(this, parentWidget());
    ui::guarded([this] { formShow(); });
}

void TWaveRecForm::formShow() {
    selectDevice();
    resetRecording();
    // The meter starts without a message on failure; the box is then left unchecked.
    setMeter(true, false);
    showCounters();
    Timer1.start();
}

// The stored device, or "Wave Mapper" when the entry is no longer there;
// the index used is what the state keeps.
void TWaveRecForm::selectDevice() {
    const uint32_t count = recorder_.Recorder().GetDeviceCount();
    // A negative index, or one above count, becomes 0. An index equal to count is accepted,
    // because of the extra entry RecordDeviceNames lists.
    if (DeviceIndex < 0 || static_cast<uint32_t>(DeviceIndex) > count) DeviceIndex = 0;
    if (!recorder_.SelectDevice(static_cast<uint32_t>(DeviceIndex)))
        showError(QStringLiteral("Error"), recorder_.GetErrorText());
}

// formClose runs only while the dialog is still shown, so it runs once. It stops the recorder and
// keeps the file only when doneFlag_ is set. The hand-over comes after QDialog::done, once the
// dialog is closed.
void TWaveRecForm::done(int result) {
    if (isVisible()) formClose();
    QDialog::done(result);
    if (result == ui::mrIgnore && doneFlag_) handOverRecording();
}

// Esc and the close box come here, and through done they reach formClose like Cancel.
void TWaveRecForm::reject() { done(ui::mrCancel); }

void TWaveRecForm::formClose() {
    recorder_.Stop(true);
    // An unfinished recording goes with its object: a temporary file is
    // deleted, a file chosen in the save dialog stays.
    if (!doneFlag_) recordedFile_.reset();
    Timer1.stop();
}

// The recording to the opener. A recording it does not take is never lost:
// a temporary file is kept and the user learns where it is. A kept
// temporary file lies where "Remove All" deletes every recording, so the
// user also learns that, and how to keep it for good.
void TWaveRecForm::handOverRecording() {
    // The flag is cleared first, so a later close cannot hand the same recording over again.
    doneFlag_ = 0;
    if (!recordedFile_) return;
    bool opened = false;
    if (services_.openRecording)
        ui::guarded(QStringLiteral("Error opening file"), [&] { opened = services_.openRecording(recordedFile_); });
    // An opener that moves the file out leaves recordedFile_ empty, which also counts as taken.
    if (opened || !recordedFile_) {
        recordedFile_.reset();
        return;
    }
    const bool temporary = recordedFile_->is_temporary();
    // A temporary file is marked kept before the object goes, because releasing the object
    // otherwise deletes it.
    if (temporary) static_cast<htempfile&>(*recordedFile_).keep();
    const QString path = decoded(*recordedFile_);
    recordedFile_.reset();
    ui::showMessage(QStringLiteral("Wave Recorder"), temporary ? keptTemporaryRecordingText(path) : keptRecordingText(path));
}

bool TWaveRecForm::formKeyPress(QKeyEvent* key) {
    // Only "r" or "R" is handled: it pauses while recording and records otherwise. Any other key
    // returns false.
    if (key->text().compare(QLatin1String("r"), Qt::CaseInsensitive) != 0) return false;
    if (recorder_.GetState() == TWaveFileRecorder::Recording) {
        PauseBtnClick();
    } else {
        RecordBtnClick();
    }
    return true;
}

void TWaveRecForm::resetRecording() {
    recorder_.Reset(false);
    // After a Done the file went to the opener; nothing else is held here.
    recordedFile_.reset();
    doneFlag_ = 0;
    updateControls();
}

void TWaveRecForm::updateControls() {
    const TWaveFileRecorder::State state = recorder_.GetState();
    // Idle enables Prepare, Record and the format choices. Recording enables Stop and Pause. Any
    // other state enables Record and Stop only.
    PrepareBtn->setEnabled(state == TWaveFileRecorder::Idle);
    RecordBtn->setEnabled(state != TWaveFileRecorder::Recording);
    StopBtn->setEnabled(state != TWaveFileRecorder::Idle);
    PauseBtn->setEnabled(state == TWaveFileRecorder::Recording);
    for (QWidget* format : std::initializer_list<QWidget*>{RateCombo, RB16, RB8, StereoRB, MonoRB})
        format->setEnabled(state == TWaveFileRecorder::Idle);
    // Outside Idle the device serves the recording, so the meter shows as on.
    if (state != TWaveFileRecorder::Idle) meterOn_ = 1;
    showMeterState();
}

void TWaveRecForm::showMeterState() { MeterCBox->setChecked(meterOn_ != 0); }

void TWaveRecForm::setMeter(bool on, bool showErrorText) {
    // meterGuard_ makes a call made during this one return at once. While the dialog is hidden
    // nothing starts.
    if (!isVisible() || !meterGuard_) return;
    meterGuard_ = false;
    // Outside Idle the device belongs to the recording, so only the check mark is refreshed.
    if (recorder_.GetState() == TWaveFileRecorder::Idle) {
        if (!on) {
            recorder_.StopDevice();
            meterOn_ = 0;
        } else if (recorder_.StartDevice(rate(), channels(), bits())) {
            meterOn_ = 1;
        } else {
            if (showErrorText) showError(QStringLiteral("Starting device"), recorder_.GetErrorText());
            meterOn_ = 0;
        }
    }
    showMeterState();
    meterGuard_ = true;
}

void TWaveRecForm::formatClick() { setMeter(meterOn_ != 0, false); }

void TWaveRecForm::MeterCBoxClick() { setMeter(MeterCBox->isChecked(), true); }

void TWaveRecForm::PrepareBtnClick() { ui::guarded(kPrepareCaption, [this] { prepare(); }); }

void TWaveRecForm::prepare() {
    const uint32_t samplesPerSec = rate();
    const uint16_t channelCount = channels();
    const uint16_t sampleBits = bits();
    if (RecordToTemp) {
        // The previous file object is released before a new temporary file is made, so that object
        // goes first.
        recordedFile_.reset();
        recordedFile_ = make_temp_file(hstring("w_Rec"), hstring("wav"));
    } else {
        const QString chosen = services_.chooseFile ? services_.chooseFile() : QString();
        // A cancelled save dialog returns here, and the recorder stays Idle.
        if (chosen.isEmpty()) return;
        recordedFile_ = std::make_unique<hfile>(hstring(QFile::encodeName(chosen).constData()));
    }
    // The counters show what holds, also after a failure.
    struct ShowCountersAtEnd {
        TWaveRecForm* form;
        ~ShowCountersAtEnd() { form->showCounters(); }
    } counters{this};
    // On failure the throw skips updateControls. The text goes to PrepareBtnClick's guarded call
    // under kPrepareCaption.
    if (!recorder_.Prepare(recordedFile_->path().c_str(), samplesPerSec, channelCount, sampleBits))
        throw recorder_.GetErrorText() ? recorder_.GetErrorText() : "Unknown Error";
    updateControls();
}

void TWaveRecForm::RecordBtnClick() {
    if (recorder_.GetState() == TWaveFileRecorder::Idle) {
        // Record from Idle prepares first. It stops when Prepared was not reached, after a
        // cancelled dialog or a failure.
        PrepareBtnClick();
        if (recorder_.GetState() != TWaveFileRecorder::Prepared) return;
    }
    const bool started = recorder_.Record();
    updateControls();
    if (!started) showError(QStringLiteral("Start recording"), recorder_.GetErrorText());
}

void TWaveRecForm::PauseBtnClick() {
    // Pause does nothing in the Prepared state, since nothing is being recorded yet.
    if (recorder_.GetState() == TWaveFileRecorder::Prepared) return;
    const bool paused = recorder_.Pause();
    updateControls();
    if (paused) {
        showCounters();
    } else {
        showError(QStringLiteral("Pause recording"), recorder_.GetErrorText());
    }
}

void TWaveRecForm::StopBtnClick() {
    recorder_.Stop(false);
    updateControls();
    showCounters();
}

void TWaveRecForm::DoneBtnClick() {
    recorder_.Stop(false);
    // Done needs at least one whole frame. For example, 3 bytes with a block align of 4 give 0, so
    // the dialog cancels and the file is dropped.
    if (recorder_.DataBytes() / recorder_.BlockAlign() > 0) {
        // The flag is set before done, so formClose keeps the file and done hands it over.
        doneFlag_ = 1;
        done(ui::mrIgnore);
    } else {
        done(ui::mrCancel);
    }
}

void TWaveRecForm::CancelBtnClick() { done(ui::mrCancel); }

void TWaveRecForm::HelpBtnClick() {
    if (services_.showHelp) services_.showHelp(kHelpContext);
}

void TWaveRecForm::Timer1Timer() {
    // A non-null DeviceFailure text means the device failed; it is then shown and polling stops
    // acting on the device.
    if (recorder_.DeviceFailure()) {
        deviceLost();
        return;
    }
    showLevels();
    if (recorder_.GetState() == TWaveFileRecorder::Recording) showCounters();
}

void TWaveRecForm::deviceLost() {
    const QString failure = QString::fromLocal8Bit(recorder_.DeviceFailure());
    // The file keeps what was captured, with its header: Done still opens it.
    recorder_.Stop(true);
    // With the device gone, the meter is shown as off.
    meterOn_ = 0;
    updateControls();
    showCounters();
    showLevels();
    ui::showMessage(kDeviceLostCaption, failure);
}

void TWaveRecForm::showLevels() {
    const int left = LevelBarPosition(recorder_.LevelDb(0));
    // A mono recording shows its one level on both bars.
    const int right = recorder_.Channels() == 2 ? LevelBarPosition(recorder_.LevelDb(1)) : left;
    Levels->ShowPositions(left, right);
}

void TWaveRecForm::showCounters() {
    const RecordedReadouts readouts =
        MakeRecordedReadouts(recorder_.DataBytes(), recorder_.BytesPerSecond(), recorder_.BlockAlign(), locale_);
    TimeL->setText(readouts.time);
    SamplesL->setText(readouts.samples);
    BytesL->setText(readouts.bytes);
}
