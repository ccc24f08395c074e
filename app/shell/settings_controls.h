// The controls the recognition settings pages share: a track bar of 0..100
// with a tick every 10 below it, a numeric spin edit with its range, step
// and width, and the rows of the field table for a spin edit, a track bar
// and a check box (checked is 1). GUI thread.
#pragma once

#include <QString>

#include "app/shell/settings_fields.h"

class QWidget;
namespace ui {
class CheckBox;
class SpinEdit;
class TrackBar;
}  // namespace ui

ui::TrackBar* MakeSettingsTrackBar(const QString& name, QWidget* parent);
ui::SpinEdit* MakeSettingsSpinEdit(const QString& name, int minValue, int maxValue, int increment, int maxLength,
                                   QWidget* parent);

SettingsField SpinEditField(ui::SpinEdit* edit);
SettingsField TrackBarField(ui::TrackBar* bar);
SettingsField CheckBoxField(ui::CheckBox* box);
