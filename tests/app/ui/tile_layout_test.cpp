#include "app/ui/tile_layout.h"

#include <gtest/gtest.h>

namespace {

TiledWindow fixedWindow(QSize size) { return {size, size, true}; }
TiledWindow sizeableWindow(QSize size, QSize least) { return {size, least, false}; }

}  // namespace

TEST(TileLayout, TilesInTheSquarestGridWhoseCellsHoldEveryWindowOrNone) {
    const QSize midi(458, 132);
    const struct {
        const char* what;
        std::vector<TiledWindow> windows;
        QSize area;
        std::optional<std::vector<QRect>> places;
    } cases[] = {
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

TEST(TileLayout, CascadesInsideTheAreaStartingAgainAtTheTopLeft) {
    const QSize midi(458, 132);
    const struct {
        const char* what;
        std::vector<TiledWindow> windows;
        QSize area;
        std::vector<QRect> places;
    } cases[] = {
        {"each one step down and right", std::vector<TiledWindow>(3, fixedWindow(midi)), {866, 413},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {48, 48, 458, 132}}},
        {"past the bottom: again from the top", std::vector<TiledWindow>(3, fixedWindow(midi)), {866, 170},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {0, 0, 458, 132}}},
        {"past the right edge: again from the left", std::vector<TiledWindow>(3, fixedWindow(midi)), {490, 413},
         {{0, 0, 458, 132}, {24, 24, 458, 132}, {0, 0, 458, 132}}},
        {"a sizeable window larger than the area shrinks to it, to its least size at most",
         {sizeableWindow({1000, 900}, {100, 500})}, {866, 413}, {{0, 0, 866, 500}}},
    };
    for (const auto& c : cases) EXPECT_EQ(CascadeInside(c.windows, c.area, 24), c.places) << c.what;
}
