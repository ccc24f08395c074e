#include "app/store/algorithm_settings_store.h"

#include "app/store/kuvo_reg.h"
#include "engine/algorithm_data.h"

namespace {
constexpr char settings_value[] = "Settings";
}

int32_t LoadAlgorithmSettings(TKuvoReg& reg, AlgorithmData& settings) {
    auto blob = settings.to_blob();
    const int32_t result = reg.ReadBinary(settings_value, blob.data(), static_cast<int32_t>(blob.size()));
    if (result == 0) {
        settings.set_defaults();
        return 0;
    }
    // A missing value leaves the record; a stored one is checked before the
    // recognition ever sees it.
    if (reg.HasValue(settings_value)) {
        AlgorithmData copy;
        copy.load_blob(blob.data());
        settings = copy;
    }
    return result;
}

int32_t SaveAlgorithmSettings(TKuvoReg& reg, const AlgorithmData& settings) {
    const auto blob = settings.to_blob();
    return reg.WriteBinary(settings_value, blob.data(), static_cast<int32_t>(blob.size()));
}
