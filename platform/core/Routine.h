#pragma once
// Delayed routines: C++20 coroutines that a behaviour starts by name. They wait game-time
// seconds, one frame or the end of the frame between steps, and end with their object.
//
//   hy::Routine dodo() { co_await hy::wait(3); panel->setActive(true); }
//   startRoutine("dodo", dodo());

#include <coroutine>
#include <utility>

namespace hy {

enum class WaitKind { None, Seconds, Frame, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;      // game time at which a Seconds wait is over
        long suspendFrame = 0; // frame in which it last suspended
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait this many seconds of game time (nothing moves while the time scale is 0).
inline WaitAwaiter wait(double seconds) {
    return {WaitKind::Seconds, seconds};
}
// Wait until the next frame's routine stage.
inline WaitAwaiter nextFrame() {
    return {WaitKind::Frame, 0};
}
// Wait until the end of this frame (after rendering).
inline WaitAwaiter endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

} // namespace hy
