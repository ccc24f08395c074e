// The engine's only ways to its host: two text hooks, a tick hook and the
// progress counters of the running pitch analysis.
//
// The host installs its hooks at its start, each a function with the context
// it wants it called with (a window, say), or a plain function. The hooks are
// called on the thread that runs the conversion; installing one from another
// thread while a conversion runs is safe: a call already under way finishes
// with the hook it found, the next one uses the new hook. A host keeps the
// context alive while the hook it installed with it can be called. The
// counters are written on the converting thread and may be polled by any
// other (relaxed: a reader may see a value one tick old).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

template <class... Args>
class process_hook {
public:
    using function = void (*)(void* context, Args... args);
    using plain_function = void (*)(Args... args);

    constexpr process_hook() noexcept = default;
    process_hook(const process_hook&) = delete;
    process_hook& operator=(const process_hook&) = delete;

    // The hook becomes receiver, called with context; null removes it.
    void install(function receiver, void* context) {
        replace(receiver ? std::make_shared<const binding>(binding{receiver, context, nullptr}) : nullptr);
    }
    // The hook becomes a function that takes no context; null removes it.
    process_hook& operator=(plain_function receiver) {
        replace(receiver ? std::make_shared<const binding>(binding{nullptr, nullptr, receiver}) : nullptr);
        return *this;
    }

    explicit operator bool() const { return current() != nullptr; }
    friend bool operator==(const process_hook& hook, std::nullptr_t) { return !hook; }

    // Calls the hook when one is installed; what it throws passes on.
    void operator()(Args... args) const {
        const std::shared_ptr<const binding> hook = current();
        if (!hook) return;
        if (hook->plain)
            hook->plain(args...);
        else
            hook->receiver(hook->context, args...);
    }

private:
    struct binding {
        function receiver;
        void* context;
        plain_function plain;
    };
    // The binding is replaced whole, so a caller never sees one hook's
    // function with another's context. The lock guards only the copy of the
    // pointer, never a call.
    std::shared_ptr<const binding> current() const {
        std::lock_guard<std::mutex> lock(guard_);
        return binding_;
    }
    void replace(std::shared_ptr<const binding> next) {
        std::lock_guard<std::mutex> lock(guard_);
        binding_.swap(next);
    }

    mutable std::mutex guard_;
    std::shared_ptr<const binding> binding_;
};

// Information texts (the source's info line, progress marks, settings lines).
extern process_hook<const char*> process_info_hook;
// Status texts of the stages and of reading and writing.
extern process_hook<const char*> process_status_hook;
// Called once per second of analysed audio; may throw to stop the run.
extern process_hook<> process_tick_hook;

// Seconds of audio analysed so far, and the expected total.
extern std::atomic<int32_t> process_ticks_done;
extern std::atomic<int32_t> process_ticks_total;

// Hand the text, unchanged, to its hook when one is set. The text is never
// used as a format.
void process_info(const char* text);
void process_status(const char* text);
