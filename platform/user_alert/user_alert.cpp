/*
 * The hook is kept in an atomic, so any thread may set it or raise alerts.
 */
#include "platform/user_alert/user_alert.h"

#include <atomic>

namespace {

std::atomic<user_alert_hook> alertHook{nullptr};

}  // namespace

void SetUserAlertHook(user_alert_hook hook) { alertHook.store(hook); }

void UserAlert(const char* text) {
    if (const user_alert_hook hook = alertHook.load()) hook(text);
}
