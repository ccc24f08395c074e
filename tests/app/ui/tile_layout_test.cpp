/*
 * Tests three ways of placing windows in an area: TileInGrid, TileInRows and CascadeByCaptions.
 * Each case names windows that either keep their size or may shrink to a least size, an area, and
 * the rectangles expected in the windows' order, or none where the tiling cannot hold them all.
 * The row tests also check that every place lies inside the area and that no two overlap. The
 * cascade tests check that no window in front covers the caption of one behind it.
 */
#include "app/ui/tile_layout.h"

#include <gtest/gtest.h>

namespace {

// A fixed window gives its size as its least size too and true as the third field, while a
// sizeable one passes false.
TiledWindow fixedWindow(QSize size) { return {size, size, true}; }
TiledWindow sizeableWindow(QSize size, QSize least) { return {size, least, false}; }

struct TileCase {
    const char* what;
    std::vector<TiledWindow> windows;
    QSize area;
    std::optional<std::vector<QRect>> places;  // none: they do not fit so
};

}  // namespace

TEST(TileLayout, TilesInTheSquarestGridWhoseCellsHoldEveryWindowOrNone) {
    const QSize midi(458, 132);
    // Worked cases: 801 by 401 split into two columns and two rows gives cells 400 and 401 wide
    // and 200 and 201 high. At 866 wide, two columns give 433, which is under 458, so three MIDI
    // windows take one column, with rows starting at 0, 137 and 274 of 413. Six of them would need
    // 792 high in one column, so none fits.
    const TileCase cases[] = {
        {"none", {}, {800, 400}, std::vector<QRect>{}},
        {"one sizeable window fills the area", {sizeableWindow({300, 200}, {100, 100})}, {800, 400},
         std::vector<QRect>{{0, 0, 800, 400}}},
        {"three sizeable: two columns, the last row's cell as high as the rest",
         {sizeableWindow({1, 1}, {50, 50}), sizeableWindow({1, 1}, {50, 50}), sizeableWindow({1, 1}, {50, 50})},
         {801, 401},
         std::vector<QRect>{{0, 0, 400, 200}, {400, 0, 401, 200}, {0, 200, 400, 201}}},
        {"fixed windows keep their size at their cells' corners",
         {fixedWindow(midi), fixedWindow(midi), fixedWindow({458, 300})}, {1000, 700},
         std::vector<QRect>{{0, 0, 458, 132}, {500, 0, 458, 132}, {0, 350, 458, 300}}},
        {"too narrow for two columns: one column",
         {fixedWindow(midi), fixedWindow(midi), fixedWindow(midi)}, {866, 413},
         std::vector<QRect>{{0, 0, 458, 132}, {0, 137, 458, 132}, {0, 274, 458, 132}}},
        {"six MIDI windows in the default workspace do not fit", std::vector<TiledWindow>(6, fixedWindow(midi)),
         {866, 413}, std::nullopt},
        {"a sizeable window above its least size only", {sizeableWindow({640, 408}, {200, 250}), fixedWindow(midi)},
         {866, 413}, std::nullopt},
        {"a fixed window larger than the area", {fixedWindow({900, 100})}, {866, 413}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TileInGrid(c.windows, c.area), c.places) << c.what;
}

TEST(TileLayout, TilesInRowsOfTheirOwnHeightsWhereNoGridHoldsThem) {
    // The windows of a recording and its recognition, as the default main
    // window holds them: MIDI and GS windows of fixed size, the wave window
    // down to its least frame.
    const TiledWindow midi = fixedWindow({458, 132});
    const TiledWindow gs = fixedWindow({458, 132});
    const TiledWindow wave = sizeableWindow({640, 408}, {168, 192});
    const QSize defaultArea(871, 413);  // 871 x 530
    const QSize tallerArea(900, 483);   // 900 x 600
    const TiledWindow wide = fixedWindow({500, 100});
    const TiledWindow half = fixedWindow({250, 100});
    std::vector<TiledWindow> many{fixedWindow({100, 50})};
    for (int i = 0; i < 4; ++i) {
        many.push_back(fixedWindow({100, 10}));
        many.push_back(fixedWindow({100, 50}));
    }
    // Traced: MIDI sits at the top left, GS below it at 132, and the wave window beside GS takes
    // 871 - 458 = 413 by 413 - 132 = 281; in the 900 by 483 area that becomes 442 by 351. With
    // nine windows the list's order needs five rows of 50, 250 high, while highest first pairs the
    // five 50-high windows, then the last of them with a 10-high one, giving rows of 50, 50, 50,
    // 10 and 10, which is 170.
    const TileCase cases[] = {
        {"none", {}, defaultArea, std::vector<QRect>{}},
        // The wave window takes the room left beside the GS window and below the MIDI one.
        {"MIDI in front, then GS and wave", {midi, gs, wave}, defaultArea,
         std::vector<QRect>{{0, 0, 458, 132}, {0, 132, 458, 132}, {458, 132, 413, 281}}},
        {"in the taller area the wave window grows", {midi, gs, wave}, tallerArea,
         std::vector<QRect>{{0, 0, 458, 132}, {0, 132, 458, 132}, {458, 132, 442, 351}}},
        {"the wave window in front", {wave, midi, gs}, defaultArea,
         std::vector<QRect>{{0, 0, 413, 281}, {413, 0, 458, 132}, {0, 281, 458, 132}}},
        {"GS in front", {gs, wave, midi}, tallerArea,
         std::vector<QRect>{{0, 0, 458, 132}, {458, 0, 442, 351}, {0, 351, 458, 132}}},
        {"two MIDI and two GS windows do not fit the default area", {midi, gs, midi, gs}, defaultArea, std::nullopt},
        {"nor the taller one", {midi, gs, midi, gs}, tallerArea, std::nullopt},
        {"nor with a wave window", {wave, midi, gs, midi, gs}, tallerArea, std::nullopt},
        // The list's order needs three rows; the two halves side by side need two. The room
        // left over is shared as gaps where no window grows.
        {"another order where the list's does not fit", {half, wide, half}, {520, 250},
         std::vector<QRect>{{0, 0, 250, 100}, {0, 125, 500, 100}, {260, 0, 250, 100}}},
        {"a window wider than the area", {fixedWindow({900, 100})}, defaultArea, std::nullopt},
        // Of more than eight windows only the highest first is tried after the list's order.
        {"nine windows: the highest first", many, {200, 170},
         std::vector<QRect>{{0, 0, 100, 50}, {100, 100, 100, 10}, {100, 0, 100, 50}, {0, 150, 100, 10},
                            {0, 50, 100, 50}, {100, 150, 100, 10}, {100, 50, 100, 50}, {0, 160, 100, 10},
                            {0, 100, 100, 50}}},
        {"nine windows too high in any order", many, {200, 169}, std::nullopt},
    };
    // For half, wide, half in 520 by 250, the list's order leaves wide alone in its row, making
    // three rows of 100. With the halves side by side there is room to spare, so the expected
    // places show the second row at 125 and the second half at 260 instead of 100 and 250.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto places = TileInRows(c.windows, c.area);
        EXPECT_EQ(places, c.places);
        if (!places) continue;
        for (size_t i = 0; i < places->size(); ++i) {
            EXPECT_TRUE(QRect(QPoint(0, 0), c.area).contains((*places)[i])) << i;
            for (size_t j = i + 1; j < places->size(); ++j) EXPECT_FALSE((*places)[i].intersects((*places)[j])) << i << " over " << j;
        }
    }
}

