// alsa-lib prints its own errors on standard error unless told otherwise;
// library code of ours never prints, so every user of ALSA calls this first.
#pragma once

// Installs a handler that drops alsa-lib's messages, once per process.
void SilenceAlsaErrors();
