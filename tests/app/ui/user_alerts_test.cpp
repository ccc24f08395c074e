/*
 * Checks how UserAlert reaches the user. Raised on the GUI thread, it shows at once through the
 * message shower. Raised on a worker, it waits as a notice until posted events are delivered on
 * the GUI thread. Once the UserAlerts object is gone, every alert is dropped, even one already
 * queued. The fixture swaps the shower for a recorder that keeps each box's caption, text and
 * thread, and it holds the queue, registry and pump that the alerts travel through.
 */
#include "app/ui/user_alerts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <thread>
#include <vector>

#include "app/ui/guard.h"
#include "app/ui/notices.h"
#include "platform/user_alert/user_alert.h"

namespace {

// Every box shown, with the thread it was shown on.
struct Shown {
    QString caption;
    QString text;
    QThread* thread;
};

class UserAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorded thread lets a test show that boxes raised on workers were still shown on
        // the GUI thread.
        ui::setMessageShower([this](const QString& caption, const QString& text) {
            shown.push_back({caption, text, QThread::currentThread()});
        });
    }
    void TearDown() override { ui::setMessageShower(nullptr); }
    // Lets the GUI thread take what the queue and the registry hold.
    void deliver() {
        for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents();
    }
    static void raiseOnAWorker(const char* text) {
        std::thread worker([text] { UserAlert(text); });
        // The join makes sure the alert has been raised before the test checks that nothing has
        // shown yet.
        worker.join();
    }

    NotifyQueue queue;
    ui::WindowRegistry windows;
    // Declared after queue and windows because the pump is built from both, and members are built
    // in declaration order.
    ui::NoticePump pump{queue, windows};
    std::vector<Shown> shown;
};

}  // namespace

TEST_F(UserAlertsTest, AnAlertOnTheGuiThreadShowsAtOnceWithNoCaption) {
    ui::UserAlerts alerts(windows, queue);
    UserAlert(kAcmDriverBusyAlert);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "");
    EXPECT_EQ(shown[0].text, "The system is unable to open ACM driver. Maybe it is busy.");
}

TEST_F(UserAlertsTest, AnAlertOnAWorkerShowsOnTheGuiThreadWhenItTakesTheNotice) {
    ui::UserAlerts alerts(windows, queue);
    raiseOnAWorker(kAcmDriverBusyAlert);
    raiseOnAWorker("second");
    EXPECT_TRUE(shown.empty());  // the worker touched no widget
    deliver();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, kAcmDriverBusyAlert);
    EXPECT_EQ(shown[1].text, "second");
    for (const Shown& box : shown) {
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.thread, QThread::currentThread());
    }
}

TEST_F(UserAlertsTest, AlertsAreDroppedOnceTheAlertsHaveGone) {
    {
        ui::UserAlerts alerts(windows, queue);
        // This alert is raised while the alerts exist but can only be delivered after they are
        // destroyed, so even it must not show.
        raiseOnAWorker("on its way");
    }
    UserAlert("after");
    raiseOnAWorker("after, on a worker");
    deliver();
    EXPECT_TRUE(shown.empty());
}
