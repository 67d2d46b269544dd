// Timed sequences: C++20 coroutines that wait seconds of game time between their steps.
//
//   engine::sequence loadlevel() { co_await engine::wait(3.0); load("mainmanu"); }
//   ...  begin(loadlevel());
//
// A sequence starts suspended; component::begin() hands it to the runtime's scheduler and
// runs it at once up to its first wait. Waits count scaled game time, so a time scale of
// 0 holds them. The sequence belongs to the component that began it and ends (its frame
// is destroyed mid-wait) when that component is destroyed, not when it is disabled.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "engine/coroutine.h"

namespace engine {

class component;
class sequence_scheduler;

class sequence {
public:
    struct promise_type {
        sequence_scheduler* scheduler = nullptr;
        component* owner = nullptr;
        sequence get_return_object() { return sequence{handle::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using handle = coro::coroutine_handle<promise_type>;

    sequence() = default;
    explicit sequence(handle h) : h_(h) {}
    sequence(sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    sequence& operator=(sequence&& o) noexcept;
    sequence(const sequence&) = delete;
    sequence& operator=(const sequence&) = delete;
    ~sequence();

    bool done() const { return !h_ || h_.done(); }
    handle get() const { return h_; }

private:
    handle h_;
};

// co_await engine::wait(seconds): resume after that much game time.
struct wait {
    explicit wait(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(sequence::handle h) const;
    void await_resume() const noexcept {}
};

// Keeps the waiting sequences of one runtime and resumes those whose wait has run out.
class sequence_scheduler {
public:
    void set_time(double game_time) { now_ = game_time; }
    double now() const { return now_; }
    // Runs a freshly begun sequence up to its first wait.
    void launch(component* owner, sequence::handle h);
    void schedule(sequence::handle h, double seconds);
    // Resumes, in order of their due time, the sequences due at the current time.
    void resume_due();
    // Forgets every waiting sequence of this component (the component destroys the frames).
    void cancel(const component* owner);
    std::size_t pending() const { return waiting_.size(); }

private:
    struct entry {
        double due;
        std::uint64_t order;
        sequence::handle h;
        component* owner;
    };
    std::vector<entry> waiting_;
    double now_ = 0.0;
    std::uint64_t next_order_ = 0;
};

}  // namespace engine
