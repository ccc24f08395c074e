// Alerts for the user from code that has no window of its own: the host
// sets one hook (a message box, a line on standard error); without a hook
// an alert is dropped. The hook is called on the thread that raises the
// alert; the text is shown as it is, never used as a format.
#pragma once

using user_alert_hook = void (*)(const char* text);

// The compression manager could not open a conversion it had offered.
inline constexpr char kAcmDriverBusyAlert[] = "The system is unable to open ACM driver. Maybe it is busy.";

// Sets the hook (null: alerts are dropped).
void SetUserAlertHook(user_alert_hook hook);
void UserAlert(const char* text);
