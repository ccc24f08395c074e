/*
 * Calls each builder only for its side effect, ignoring the returned tables.
 */
#include "engine/process_init_tables.h"

#include "engine/pitch_fft_tables.h"
#include "engine/pitch_sensors_bank.h"

void process_init_tables() {
    fft_tables();
    sensors_standard_bank();
}
