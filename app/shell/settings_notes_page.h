// The "Pitch->MIDI" page of the recognition settings: the note detection
// method, the minimal note duration and the polyphony of each method, only
// the chosen method's enabled. Fills the rows of parameters 8, 9, 11 and 12.
// GUI thread.
#pragma once

#include <QWidget>

#include "app/shell/settings_fields.h"

class QGroupBox;
class QLabel;
namespace ui {
class RadioGroup;
class SpinEdit;
}  // namespace ui

class TSettingsNotesPage final : public QWidget {
public:
    TSettingsNotesPage(SettingsFields& fields, QWidget* parent = nullptr);

    // Peak enables its polyphony and disables Local's, Local the reverse;
    // with no method chosen nothing changes.
    void SNoteMethodClick();

private:
    ui::RadioGroup* sNoteMethod_;
    ui::SpinEdit* sMinDuration_;
    QGroupBox* boxPeak_;
    QLabel* labelPeak_;
    ui::SpinEdit* sPeakVoice_;
    QGroupBox* boxLocal_;
    QLabel* labelLocal_;
    ui::SpinEdit* sLocalVoice_;
};
