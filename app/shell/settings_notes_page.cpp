/*
 * Builds the "Pitch->MIDI" controls and fills four field rows. The note method radio group's items
 * run opposite to the stored codes, so both directions convert through kNoteCodes.
 * SNoteMethodClick enables the chosen method's polyphony group and disables the other.
 */
#include "app/shell/settings_notes_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/settings_controls.h"
#include "app/ui/controls.h"
#include "app/ui/hints.h"
#include "app/ui/radio_group.h"

namespace {

// Item 0 is Peak (code 2), item 1 Local (code 1).
constexpr int32_t kNoteCodes = 2;
// Both spin edits take up to 18 voices; Local's own limit is checked on OK.
constexpr int kMostVoices = 18;

// Returns the group box and passes its label and spin edit out through `label` and `edit`, which
// the caller stores as its members.
QGroupBox* makePolyphony(const QString& title, const QString& boxName, const QString& labelName,
                         const QString& editName, QLabel*& label, ui::SpinEdit*& edit, QWidget* parent) {
    const QString hint = QStringLiteral("How many notes can start in one moment");
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(boxName);
    label = new QLabel(QStringLiteral("Polyphony"), box);
    label->setObjectName(labelName);
    ui::setHint(label, hint);
    // Each edit takes 1 to kMostVoices, stepped by 1, with up to 2 digits typed.
    edit = MakeSettingsSpinEdit(editName, 1, kMostVoices, 1, 2, box);
    ui::setHint(edit, hint);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(label);
    layout->addWidget(edit);
    return box;
}

}  // namespace

TSettingsNotesPage::TSettingsNotesPage(SettingsFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabGSMid"));
    sNoteMethod_ = new ui::RadioGroup(QStringLiteral("Note Detection Method"),
                                      {QStringLiteral("Peak"), QStringLiteral("Local (KUVO 2.3)")}, 2, this);
    sNoteMethod_->setObjectName(QStringLiteral("SNoteMethod"));
    // Clicking a method keeps the polyphony boxes' enabled state in step with the choice.
    sNoteMethod_->onClick = [this] { SNoteMethodClick(); };

    const QString durationHint = QStringLiteral("Notes shorter will be discarded");
    auto* label8 = new QLabel(QStringLiteral("Minimal Note Duration, ms"), this);
    label8->setObjectName(QStringLiteral("Label8"));
    ui::setHint(label8, durationHint);
    // The duration takes 7 to 2000 ms, stepped by 10, with up to 5 digits typed.
    sMinDuration_ = MakeSettingsSpinEdit(QStringLiteral("SMinDuration"), 7, 2000, 10, 5, this);
    ui::setHint(sMinDuration_, durationHint);

    boxPeak_ = makePolyphony(QStringLiteral("Peak"), QStringLiteral("BoxPeak"), QStringLiteral("LabelPeak"),
                             QStringLiteral("SPeakVoice"), labelPeak_, sPeakVoice_, this);
    boxLocal_ = makePolyphony(QStringLiteral("Local"), QStringLiteral("BoxLocal"), QStringLiteral("LabelLocal"),
                              QStringLiteral("SLocalVoice"), labelLocal_, sLocalVoice_, this);

    auto* duration = new QHBoxLayout;
    duration->addWidget(label8);
    duration->addWidget(sMinDuration_);
    duration->addStretch();
    auto* polyphony = new QHBoxLayout;
    polyphony->addWidget(boxPeak_);
    polyphony->addWidget(boxLocal_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sNoteMethod_);
    layout->addLayout(duration);
    layout->addLayout(polyphony);
    layout->addStretch();

    // Code 2 selects item 0 (Peak) and code 1 selects item 1 (Local). Any other code leaves the
    // selection as it was, possibly from an earlier showing.
    fields[apNoteMethod] = {[this](int32_t code) {
                                if (code >= 1 && code <= kNoteCodes) sNoteMethod_->setItemIndex(kNoteCodes - code);
                            },
                            [this]() -> std::optional<int32_t> {
                                const int item = sNoteMethod_->itemIndex();
                                // No selected item reads as nothing, so the parameter keeps its
                                // value.
                                if (item < 0) return std::nullopt;
                                return kNoteCodes - item;
                            }};
    fields[apMinNoteDuration] = SpinEditField(sMinDuration_);
    // Both polyphony values are read on OK, the disabled method's included.
    fields[apLocalPolyphony] = SpinEditField(sLocalVoice_);
    fields[apPeakPolyphony] = SpinEditField(sPeakVoice_);
}

void TSettingsNotesPage::SNoteMethodClick() {
    const int item = sNoteMethod_->itemIndex();
    // Without a chosen item the enabled states stay as they are.
    if (item < 0) return;
    const bool peak = item == 0;
    boxPeak_->setEnabled(peak);
    labelPeak_->setEnabled(peak);
    boxLocal_->setEnabled(!peak);
    labelLocal_->setEnabled(!peak);
}
