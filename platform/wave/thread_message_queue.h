// A thread's own message queue, as a wave input device posts its filled
// buffers to the thread that records. Post may come from any thread; one
// thread takes the messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

constexpr uint32_t WM_QUIT = 0x0012;
// A wave input buffer is done: lParam is its WaveHeader.
constexpr uint32_t MM_WIM_DATA = 0x03C0;

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    uintptr_t lParam = 0;
};

class ThreadMessageQueue {
public:
    ThreadMessageQueue() = default;
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    void Post(uint32_t message, uintptr_t wParam, uintptr_t lParam);
    // Waits for the next message; false when it is WM_QUIT.
    bool Get(ThreadMessage& message);
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<ThreadMessage> queue_;
};
