// The monkey run: presses random buttons the player could press and drives at random,
// headless, for a stretch of game time, to shake out crashes and broken saves. The same
// seed gives the same run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace headless {

// The store keys a run must never lower, and the balance that must never go negative.
// Fed the store after each scene load; the first broken rule is the message.
class store_watch {
public:
    // "" while every rule holds.
    std::string check(const std::map<std::string, std::int32_t, std::less<>>& values);

private:
    std::map<std::string, std::int32_t, std::less<>> highest_;
};

// The seed of a run without --seed: HR_MONKEY_SEED when it holds a whole number, else 1.
std::uint64_t monkey_default_seed();

// Prints the seed at the start and a summary at the end; returns 0, or 1 with a message
// on stderr when the game failed (an exception, a scene that did not load, a broken store
// rule). It plays on a scratch save unless given the player's data folder (claimed by the
// caller).
int run_monkey(double game_seconds, std::uint64_t seed, const std::filesystem::path& assets_dir, bool verbose,
               const std::filesystem::path& players_dir = {});

}  // namespace headless
