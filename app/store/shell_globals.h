// The store's process-wide objects: the options record, the recognition
// settings, the registry access object and the plugin store, made in that
// order before any window and destroyed after the last one.
// GUI thread only.
#pragma once

#include "app/store/gen_data.h"
#include "app/store/kuvo_reg.h"
#include "app/store/plugin_store.h"
#include "engine/algorithm_data.h"

// GetGenData is declared in gen_data.h.
AlgorithmData& GetAlgorithmData();

extern TKuvoReg TheKuvoReg;
extern TPluginDataWriter PluginStore;
