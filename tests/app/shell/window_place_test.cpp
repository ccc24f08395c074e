#include "app/shell/window_place.h"

#include <gtest/gtest.h>

#include <climits>

TEST(WindowPlace, AStoredPlaceIsUsedOnlyWhereTheDesktopCanShowAndReachIt) {
    const QList<QRect> one{QRect(0, 0, 1280, 1024)};
    // A second screen to the right of a first one with a panel along its top.
    const QList<QRect> two{QRect(0, 30, 1280, 994), QRect(1280, 0, 1920, 1080)};
    const struct {
        const char* what;
        QRect place;
        QList<QRect> screens;
        bool fits;
    } cases[] = {
        {"the default place", QRect(123, 77, 871, 540), one, true},
        {"the whole screen", QRect(0, 0, 1280, 1024), one, true},
        {"wider than the screen", QRect(0, 0, 1281, 500), one, false},
        {"taller than the screen", QRect(0, 0, 500, 1025), one, false},
        {"the largest size a value holds", QRect(0, 0, INT_MAX, INT_MAX), one, false},
        {"32767 square", QRect(0, 0, 0x7fff, 0x7fff), one, false},
        {"partly off to the right, the corner on screen", QRect(1000, 100, 871, 540), one, true},
        {"the corner just on screen", QRect(1280 - 32, 1024 - 32, 400, 300), one, true},
        {"the corner one pixel past the right edge", QRect(1280 - 31, 100, 400, 300), one, false},
        {"left of the desktop", QRect(-500, 100, 400, 300), one, false},
        {"above the desktop", QRect(100, -1, 400, 300), one, false},
        {"far outside", QRect(-30000, -30000, 400, 300), one, false},
        {"under the first screen's panel", QRect(100, 10, 400, 300), two, false},
        {"on the second screen", QRect(1500, 10, 1900, 1000), two, true},
        {"too wide for the first screen, on it", QRect(0, 100, 1900, 500), two, false},
        {"a small window fits with its corner alone", QRect(0, 30, 10, 10), two, true},
        {"no screen at all", QRect(0, 0, 400, 300), {}, false},
        {"no size", QRect(0, 0, 0, 0), one, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceFitsDesktop(c.place, c.screens), c.fits) << c.what;
}
