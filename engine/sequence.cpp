// Timed sequences and their scheduler.
#include "engine/sequence.h"

#include <algorithm>

#include "engine/component.h"

namespace engine {

namespace {
// Waits of the same length begun in the same frame end in the same frame even when the
// sum of frame times carries rounding error.
constexpr double due_epsilon = 1e-7;
}  // namespace

sequence& sequence::operator=(sequence&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

sequence::~sequence() {
    if (h_) h_.destroy();
}

void wait::await_suspend(sequence::handle h) const { h.promise().scheduler->schedule(h, seconds); }

void sequence_scheduler::launch(component* owner, sequence::handle h) {
    h.promise().scheduler = this;
    h.promise().owner = owner;
    h.resume();
}

void sequence_scheduler::schedule(sequence::handle h, double seconds) {
    waiting_.push_back({now_ + std::max(0.0, seconds), next_order_++, h, h.promise().owner});
}

void sequence_scheduler::resume_due() {
    auto split = std::stable_partition(waiting_.begin(), waiting_.end(),
                                       [&](const entry& e) { return e.due > now_ + due_epsilon; });
    std::vector<entry> due(split, waiting_.end());
    waiting_.erase(split, waiting_.end());
    std::sort(due.begin(), due.end(),
              [](const entry& a, const entry& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // Owners are torn down only at the end of the frame, so every owner here is still in
    // memory; one whose destruction was asked earlier in this pass no longer runs.
    for (auto& e : due)
        if (!e.owner->destroyed_) e.h.resume();
}

void sequence_scheduler::cancel(const component* owner) {
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [&](const entry& e) { return e.owner == owner; }),
                   waiting_.end());
}

}  // namespace engine
