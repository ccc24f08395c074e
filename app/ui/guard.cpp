#include "app/ui/guard.h"

#include <QApplication>
#include <QWidget>
#include <stdexcept>

#include "app/ui/message_box.h"

namespace ui {
namespace {

MessageShower& shower() {
    static MessageShower current;
    return current;
}

}  // namespace

void setMessageShower(MessageShower replacement) { shower() = std::move(replacement); }

SilencedMessages::SilencedMessages() : saved_(std::move(shower())) {
    shower() = [](const QString&, const QString&) {};
}

SilencedMessages::~SilencedMessages() { shower() = std::move(saved_); }

void showMessage(const QString& caption, const QString& text) {
    if (shower()) {
        shower()(caption, text);
        return;
    }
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

bool guarded(const QString& caption, const std::function<void()>& handler) noexcept {
    QString text;
    try {
        handler();
        return true;
    } catch (const char* thrown) {
        text = QString::fromLocal8Bit(thrown ? thrown : "");
    } catch (const std::runtime_error& thrown) {
        text = QString::fromLocal8Bit(thrown.what());
    } catch (...) {
        text = QStringLiteral("Unknown Error");
    }
    try {
        showMessage(caption, text);
    } catch (...) {
        // A shower that fails has nowhere left to report to.
    }
    return false;
}

}  // namespace ui
