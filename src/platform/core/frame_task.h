#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The web build's standard library has coroutines only under their experimental name.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <exception>
#include <utility>

namespace Quillway::Platform {

// A routine that runs across frames, written as a C++20 coroutine:
//
//   FrameTask Blink() { while (true) { Toggle(); co_await WaitSeconds{0.5f}; } }
//
// A task does nothing until it is started on a behaviour (Behaviour::StartTask); it then runs at
// once until its first wait, and resumes in the frame-task phase of a later frame. Waits count
// game time, so a task waiting for seconds stands still while the time scale is 0.
class FrameTask {
public:
    enum class WaitKind { None, NextFrame, Seconds };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        bool failed = false;

        FrameTask get_return_object() { return FrameTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failed = true; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask() = default;
    explicit FrameTask(Handle h) : handle_(h) {}
    FrameTask(FrameTask&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    FrameTask& operator=(FrameTask&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    ~FrameTask() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // A task that ends at once and does nothing.
    static FrameTask Empty();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const noexcept { h.promise().wait = FrameTask::WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of game time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const noexcept {
        h.promise().wait = FrameTask::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline FrameTask FrameTask::Empty() { co_return; }

}  // namespace Quillway::Platform
