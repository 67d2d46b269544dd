// `heavyroute --autoplay`: one run of the game from its start-up scene, levels chosen
// through the menu's buttons and gone on to with the completion panel's, each driven by
// the autopilot (autopilot.cpp) along its route until its completion panel shows, the
// level fails, the autopilot finds itself stuck, or the game-time budget runs out.
//
// Index
//   level choice   the words of the command line
//   the runner     buttons by handler, the way through the menu, the opened levels, the
//                  player that presses through the menus, run_autoplay()
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "app/headless/autopilot.h"
#include "app/headless/scenario.h"
#include "app/headless/scratch_folder.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "engine/type_registry.h"
#include "game/front_end.h"

namespace headless {

namespace {

// Headless frames: sixteen physics steps each, near the longest frame the runtime takes.
// The autopilot steers every step; only its button presses and the level's timed waits
// go by frames, and a third of a second more at a toll or a door changes nothing.
constexpr double frame_dt = 0.32;

}  // namespace

// ---- level choice -------------------------------------------------------------------------

std::vector<level_choice> parse_level_choice(const std::vector<std::string>& words) {
    std::vector<level_choice> out;
    auto all_of = [&](int mode) {
        for (int l = 1; l <= 10; ++l) out.push_back({mode, l});
    };
    if (words.size() == 1 && words[0] == "all") {
        all_of(1);
        all_of(2);
        return out;
    }
    if (words.empty() || words.size() > 2) return {};
    int mode = 0;
    if (words[0] == "pick") mode = 1;
    if (words[0] == "parking") mode = 2;
    if (mode == 0) return {};
    if (words.size() == 1) {
        all_of(mode);
        return out;
    }
    char* end = nullptr;
    const long n = std::strtol(words[1].c_str(), &end, 10);
    if (words[1].empty() || *end || n < 1 || n > 10) return {};
    out.push_back({mode, int(n)});
    return out;
}

// ---- the runner --------------------------------------------------------------------------------

engine::button* find_button(const engine::runtime& rt, std::string_view method) {
    static const engine::type_info_entry* const button_type =
        engine::type_registry::instance().find(std::type_index(typeid(engine::button)));
    for (auto* c : rt.live_components()) {
        if (c->destroyed() || c->type() != button_type) continue;
        auto* b = static_cast<engine::button*>(c);
        if (!b->can_press()) continue;
        for (auto& h : b->click)
            if (h.target && h.method == method) return b;
    }
    return nullptr;
}

bool press_button(engine::runtime& rt, std::string_view method, std::ostream* trace) {
    engine::button* b = find_button(rt, method);
    if (!b) return false;
    if (trace) *trace << "  press " << method << " (" << b->owner().name() << ") in " << rt.active_scene() << "\n";
    b->press();
    return true;
}

namespace {

bool press_action(engine::runtime& rt, front_end::action a, std::ostream* trace) {
    return press_button(rt, front_end::handler(a), trace);
}

}  // namespace

menu_press press_toward_level(engine::runtime& rt, const level_choice& lc, std::ostream* trace) {
    using front_end::action;
    const action mode_button = lc.mode == 1 ? action::mode_to_pick : action::mode_to_parking;
    const action other_panel_back = lc.mode == 1 ? action::parking_to_mode : action::pick_to_mode;
    if (press_button(rt, front_end::level_button(lc), trace)) {
        // A locked level's button takes the press and does nothing.
        return front_end::level_loading(rt) ? menu_press::level : menu_press::locked;
    }
    if (press_action(rt, other_panel_back, trace) || press_action(rt, mode_button, trace) ||
        (front_end::garage_shows_first_vehicle(rt) && press_action(rt, action::garage_to_mode, trace)) ||
        press_action(rt, action::main_to_garage, trace))
        return menu_press::moved;
    return menu_press::none;
}

std::string store_opened_levels(const std::vector<level_choice>& levels, const std::filesystem::path& data_dir,
                                engine::diagnostic_log& log) {
    engine::settings_store store(data_dir / "store.json", log);
    std::string stored;
    bool seen[3] = {false, false, false};
    for (const auto& lc : levels) {
        if (seen[lc.mode]) continue;
        seen[lc.mode] = true;
        const char* key = store_keys::opened_levels(lc.mode);
        if (lc.level > 1 && store.read(key) < lc.level) {
            store.write(key, lc.level);
            stored += std::string(stored.empty() ? "" : ", ") + key + " = " + std::to_string(lc.level);
        }
    }
    store.flush();
    return stored;
}

namespace {

struct row {
    std::string level;
    std::string result;  // yes, no, no route
    double game_s = 0.0;
    double real_s = 0.0;
    std::string chances;
    std::string note;
};

void print_row(const row& r) {
    std::printf("%-11s %-9s %9.1f %8.2f  %-7s %s\n", r.level.c_str(), r.result.c_str(), r.game_s, r.real_s,
                r.chances.c_str(), r.note.c_str());
    std::fflush(stdout);
}

// Plays the asked levels as a player at the screen would: one press at a time on what
// is shown, frames going by in between.
class player {
public:
    player(scenario_context& ctx, bool trace) : ctx_(ctx), trace_(trace) {
        ctx_.end_run();
        ctx_.start_run("");
        ctx_.rt().on_before_world_step([this](double dt) {
            if (ap_) ap_->step(dt);
        });
    }
    ~player() {
        // The runtime goes first: its step hook calls into the autopilot.
        ctx_.end_run();
    }

