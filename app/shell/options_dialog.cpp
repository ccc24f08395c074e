/*
 * A three-tab dialog that edits a copy of the program's general options, together with the
 * recorder plugin's device and temporary-file flag. A showing lists the devices, copies the
 * options, collects the plugin windows' states and snapshots them, then fills the controls. OK
 * writes the controls into the copy, installs it and applies it. On refusal it puts back the
 * previous options and applies them again without messages. On success it writes the recorder
 * fields and applies the plugins. Any close without OK restores the snapshot once. Default changes
 * only the copy and the plugin states until OK.
 */
#include "app/shell/options_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shell/program_folders.h"
#include "app/shell/temp_waves.h"
#include "app/store/plugin_store.h"
#include "app/tools/wave_rec_plugin.h"
#include "app/ui/controls.h"
#include "app/ui/guard.h"
#include "devices/device_list.h"
#include "platform/midi/midi_out.h"
#include "platform/wave/wave_in.h"
#include "platform/wave/wave_out.h"

namespace {

// One caption serves both the browse button's tooltip and the folder chooser's title.
const QString kFolderCaption = QStringLiteral("Select Directory for Temporary Files");

// Item 0 the mapper, item i the (i-1)-th device, as the device layers name them.
template <typename Caps, typename System>
void listInto(QComboBox* combo, System& system, const char* mapperName) {
    // Count() is the number of devices without the mapper, so the loop adds Count() + 1 items;
    // with two devices: 0 the mapper, 1 and 2 the devices.
    const TDeviceList devices = TDeviceList::Of<Caps>(system, mapperName);
    // Cleared first, so that each showing lists the devices anew instead of appending to the last
    // list.
    combo->clear();
    for (uint32_t index = 0; index <= devices.Count(); ++index)
        combo->addItem(QString::fromLocal8Bit(devices.Name(index)));
}

// The page must already have a layout (newPage gives a vertical one); the group gets its own, so
// addBox and addCombo can append to it.
QGroupBox* addGroup(QWidget* page, const char* name, const char* caption) {
    auto* group = new QGroupBox(QString::fromLatin1(caption), page);
    group->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(group);
    page->layout()->addWidget(group);
    return group;
}

QWidget* newPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(page);
    return page;
}

uint8_t checkedFlag(const QAbstractButton* box) { return box->isChecked() ? 1 : 0; }

QPushButton* addButton(QBoxLayout* row, QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
}

}  // namespace

