/*
 * Tests that ui::WindowRegistry gives each added receiver a nonzero id and turns a posted notice
 * into a Qt posted event for it, refusing or dropping notices whose receiver was removed or
 * destroyed. It also tests that ui::NoticePump carries notices put on a NotifyQueue by another
 * thread over to the GUI thread in their order. Notices travel as posted events, so each test
 * delivers them before looking at what a receiver got.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <thread>
#include <vector>

#include "app/ui/notices.h"
#include "notice_receiver.h"

namespace {

// Delivers the events already posted for this thread, since no event loop runs in these tests.
void deliverPosted() { QCoreApplication::sendPostedEvents(); }

}  // namespace

TEST(WindowRegistry, DeliversANoticeToItsLiveWindow) {
    ui::WindowRegistry windows;
    NoticeReceiver receiver;
    const NotifyWindow id = windows.add(&receiver);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(windows.post({id, 2026, 11, 0}));
    deliverPosted();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].message, 2026u);
    EXPECT_EQ(receiver.received[0].wParam, 11u);
}

TEST(WindowRegistry, DropsANoticeToAClosedWindow) {
    ui::WindowRegistry windows;
    auto gone = std::make_unique<NoticeReceiver>();
    NoticeReceiver stays;
    const NotifyWindow goneId = windows.add(gone.get());
    const NotifyWindow removedId = windows.add(&stays);
    windows.remove(removedId);
    EXPECT_FALSE(windows.post({removedId, 2027, 0, 0}));
    EXPECT_TRUE(windows.post({goneId, 2026, 0, 0}));  // on its way when the window goes
    gone.reset();
    EXPECT_FALSE(windows.post({goneId, 2028, 0, 0}));
    deliverPosted();
    EXPECT_TRUE(stays.received.empty());
    EXPECT_EQ(windows.find(goneId), nullptr);
}

TEST(NoticePump, BringsNoticesPostedOnADeviceThreadToTheGuiThreadInOrder) {
    NotifyQueue queue;
    ui::WindowRegistry windows;
    NoticeReceiver receiver;
    const NotifyWindow id = windows.add(&receiver);
    ui::NoticePump pump(queue, windows);
    std::thread device([&] {
        queue.Post(id, 2026, 1, 0);
        queue.Post(id, 2028, 2, 0);
    });
    device.join();
    // The loop quits on its first timer, so it runs only what is already due on the GUI thread
    // before the notice events are delivered.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    deliverPosted();
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0].message, 2026u);
    EXPECT_EQ(receiver.received[1].message, 2028u);
}

TEST(NoticePump, LeavesTheQueueAloneOnceDestroyed) {
    NotifyQueue queue;
    ui::WindowRegistry windows;
    { ui::NoticePump pump(queue, windows); }
    queue.Post(1, 2026, 0, 0);  // no hook left to call
    deliverPosted();
    // The destroyed pump took nothing, so the one notice is still queued.
    EXPECT_EQ(queue.TakeAll().size(), 1u);
}
