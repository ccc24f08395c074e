#include "app/ui/user_alerts.h"

#include <QCoreApplication>
#include <QThread>

#include "app/ui/guard.h"
#include "platform/user_alert/user_alert.h"

namespace ui {
namespace {

// The notice that alerts are waiting; its window is the UserAlerts itself.
constexpr uint32_t kAlertsWaiting = 1;

// The live UserAlerts: the hook is a plain function, and a worker's alert
// may come while the object goes.
std::mutex installedAlertsMutex;
UserAlerts* installedAlerts = nullptr;  // guarded by installedAlertsMutex

}  // namespace

UserAlerts::UserAlerts(WindowRegistry& windows, INotifyPost& notify)
    : guiThread_(QThread::currentThread()), notify_(notify), registration_(windows, this) {
    {
        std::lock_guard lock(installedAlertsMutex);
        installedAlerts = this;
    }
    SetUserAlertHook(&UserAlerts::hook);
}

UserAlerts::~UserAlerts() {
    std::lock_guard lock(installedAlertsMutex);
    if (installedAlerts != this) return;
    SetUserAlertHook(nullptr);
    installedAlerts = nullptr;
}

void UserAlerts::hook(const char* text) {
    const QString alert = QString::fromLocal8Bit(text ? text : "");
    std::unique_lock lock(installedAlertsMutex);
    UserAlerts* alerts = installedAlerts;
    if (!alerts) return;
    if (QThread::currentThread() == alerts->guiThread_) {
        // Only this thread destroys it, so it outlives the box.
        lock.unlock();
        showAlert(alert);
        return;
    }
    alerts->keep(alert);
}

void UserAlerts::keep(const QString& text) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(text);
    }
    notify_.Post(registration_.id, kAlertsWaiting, 0, 0);
}

bool UserAlerts::event(QEvent* event) {
    if (!NoticeEvent::from(event)) return QObject::event(event);
    showWaiting();
    return true;
}

void UserAlerts::showWaiting() {
    for (;;) {
        QString text;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) return;
            text = waiting_.front();
            waiting_.pop_front();
        }
        showAlert(text);
    }
}

}  // namespace ui
