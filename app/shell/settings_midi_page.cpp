/*
 * Builds the "MIDI Options" controls and fills six field rows with conversions between parameter
 * values and list indices. The patch list index is the patch number. The key list is offset by
 * seven. The metre denominator is read from its typed text. The mode is read from the Minor button
 * alone.
 */
#include "app/shell/settings_midi_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell/midi_names.h"
#include "app/shell/settings_controls.h"
#include "app/ui/controls.h"
#include "app/ui/hints.h"

namespace {

// Item 0 of the key list is seven flats.
constexpr int32_t kKeyOffset = 7;

// Items go in the given order, so an item's index is its position in `items`.
ui::ComboBox* makeList(const QString& name, const QStringList& items, QWidget* parent) {
    auto* box = new ui::ComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

}  // namespace

TSettingsMidiPage::TSettingsMidiPage(SettingsFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabMIDI"));
    const QString patchHint = QStringLiteral("Which instrument to assign notes to");
    auto* label11 = new QLabel(QStringLiteral("GM Patch (instrument)"), this);
    label11->setObjectName(QStringLiteral("Label11"));
    ui::setHint(label11, patchHint);
    sMusicPatch_ = makeList(QStringLiteral("SMusicPatch"), GmPatchItems(), this);
    ui::setHint(sMusicPatch_, patchHint);

    auto* key = new QGroupBox(QStringLiteral("Key"), this);
    sMidiKey_ = makeList(QStringLiteral("SMidiKey"), MidiKeyItems(), key);
    sMidiMajor_ = new QRadioButton(QStringLiteral("Major"), key);
    sMidiMinor_ = new QRadioButton(QStringLiteral("Minor"), key);
    sMidiMajor_->setObjectName(QStringLiteral("SMidiMajor"));
    sMidiMinor_->setObjectName(QStringLiteral("SMidiMinor"));
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->addWidget(sMidiKey_);
    auto* mode = new QHBoxLayout;
    mode->addWidget(sMidiMajor_);
    mode->addWidget(sMidiMinor_);
    keyLayout->addLayout(mode);

    auto* meter = new QGroupBox(QStringLiteral("Meter"), this);
    // The numerator takes 1 to 32, stepped by 1, with up to 3 digits typed.
    sMidiMeterU_ = MakeSettingsSpinEdit(QStringLiteral("SMidiMeterU"), 1, 32, 1, 3, meter);
    auto* line = new QFrame(meter);
    line->setFrameShape(QFrame::HLine);
    // The denominator may be typed; a text that is no item reads as none.
    sMidiMeterD_ = makeList(QStringLiteral("SMidiMeterD"),
                            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")},
                            meter);
    // Typing is allowed, but NoInsert keeps a typed text from becoming a new item. The list
    // therefore stays the five powers of two.
    sMidiMeterD_->setEditable(true);
    sMidiMeterD_->setInsertPolicy(QComboBox::NoInsert);
    auto* meterLayout = new QGridLayout(meter);
    meterLayout->addWidget(new QLabel(QStringLiteral("Meter  ="), meter), 1, 0);
    meterLayout->addWidget(sMidiMeterU_, 0, 1);
    meterLayout->addWidget(line, 1, 1);
    meterLayout->addWidget(sMidiMeterD_, 2, 1);

    auto* tempo = new QGroupBox(QStringLiteral("Tempo"), this);
    // The tempo takes 30 to 250, stepped by 1, with up to 4 digits typed.
    sMidiTempo_ = MakeSettingsSpinEdit(QStringLiteral("SMidiTempo"), 30, 250, 1, 4, tempo);
    auto* tempoLayout = new QVBoxLayout(tempo);
    tempoLayout->addWidget(sMidiTempo_);
    tempoLayout->addStretch();

    auto* patch = new QHBoxLayout;
    patch->addWidget(label11);
    patch->addWidget(sMusicPatch_, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(key, 2);
    groups->addWidget(meter, 1);
    groups->addWidget(tempo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(patch);
    layout->addLayout(groups);
    layout->addStretch();

    // A list without a chosen item reads as index -1, which the range
    // check refuses (for the key too: -1 - 7 lies below seven flats).
    fields[apMusicPatch] = {[this](int32_t patchNumber) { sMusicPatch_->setCurrentIndex(patchNumber); },
                            [this]() -> std::optional<int32_t> { return sMusicPatch_->currentIndex(); }};
    fields[apMidiTempo] = SpinEditField(sMidiTempo_);
    fields[apMidiMetreNum] = SpinEditField(sMidiMeterU_);
    // The denominator is kept as an exponent: value 3 shows item 3, "8", and value 0 shows "1".
    fields[apMidiMetreDen] = {[this](int32_t power) { sMidiMeterD_->setCurrentIndex(power); },
                              [this]() -> std::optional<int32_t> {
                                  // The typed text is matched exactly and case-sensitively. "4"
                                  // reads as 2, while "3" or " 4" reads as -1.
                                  return sMidiMeterD_->findText(sMidiMeterD_->currentText(),
                                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
                              }};
    // Key -7 shows item 0 and key 0 shows item 7. An item index of 14 reads back as 7.
    fields[apMidiKey] = {[this](int32_t keySignature) { sMidiKey_->setCurrentIndex(keySignature + kKeyOffset); },
                         [this]() -> std::optional<int32_t> { return sMidiKey_->currentIndex() - kKeyOffset; }};
    // Any nonzero value checks Minor and zero checks Major. With neither button checked, the read
    // gives 0, the same as Major.
    fields[apMidiKeyMinor] = {[this](int32_t minor) { (minor != 0 ? sMidiMinor_ : sMidiMajor_)->setChecked(true); },
                              [this]() -> std::optional<int32_t> { return sMidiMinor_->isChecked() ? 1 : 0; }};
}
