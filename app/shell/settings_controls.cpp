/*
 * Builds the track bars and spin edits shared by the settings pages, and turns a spin edit, track
 * bar or check box into a field row. Each row's lambdas capture the control's pointer, so a row
 * must not be used once its control is gone.
 */
#include "app/shell/settings_controls.h"

#include "app/ui/controls.h"

ui::TrackBar* MakeSettingsTrackBar(const QString& name, QWidget* parent) {
    auto* bar = new ui::TrackBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(10);
    return bar;
}

// The width follows maxLength, not the range: with maxLength 3 the text "0000" is measured and 56
// pixels are added.
ui::SpinEdit* MakeSettingsSpinEdit(const QString& name, int minValue, int maxValue, int increment, int maxLength,
                                   QWidget* parent) {
    auto* edit = new ui::SpinEdit(parent);
    edit->setObjectName(name);
    edit->setLimits(minValue, maxValue);
    edit->setIncrement(increment);
    edit->setMaxLength(maxLength);
    // Room for its longest number and the two step buttons.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(maxLength + 1, QLatin1Char('0'))) + 56);
    return edit;
}

SettingsField SpinEditField(ui::SpinEdit* edit) {
    return {[edit](int32_t value) { edit->setValue(value); }, [edit]() -> std::optional<int32_t> { return edit->value(); }};
}

SettingsField TrackBarField(ui::TrackBar* bar) {
    return {[bar](int32_t value) { bar->setValue(value); }, [bar]() -> std::optional<int32_t> { return bar->value(); }};
}

// Any nonzero value shows as checked, and a checked box always reads back as 1, so a stored 5
// comes back as 1.
SettingsField CheckBoxField(ui::CheckBox* box) {
    return {[box](int32_t value) { box->setChecked(value != 0); },
            [box]() -> std::optional<int32_t> { return box->isChecked() ? 1 : 0; }};
}
