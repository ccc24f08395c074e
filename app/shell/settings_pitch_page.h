// The "WAVE->Pitch" page of the recognition settings: the pitch detection
// method, the time tick and, on the panel of the chosen method, its bass
// shift (and for Advanced Sensors its three switches). Fills the rows of
// parameters 0 to 7. GUI thread.
#pragma once

#include <QWidget>

#include "app/shell/settings_fields.h"

class QLabel;
namespace ui {
class CheckBox;
class RadioGroup;
class SpinEdit;
class TrackBar;
}  // namespace ui

class TSettingsPitchPage final : public QWidget {
public:
    TSettingsPitchPage(SettingsFields& fields, QWidget* parent = nullptr);

    // The panel of the chosen method shows, the other two hide; with no
    // method chosen nothing changes.
    void SPitchMethodClick();
    // "Harmonic Filter" is enabled exactly while "Monophonic Mode" is off.
    void SAdvSensMonoClick();

private:
    ui::RadioGroup* sPitchMethod_;
    ui::SpinEdit* sTimeTick_;
    QWidget* pdPanel1_;
    QWidget* pdPanel2_;
    QWidget* pdPanel3_;
    ui::TrackBar* sFFTBass_;
    ui::TrackBar* sSensBass_;
    ui::TrackBar* sAdvSensBass_;
    ui::CheckBox* sAdvSensATune_;
    ui::CheckBox* sAdvSensHarm_;
    ui::CheckBox* sAdvSensMono_;
};
