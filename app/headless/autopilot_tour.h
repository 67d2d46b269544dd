// The game playing itself, one frame at a time: a list of levels chosen through the main
// menu's buttons, each driven by the autopilot until it ends, then on to the next with
// the completion panel's next-level button (or back through the menu), round and round.
// The front end runs the frames (the desktop client's attract mode, at real time) and
// calls frame() before each one; presses in the menus are spaced out so that a watcher
// can follow them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "app/headless/autopilot.h"

namespace headless {

class autopilot_tour {
public:
    // Hooks the autopilot into the physics steps of `rt` (harmless once the tour is gone).
    autopilot_tour(engine::runtime& rt, std::vector<level_choice> levels);
    ~autopilot_tour();
    autopilot_tour(const autopilot_tour&) = delete;
    autopilot_tour& operator=(const autopilot_tour&) = delete;

    void trace_to(std::ostream* out) { trace_ = out; }
    // Real seconds between two presses in the main menu (0: a press every frame).
    void set_menu_pace(double seconds) { menu_pace_ = seconds; }

    // Before each frame of the runtime: the next press, or the autopilot's frame work.
    void frame();

    // The level being gone to or driven.
    const level_choice& current() const { return levels_[index_]; }
    bool driving() const;
    // Levels driven to their end so far, and of those completed.
    int levels_ended() const { return ended_; }
    int levels_completed() const { return completed_; }

private:
    enum class phase { to_level, entering, driving, leaving };
    void go(phase p);
    void skip_level();

    engine::runtime& rt_;
    std::vector<level_choice> levels_;
    std::size_t index_ = 0;
    // Shared with the step hook, which the runtime may keep after the tour is gone.
    std::shared_ptr<std::unique_ptr<autopilot>> ap_;
    phase phase_ = phase::to_level;
    double phase_since_ = 0.0;  // real seconds of the run
    double last_menu_press_ = -1e9;
    double level_start_ = 0.0;  // game seconds
    std::uint64_t pressed_at_frame_ = 0;
    bool paused_ = false;          // this tour pressed the level's pause button
    bool last_completed_ = false;  // the level just ended was completed
    int ended_ = 0, completed_ = 0;
    double menu_pace_ = 0.8;
    std::ostream* trace_ = nullptr;
};

}  // namespace headless
