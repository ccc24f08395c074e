/*
 * Pending events live in two maps under one mutex: pending_, keyed by (due, id), so the earliest
 * comes first and ties go to the lower id, and dueById_, which gives Kill the key to erase. Add
 * and Kill notify the condition variable so a waiting thread works out its sleep again. Taking an
 * event marks it running until Finished, and KillAndWait watches that mark.
 */
#include "platform/multimedia/timer_table.h"

#include <chrono>
#include <limits>

uint32_t TimerTable::Add(uint64_t due, TimerProc proc, uintptr_t user, uint32_t flags) {
    if (proc == nullptr || flags != TIME_ONESHOT) return 0;
    std::lock_guard lock(mutex_);
    // Checked before the increment, so lastId_ never wraps and no id, 0 included, is handed out
    // twice.
    if (lastId_ == std::numeric_limits<uint32_t>::max()) return 0;
    const uint32_t id = ++lastId_;
    pending_.emplace(std::make_pair(due, id), Event{id, proc, user});
    dueById_.emplace(id, due);
    changed_.notify_all();
    return id;
}

MMRESULT TimerTable::Kill(uint32_t id) {
    std::lock_guard lock(mutex_);
    const auto found = dueById_.find(id);
    // An id that is no longer pending but whose callback runs now still counts as killed; 0 never
    // does, since runningId_ is 0 when nothing runs.
    if (found == dueById_.end()) return id == runningId_ && id != 0 ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
    pending_.erase(std::make_pair(found->second, id));
    dueById_.erase(found);
    changed_.notify_all();
    return TIMERR_NOERROR;
}

void TimerTable::KillAndWait(uint32_t id) {
    Kill(id);
    std::unique_lock lock(mutex_);
    // A callback that waited for itself would never return.
    if (runningThread_ == std::this_thread::get_id()) return;
    // Only one event runs at a time and ids count up, so a running id above `id` is neither that
    // event nor an earlier one.
    changed_.wait(lock, [&] { return runningId_ == 0 || runningId_ > id; });
}

std::optional<uint64_t> TimerTable::EarliestDue() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return std::nullopt;
    return pending_.begin()->first.first;
}

std::optional<TimerTable::Event> TimerTable::TakeLocked(uint64_t now) {
    if (pending_.empty() || pending_.begin()->first.first > now) return std::nullopt;
    const Event event = pending_.begin()->second;
    pending_.erase(pending_.begin());
    dueById_.erase(event.id);
    runningId_ = event.id;
    runningThread_ = std::this_thread::get_id();
    return event;
}

std::optional<TimerTable::Event> TimerTable::TakeDue(uint64_t now) {
    std::lock_guard lock(mutex_);
    return TakeLocked(now);
}

std::optional<TimerTable::Event> TimerTable::WaitAndTake(uint64_t (*now)()) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return std::nullopt;
        const uint64_t time = now();
        if (auto event = TakeLocked(time)) return event;
        if (pending_.empty()) {
            changed_.wait(lock);
        } else {
            // Sleeps no longer than until the earliest due time; an Add or Kill wakes it sooner
            // and the loop looks again.
            changed_.wait_for(lock, std::chrono::milliseconds(pending_.begin()->first.first - time));
        }
    }
}

void TimerTable::Finished() {
    std::lock_guard lock(mutex_);
    runningId_ = 0;
    runningThread_ = std::thread::id();
    changed_.notify_all();
}

void TimerTable::Stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

size_t TimerTable::PendingCount() {
    std::lock_guard lock(mutex_);
    return pending_.size();
}
