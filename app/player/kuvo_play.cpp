/*
 * Keeps four fixed slots. RegisterWindow fills the first free slot and starts the timer on the
 * first entry. UnregisterWindow clears the first slot holding the window and stops the timer once
 * count_ drops back to 0.
 */
#include "app/player/kuvo_play.h"

TKuvoPlay::TKuvoPlay(ui::WindowRegistry& windows) : windows_(windows) {
    setObjectName(QStringLiteral("KuvoPlay"));
    timer1_.setInterval(kTickMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

bool TKuvoPlay::RegisterWindow(NotifyWindow window) {
    if (count_ >= kSlots) return false;
    for (Slot& slot : slots_) {
        if (slot.inUse) continue;
        slot = Slot{window, true};
        if (count_++ == 0) timer1_.start();
        return true;
    }
    return false;
}

bool TKuvoPlay::UnregisterWindow(NotifyWindow window) {
    // A count_ of 0 means every slot is free, so the scan is skipped.
    if (count_ == 0) return false;
    for (Slot& slot : slots_) {
        if (!slot.inUse || slot.window != window) continue;
        slot = Slot{};
        if (--count_ == 0) timer1_.stop();
        return true;
    }
    return false;
}

void TKuvoPlay::Timer1Timer() {
    for (const Slot& slot : slots_)
        if (slot.inUse) windows_.post({slot.window, WM_PLAYTICK, reinterpret_cast<uintptr_t>(this), 0});
}
