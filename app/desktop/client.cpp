// The desktop client's runs and its loop: a run composed and booted, its frames stepped
// at real time with input, sound and drawing, the attract mode's hand-over to the player,
// and the entry points for main(). The window is in client_window.cpp, what is drawn over
// the scene in client_overlays.cpp and the frame benchmark in client_bench.cpp.
#include "app/desktop/client.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "app/common/compose.h"
#include "app/desktop/audio_player.h"
#include "app/desktop/input_router.h"
#include "app/desktop/renderer.h"
#include "app/desktop/settings_host.h"
#include "app/headless/autopilot_tour.h"
#include "app/headless/scenario.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "game/front_end.h"

namespace desktop {
namespace {

// What a watcher does to take the game over from the demo: a press of anything.
bool player_presses(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            return !e.key.repeat;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool client::start_run(std::string& error) {
    end_run();
    std::filesystem::path data_dir = opt_.data_dir;
    const bool attract = !opt_.attract.empty() && !attract_over_;
    if (attract) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "heavyroute-attract-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error = "no folder for the demo's save";
            return false;
        }
        attract_dir_ = data_dir = tmpl;
    }
    log_ = std::make_unique<engine::diagnostic_log>();
    log_->set_echo(false);
    log_->open_file(data_dir / "heavyroute.log");
    if (attract) headless::store_opened_levels(opt_.attract, data_dir, *log_);
    dev_ = std::make_unique<engine::device>(*log_);
    engine::runtime_config cfg;
    cfg.assets_dir = opt_.assets_dir;
    cfg.data_dir = data_dir;
    cfg.headless = false;
    rt_ = app::make_run(cfg, *dev_, *log_);
    if (!rt_->boot()) {
        error = "the start-up scene does not load: " + rt_->last_error();
        return false;
    }
    if (attract) tour_ = std::make_unique<headless::autopilot_tour>(*rt_, opt_.attract);
    return true;
}

void client::end_run() {
    if (!rt_) return;
    if (view_) view_->forget_run(*rt_);
    if (input_) {
        input_->release_all(*rt_);
        input_->forget_run();
    }
    if (audio_) audio_->forget_run();
    if (settings_) settings_->forget_run();
    rt_.reset();
    tour_.reset();
    engine::type_registry::instance().reset_statics();
    dev_.reset();
    log_.reset();
    if (!attract_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(attract_dir_, ec);
        attract_dir_.clear();
    }
}

bool client::sound_heard() const {
    if (!audio_ || !audio_->is_open()) return false;
    // The game's own sound switch, which the game also applies by turning the listener
    // down; the listener alone cannot tell it from the quiet of a pause panel.
    return !front_end::sound_switched_off();
}

bool client::captions_on() const { return !rt_ || front_end::captions_on(*rt_, sound_heard()); }

bool client::step(double real_dt) {
    engine::runtime& rt = *rt_;
    client_requests req;
    bool take_over = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) quit_ = true;
        if (tour_) {
            // The demo goes on unattended, with or without the focus; the press that
            // ends it does nothing else.
            take_over = take_over || player_presses(e);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input_->release_all(rt);
            view_->ui().release(rt);
            input_router::pause_level(rt);
        }
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
            settings_->key(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0, rt,
                           input_->actions()))
            continue;
        input_->handle(e, rt, req);
    }
    if (take_over && !quit_) {
        attract_over_ = true;
        std::string err;
        if (!start_run(err)) {
            std::cerr << "heavyroute: " << err << "\n";
            return false;
        }
        return true;
    }
    if (req.toggle_fullscreen) toggle_fullscreen();
    if (req.toggle_help) help_ = !help_;
    if (req.toggle_captions) front_end::choose_captions(rt, !captions_on());
    front_end::tell_sound_heard(rt, sound_heard());
    settings_->apply(rt, input_->actions(), view_->minimap(), audio_.get());
    // The settings panel's choice, unless the command line made one for this run.
    if (!opt_.quality && !picker_ && !settings_->file().empty())
        if (render_quality q; parse_quality(settings_->settings().quality, q)) view_->gfx().set_quality(q);
    // The scheme controls follow the pointer as the last frame's UI saw it.
    input_->apply(rt, view_->ui(), pointer_, window_size(), real_dt);
    const auto t0 = std::chrono::steady_clock::now();
    if (tour_) tour_->frame();
    rt.frame(real_dt);
    dev_->advance(real_dt);
    audio_->update(rt);
    const auto t1 = std::chrono::steady_clock::now();
    const double drawn_before = timing_.scene + timing_.ui;
    draw(rt, real_dt, true);
    const auto t2 = std::chrono::steady_clock::now();
    timing_.game += std::chrono::duration<double>(t1 - t0).count();
    timing_.draw += std::chrono::duration<double>(t2 - t1).count();
    if (picker_)
        time_for_quality(std::chrono::duration<double>(t1 - t0).count() + timing_.scene + timing_.ui - drawn_before);
    if (req.screenshot) save_screenshot(screenshot_name(opt_.data_dir));
    return !quit_ && !dev_->quit_requested();
}

int client::play() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (int n = 0; opt_.frames <= 0 || n < opt_.frames; ++n) {
        const auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (opt_.fixed_dt > 0) dt = opt_.fixed_dt;
        if (!step(dt)) break;
        if (!rt_->last_error().empty()) {
            std::cerr << "heavyroute: " << rt_->last_error() << "\n";
            return 1;
        }
        // A cap for when vsync is off or not honoured (some drivers return at once).
        if (opt_.frame_cap > 0 && opt_.fixed_dt <= 0) {
            const auto goal =
                now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / opt_.frame_cap));
            if (clock::now() < goal) std::this_thread::sleep_until(goal);
        }
    }
    if (!opt_.screenshot.empty() && !save_screenshot(opt_.screenshot)) return 1;
    return 0;
}

int run_client(const client_options& o) {
    client c(o);
    std::string err;
    if (!c.open(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    if (!c.start_run(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    return c.play();
}

int run_scenarios_with_pictures(const std::vector<std::string>& files, const client_options& o, bool verbose) {
    client_options h = o;
    h.hidden = true;
    h.sound = false;
    client c(h);
    std::string err;
    if (!c.open(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    int runs = 0;
    bool drawn = false;
    auto picture_name = [&](int n) {
        if (n <= 1) return o.screenshot;
        std::filesystem::path p = o.screenshot;
        return p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string());
    };
    auto flush = [&] {
        if (drawn) c.save_screenshot(picture_name(runs));
        drawn = false;
    };
    const int code = headless::run_scenarios(files, o.assets_dir, verbose, [&](engine::runtime& rt) {
        flush();
        ++runs;
        rt.on_frame_end([&c, &rt, &drawn](double dt) {
            c.draw_run(rt, dt);
            drawn = true;
        });
    });
    flush();
    return code;
}

}  // namespace desktop
