/*
 * Tests of TKuvoPlay over a window registry: four slots, a timer that runs only while a slot is
 * used and ticks every 50, and one WM_PLAYTICK per used slot per tick.
 */
#include "app/player/kuvo_play.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <vector>

#include "../ui/notice_receiver.h"

namespace {

class KuvoPlayTest : public ::testing::Test {
protected:
    ui::WindowRegistry windows_;
    TKuvoPlay ticker_{windows_};
};

}  // namespace

TEST_F(KuvoPlayTest, StartsWithAllSlotsFreeAndTheTimerOff) {
    EXPECT_EQ(ticker_.Count(), 0);
    EXPECT_FALSE(ticker_.TimerRunning());
    EXPECT_EQ(ticker_.objectName(), QStringLiteral("KuvoPlay"));
}

TEST_F(KuvoPlayTest, TheFifthRegistrationIsRefused) {
    // Ids 1 to 4 have no receivers in the registry; registering does not need one.
    for (NotifyWindow window = 1; window <= 4; ++window) EXPECT_TRUE(ticker_.RegisterWindow(window)) << window;
    EXPECT_FALSE(ticker_.RegisterWindow(5));
    EXPECT_EQ(ticker_.Count(), 4);
}

TEST_F(KuvoPlayTest, TheTimerRunsExactlyWhileAWindowIsRegistered) {
    EXPECT_FALSE(ticker_.UnregisterWindow(7));  // nothing registered
    EXPECT_TRUE(ticker_.RegisterWindow(7));
    EXPECT_TRUE(ticker_.TimerRunning());
    EXPECT_TRUE(ticker_.RegisterWindow(8));
    EXPECT_FALSE(ticker_.UnregisterWindow(9));  // never registered
    EXPECT_TRUE(ticker_.UnregisterWindow(7));
    EXPECT_TRUE(ticker_.TimerRunning());
    EXPECT_TRUE(ticker_.UnregisterWindow(8));
    EXPECT_FALSE(ticker_.TimerRunning());
    EXPECT_EQ(ticker_.Count(), 0);
}

TEST_F(KuvoPlayTest, EachSlotInUseGetsATickAndAClosedWindowNone) {
    NoticeReceiver twice;
    auto gone = std::make_unique<NoticeReceiver>();
    const NotifyWindow twiceId = windows_.add(&twice);
    const NotifyWindow goneId = windows_.add(gone.get());
    ASSERT_TRUE(ticker_.RegisterWindow(twiceId));
    ASSERT_TRUE(ticker_.RegisterWindow(goneId));
    // The same window takes a second slot, so it gets two ticks per round.
    ASSERT_TRUE(ticker_.RegisterWindow(twiceId));
    // gone keeps its slot while its receiver is destroyed; its tick must reach nothing.
    gone.reset();
    ticker_.Timer1Timer();
    // Ticks are posted Qt events, delivered only once the posted events are sent.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(twice.received.size(), 2u);
    for (const PostedMessage& tick : twice.received) {
        EXPECT_EQ(tick.window, twiceId);
        EXPECT_EQ(tick.message, WM_PLAYTICK);
        EXPECT_EQ(tick.wParam, reinterpret_cast<uintptr_t>(&ticker_));
        EXPECT_EQ(tick.lParam, 0u);
    }
    // Unregister frees one of twiceId's two slots, leaving one tick per round.
    EXPECT_TRUE(ticker_.UnregisterWindow(twiceId));
    twice.received.clear();
    ticker_.Timer1Timer();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(twice.received.size(), 1u);
}

TEST_F(KuvoPlayTest, TicksEveryFiftyMilliseconds) {
    ASSERT_TRUE(ticker_.RegisterWindow(1));
    EXPECT_TRUE(ticker_.TimerRunning());
    EXPECT_EQ(ticker_.Interval(), 50);
}
