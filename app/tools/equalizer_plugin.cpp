/*
 * Ties the equalizer window to its plugin state and to the recognition settings. The constructor
 * creates the "Equalizer Data" state and publishes it through EqualizerStateCell. StateToForm and
 * FormToState copy the curve and the on-top flag between the window, the settings and the state.
 * Attach installs a commit lambda that calls FormToState, so an attached window's edits reach the
 * settings only when it closes.
 */
#include "app/tools/equalizer_plugin.h"

#include "app/store/plugin_store.h"
#include "app/tools/equa_form.h"
#include "engine/algorithm_data.h"

TEqualizerPlugin::TEqualizerPlugin() : TGenPlugin("Equalizer", std::make_unique<TEqualizerState>("Equalizer Data", nullptr)) {
    EqualizerStateCell = &GetState();
}

TEqualizerPlugin::~TEqualizerPlugin() {
    // The global cell is cleared only while it still points at this plugin's state. A cell that
    // was set to another state is left alone.
    if (EqualizerStateCell == &GetState()) EqualizerStateCell = nullptr;
}

Data1& TEqualizerPlugin::StateData() { return *static_cast<TEqualizerState&>(GetState()).Data.GetData(); }

TEquaForm* TEqualizerPlugin::EquaForm() const { return static_cast<TEquaForm*>(Form()); }

void TEqualizerPlugin::Attach(AlgorithmData* settings, QLabel* small_picture, TEquaForm* form) {
    // A window that is replaced loses its commit and its small picture. Closing it later writes
    // nothing into the settings and draws nothing into the status line.
    if (TEquaForm* previous = EquaForm(); previous && previous != form) {
        previous->SetCommit({});
        previous->SetSmallPicture(nullptr);
    }
    SetForm(form);
    settings_ = settings;
    if (form) {
        form->SetSmallPicture(small_picture);
        form->SetCommit([this] { FormToState(); });
    }
    StateToForm();
}

void TEqualizerPlugin::StateToForm() {
    TEquaForm* form = EquaForm();
    // While the window is shown, what the user is editing stays.
    if (!form || form->isVisible()) return;
    // Without a settings record the Values keep what they held, and they are still drawn.
    if (settings_) settings_->get_eq(form->Values.data());
    form->RedrawAll();
    form->SetOnTop(StateData().OnTop != 0);
}

void TEqualizerPlugin::FormToState() {
    TEquaForm* form = EquaForm();
    if (!form) return;
    if (settings_) settings_->set_eq(form->Values.data());
    StateData().OnTop = form->OnTop() ? 1 : 0;
}

TEqualizerIface& GetEqualizerPlugin() {
    // This function-local static is built on the first call, and every caller shares it.
    static TEqualizerPlugin plugin;
    return plugin;
}
