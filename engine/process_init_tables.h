// Start-up of the engine: builds its read-only tables (the FFT tables, then
// the Sensors design) at once rather than at the first analysis that needs
// them. Optional: each table is also built on its first use, on any thread;
// a program calls it at start so that its first conversion does not wait.
#pragma once

void process_init_tables();
