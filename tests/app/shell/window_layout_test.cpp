/*
 * Tests ArrangeAroundWave, which places the wave window above and the other document windows in
 * rows below it. Its input is the client size, the tool bar and status bar heights, the count of
 * document windows, the sizes of the windows to place and the wave window's least size. It returns
 * the wave window's rectangle and a top-left point for each placed window. The rows are counted
 * from all the other document windows, not only from those placed. Each row after the first steps
 * right by an even share of the spare width, and down by an even share of the spare height, at
 * least 20.
 */
#include "app/shell/window_layout.h"

#include <gtest/gtest.h>

namespace {

// documentWindows counts the wave window too. The expected points are in the order of placed, and
// the list's last window takes the top left place.
struct LayoutCase {
    const char* what;
    QSize client;
    int documentWindows;
    std::vector<QSize> placed;
    QRect wave;
    std::vector<QPoint> expected;
};

constexpr int kToolBar = 68;
constexpr int kStatus = 20;

std::vector<QSize> sizes(int count, QSize size) { return std::vector<QSize>(static_cast<size_t>(count), size); }

}  // namespace

// Case one traced: five windows of 300 fit two to a row, at x 0 and 301. That makes three rows, so
// the step right is 193 / 2 = 96, and the step down is (253 - 2 - 101) / 2 = 75. With tall windows
// of 240, the step down would be 5, so it becomes 20.
TEST(WindowLayout, PutsTheWaveWindowAboveAndTheOthersInShiftedRowsBelow) {
    // 800 x 600: height 600 - 68 - 20 - 5 = 507, the upper half 253, the width 795.
    const LayoutCase cases[] = {
        {"five windows, two a row: three rows, each shifted right by (795 - 602) / 2",
         {800, 600}, 6, sizes(5, {300, 100}), {0, 0, 795, 253},
         {{192, 403}, {397, 328}, {96, 328}, {301, 253}, {0, 253}}},
        {"one row: no shift", {1000, 600}, 3, sizes(2, {300, 100}), {0, 0, 995, 253}, {{301, 253}, {0, 253}}},
        {"tall windows: a row steps down 20 at least",
         {800, 600}, 6, sizes(5, {300, 240}), {0, 0, 795, 253},
         {{192, 293}, {397, 273}, {96, 273}, {301, 253}, {0, 253}}},
        {"a window wider than the workspace: one a row", {200, 600}, 3, sizes(2, {300, 100}), {0, 0, 195, 253},
         {{-106, 403}, {0, 253}}},
        {"the last window of the list fixes the grid for all", {800, 600}, 3, {{700, 50}, {300, 100}},
         {0, 0, 795, 253}, {{301, 253}, {0, 253}}},
        {"the wave window alone", {800, 600}, 1, {}, {0, 0, 795, 253}, {}},
        {"no room under the bars: height 1", {800, 50}, 1, {}, {0, 0, 795, 0}, {}},
    };
    for (const LayoutCase& c : cases) {
        const WindowLayout layout = ArrangeAroundWave({c.client, kToolBar, kStatus, c.documentWindows, c.placed, {}});
        EXPECT_EQ(layout.wave, c.wave) << c.what;
        EXPECT_EQ(layout.placed, c.expected) << c.what;
    }
}

// The rows are counted from all four other windows, giving two rows, even though only two of them
// are placed.
TEST(WindowLayout, CountsEveryDocumentWindowBesideTheWaveWindowForTheRows) {
    // Four other document windows of which two are placed: two rows of two.
    const WindowLayout layout = ArrangeAroundWave({{800, 600}, kToolBar, kStatus, 5, sizes(2, {300, 100}), {}});
    EXPECT_EQ(layout.placed, (std::vector<QPoint>{{301, 253}, {0, 253}}));
    const WindowLayout three = ArrangeAroundWave({{800, 600}, kToolBar, kStatus, 5, sizes(3, {300, 100}), {}});
    // (253 - 2 - 101) / 1 down, (795 - 602) / 1 right.
    EXPECT_EQ(three.placed, (std::vector<QPoint>{{193, 403}, {301, 253}, {0, 253}}));
}

// The rows use the workspace's width even when the wave window is widened. With a width of 145,
// the second row moves by 145 - 301 = -156. The rows begin at the bottom of the wave window, at
// 160 instead of the half-height.
TEST(WindowLayout, TheWaveWindowKeepsItsLeastFrameAndTheRowsStartBelowIt) {
    const struct {
        const char* what;
        QSize client;
        QSize waveLeast;
        QRect wave;
        std::vector<QPoint> expected;
    } cases[] = {
        // 500 x 325: height 325 - 68 - 20 - 5 = 232, the upper half 116; one
        // window a row, the second shifted right by (495 - 301) / 1.
        {"a small main window: the wave window at its least height, the rows below it", {500, 325}, {200, 160},
         {0, 0, 495, 160}, {{194, 180}, {0, 160}}},
        {"narrower than the wave window's least width", {150, 600}, {200, 160}, {0, 0, 200, 253},
         {{-156, 403}, {0, 253}}},
        {"no room under the bars", {800, 50}, {200, 160}, {0, 0, 795, 160}, {{301, 160}, {0, 160}}},
        {"the upper half holds it: as without a least size", {800, 600}, {200, 160}, {0, 0, 795, 253},
         {{301, 253}, {0, 253}}},
    };
    for (const auto& c : cases) {
        const WindowLayout layout = ArrangeAroundWave({c.client, kToolBar, kStatus, 3, sizes(2, {300, 100}), c.waveLeast});
        EXPECT_EQ(layout.wave, c.wave) << c.what;
        EXPECT_EQ(layout.placed, c.expected) << c.what;
    }
}
