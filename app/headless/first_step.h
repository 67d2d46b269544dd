// `heavyroute --time-to-first-step`: how long the game takes from the start of the
// process to the end of its first physics step in the driving scene, headless. The run
// goes the way a player's does, minus the waiting: the start-up scene boots, then the
// "gameplay" scene of pick level 1 with the bus loads as the menu's level button loads it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace engine {
class runtime;
}

namespace headless {

// Loads the driving scene as the player's taking the bus to pick level 1 does (the
// benchmarks' drive); false, with why, when the build list has no driving scene, whose
// figures would otherwise be passed off as some other scene's.
bool load_pick_level_one(engine::runtime& rt, std::string& why);

// Prints "first physics step after N ms" and returns 0; 1 with a message when the
// driving scene does not load or never steps.
int run_time_to_first_step(const std::filesystem::path& assets_dir, bool verbose,
                           std::chrono::steady_clock::time_point process_start);

}  // namespace headless
