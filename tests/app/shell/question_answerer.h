// Answers the modal question boxes as they come, each with the next answer,
// and keeps their captions and texts. A box that comes after the last
// answer is left open.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>

class QuestionAnswerer {
public:
    explicit QuestionAnswerer(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answers_.empty()) return;
            captions << box->windowTitle();
            questions << box->text();
            const QMessageBox::StandardButton answer = answers_.front();
            answers_.pop_front();
            box->button(answer)->click();
        });
        timer_.start();
    }
    QStringList captions;
    QStringList questions;

private:
    std::deque<QMessageBox::StandardButton> answers_;
    QTimer timer_;
};
