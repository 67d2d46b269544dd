// The monkey run. Each scene load leaves a marker object in the new scene; when the
// marker is gone, another scene (or the same one again) has loaded and the store rules
// are checked. A quit from the menus starts the game again on the same saved data.
#include "app/headless/monkey.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "app/headless/scenario.h"
#include "app/headless/scratch_folder.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "game/front_end.h"
#include "platform/vehicle_controller.h"

namespace headless {

// Plays the game with random presses and random driving until the time is up or a fault is found.
// run_monkey steps frame by frame, and after each scene load passes the saved values to this
// check, which returns the first broken rule. The highest values seen live in a store_watch that
// outlasts every restart, so progress lost between two launches is caught as well. All random
// choices draw from one generator, so adding, removing or reordering a draw changes what a given
// seed plays.
std::string store_watch::check(const std::map<std::string, std::int32_t, std::less<>>& values) {
    // A missing key reads as 0, so a key that disappears after holding 3 is reported as a fall.
    auto value = [&](const std::string& k) {
        auto it = values.find(k);
        return it == values.end() ? 0 : it->second;
    };
    if (value(store_keys::coins) < 0) return "coins fell below 0: " + std::to_string(value(store_keys::coins));
    for (const char* k :
         {store_keys::pick_levels, store_keys::parking_levels, store_keys::second_vehicle, store_keys::third_vehicle}) {
        const std::int32_t now = value(k);
        // The first value seen is only recorded. After that, 3, 5, 4 gives "went down from 5 to
        // 4", since the comparison is with the highest value and not the starting one.
        auto [it, fresh] = highest_.try_emplace(k, now);
        if (!fresh && now < it->second)
            return std::string("'") + k + "' went down from " + std::to_string(it->second) + " to " +
                   std::to_string(now);
        it->second = std::max(it->second, now);
    }
    return {};
}

namespace {

constexpr const char* marker_name = "monkey-scene-marker";

// The pointers belong to the current scene, so the list is built anew for each press.
std::vector<engine::button*> pressable(engine::runtime& rt) {
    std::vector<engine::button*> out;
    for (auto* b : rt.find_all<engine::button>())
        if (b->can_press() && b->owner().active_in_hierarchy()) out.push_back(b);
    return out;
}

// Accepts a controller on the player object itself or on its direct parent; null when there is no
// player or no enabled controller in either place.
platform::vehicle_controller* driven_vehicle(scenario_context& ctx) {
    engine::object* p = ctx.find_player();
    if (!p) return nullptr;
    for (auto* v : ctx.rt().find_all<platform::vehicle_controller>())
        if (v->active_and_enabled() && (&v->owner() == p || v->owner().parent() == p)) return v;
    return nullptr;
}

}  // namespace

std::uint64_t monkey_default_seed() {
    const char* text = std::getenv("HR_MONKEY_SEED");
    if (!text || !*text) return 1;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // reject a good seed.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // The rest of the text catches "12x", errno a number too large, and the sign "-1", which
    // strtoull would wrap to a huge value.
    if (*end || errno || text[0] == '-') {
        std::cerr << "heavyroute: HR_MONKEY_SEED='" << text << "' is not a whole number; the monkey's seed is 1\n";
        return 1;
    }
    return v;
}

// Also returns 2, before anything is played, when no data folder can be had.
int run_monkey(double game_seconds, std::uint64_t seed, const std::filesystem::path& assets_dir, bool verbose,
               const std::filesystem::path& players_dir) {
    std::optional<scratch_folder> scratch;
    const std::filesystem::path data_dir = scratch_folder::for_run("monkey", players_dir, scratch);
    if (data_dir.empty()) return 2;
    // Printed first, so that a run that dies on the way still names its seed.
    std::printf("monkey: seed %llu (--seed %llu runs it again)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    // Buffered output would be lost in a crash, and the seed with it.
    std::fflush(stdout);
    std::mt19937_64 rng(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };

    const auto total_frames = static_cast<std::uint64_t>(game_seconds / scenario_context::frame_dt);
    std::uint64_t frame = 0, presses = 0, drives = 0, loads = 0, launches = 0;
    std::set<std::string> scenes;
    store_watch watch;
    std::string fault;
    {
        // The inner block destroys the context before the scratch folder is removed below.
        std::unique_ptr<scenario_context> ctx;
        // Not owned: the button belongs to the running scene, so this must be cleared whenever the
        // scene or the context goes.
        engine::button* held = nullptr;
        std::uint64_t release_at = 0;
        try {
            while (frame < total_frames && fault.empty()) {
                if (!ctx || ctx->dev().quit_requested()) {
                    held = nullptr;
                    // The old game has to be gone before the new one opens the same data folder;
                    // assigning directly would have both alive for a moment.
                    ctx.reset();
                    ctx = std::make_unique<scenario_context>(assets_dir, data_dir, "monkey");
                    if (verbose) ctx->log().set_echo(true);
                    ctx->start_run("");
                    ++launches;
                }
                engine::runtime& rt = ctx->rt();
                // A fresh launch has no marker either, so the start-up scene is counted and
                // checked like any other load.
                if (!rt.find_object(std::string("/") + marker_name)) {
                    ++loads;
                    scenes.insert(rt.active_scene());
                    fault = watch.check(rt.store().values());
                    if (!fault.empty()) fault = "after loading '" + rt.active_scene() + "': " + fault;
                    rt.create_object(marker_name);
                    held = nullptr;  // its button went with the old scene
                }
                if (held && frame >= release_at) {
                    // A button can be destroyed while its scene stays; it is then dropped without
                    // a release.
                    if (!held->destroyed()) held->pointer_up();
                    held = nullptr;
                }
                // About one press every second, some of them held down for a while.
                if (!held && chance(1.0 / 60.0)) {
                    auto buttons = pressable(rt);
                    if (!buttons.empty()) {
                        engine::button* b =
                            buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(rng)];
                        ++presses;
                        if (verbose) std::cerr << "monkey: press " << b->owner().path() << "\n";
                        // A quarter of the presses are held, for 1 to 180 frames, and no other
                        // button is pressed meanwhile.
                        if (chance(0.25)) {
                            b->pointer_down();
                            held = b;
                            release_at = frame + std::uniform_int_distribution<std::uint64_t>(1, 180)(rng);
                        } else {
                            b->press();
                        }
                    }
                }
                // About twice a second. The inputs stay as set until the next change, so the
                // vehicle drives on between draws.
                if (chance(1.0 / 30.0))
                    if (auto* car = driven_vehicle(*ctx)) {
                        ++drives;
                        car->throttle = static_cast<float>(chance(0.2) ? 0.0 : uniform(0, 1));
                        car->steer = static_cast<float>(uniform(-1, 1));
                        car->brake = static_cast<float>(chance(0.7) ? 0.0 : uniform(0, 1));
                    }
                ctx->advance_frames(1);
                ++frame;
            }
            // Catches changes saved since the last scene load. The context is null when the time
            // asked for is less than one frame.
            if (fault.empty() && ctx && ctx->started()) fault = watch.check(ctx->rt().store().values());
        } catch (const std::exception& e) {
            // An exception from the game becomes the fault, with the game time at which it came,
            // so the summary is still printed.
            fault = std::string("at ") + std::to_string(frame * scenario_context::frame_dt) + " s: " + e.what();
        }
    }
    scratch.reset();
    std::printf(
        "monkey (seed %llu): %.0f s of game time, %llu presses, %llu changes of driving, %llu scene loads, %llu "
        "launches, scenes:",
        static_cast<unsigned long long>(seed), static_cast<double>(frame) * scenario_context::frame_dt,
        static_cast<unsigned long long>(presses), static_cast<unsigned long long>(drives),
        static_cast<unsigned long long>(loads), static_cast<unsigned long long>(launches));
    for (auto& s : scenes) std::printf(" %s", s.c_str());
    std::printf("\n");
    if (!fault.empty()) {
        std::cerr << "heavyroute: monkey (seed " << seed << "): " << fault << "\n";
        return 1;
    }
    return 0;
}

}  // namespace headless
