// The self-playing tour of levels: the same presses and the same driver as
// `heavyroute --autoplay`, spread over frames that someone else runs.
#include "app/headless/autopilot_tour.h"

#include <ostream>
#include <utility>

#include "engine/runtime.h"

namespace headless {

namespace {

// True only for the next level of the same mode: pick 3 to pick 4 qualifies, pick 10 to parking 1
// does not, nor does a one-level list wrapping onto itself.
bool successor(const level_choice& a, const level_choice& b) { return a.mode == b.mode && b.level == a.level + 1; }

}  // namespace

autopilot_tour::autopilot_tour(engine::runtime& rt, std::vector<level_choice> levels)
    : rt_(rt), levels_(std::move(levels)), ap_(std::make_shared<std::unique_ptr<autopilot>>()) {
    // The list must never be empty: current() indexes it and the advance to the next level takes a
    // remainder by its size.
    if (levels_.empty()) levels_.push_back({1, 1});
    // The hook holds only a weak reference, so it does not keep the driver alive. The outer
    // pointer stays put while the autopilot inside is replaced for each level, and steps between
    // levels find it empty and do nothing.
    std::weak_ptr<std::unique_ptr<autopilot>> driver = ap_;
    rt_.on_before_world_step([driver](double dt) {
        if (auto ap = driver.lock(); ap && *ap) (*ap)->step(dt);
    });
    phase_since_ = rt_.real_time();
}

autopilot_tour::~autopilot_tour() = default;

bool autopilot_tour::driving() const { return phase_ == phase::driving && *ap_; }

// Every phase change goes through here, because frame() measures its timeouts from the moment the
// phase began.
void autopilot_tour::go(phase p) {
    phase_ = p;
    phase_since_ = rt_.real_time();
}

void autopilot_tour::skip_level() {
    index_ = (index_ + 1) % levels_.size();
    go(phase::to_level);
}

void autopilot_tour::frame() {
    const double waited = rt_.real_time() - phase_since_;
    switch (phase_) {
        case phase::to_level: {
            if (waited > menu_budget) {
                if (trace_) *trace_ << "  " << current().name() << ": the menu did not get there; the next level\n";
                skip_level();
                return;
            }
            if (rt_.active_scene() == front_end::level_scene) {
                // The end panels carry the menu button; while driving it is on the pause panel.
                if (!press_button(rt_, front_end::handler(front_end::action::to_main_menu), trace_) && !paused_)
                    paused_ = press_button(rt_, front_end::handler(front_end::action::pause), trace_);
                return;
            }
            if (rt_.active_scene() != front_end::menu_scene || rt_.real_time() - last_menu_press_ < menu_pace_) return;
            paused_ = false;
            const menu_press p = press_toward_level(rt_, current(), trace_);
            // A frame with nothing to press leaves the pace timer alone, so a panel that is still
            // opening is tried again on the next frame.
            if (p != menu_press::none) last_menu_press_ = rt_.real_time();
            if (p == menu_press::locked) {
                if (trace_) *trace_ << "  " << current().name() << " is locked; the next level\n";
                skip_level();
            } else if (p == menu_press::level) {
                // After a next-level press the old level scene is still active, so `entering`
                // waits for a later frame before it builds an autopilot.
                pressed_at_frame_ = rt_.frames();
                go(phase::entering);
            }
            return;
        }
        case phase::entering:
            // The level button's loading wait, or the next-level button's reload at the end
            // of the frame it was pressed in.
            if (rt_.active_scene() == front_end::level_scene && rt_.frames() > pressed_at_frame_) {
                *ap_ = std::make_unique<autopilot>(rt_);
                (*ap_)->trace_to(trace_);
                level_start_ = rt_.game_time();
                go(phase::driving);
            } else if (waited > menu_budget) {
                go(phase::to_level);
            }
            return;
        case phase::driving: {
            autopilot& ap = **ap_;
            // A level without a route ends at once and counts as ended, not completed.
            const bool over = !ap.has_route() || ap.completed() || ap.failed() || !ap.trouble().empty() ||
                              rt_.game_time() - level_start_ > level_budget;
            if (!over) {
                ap.frame();
                return;
            }
            // Must be read before the reset below, which destroys what `ap` refers to.
            last_completed_ = ap.completed();
            if (trace_)
                *trace_ << "  " << current().name() << (last_completed_ ? " completed" : " not completed") << "\n";
            ++ended_;
            if (last_completed_) ++completed_;
            // Its pointers are into this scene, which the next press may unload.
            ap_->reset();
            const level_choice done = current();
            index_ = (index_ + 1) % levels_.size();
            // From here the flag means that the next-level button leads to the right level.
            last_completed_ = last_completed_ && successor(done, current());
            go(phase::leaving);
            return;
        }
        case phase::leaving:
            // The end panel stays a moment for the watcher.
            if (waited < 3 * menu_pace_) return;
            if (last_completed_) {
                using front_end::action;
                if (press_button(
                        rt_,
                        front_end::handler(current().mode == 1 ? action::next_pick_level : action::next_parking_level),
                        trace_)) {
                    pressed_at_frame_ = rt_.frames();
                    go(phase::entering);
                    return;
                }
                // The button is looked for on each frame for ten more seconds, until 12.4 at the
                // default pace, before falling back to the menu.
                if (waited < 3 * menu_pace_ + 10.0) return;
            }
            paused_ = false;
            go(phase::to_level);
            return;
    }
}

}  // namespace headless
