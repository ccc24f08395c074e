/*
 * Copies the recorder dialog's device, rate, channels and bits into the plugin's "Wave Recording
 * Data" state and back, and holds the single plugin instance. Both copy functions do nothing until
 * a form is attached. The rate list is matched by position against `rates`, so the combo box must
 * list these three rates in this order.
 */
#include "app/tools/wave_rec_plugin.h"

#include <QComboBox>
#include <QRadioButton>
#include <array>

#include "app/store/plugin_store.h"
#include "app/tools/wave_rec_form.h"

namespace {
// The rate list's entries, by index.
constexpr std::array<int32_t, 3> rates = {11025, 22050, 44100};
}  // namespace

TWaveRecPlugin::TWaveRecPlugin() : TGenPlugin("Wave Recorder", std::make_unique<TWaveRecState>("Wave Recording Data", nullptr)) {
    // The destructor clears RecorderStateCell only while it still points at this plugin's state,
    // so a cell pointed elsewhere meanwhile is left alone.
    RecorderStateCell = &GetState();
}

TWaveRecPlugin::~TWaveRecPlugin() {
    if (RecorderStateCell == &GetState()) RecorderStateCell = nullptr;
}

Data2& TWaveRecPlugin::StateData() { return *static_cast<TWaveRecState&>(GetState()).Data.GetData(); }

TWaveRecForm* TWaveRecPlugin::RecForm() const { return static_cast<TWaveRecForm*>(Form()); }

void TWaveRecPlugin::AttachForm(TWaveRecForm* form) { SetForm(form); }

void TWaveRecPlugin::FormToState() {
    TWaveRecForm* form = RecForm();
    if (!form) return;
    Data2& data = StateData();
    data.DeviceIndex = form->DeviceIndex;
    const int index = form->RateCombo->currentIndex();
    // An index outside the table, such as -1 with nothing chosen, leaves the stored rate as it
    // was.
    if (index >= 0 && index < static_cast<int>(rates.size())) data.SamplesPerSecond = rates[static_cast<size_t>(index)];
    data.Channels = form->StereoRB->isChecked() ? 2 : 1;
    data.BitsPerSample = form->RB16->isChecked() ? 16 : 8;
}

void TWaveRecPlugin::StateToForm() {
    TWaveRecForm* form = RecForm();
    if (!form) return;
    const Data2& data = StateData();
    form->DeviceIndex = data.DeviceIndex;
    form->RecordToTemp = data.RecordToTemp;
    for (size_t i = 0; i < rates.size(); ++i)
        if (rates[i] == data.SamplesPerSecond) form->RateCombo->setCurrentIndex(static_cast<int>(i));
    form->StereoRB->setChecked(data.Channels == 2);
    form->MonoRB->setChecked(data.Channels == 1);
    form->RB16->setChecked(data.BitsPerSample == 16);
    form->RB8->setChecked(data.BitsPerSample == 8);
}

TWaveRecIface& GetWaveRecPlugin() {
    static TWaveRecPlugin plugin;
    return plugin;
}
