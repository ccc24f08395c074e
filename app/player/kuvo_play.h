// The play ticker: every 50 ms it posts WM_PLAYTICK to each window entered
// (at most four), so a playing window can move its position display. The
// timer runs exactly while a window is entered; a window entered twice takes
// two slots and gets two ticks. Ticks go through the window registry, so a
// window that has closed gets none. Never shown; GUI thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>

#include "app/player/kuvo_midi_out.h"
#include "app/ui/notices.h"

class TKuvoPlay final : public QObject, public PlayTicker {
public:
    static constexpr int kSlots = 4;
    static constexpr int kTickMs = 50;

    explicit TKuvoPlay(ui::WindowRegistry& windows);

    bool RegisterWindow(NotifyWindow window) override;
    bool UnregisterWindow(NotifyWindow window) override;
    // The timer's event: one tick to every slot in use.
    void Timer1Timer();

    bool TimerRunning() const { return timer1_.isActive(); }
    int Interval() const { return timer1_.interval(); }
    int Count() const { return count_; }

private:
    struct Slot {
        NotifyWindow window = 0;
        bool inUse = false;
    };

    ui::WindowRegistry& windows_;
    QTimer timer1_;
    std::array<Slot, kSlots> slots_{};
    int count_ = 0;
};
