// A window for tests that keeps every notice delivered to it, in order.
#pragma once

#include <QObject>
#include <vector>

#include "app/ui/notices.h"

class NoticeReceiver final : public QObject {
public:
    std::vector<PostedMessage> received;

protected:
    bool event(QEvent* event) override {
        if (const auto* notice = ui::NoticeEvent::from(event)) {
            received.push_back(notice->notice);
            return true;
        }
        return QObject::event(event);
    }
};
