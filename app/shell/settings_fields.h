// The recognition settings dialog's table of fields: for each of the 18
// parameters (index = parameter id) how its control shows a value and what
// value it holds. The pages fill their rows; the dialog checks that every
// row is filled, then fills the controls from the record and reads them back
// in id order. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/algorithm_data.h"

struct SettingsField {
    std::function<void(int32_t value)> show;
    // Nothing when the control holds no value (a radio group without a
    // selected item), so the parameter keeps what it had.
    std::function<std::optional<int32_t>()> read;
};

using SettingsFields = std::array<SettingsField, algorithm_param_count>;

// Throws std::logic_error naming the first parameter whose row lacks its
// show or its read. The dialog checks its table once the pages have filled
// it, so a page that forgets a row keeps the dialog from being made at all
// instead of failing at every showing.
inline void RequireEverySettingsField(const SettingsFields& fields) {
    for (int32_t id = 0; id < algorithm_param_count; ++id) {
        if (!fields[id].show || !fields[id].read)
            throw std::logic_error("No control of the settings dialog holds parameter " + std::to_string(id));
    }
}
