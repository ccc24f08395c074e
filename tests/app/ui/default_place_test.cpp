/*
 * Checks NextDefaultPlace, which picks where a new window opens in a workspace. Without a previous
 * window it answers the top left. Otherwise it moves one step right and down from the previous
 * place if the window fits wholly inside the workspace there, and goes back to the top left if
 * not.
 */
#include "app/ui/default_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(DefaultPlace, EachNewWindowOpensAStepOnAndBackAtTheTopLeftWhereItWouldNotFitWhole) {
    const QSize midi(458, 132);
    const QSize wave(640, 408);
    const QSize area(866, 413);  // the first-sized main window's workspace
    const int step = 28;
    const struct {
        const char* what;
        std::optional<QPoint> previous;
        QSize size;
        QSize area;
        QPoint place;
    } cases[] = {
        {"the first window", std::nullopt, midi, area, {0, 0}},
        {"the first window, larger than the workspace", std::nullopt, {1000, 900}, area, {0, 0}},
        {"a step on from the one before", QPoint(0, 0), midi, area, {28, 28}},
        {"from wherever the one before opened", QPoint(56, 56), midi, area, {84, 84}},
        {"touching the bottom edge still fits", QPoint(253, 253), midi, area, {281, 281}},
        {"one pixel past the bottom: back at the top left", QPoint(254, 254), midi, area, {0, 0}},
        {"touching the right edge still fits", QPoint(0, 0), {838, 100}, area, {28, 28}},
        {"one pixel past the right edge: back at the top left", QPoint(0, 0), {839, 100}, area, {0, 0}},
        {"a wave window after a MIDI window at the top left", QPoint(0, 0), wave, area, {0, 0}},
        {"a wave window in a taller workspace", QPoint(0, 0), wave, {900, 483}, {28, 28}},
        {"larger than the workspace", QPoint(0, 0), {1000, 900}, area, {0, 0}},
        {"no workspace at all", QPoint(0, 0), midi, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(NextDefaultPlace(c.previous, c.size, c.area, step), c.place) << c.what;
}

TEST(DefaultPlace, SuccessiveWindowsCascadeDownTheWorkspaceAndStartAgainAtTheTopLeft) {
    const struct {
        const char* what;
        std::vector<QSize> sizes;
        QSize area;
        std::vector<QPoint> places;
    } cases[] = {
        {"MIDI windows in the first-sized workspace", std::vector<QSize>(12, QSize(458, 132)), {866, 413},
         {{0, 0}, {28, 28}, {56, 56}, {84, 84}, {112, 112}, {140, 140}, {168, 168}, {196, 196}, {224, 224},
          {252, 252}, {280, 280}, {0, 0}}},
        {"a MIDI and a GS window, then a wave window", {{458, 132}, {458, 132}, {640, 408}}, {866, 413},
         {{0, 0}, {28, 28}, {0, 0}}},
        {"after a wrap the cascade goes on from the top left", {{458, 132}, {640, 380}, {640, 380}, {458, 132}},
         {866, 413}, {{0, 0}, {28, 28}, {0, 0}, {28, 28}}},
        {"a wide window in a narrow workspace", {{300, 100}, {300, 100}, {300, 100}}, {350, 400},
         {{0, 0}, {28, 28}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<QPoint> previous;
        std::vector<QPoint> places;
        // Each answer becomes the previous place for the next window. Twelve MIDI windows wrap on
        // the twelfth because 308 + 132 = 440 exceeds 413. At 350 wide the third window would end
        // at 56 + 300 = 356.
        for (const QSize size : c.sizes) places.push_back(*(previous = NextDefaultPlace(previous, size, c.area, 28)));
        EXPECT_EQ(places, c.places);
    }
}
