// Drives a file dialog run as a user would, for tests of the save dialogs:
// Save pressed once, each question answered from the list and written down,
// and the dialog, when it is back after the question, cancelled. GUI thread.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <vector>

class SaveDialogUser {
public:
    struct Question {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        bool noIsDefault;
    };

    explicit SaveDialogUser(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }

    std::vector<Question> questions;
    bool backInDialog = false;

private:
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions.push_back({box->windowTitle(), box->text(), box->icon(),
                                 box->defaultButton() == box->button(QMessageBox::No)});
            const QMessageBox::StandardButton answer = answers_.empty() ? QMessageBox::No : answers_.front();
            if (!answers_.empty()) answers_.pop_front();
            box->button(answer)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (backInDialog) {
                dialog->reject();
            } else if (!pressed_) {
                // From the event loop, not from this step: the question's
                // own loop runs while Save is pressed.
                pressed_ = true;
                const QPointer<QFileDialog> pressed(dialog);
                QTimer::singleShot(0, dialog, [this, pressed] {
                    static_cast<QDialog*>(pressed.data())->accept();
                    backInDialog = pressed && pressed->isVisible();
                });
            }
        }
    }

    std::deque<QMessageBox::StandardButton> answers_;
    bool pressed_ = false;
    QTimer timer_;
};