TEST(TileLayout, CascadesEachWindowACaptionDownAndRightWhateverTheAreasSize) {
    const QSize midi(458, 132);
    const TiledWindow wave = sizeableWindow({640, 408}, {200, 150});
    const struct {
        const char* what;
        std::vector<TiledWindow> windows;
        QSize area;
        std::vector<QRect> places;
    } cases[] = {
        {"each one step down and right", std::vector<TiledWindow>(3, fixedWindow(midi)), {866, 413},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {48, 48, 458, 132}}},
        {"past the bottom: on down, for the scroll bars", std::vector<TiledWindow>(3, fixedWindow(midi)), {866, 170},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {48, 48, 458, 132}}},
        {"past the right edge: on to the right", std::vector<TiledWindow>(3, fixedWindow(midi)), {490, 413},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {48, 48, 458, 132}}},
        {"a sizeable window larger than the area shrinks to it, to its least size at most",
         {sizeableWindow({1000, 900}, {100, 500})}, {866, 413}, {{0, 0, 866, 500}}},
        {"a sizeable window in front shrinks to the room left from its place",
         {fixedWindow(midi), fixedWindow(midi), wave}, {500, 227},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {48, 48, 452, 179}}},
        {"a sizeable window behind a small workspace keeps its least size",
         {wave, fixedWindow(midi), fixedWindow(midi)}, {500, 127},
         {{0, 0, 500, 150}, {24, 24, 458, 132}, {48, 48, 458, 132}}},
        {"no workspace at all", {fixedWindow({640, 408}), wave}, {0, 0}, {{0, 0, 640, 408}, {24, 24, 200, 150}}},
    };
    // Traced: the wave window third in 500 by 227 sits at 48, 48 with 452 by 179 left. First in
    // 500 by 127, it has only 127 high left, under its least 150, so it keeps 150. In a 0 by 0
    // area it keeps its least 200 by 150.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> places = CascadeByCaptions(c.windows, c.area, 24);
        EXPECT_EQ(places, c.places);
        // Every caption behind stays uncovered by the windows in front.
        for (size_t back = 0; back < places.size(); ++back)
            for (size_t front = back + 1; front < places.size(); ++front) {
                // The caption is the top 24 rows of the window behind. A window in front that
                // starts 24 lower only touches it, which QRect::intersects does not count.
                const QRect caption(places[back].topLeft(), QSize(places[back].width(), 24));
                EXPECT_FALSE(caption.intersects(places[front])) << back << " under " << front;
            }
    }
}
