// Every event handler of the program runs guarded: a thrown text (the
// program's convention for a failure: a C string, or a runtime_error such as
// the store's, which carries one) becomes a message box with the
// command's caption, anything else "Unknown Error" under the same caption.
// Nothing thrown ever crosses into Qt.
//
// Message boxes go through one shower, so in-process tests can read them
// instead of answering a modal box. GUI thread only.
#pragma once

#include <QString>
#include <functional>

namespace ui {

using MessageShower = std::function<void(const QString& caption, const QString& text)>;

// An empty shower restores the modal message box.
void setMessageShower(MessageShower shower);
void showMessage(const QString& caption, const QString& text);
// A box owned by no window and with no caption (the shower gets an empty
// caption), for alerts from code that has no window of its own.
void showAlert(const QString& text);

// While one lives, message boxes are dropped: for a step whose failure was
// reported already, such as putting back what a refused change replaced.
class SilencedMessages {
public:
    SilencedMessages();
    ~SilencedMessages();
    SilencedMessages(const SilencedMessages&) = delete;
    SilencedMessages& operator=(const SilencedMessages&) = delete;

private:
    MessageShower saved_;
};

// The caption of handlers that name none: the application's display name.
QString defaultCaption();

// Runs `handler`; true when it returned, false after the message box.
bool guarded(const QString& caption, const std::function<void()>& handler) noexcept;
inline bool guarded(const std::function<void()>& handler) noexcept { return guarded(defaultCaption(), handler); }
// The same, for a command with an unknown error of its own: a thrown null
// text, like anything thrown without a text, shows `unknownText`.
bool guarded(const QString& caption, const std::function<void()>& handler, const char* unknownText) noexcept;

}  // namespace ui
