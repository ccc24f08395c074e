// The device event and the thread message queue of the wave devices.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/wave/auto_reset_event.h"
#include "platform/wave/thread_message_queue.h"

namespace {

using namespace std::chrono_literals;

// Wait returns false when its timeout passes unset; one Set lets a single Wait through and then
// clears itself, and Reset drops a pending Set.
TEST(AutoResetEvent, ASetWakesOneWaitAndThenClears) {
    AutoResetEvent event;
    EXPECT_FALSE(event.Wait(1ms));
    event.Set();
    EXPECT_TRUE(event.Wait(0ms));
    EXPECT_FALSE(event.Wait(1ms));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(1ms));
    // The setter may run before or after Wait starts; either way Wait must return true well within
    // five seconds.
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(5s));
    setter.join();
}

TEST(ThreadMessageQueue, MessagesComeInOrderUntilQuit) {
    ThreadMessageQueue queue;
    std::thread poster([&] {
        // Posts three data messages with lParam 1, 2 and 3, so the reader can check arrival order.
        for (uintptr_t i = 1; i <= 3; ++i) queue.Post(MM_WIM_DATA, 0, i);
        queue.Post(WM_QUIT, 0, 0);
    });
    ThreadMessage message;
    for (uintptr_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(queue.Get(message));
        EXPECT_EQ(message.lParam, i);
    }
    // The WM_QUIT posted after the data makes Get return false instead of a message.
    EXPECT_FALSE(queue.Get(message));
    poster.join();
}

}  // namespace
