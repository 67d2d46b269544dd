// The one door from the front ends into the game. A front end (the scenario runner, the
// autopilot, the desktop client, a web page) includes this header and nothing else of
// game/: what it needs of the game's components, their fields and their handlers is
// here, under names that say what it is for, so that renaming a field of the game
// breaks the build of this file instead of a front end's behaviour at run time.
//
// Everything here reads or drives the game as a player would: the selection the menu
// makes, the level's pause and its end, the player's vehicle, the sound switch, the
// captions choice, and the named actions whose on-screen buttons keys and drivers press.
// The store keys (game/flow/store_keys.h) and the deployment settings the game takes
// (game/deployment_settings.h) come with it.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "game/deployment_settings.h"
#include "game/flow/store_keys.h"

namespace engine {
class object;
class runtime;
}  // namespace engine
namespace platform {
class vehicle_controller;
}

namespace front_end {

// ---- set-up ------------------------------------------------------------------------------

// Gives a run that has not booted the game's deployment settings (the composition root
// reads them from the deployment's files).
void provide_deployment(engine::runtime& rt, deployment_settings settings);

// ---- scenes ------------------------------------------------------------------------------

inline constexpr const char* menu_scene = "mainmanu";
inline constexpr const char* level_scene = "gameplay";
// The tag of the player's vehicle where a scene has no level controller.
inline constexpr const char* player_tag = "Player";

// ---- choosing a level ----------------------------------------------------------------------

// One level of the game: mode 1 pick, 2 parking; level 1..10.
struct level_choice {
    int mode = 1;
    int level = 1;
    std::string name() const;  // "pick 3", "parking 10"
};
inline constexpr int levels_per_mode = 10;

// Leaves the menu's selection as the player's choice of this level with this vehicle
// does, so that loading the level scene starts that drive.
void choose_level(const level_choice& lc, int vehicle = 1);
// The mode and level the menu last chose (level 0 when none of that mode).
level_choice chosen_level();

// ---- the level -----------------------------------------------------------------------------

// The level scene is set up: its level controller is live.
bool level_running(const engine::runtime& rt);
// The object that carries the level controller (the player's vehicle), or null.
engine::object* player(const engine::runtime& rt);
// The vehicle controller the level drives, or null outside a level.
platform::vehicle_controller* level_vehicle(const engine::runtime& rt);
// The level's pause handler, as the pause button calls it; false outside a level or when
// the game is already stopped (paused, or at a level's end).
bool pause_level(engine::runtime& rt);
// The pause panel's resume; false when the level is not paused.
bool resume_level(engine::runtime& rt);
// The level's end: its completion panel, or (parking) its failure panel, is shown.
bool level_completed(const engine::runtime& rt);
bool level_failed(const engine::runtime& rt);
// Parking chances left.
int chances_left(const engine::runtime& rt);
// A toll booth holds the vehicle until it is paid.
bool toll_waiting(const engine::runtime& rt);
// The menu shows its loading panel: a level button took the press.
bool level_loading(const engine::runtime& rt);
// The garage is open on the first vehicle, the one every player owns.
bool garage_shows_first_vehicle(const engine::runtime& rt);

// One point of the route the autopilot drives through the chosen level (the level
// group's "route" child, scene data).
struct route_point {
    glm::vec3 at{0.0f};
    float speed_kmh = 0.0f;
    bool reverse = false;
    engine::object* hold_while = nullptr;  // wait here while this object is active
};
// The route of the chosen level, or empty when its group carries none.
std::vector<route_point> level_route(const engine::runtime& rt);
// The route the scene shows now (the last active one), with what tells it from another
// route loaded in the same place; no id and no points when none is active.
struct shown_route {
    const void* id = nullptr;
    std::vector<route_point> points;  // links left empty are passed over
};
shown_route active_route(const engine::runtime& rt);

// ---- sound and captions ----------------------------------------------------------------------

// The game's own sound switch (the main menu's) is off.
bool sound_switched_off();
// Whether the captions of the spoken prompts show: the player's choice, else while the
// player hears no sound.
bool captions_on(engine::runtime& rt, bool sound_heard);
void choose_captions(engine::runtime& rt, bool on);
// Tells the captions switches whether the player hears the sound, once a frame.
void tell_sound_heard(engine::runtime& rt, bool heard);

// ---- named actions -----------------------------------------------------------------------------

// What a player does by pressing an on-screen button.
enum class action {
    // the cab
    start_engine,
    forward,
    reverse,
    horn,
    left_indicator,
    right_indicator,
    headlights,
    mirror,
    seat_belt,
    announcement,
    camera,
    control_scheme,
    brake_sound,
    respawn,
    pause,
    resume,
    pay_toll,
    toll_video,
    open_door,
    // the level's panels
    to_main_menu,
    next_pick_level,
    next_parking_level,
    // the main menu
    main_to_garage,
    garage_to_mode,
    mode_to_pick,
    mode_to_parking,
    pick_to_mode,
    parking_to_mode,
};
// The handler the scenes bind that action's button to (the horn's is its press, the
// others' their click).
const char* handler(action a);
// The handler of a level's button on its mode's level panel.
std::string level_button(const level_choice& lc);

}  // namespace front_end