    engine::runtime& rt() { return ctx_.rt(); }

    void tick() {
        rt().frame(frame_dt);
        ctx_.dev().advance(frame_dt);
        if (!rt().last_error().empty()) throw std::runtime_error("scene error: " + rt().last_error());
        if (ctx_.dev().quit_requested()) throw std::runtime_error("the game quit");
    }

    template <class Done>
    bool wait_until(Done done, double budget) {
        const double t0 = rt().game_time();
        while (!done()) {
            if (rt().game_time() - t0 > budget) return false;
            tick();
        }
        return true;
    }

    bool press(std::string_view method) { return press_button(rt(), method, trace_ ? &std::cerr : nullptr); }

    // Presses `method` once it shows (its panel may still be opening), then lets the frame go.
    bool press_when_shown(std::string_view method, double budget = menu_budget) {
        if (!wait_until([&] { return find_button(rt(), method) != nullptr; }, budget)) return false;
        press(method);
        tick();
        return true;
    }

    // From the start-up loader or a level to the main menu's buttons.
    void to_menu() {
        const char* to_main = front_end::handler(front_end::action::to_main_menu);
        if (rt().active_scene() == front_end::level_scene) {
            // The end panels carry the menu button; while driving it is on the pause panel.
            if (!find_button(rt(), to_main) && press(front_end::handler(front_end::action::pause))) tick();
            if (!press_when_shown(to_main, 5.0)) throw std::runtime_error("no menu button in the level");
        }
        if (!wait_until([&] { return rt().active_scene() == front_end::menu_scene; }, menu_budget))
            throw std::runtime_error("the main menu did not open");
    }

    // Main panel, garage, mode panel, level panel: whatever is shown, the next press on
    // the way to the level's button. False when its button took no press (a locked level).
    bool choose(const level_choice& lc) {
        to_menu();
        const double t0 = rt().game_time();
        while (rt().active_scene() == front_end::menu_scene) {
            if (rt().game_time() - t0 > menu_budget) return false;
            const menu_press p = press_toward_level(rt(), lc, trace_ ? &std::cerr : nullptr);
            if (p == menu_press::locked) return false;
            // The loading panel's wait runs now.
            if (p == menu_press::level) {
                tick();
                const double left = menu_budget - (rt().game_time() - t0);
                wait_until([&] { return rt().active_scene() != front_end::menu_scene; }, left);
                return rt().active_scene() == front_end::level_scene;
            }
            tick();
        }
        return rt().active_scene() == front_end::level_scene;
    }

