// The autopilot: drives a level of the level scene with the real physics along the
// route its level group carries (autopilot_route), as a player would: it starts the
// engine, fastens the belt, steers by pure pursuit, keeps the speed with throttle and
// brake, backs up where the route says so, waits at crossings, pays the toll in coins
// and opens the door at the stop, each by pressing the button a player would.
// `heavyroute --autoplay` plays a list of levels through the menus and prints one line
// per level. The driver is autopilot.cpp, the runner (level choice, menus, the table)
// autoplay.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "game/front_end.h"

namespace engine {
class button;
class diagnostic_log;
class object;
class runtime;
}  // namespace engine
namespace platform {
class vehicle_controller;
}

namespace headless {

using front_end::level_choice;

// "all", "pick N", "parking N" (also "pick" or "parking" alone: the ten of that mode).
// Empty when the words name no levels.
std::vector<level_choice> parse_level_choice(const std::vector<std::string>& words);

// The shown, interactable button whose click calls `method` (by its bound name, as the
// scene wires it), or null: what a player could press for that.
engine::button* find_button(const engine::runtime& rt, std::string_view method);

// Presses the shown, interactable button whose click calls `method`; false when there is
// none. The press is traced to `trace` when it is not null.
bool press_button(engine::runtime& rt, std::string_view method, std::ostream* trace);

// What one press on the way through the main menu to a level's button did.
enum class menu_press {
    none,    // nothing to press on this frame (a panel still opening, another scene)
    moved,   // a press toward the level's panel: main menu, garage, mode
    level,   // the level's button: its loading wait runs now
    locked,  // the level's button took the press and did nothing
};
// The next press, from whatever the main menu shows, toward the button of level `lc`.
menu_press press_toward_level(engine::runtime& rt, const level_choice& lc, std::ostream* trace);

// Game seconds a menu step may take (the start-up loader's 3 s, the level button's 5 s),
// and a level may take to drive before the autopilot gives up on it.
inline constexpr double menu_budget = 30.0;
inline constexpr double level_budget = 600.0;

// A level list that starts past a mode's first level: that level opened in the store
// of `data_dir`, as the player who reached it has it. What was stored ("levels = 3"), or
// empty.
std::string store_opened_levels(const std::vector<level_choice>& levels, const std::filesystem::path& data_dir,
                                engine::diagnostic_log& log);

// The steering input (-1 full left .. 1 full right) that puts the vehicle on a circle
// through `target`, seen from the vehicle: `lateral` metres to the right, `ahead`
// metres forward (negative behind). Forward and backward driving steer the same way:
// a target to the right takes right lock either way.
float pursuit_steer(float lateral, float ahead, float wheelbase, float max_steer_degrees);

// The fastest speed (m/s) from which the vehicle still slows to `end_speed` within
// `distance` metres at `deceleration`.
float approach_speed(float end_speed, float distance, float deceleration);

// Drives one level run: made after the level scene has loaded; the runner calls
// step() before each physics world step and frame() between frames.
class autopilot {
public:
    explicit autopilot(engine::runtime& rt);

    // Where the autopilot tells what it does (each point reached, waits, presses), for
    // authors tuning a route; nothing when null.
    void trace_to(std::ostream* out) { trace_ = out; }

    // False when the level group has no route (or the scene has no level controller).
    bool has_route() const { return has_route_; }
    void frame();
    void step(double dt);

    bool completed() const;
    bool failed() const;
    // Why the autopilot gave up on its own (stuck, stopped at the end), or empty.
    const std::string& trouble() const { return trouble_; }
    int chances_left() const;
    // Times the level put the vehicle back on the road (a relocation volume).
    int relocations() const { return relocations_; }

private:
    struct point {
        glm::vec3 at{0.0f};
        float speed = 0.0f;  // m/s
        bool reverse = false;
        engine::object* hold_while = nullptr;
    };

    void drive();
    void advance_points(glm::vec3 pos);
    void rejoin(glm::vec3 pos, glm::vec3 fwd);
    // Lowers `want` to keep clear of the traffic on the way ahead; the car it waits for.
    const engine::object* keep_gap(glm::vec3 pos, glm::vec3 way, glm::vec3 right, float& want) const;
    glm::vec3 lookahead(glm::vec3 pos, float distance) const;
    float wanted_speed(glm::vec3 pos);
    bool holding() const;
    bool frozen() const;
    void set_reverse(bool on);
    engine::button* button_for(std::string_view method) const;
    void press(engine::button* b, const char* what);
    void note(const std::string& what) const;

    engine::runtime& rt_;
    bool in_level_ = false;  // the scene had a level controller when the autopilot took over
    platform::vehicle_controller* car_ = nullptr;
    engine::object* body_ = nullptr;
    bool has_route_ = false;
    std::vector<point> points_;
    std::size_t next_ = 0;  // the point being approached
    glm::vec3 from_{0.0f};  // where the leg to points_[next_] begins

    bool start_pressed_ = false;
    bool belt_pressed_ = false;
    double clock_ = 0.0;  // game seconds since the autopilot took over
    double last_pay_ = -10.0;
    bool hold_seen_ = false;    // the awaited object has shown up at this point
    double hold_clear_ = -1.0;  // when it went away again
    double still_since_ = 0.0;  // standing without a reason since then
    std::string trouble_;
    std::vector<engine::object*> traffic_;  // the moving cars (and trains), each frame
    std::vector<engine::button*> buttons_;  // the buttons that take a press, each frame
    double blocked_since_ = -1.0;
    glm::vec3 last_pos_{0.0f};
    bool have_last_pos_ = false;
    int relocations_ = 0;
    std::ostream* trace_ = nullptr;
};

// Plays the chosen levels in one run of the game from its start-up scene, through the
// menu's buttons and each completion panel's, and prints the table, then the game
// seconds per real second since `process_start`; 0 when every level was completed. A
// list that begins past a mode's first level stores that level as opened before the run,
// as a player who got there has it. `verbose` traces the presses and drives on stderr.
// It plays on a scratch save unless given the player's data folder (claimed by the caller).
int run_autoplay(const std::vector<level_choice>& levels, const std::filesystem::path& assets_dir, bool verbose,
                 std::chrono::steady_clock::time_point process_start, const std::filesystem::path& players_dir = {});

}  // namespace headless
