// The hardware parameters that the wave devices set on an ALSA PCM:
// interleaved frames of one format, and a ring negotiated as ALSA's own
// player and recorder negotiate theirs. First a period near a quarter of
// the ring, then the ring near 200 ms, each only as far as the device
// allows: a sound server that works in periods of its own (JACK's, through
// `plug`) has no ring of exactly 200 ms and takes the nearest whole number
// of its periods. A format is refused only where the device refuses the
// format itself, never for want of a ring of one size.
//
// Any thread, on a PCM that it alone uses; the PCM is open and not set up.
#pragma once

#include <alsa/asoundlib.h>

// Sets `pcm` up for `format` at `channels` and `rate` Hz; false when the
// device takes no such format. `canPause`: the device pauses by itself.
bool SetAlsaHwParams(snd_pcm_t* pcm, snd_pcm_format_t format, unsigned channels, unsigned rate, bool& canPause);
