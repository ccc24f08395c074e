// The recognition settings dialog's table of fields: for each of the 18
// parameters (index = parameter id) how its control shows a value and what
// value it holds. The pages fill their rows; the dialog fills the controls
// from the record and reads them back in id order. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/algorithm_data.h"

struct SettingsField {
    std::function<void(int32_t value)> show;
    // Nothing when the control holds no value (a radio group without a
    // selected item), so the parameter keeps what it had.
    std::function<std::optional<int32_t>()> read;
};

using SettingsFields = std::array<SettingsField, algorithm_param_count>;
