/*
 * Checks PlaceOnDesktop, which takes a stored window rectangle and the screens' rectangles and
 * returns the top-left corner to use, or nothing to refuse the place. The expected results keep
 * the size and shift the window left or up until it fits the screen holding its corner. They
 * refuse a window larger than that screen, a corner off every screen or fewer than 32 pixels
 * inside its right edge, an empty screen list and a zero size.
 */
#include "app/shell/window_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

TEST(WindowPlace, AStoredPlaceIsMovedInsideTheScreenThatShowsItsCornerOrRefused) {
    const QList<QRect> one{QRect(0, 0, 1280, 1024)};
    // A second screen to the right of a first one with a panel along its top.
    const QList<QRect> two{QRect(0, 30, 1280, 994), QRect(1280, 0, 1920, 1080)};
    // `taken` is the expected corner, or nullopt for a refusal; `what` names the case in a
    // failure's message.
    const struct {
        const char* what;
        QRect place;
        QList<QRect> screens;
        std::optional<QPoint> taken;
    } cases[] = {
        {"the default place", QRect(123, 77, 871, 540), one, QPoint(123, 77)},
        {"the whole screen", QRect(0, 0, 1280, 1024), one, QPoint(0, 0)},
        {"wider than the screen", QRect(0, 0, 1281, 500), one, std::nullopt},
        {"taller than the screen", QRect(0, 0, 500, 1025), one, std::nullopt},
        {"the largest size a value holds", QRect(0, 0, INT_MAX, INT_MAX), one, std::nullopt},
        {"32767 square", QRect(0, 0, 0x7fff, 0x7fff), one, std::nullopt},
        {"partly off to the right, the corner on screen: moved left", QRect(1000, 100, 871, 540), one, QPoint(1280 - 871, 100)},
        {"the corner just on screen: moved up and left", QRect(1280 - 32, 1024 - 32, 400, 300), one, QPoint(880, 724)},
        {"the corner one pixel past the right edge", QRect(1280 - 31, 100, 400, 300), one, std::nullopt},
        {"left of the desktop", QRect(-500, 100, 400, 300), one, std::nullopt},
        {"above the desktop", QRect(100, -1, 400, 300), one, std::nullopt},
        {"far outside", QRect(-30000, -30000, 400, 300), one, std::nullopt},
        {"under the first screen's panel", QRect(100, 10, 400, 300), two, std::nullopt},
        {"on the second screen, past its right edge", QRect(1500, 10, 1900, 1000), two, QPoint(1300, 10)},
        {"too wide for the first screen, on it", QRect(0, 100, 1900, 500), two, std::nullopt},
        {"a small window fits with its corner alone", QRect(0, 30, 10, 10), two, QPoint(0, 30)},
        {"no screen at all", QRect(0, 0, 400, 300), {}, std::nullopt},
        {"no size", QRect(0, 0, 0, 0), one, std::nullopt},
    };
    // For the second screen's case, 1500 + 1900 runs past 1280 + 1920 = 3200, so x becomes 3200 -
    // 1900 = 1300 and y stays 10.
    for (const auto& c : cases) EXPECT_EQ(PlaceOnDesktop(c.place, c.screens), c.taken) << c.what;
}