    // The level just loaded, driven to its end; the row for the table.
    row drive(const level_choice& lc) {
        using clock = std::chrono::steady_clock;
        row r;
        r.level = lc.name();
        r.result = "no";
        r.chances = "-";
        const auto real_start = clock::now();
        const double t0 = rt().game_time();
        ap_ = std::make_unique<autopilot>(rt());
        if (trace_) ap_->trace_to(&std::cerr);
        if (!ap_->has_route()) {
            r.result = "no route";
            r.note = "the level group has no route: not driven";
        } else {
            for (;;) {
                ap_->frame();
                tick();
                if (ap_->completed()) {
                    r.result = "yes";
                    break;
                }
                if (ap_->failed()) {
                    r.note = "failed: no chances left";
                    break;
                }
                if (!ap_->trouble().empty()) {
                    r.note = ap_->trouble();
                    break;
                }
                if (rt().game_time() - t0 > level_budget) {
                    r.note = "out of time";
                    break;
                }
            }
            if (lc.mode == 2) r.chances = std::to_string(ap_->chances_left());
            if (ap_->relocations() > 0) {
                const std::string moved = "put back on the road " + std::to_string(ap_->relocations()) + "x";
                r.note = r.note.empty() ? moved : r.note + "; " + moved;
            }
        }
        r.game_s = rt().game_time() - t0;
        r.real_s = std::chrono::duration<double>(clock::now() - real_start).count();
        // Its pointers are into this scene, which the next press may unload.
        ap_.reset();
        return r;
    }

    // On from a completed level to its successor with the panel's next-level button.
    bool next_level(const level_choice& lc) {
        using front_end::action;
        if (!press_when_shown(front_end::handler(lc.mode == 1 ? action::next_pick_level : action::next_parking_level),
                              10.0))
            return false;
        return rt().active_scene() == front_end::level_scene;
    }

private:
    scenario_context& ctx_;
    bool trace_;
    std::unique_ptr<autopilot> ap_;
};

}  // namespace

int run_autoplay(const std::vector<level_choice>& levels, const std::filesystem::path& assets_dir, bool verbose,
                 std::chrono::steady_clock::time_point process_start, const std::filesystem::path& players_dir) {
    using clock = std::chrono::steady_clock;
    std::optional<scratch_folder> scratch;
    const std::filesystem::path data_dir = scratch_folder::for_run("autoplay", players_dir, scratch);
    if (data_dir.empty()) return 2;
    int failed = 0;
    double game_total = 0.0, game_driving = 0.0, real_driving = 0.0;
    {
        scenario_context ctx(assets_dir, data_dir, "autoplay");
        const std::string stored = store_opened_levels(levels, data_dir, ctx.log());
        if (!stored.empty())
            std::printf("opened in the store before the run, as a player who got there: %s\n", stored.c_str());
        std::printf("%-11s %-9s %9s %8s  %-7s %s\n", "level", "completed", "game s", "real s", "chances", "note");
        std::size_t printed = 0;
        std::optional<player> p;
        try {
            p.emplace(ctx, verbose);
            bool in_level = false;  // the next-level button has loaded levels[printed]
            while (printed < levels.size()) {
                const level_choice& lc = levels[printed];
                row r;
                if (!in_level && !p->choose(lc)) {
                    r.level = lc.name();
                    r.result = "no";
                    r.chances = "-";
                    r.note = "its level button took no press (locked)";
                } else {
                    r = p->drive(lc);
                }
                if (r.result != "yes") ++failed;
                game_driving += r.game_s;
                if (r.game_s > 0) real_driving += r.real_s;
                print_row(r);
                ++printed;
                in_level = false;
                if (printed >= levels.size()) break;
                const level_choice& next = levels[printed];
                if (r.result == "yes" && next.mode == lc.mode && next.level == lc.level + 1)
                    in_level = p->next_level(lc);
            }
        } catch (const std::exception& e) {
            // The run cannot go on: the level at hand and those after it are not played.
            const std::string at = printed < levels.size() ? levels[printed].name() : "-";
            std::printf("%-11s %-9s %9s %8s  %-7s %s\n", at.c_str(), "no", "-", "-", "-",
                        (std::string("error: ") + e.what()).c_str());
            failed += int(levels.size() - printed);
        }
        if (p && ctx.started()) game_total = p->rt().game_time();
    }
    scratch.reset();
    const double real_total = std::chrono::duration<double>(clock::now() - process_start).count();
    std::printf("%d of %zu levels not completed\n", failed, levels.size());
    std::printf("%.1f game s in %.2f real s (whole process): %.0f game s per real s; %.0f while driving\n", game_total,
                real_total, real_total > 0 ? game_total / real_total : 0.0,
                real_driving > 0 ? game_driving / real_driving : 0.0);
    return failed == 0 ? 0 : 1;
}

}  // namespace headless
