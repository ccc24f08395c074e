// The equalizer's plugin: its state "Equalizer Data" (whether the window stays
// on top) and the binding of its window to the recognition settings, whose
// 84 coefficients are the curve the window edits.
//
// The window is the truth while it is shown, the settings record while it is
// hidden. One process-wide instance, reached through GetEqualizerPlugin.
// GUI thread only.
#pragma once

#include <cstdint>

#include "app/ui/form_plugin.h"

struct AlgorithmData;
class QLabel;
class TEquaForm;

struct Data1 {
    int32_t OnTop = 1;  // 1 when the window stays on top of the others
};
static_assert(sizeof(Data1) == 4);

using TEqualizerState = TStateDataPlus<hserialplus<Data1>>;

class TEqualizerIface : public virtual TPluginIface {
public:
    // Binds the window, the settings record and the status line's small
    // picture (which then shows a copy of the curve after every change), makes
    // closing the window commit it, then shows the state in the window.
    virtual void Attach(AlgorithmData* settings, QLabel* small_picture, TEquaForm* form) = 0;
};

class TEqualizerPlugin : public TFormPlugin, public TEqualizerIface {
public:
    TEqualizerPlugin();
    ~TEqualizerPlugin() override;

    void Attach(AlgorithmData* settings, QLabel* small_picture, TEquaForm* form) override;
    // Nothing while the window is shown; otherwise the curve from the
    // settings, drawn, and the on-top style from the state.
    void StateToForm() override;
    // The curve into the settings (a coefficient outside 0..1000 throws and
    // changes nothing), the on-top style into the state.
    void FormToState() override;

    Data1& StateData();

private:
    TEquaForm* EquaForm() const;

    AlgorithmData* settings_ = nullptr;  // not owned
};

TEqualizerIface& GetEqualizerPlugin();
