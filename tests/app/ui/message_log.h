// Records the message boxes the program shows during a test instead of
// showing them, and puts the real box back afterwards.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "app/ui/guard.h"

struct MessageLog {
    MessageLog() {
        ui::setMessageShower([this](const QString& caption, const QString& text) { shown.emplace_back(caption, text); });
    }
    ~MessageLog() { ui::setMessageShower(nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::pair<QString, QString>> shown;  // caption, text
};