TOptions::TOptions(OptionsDialogServices services, QWidget* parent) : ui::Dialog(parent), services_(std::move(services)) {
    setWindowTitle(QStringLiteral("Options"));
    setFixedSize(582, 429);
    setHelpContext(kHelpContext);
    QFont dialogFont = font();
    dialogFont.setPixelSize(16);
    setFont(dialogFont);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TabSettings"));
    tabs_->addTab(buildGeneralPage(), QStringLiteral("General"));
    tabs_->addTab(buildProcessingPage(), QStringLiteral("Processing"));
    tabs_->addTab(buildDevicesPage(), QStringLiteral("Devices"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = addButton(buttons, this, "OKBtn", "OK");
    QPushButton* defaults = addButton(buttons, this, "DefaultBtn", "Default");
    QPushButton* help = addButton(buttons, this, "HelpBtn", "Help");
    QPushButton* cancel = addButton(buttons, this, "CancelBtn", "Cancel");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { ui::guarded([this] { OKBtnClick(); }); });
    connect(defaults, &QPushButton::clicked, this, [this] { ui::guarded([this] { DefaultBtnClick(); }); });
    connect(help, &QPushButton::clicked, this, [this] { ui::guarded([this] { HelpBtnClick(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { ui::guarded([this] { CancelBtnClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

// Appended to the parent's layout, so the order of the calls is the order on screen.
ui::CheckBox* TOptions::addBox(QWidget* parent, const char* name, const char* caption) {
    auto* box = new ui::CheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(box);
    return box;
}

QComboBox* TOptions::addCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    parent->layout()->addWidget(combo);
    return combo;
}

QWidget* TOptions::buildGeneralPage() {
    QWidget* page = newPage("TabGeneral");
    QGroupBox* ask = addGroup(page, "GroupBox7", " Ask for ");
    askMidi_ = addBox(ask, "CBoxAskMIDI", "Saving Unsaved MIDI ");
    askGs_ = addBox(ask, "CBoxAskGS", "Saving Unsaved GS");
    askWave_ = addBox(ask, "CBoxAskWave", "Closing Previous Wave");
    QGroupBox* look = addGroup(page, "GroupBox6", "");
    animation_ = addBox(look, "CBoxAnimation", "Show Animation");
    bigIcons_ = addBox(look, "CBoxBigIcons", "Large Icons");
    QGroupBox* autoSave = addGroup(page, "GroupBox1", " Auto Save ");
    intSave_ = addBox(autoSave, "CBoxIntSave", "Options");
    // Doubled, the ampersand shows as itself instead of marking a key.
    recSave_ = addBox(autoSave, "CBoxRecSave", "Recognition Settings && Equalizer");
    static_cast<QBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* TOptions::buildProcessingPage() {
    QWidget* page = newPage("TabProcessing");
    QGroupBox* processing = addGroup(page, "GroupBox2", " When processing WAVE ");
    makeGs_ = addBox(processing, "CBoxMakeGS", "Make GS files");
    makeGsOnly_ = addBox(processing, "CBoxMakeGSOnly", "Do not make MIDI files");
    // Keeps "Do not make MIDI files" in step with Make GS as the user clicks.
    makeGs_->onClick = [this] { CBoxMakeGSClick(); };

    QGroupBox* temporary = addGroup(page, "GroupBox8", "Temporary Files");
    auto* label = new QLabel(QStringLiteral("Directory for Temporary Files :"), temporary);
    label->setObjectName(QStringLiteral("Label1"));
    temporary->layout()->addWidget(label);
    auto* folderRow = new QWidget(temporary);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    tempDir_ = new QLineEdit(folderRow);
    tempDir_->setObjectName(QStringLiteral("EditTempDir"));
    // The folder is chosen with the browse button only.
    tempDir_->setReadOnly(true);
    tempDirBrowse_ = new QToolButton(folderRow);
    tempDirBrowse_->setObjectName(QStringLiteral("EditTempDirButton"));
    tempDirBrowse_->setText(QStringLiteral("..."));
    tempDirBrowse_->setToolTip(kFolderCaption);
    connect(tempDirBrowse_, &QToolButton::clicked, this, [this] { ui::guarded([this] { TempDirBrowseClick(); }); });
    folderLayout->addWidget(tempDir_, 1);
    folderLayout->addWidget(tempDirBrowse_);
    temporary->layout()->addWidget(folderRow);
    recToTemp_ = addBox(temporary, "CBoxRecToTemp", "Record to Temporary Files");
    compressedToTemp_ = addBox(temporary, "CBoxCompressedToTemp", "Expand Comressed Files to Temporary");
    cdToTemp_ = addBox(temporary, "CBoxCDToTemp", "Grab CD Tracks to Temporary Files");
    removeTempFiles_ = new QPushButton(QStringLiteral("Remove All"), temporary);
    removeTempFiles_->setObjectName(QStringLiteral("RemoveTempFilesBtn"));
    connect(removeTempFiles_, &QPushButton::clicked, this, [this] { ui::guarded([this] { RemoveTempFilesBtnClick(); }); });
    auto* removeRow = new QHBoxLayout;
    removeRow->addStretch();
    removeRow->addWidget(removeTempFiles_);
    static_cast<QBoxLayout*>(temporary->layout())->addLayout(removeRow);
    static_cast<QBoxLayout*>(page->layout())->addStretch();
    return page;
}

QWidget* TOptions::buildDevicesPage() {
    QWidget* page = newPage("Devices");
    waveDev_ = addCombo(addGroup(page, "GroupBox3", " WAVE Playback Device "), "ComboWAVEDev");
    waveRecDev_ = addCombo(addGroup(page, "GroupBox5", " WAVE Recording Device "), "ComboWAVERecDev");
    midiDev_ = addCombo(addGroup(page, "GroupBox4", " MIDI Device "), "ComboMIDIDev");
    static_cast<QBoxLayout*>(page->layout())->addStretch();
    return page;
}

void TOptions::showEvent(QShowEvent* event) {
    ui::Dialog::showEvent(event);
    // Only showings the program starts reload the controls; spontaneous ones from the window
    // system, such as a restore from minimized, keep the user's edits and the snapshot already
    // taken.
    if (!event->spontaneous()) ui::guarded([this] { FormShow(); });
}

// Enter and the default button pass through OKBtnClick, so a refused apply sets no modal result.
void TOptions::accept() { ui::guarded([this] { OKBtnClick(); }); }

void TOptions::onClose(ui::CloseAction& action) {
    // Hidden, not destroyed, so the same dialog can be shown again.
    action = ui::CloseAction::Hide;
    // Whatever closes the dialog without OK puts the states of the showing
    // back, also after Default. Only a snapshot taken is restored, once, so
    // a showing whose start failed still closes.
    if (!restoreOnClose_) return;
    restoreOnClose_ = false;
    services_.plugins.RestoreSnapshot();
}

Data2* TOptions::recorderData() const {
    // Null when the plugins hold no recorder state or it is of another type; the recorder's
    // controls are then filled with defaults and never written back.
    auto* state = dynamic_cast<TWaveRecState*>(services_.plugins.RecorderState);
    return state ? state->Data.GetData() : nullptr;
}

void TOptions::listDevices() {
    listInto<WaveCaps>(waveDev_, services_.waveOut, "Wave Mapper");
    listInto<MidiOutCaps>(midiDev_, services_.midiOut, "MIDI Mapper");
    listInto<WaveCaps>(waveRecDev_, services_.waveIn, "Wave Mapper");
}

void TOptions::FormShow() {
    // Cleared before the steps that can fail, so if listing the devices or collecting the states
    // fails, no older snapshot is restored at close.
    restoreOnClose_ = false;
    listDevices();
    // The controls edit this copy; the options in force stay untouched until OK.
    copy_ = services_.options;
    // The windows' values go into their states first, so that the snapshot
    // Cancel returns to is what the windows show now.
    services_.plugins.CollectAll();
    services_.plugins.SaveSnapshot();
    restoreOnClose_ = true;
    fillControls();
}

void TOptions::fillControls() {
    const wGenDataBlock& options = copy_.Block;
    askMidi_->setChecked(options.AskSaveMidi != 0);
    askGs_->setChecked(options.AskSaveGs != 0);
    askWave_->setChecked(options.AskCloseWave != 0);
    animation_->setChecked(options.ShowAnimation != 0);
    intSave_->setChecked(options.AutoSaveOptions != 0);
    recSave_->setChecked(options.AutoSaveSettings != 0);
    makeGs_->setChecked(options.MakeGs != 0);
    // "No MIDI" means something only with Make GS: a stored value that sets
    // it alone shows, and is committed, cleared.
    makeGsOnly_->setChecked(options.NoMidi != 0 && options.MakeGs != 0);
    makeGsOnly_->setEnabled(options.MakeGs != 0);
    bigIcons_->setChecked(options.LargeIcons != 0);
    // An index beyond the list leaves the combo without a selection.
    waveDev_->setCurrentIndex(options.WaveDevice);
    midiDev_->setCurrentIndex(options.MidiDevice);
    tempDir_->setText(QString::fromLocal8Bit(copy_.TempDir.c_str()));
    cdToTemp_->setChecked(options.CdToTemp != 0);
    compressedToTemp_->setChecked(options.CompressedToTemp != 0);
    const Data2* recorder = recorderData();
    // Without recorder state the recording combo selects item 0 and Record to Temporary Files
    // shows unchecked.
    waveRecDev_->setCurrentIndex(recorder ? recorder->DeviceIndex : 0);
    recToTemp_->setChecked(recorder && recorder->RecordToTemp != 0);
}

void TOptions::controlsToCopy() {
    wGenDataBlock& options = copy_.Block;
    options.AskSaveMidi = checkedFlag(askMidi_);
    options.AskSaveGs = checkedFlag(askGs_);
    options.AskCloseWave = checkedFlag(askWave_);
    options.ShowAnimation = checkedFlag(animation_);
    options.LargeIcons = checkedFlag(bigIcons_);
    options.AutoSaveOptions = checkedFlag(intSave_);
    options.AutoSaveSettings = checkedFlag(recSave_);
    options.MakeGs = checkedFlag(makeGs_);
    options.NoMidi = checkedFlag(makeGsOnly_);
    // A combo without a selection gives Qt's -1, and that value goes into the field as it is.
    options.WaveDevice = waveDev_->currentIndex();
    options.MidiDevice = midiDev_->currentIndex();
    // Written back in the local 8-bit encoding that fillControls read it with.
    copy_.TempDir = hstring(tempDir_->text().toLocal8Bit().constData());
    options.CdToTemp = checkedFlag(cdToTemp_);
    options.CompressedToTemp = checkedFlag(compressedToTemp_);
}

void TOptions::OKBtnClick() {
    controlsToCopy();
    // Kept before the copy replaces it, so a refusal can be undone.
    const wGenData previous = services_.options;
    services_.options = copy_;
    // A nonzero result means the new options were refused.
    if (services_.applyOptions() != 0) {
        // The refused values must not stay in force (the next close would
        // store them): the previous ones return and are applied again over
        // whatever part of the refused ones took effect. The user has seen
        // the refusal; a failure of the old values (a device gone meanwhile)
        // is not shown a second time.
        services_.options = previous;
        const ui::SilencedMessages quiet;
        services_.applyOptions();
        return;
    }
    if (Data2* recorder = recorderData()) {
        // A recording device the list no longer shows stays as it was.
        if (waveRecDev_->currentIndex() >= 0) recorder->DeviceIndex = waveRecDev_->currentIndex();
        // Written straight into the recorder's data, after the options were accepted.
        recorder->RecordToTemp = checkedFlag(recToTemp_);
    }
    // Cleared before the plugins apply, so that the close following OK does not restore the
    // snapshot over the new states.
    restoreOnClose_ = false;
    services_.plugins.ApplyAll();
    setModalResult(ui::mrOk);
}

void TOptions::CancelBtnClick() { setModalResult(ui::mrCancel); }

void TOptions::DefaultBtnClick() {
    // The defaults go into the copy and the plugin states only; the options in force change on OK,
    // and a close without OK brings back the snapshot.
    copy_ = wGenData();
    services_.plugins.SetDefaults();
    fillControls();
}

void TOptions::HelpBtnClick() { services_.showHelpContext(kHelpContext); }

void TOptions::CBoxMakeGSClick() {
    const bool makeGs = makeGs_->isChecked();
    makeGsOnly_->setEnabled(makeGs);
    // Clearing "No MIDI" together with Make GS means OK never commits No MIDI without Make GS.
    if (!makeGs) makeGsOnly_->setChecked(false);
}

// Given the options in force, not the dialog's copy, so a folder chosen but not yet confirmed with
// OK plays no part.
void TOptions::RemoveTempFilesBtnClick() { RemoveTemporaryWaves(services_.options); }

void TOptions::TempDirBrowseClick() {
    QString start = tempDir_->text();
    // With no folder shown, the chooser starts at the default temporary folder; if that lookup
    // fails, the start stays empty.
    if (start.isEmpty()) {
        try {
            start = DefaultTempDir();
        } catch (...) {
            // The dialog starts where it likes.
        }
    }
    const QString chosen = services_.chooseFolder(kFolderCaption, start);
    // An empty answer (cancelled) keeps the folder shown.
    if (!chosen.isEmpty()) tempDir_->setText(chosen);
}
