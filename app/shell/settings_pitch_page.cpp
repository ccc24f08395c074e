/*
 * Builds the "WAVE->Pitch" controls and fills eight field rows. Three setup panels, one per pitch
 * method, share one grid cell, and SPitchMethodClick shows only the chosen one. The method's radio
 * items run opposite to the stored codes. The Advanced Sensors panel also holds three switches,
 * and Monophonic Mode disables Harmonic Filter.
 */
#include "app/shell/settings_pitch_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/settings_controls.h"
#include "app/ui/controls.h"
#include "app/ui/hints.h"
#include "app/ui/radio_group.h"

namespace {

// Item 0 is the newest method (code 3), item 2 the oldest (code 1).
constexpr int32_t kPitchCodes = 3;

// A setup panel with its labelled bass shift.
QWidget* makePanel(const QString& name, const QString& shift, const QString& barName, ui::TrackBar*& bar,
                   QWidget* parent) {
    // The panel's layout is a QVBoxLayout, which the constructor casts back to when it adds the
    // switches to the first panel.
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(shift, panel));
    bar = MakeSettingsTrackBar(barName, panel);
    layout->addWidget(bar);
    return panel;
}

}  // namespace

TSettingsPitchPage::TSettingsPitchPage(SettingsFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabWaveGS"));
    sPitchMethod_ = new ui::RadioGroup(
        QStringLiteral(" Pitch Detection "),
        {QStringLiteral("Advanced Sensors"), QStringLiteral("Sensors (KUVO 2.5)"), QStringLiteral("FFT (KUVO 2.3)")}, 1, this);
    sPitchMethod_->setObjectName(QStringLiteral("SPitchMethod"));
    sPitchMethod_->onClick = [this] { SPitchMethodClick(); };

    const QString tickHint = QStringLiteral("Precision of determining note times.");
    auto* label6 = new QLabel(QStringLiteral("Time Tick, ms"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    ui::setHint(label6, tickHint);
    // The tick takes 7 to 200 ms, stepped by 5, with up to 4 digits typed.
    sTimeTick_ = MakeSettingsSpinEdit(QStringLiteral("STimeTick"), 7, 200, 5, 4, this);
    ui::setHint(sTimeTick_, tickHint);

    auto* setup = new QGroupBox(QStringLiteral(" Current Method Setup "), this);
    const QString shiftedBack = QStringLiteral("Time Shift of Bass Notes (Shifted Back)");
    pdPanel1_ = makePanel(QStringLiteral("PDPanel1"), shiftedBack, QStringLiteral("SAdvSensBass"), sAdvSensBass_, setup);
    pdPanel2_ = makePanel(QStringLiteral("PDPanel2"), shiftedBack, QStringLiteral("SSensBass"), sSensBass_, setup);
    pdPanel3_ = makePanel(QStringLiteral("PDPanel3"), QStringLiteral("Time Shift of Bass Notes (Shifted Forward)"),
                          QStringLiteral("SFFTBass"), sFFTBass_, setup);
    // The switches are children of the first panel, so they show and hide with it.
    sAdvSensATune_ = new ui::CheckBox(QStringLiteral("Auto Tuning"), pdPanel1_);
    sAdvSensHarm_ = new ui::CheckBox(QStringLiteral("Harmonic Filter"), pdPanel1_);
    sAdvSensMono_ = new ui::CheckBox(QStringLiteral("Monophonic Mode"), pdPanel1_);
    sAdvSensATune_->setObjectName(QStringLiteral("SAdvSensATune"));
    sAdvSensHarm_->setObjectName(QStringLiteral("SAdvSensHarm"));
    sAdvSensMono_->setObjectName(QStringLiteral("SAdvSensMono"));
    // Each click on Monophonic Mode updates Harmonic Filter's enabled state.
    sAdvSensMono_->onClick = [this] { SAdvSensMonoClick(); };
    // This static_cast holds only because makePanel gives each panel a QVBoxLayout.
    auto* switches = static_cast<QVBoxLayout*>(pdPanel1_->layout());
    for (ui::CheckBox* box : {sAdvSensATune_, sAdvSensHarm_, sAdvSensMono_}) switches->addWidget(box);
    // The three panels lie on top of each other; one shows at a time.
    auto* panels = new QGridLayout(setup);
    // All three panels sit in cell 0,0, aligned to the top. Their visibility alone decides which
    // one is seen.
    for (QWidget* panel : {pdPanel1_, pdPanel2_, pdPanel3_}) panels->addWidget(panel, 0, 0, Qt::AlignTop);
    // Before any method is shown, only the first panel is visible.
    pdPanel2_->hide();
    pdPanel3_->hide();

    auto* tick = new QVBoxLayout;
    tick->addWidget(label6);
    tick->addWidget(sTimeTick_);
    tick->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(sPitchMethod_, 1);
    top->addLayout(tick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(setup, 1);

    // Code 3 selects item 0 (Advanced Sensors) and code 1 selects item 2 (FFT). Codes outside 1 to
    // 3 leave the selection as it was.
    fields[apPitchMethod] = {[this](int32_t code) {
                                 if (code >= 1 && code <= kPitchCodes) sPitchMethod_->setItemIndex(kPitchCodes - code);
                             },
                             [this]() -> std::optional<int32_t> {
                                 const int item = sPitchMethod_->itemIndex();
                                 // No selected method reads as nothing, so the parameter keeps its
                                 // value.
                                 if (item < 0) return std::nullopt;
                                 return kPitchCodes - item;
                             }};
    fields[apTimeTick] = SpinEditField(sTimeTick_);
    // All three bass shifts are read on OK, including those on hidden panels.
    fields[apFftBassShift] = TrackBarField(sFFTBass_);
    fields[apSensorsBassShift] = TrackBarField(sSensBass_);
    fields[apAdvSensorsBassShift] = TrackBarField(sAdvSensBass_);
    fields[apAdvSensorsAutoTune] = CheckBoxField(sAdvSensATune_);
    fields[apAdvSensorsHarmFilter] = CheckBoxField(sAdvSensHarm_);
    // A disabled Harmonic Filter still shows and reads its checked state.
    fields[apAdvSensorsMonophonic] = CheckBoxField(sAdvSensMono_);
}

void TSettingsPitchPage::SPitchMethodClick() {
    const int item = sPitchMethod_->itemIndex();
    if (item < 0) return;
    // Item 0 shows the first panel, item 1 the second and item 2 the third.
    pdPanel1_->setVisible(item == 0);
    pdPanel2_->setVisible(item == 1);
    pdPanel3_->setVisible(item == 2);
}

void TSettingsPitchPage::SAdvSensMonoClick() { sAdvSensHarm_->setEnabled(!sAdvSensMono_->isChecked()); }
