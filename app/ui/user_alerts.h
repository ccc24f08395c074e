// The engine's alerts for the user (a conversion the compression manager
// could not open, and the like) as message boxes with no owner window and
// no caption.
//
// While a UserAlerts lives it is the engine's alert hook. An alert raised on
// the GUI thread shows at once, where it was raised; one raised on any other
// thread (a long operation's worker) is kept and posted as a notice to this
// object through the process notify queue, and shows when the GUI thread
// takes it: a worker never touches a widget. Alerts still on their way when
// it goes are dropped, as alerts are without a hook. Made and destroyed on
// the GUI thread; the hook runs on any thread.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <mutex>

class QThread;

#include "app/ui/notices.h"

namespace ui {

class UserAlerts final : public QObject {
public:
    UserAlerts(WindowRegistry& windows, INotifyPost& notify);
    ~UserAlerts() override;
    UserAlerts(const UserAlerts&) = delete;
    UserAlerts& operator=(const UserAlerts&) = delete;

protected:
    bool event(QEvent* event) override;

private:
    static void hook(const char* text);
    // An alert of another thread, for the GUI thread to show.
    void keep(const QString& text);
    void showWaiting();

    QThread* const guiThread_;
    INotifyPost& notify_;
    WindowRegistration registration_;
    std::mutex mutex_;
    std::deque<QString> waiting_;  // guarded by mutex_
};

}  // namespace ui
