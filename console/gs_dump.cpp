/*
 * Writes GS pitch frames as a text table. write_dat hands write_dump to write_staged and turns a
 * failure into a thrown message; write_dump moves the frame array's cursor from 0, one hguess at a
 * time, and reads each frame's start and levels.
 */
#include "console/gs_dump.h"

#include <algorithm>
#include <cstdio>

#include "engine/document_file.h"
#include "engine/hfguess.h"
#include "engine/staged_file.h"

namespace {

bool write_dump(hfguess& gs, const char* path) {
    unique_file file(std::fopen(path, "w"));
    if (!file) return false;
    std::FILE* out = file.get();

    std::fputs("0        ", out);
    for (int band = 1; band <= semitone_bands; ++band) std::fprintf(out, "%4d ", band);
    std::fputc('\n', out);

    if (gs.frames) {
        gs.frames->set_pos(0);
        // The smaller of the two counts is used, so a count of 500 over 480 stored frames writes
        // 480 lines.
        const int32_t frames = std::min(gs.count, gs.frames->count());
        for (int32_t i = 0; i < frames; ++i) {
            const hguess& frame = gs.frame(i);
            std::fprintf(out, "%8f ", static_cast<double>(frame.start) / 22050.0);
            for (int band = 0; band < semitone_bands; ++band) std::fprintf(out, "%4d ", frame.level[band]);
            std::fputc('\n', out);
            gs.frames->set_pos(gs.frames->pos() + static_cast<int32_t>(sizeof(hguess)));
            // The first stream error ends the loop, and the close that follows gives the result.
            if (std::ferror(out)) break;
        }
    }
    return close_written_file(std::move(file)) == 0;
}

}  // namespace

void write_dat(hfguess& gs, const char* name) {
    if (!write_staged(name, [&gs](const char* path) { return write_dump(gs, path); }))
        throw "Can't write to .DAT file";
}
