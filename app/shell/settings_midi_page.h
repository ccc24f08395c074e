// The "MIDI Options" page of the recognition settings: the General MIDI
// patch, the key and its mode, the metre and the tempo of the MIDI files the
// recognition writes. Fills the rows of parameters 10 and 13 to 17. GUI
// thread.
#pragma once

#include <QWidget>

#include "app/shell/settings_fields.h"

class QRadioButton;
namespace ui {
class ComboBox;
class SpinEdit;
}  // namespace ui

class TSettingsMidiPage final : public QWidget {
public:
    TSettingsMidiPage(SettingsFields& fields, QWidget* parent = nullptr);

private:
    ui::ComboBox* sMusicPatch_;
    ui::ComboBox* sMidiKey_;
    QRadioButton* sMidiMajor_;
    QRadioButton* sMidiMinor_;
    ui::SpinEdit* sMidiMeterU_;
    ui::ComboBox* sMidiMeterD_;
    ui::SpinEdit* sMidiTempo_;
};
