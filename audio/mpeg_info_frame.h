// The header frame an encoder puts in front of MPEG audio: a Layer III
// frame that holds no sound, only a description of the stream. Its
// side-information area carries a "Xing" or "Info" tag (or, 32 bytes into
// the frame, a "VBRI" tag). LAME and the encoders built on it follow the
// Xing tag with a LAME tag that gives the encoder's delay and padding: the
// samples it put before and after the source's own.
//
// A pure function over the bytes of one frame. Used by the frame index.
#pragma once

#include <cstdint>

struct TMpegInfoFrame {
    bool frameCountKnown = false;  // a Xing or Info tag counted the frames
    uint32_t frameCount = 0;       // audio frames that follow the header frame
    bool gapKnown = false;    // a LAME tag gave delay and padding
    uint32_t encoderDelay = 0;    // samples per channel before the source's first
    uint32_t encoderPadding = 0;  // samples per channel after the source's last
};

// True when `frame` (`bytes` long, its 4 header bytes included) is such a
// header frame; `info` then holds what its tags say.
bool ReadMpegInfoFrame(const uint8_t* frame, uint32_t bytes, TMpegInfoFrame& info);
