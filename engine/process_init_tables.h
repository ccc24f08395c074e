// Start-up of the engine: the FFT tables, then the Sensors resonator bank.
// Each program calls it once before its first conversion.
#pragma once

void process_init_tables();
