/*
 * Turns an hfguess into a picture and into its length and time-tick text. The picture has one
 * column per horizontal pixel and one row per semitone band. Each column samples one frame, and
 * each cell's shade is its level measured against the highest level among the frames read.
 */
#include "app/windows/gs_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ui/canvas.h"
#include "engine/hfguess.h"

namespace {

constexpr int64_t samples_per_second = 22050;

ui::Colour cellColour(int32_t level, int32_t highest) {
    // The highest level gives brightness 999 and 0xFE00, a level 1000 below it gives 799 and
    // 0xCB00, and one 4995 or more below gives 0.
    int32_t brightness = (level - highest) / 5 + 999;
    if (brightness < 0) brightness = 0;
    return (static_cast<uint32_t>(brightness) * 65280u / 1000u) & 0xff00u;
}

// The highest level of the frames held.
int32_t highestLevel(const hfguess& gs, int32_t frames) {
    int32_t highest = -32000;
    for (int32_t f = 0; f < frames; ++f)
        for (int16_t level : gs.frame(f).level) highest = std::max<int32_t>(highest, level);
    return highest;
}

}  // namespace

QImage BuildGSPicture(const hfguess& gs) {
    QImage picture(gs_picture_width, gs_picture_height, QImage::Format_RGB32);
    picture.fill(ui::toQRgb(0));
    // Only the frames the array holds are read, whatever the count says.
    const int32_t frames = gs.frames ? std::min(gs.count, gs.frames->count()) : 0;
    if (frames <= 0) return picture;
    const int32_t highest = highestLevel(gs, frames);
    for (int x = 0; x < gs_picture_width; ++x) {
        // Column x takes frame frames*x/width, so frames repeat when there are fewer frames than
        // columns and some are skipped when there are more.
        const auto f = static_cast<int32_t>(static_cast<int64_t>(frames) * x / gs_picture_width);
        const hguess& frame = gs.frame(f);
        for (int row = 0; row < gs_picture_height; ++row) {
            // Row 0, the top of the picture, shows the highest band.
            const int32_t level = frame.level[semitone_bands - 1 - row];
            picture.setPixel(x, row, ui::toQRgb(cellColour(level, highest)));
        }
    }
    return picture;
}

QString GSTimeTickText(const hfguess& gs) {
    // With count 1000 and step 441 the length is 20 s and the tick 20 ms; with step 256 the tick
    // of about 11.6 ms rounds up to 12, while seconds are cut down.
    const int64_t seconds = static_cast<int64_t>(gs.count) * gs.step / samples_per_second;
    const auto tick = static_cast<int64_t>(std::ceil(gs.step * 1000.0 / samples_per_second));
    return QStringLiteral("Length: %1 s   Time Tick: %2 ms").arg(seconds).arg(tick);
}
