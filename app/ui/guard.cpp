/*
 * Routes every message box through one replaceable shower and turns whatever a handler throws into
 * such a message. An empty shower means a real modal box. SilencedMessages swaps in a shower that
 * drops everything and gives the saved one back when it dies. guarded runs the handler through
 * CatchText, shows any caught text under the caption, and reports whether the handler finished.
 */
#include "app/ui/guard.h"

#include <QApplication>
#include <QWidget>
#include <optional>
#include <string>

#include "app/ui/message_box.h"
#include "app/ui/thrown_text.h"

namespace ui {
namespace {

MessageShower& shower() {
    // A function-local static exists from its first use, so setMessageShower works before or after
    // any other static is set up.
    static MessageShower current;
    return current;
}

}  // namespace

void setMessageShower(MessageShower replacement) { shower() = std::move(replacement); }

// Each instance restores exactly what it found, so nested silencers unwind in order.
SilencedMessages::SilencedMessages() : saved_(std::move(shower())) {
    shower() = [](const QString&, const QString&) {};
}

SilencedMessages::~SilencedMessages() { shower() = std::move(saved_); }

void showMessage(const QString& caption, const QString& text) {
    if (shower()) {
        shower()(caption, text);
        return;
    }
    // Parented to the active window, so the box shows over the window the user is working in.
    MessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void showAlert(const QString& text) {
    if (shower()) {
        shower()(QString(), text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok);
    box.exec();
}

QString defaultCaption() { return QGuiApplication::applicationDisplayName(); }

namespace {

// True when nothing was caught; otherwise shows the text, false.
bool shown(const QString& caption, const std::optional<std::string>& text) noexcept {
    if (!text) return true;
    try {
        // The caught text is taken in the local 8-bit encoding.
        showMessage(caption, QString::fromLocal8Bit(text->c_str()));
    } catch (...) {
        // A shower that fails has nowhere left to report to.
    }
    return false;
}

}  // namespace

bool guarded(const QString& caption, const std::function<void()>& handler) noexcept {
    return shown(caption, CatchText(handler, "Unknown Error"));
}

bool guarded(const QString& caption, const std::function<void()>& handler, const char* unknownText) noexcept {
    return shown(caption, CatchText(handler, unknownText, unknownText));
}

}  // namespace ui
