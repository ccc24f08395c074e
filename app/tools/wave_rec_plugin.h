// The wave recorder's plugin: its state "Wave Recording Data" (device, format
// and whether recordings go to temporary files) and the binding of its dialog.
//
// One process-wide instance, reached through GetWaveRecPlugin. GUI thread only.
#pragma once

#include <cstdint>

#include "app/ui/form_plugin.h"

class TWaveRecForm;

struct Data2 {
    int32_t DeviceIndex = 0;  // 0 "Wave Mapper", i the input device i - 1
    int32_t BitsPerSample = 16;
    int32_t SamplesPerSecond = 22050;
    int32_t Channels = 1;
    uint8_t RecordToTemp = 1;  // 1 temporary files, 0 ask for a file
    uint8_t Reserved[3] = {};
};
static_assert(sizeof(Data2) == 20);

using TWaveRecState = TStateDataPlus<hserialplus<Data2>>;

class TWaveRecIface : public virtual TPluginIface {
public:
    virtual void AttachForm(TWaveRecForm* form) = 0;
};

class TWaveRecPlugin : public TFormPlugin, public TWaveRecIface {
public:
    TWaveRecPlugin();
    ~TWaveRecPlugin() override;

    void AttachForm(TWaveRecForm* form) override;
    // Device, rate (by the list's choice), channels and bits from the dialog;
    // the temporary-files flag stays (the options dialog sets it).
    void FormToState() override;
    // Device, temporary-files flag, rate (a rate not in the list leaves the
    // choice), channels and bits into the dialog.
    void StateToForm() override;

    Data2& StateData();

private:
    TWaveRecForm* RecForm() const;
};

TWaveRecIface& GetWaveRecPlugin();
