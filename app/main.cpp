// heavyroute: the one executable. Plays the game, or runs scenario files headless.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/client.h"
#include "app/headless/autopilot.h"
#include "app/headless/first_step.h"
#include "app/headless/monkey.h"
#include "app/headless/paths.h"
#include "app/headless/scenario.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: heavyroute [options]\n"
           "       heavyroute --scenario FILE...\n"
           "\n"
           "  --fullscreen        play full screen (F11 or Alt+Enter switch while playing)\n"
           "  --windowed          play in a window (the default)\n"
           "  --size WxH          window size (default 1280x720)\n"
           "  --no-sound          play silent, with captions for the spoken prompts\n"
           "  --quality low|high  the picture: low lights per vertex without shadows, high\n"
           "                      per pixel with the sun's shadows (default: as kept in\n"
           "                      settings.json, else picked on the first run)\n"
           "  --screenshot FILE   write the last frame as PNG: after --frames N, or with\n"
           "                      --scenario at the end of each run (FILE, FILE-2, ...)\n"
           "  --frames N          stop after N frames\n"
           "  --bench-frames N    drive the first pick level for N frames and print the\n"
           "                      median and 99th-percentile frame time\n"
           "  --scenario FILE...  run scenario files headless and print \"N passed, M failed\"\n"
           "  --autoplay all|pick [N]|parking [N]\n"
           "                      drive levels headless along their routes and print a\n"
           "                      table; exit code 1 when a level with a route failed\n"
           "  --attract           attract mode: with --autoplay's levels (all without it),\n"
           "                      the game plays itself in the window at real time, on a\n"
           "                      scratch save, round and round; any key, click or gamepad\n"
           "                      button ends the demo and starts your own game\n"
           "  --monkey SECONDS    press random buttons and drive at random headless for\n"
           "                      SECONDS of game time, checking the saved game after each\n"
           "                      scene load; exit code 1 on a fault\n"
           "  --seed N            the monkey's seed (default 1): the same seed, the same run\n"
           "  --time-to-first-step\n"
           "                      start headless, load pick level 1 as the menu would and\n"
           "                      print the milliseconds from process start to the end of\n"
           "                      the first physics step\n"
           "  --data-dir DIR      keep the saved game and the log in DIR\n"
           "                      (default $XDG_DATA_HOME/heavyroute or ~/.local/share/heavyroute)\n"
           "  --assets DIR        read scenes and sounds from DIR\n"
           "  --verbose           echo the diagnostic log to stderr while running scenarios\n"
           "  --version           print the version\n"
           "  --help              print this help\n";
}

}  // namespace

int main(int argc, char** argv) {
    const auto process_start = std::chrono::steady_clock::now();
    std::vector<std::string> scenarios;
    desktop::client_options play;
    play.process_start = process_start;
    int bench_frames = 0;
    std::filesystem::path data_dir, assets_dir;
    bool verbose = false, scenario_mode = false, autoplay_mode = false, first_step_mode = false, attract = false;
    std::vector<std::string> autoplay_words;
    double monkey_seconds = 0;
    unsigned long long monkey_seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* flag) -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "heavyroute: " << flag << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        } else if (a == "--version") {
            std::cout << "heavyroute " << HR_VERSION << "\n";
            return 0;
        } else if (a == "--data-dir") {
            data_dir = value("--data-dir");
        } else if (a == "--assets") {
            assets_dir = value("--assets");
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--fullscreen") {
            play.fullscreen = true;
        } else if (a == "--windowed") {
            play.fullscreen = false;
        } else if (a == "--size") {
            const std::string v = value("--size");
            int w = 0, h = 0;
            if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 160 || h < 90 || w > 16384 || h > 16384) {
                std::cerr << "heavyroute: --size needs WxH, as in 1280x720\n";
                return 2;
            }
            play.width = w;
            play.height = h;
        } else if (a == "--quality") {
            desktop::render_quality q;
            if (!desktop::parse_quality(value("--quality"), q)) {
                std::cerr << "heavyroute: --quality needs low or high\n";
                return 2;
            }
            play.quality = q;
        } else if (a == "--no-sound") {
            play.sound = false;
        } else if (a == "--screenshot") {
            play.screenshot = value("--screenshot");
        } else if (a == "--frames" || a == "--bench-frames") {
            const std::string v = value(a.c_str());
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n <= 0 || n > 10000000) {
                std::cerr << "heavyroute: " << a << " needs a positive number of frames\n";
                return 2;
            }
            (a == "--frames" ? play.frames : bench_frames) = int(n);
        } else if (a == "--monkey") {
            const std::string v = value("--monkey");
            char* end = nullptr;
            monkey_seconds = std::strtod(v.c_str(), &end);
            if (!end || *end || !(monkey_seconds > 0) || monkey_seconds > 1e6) {
                std::cerr << "heavyroute: --monkey needs a positive number of seconds\n";
                return 2;
            }
        } else if (a == "--seed") {
            const std::string v = value("--seed");
            char* end = nullptr;
            monkey_seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || !end || *end || v[0] == '-') {
                std::cerr << "heavyroute: --seed needs a whole number\n";
                return 2;
            }
        } else if (a == "--time-to-first-step") {
            first_step_mode = true;
        } else if (a == "--scenario") {
            scenario_mode = true;
        } else if (a == "--attract") {
            attract = true;
        } else if (a == "--autoplay") {
            autoplay_mode = true;
            scenario_mode = false;
        } else if (autoplay_mode && !a.empty() && a[0] != '-') {
            autoplay_words.push_back(a);
        } else if (scenario_mode && !a.empty() && a[0] != '-') {
            scenarios.push_back(a);
        } else {
            std::cerr << "heavyroute: unknown option '" << a << "'\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (assets_dir.empty()) assets_dir = headless::default_assets_dir(argv[0]);
    if (data_dir.empty()) data_dir = headless::default_data_dir();

    if (first_step_mode) return headless::run_time_to_first_step(assets_dir, verbose, process_start);
    if (monkey_seconds > 0) return headless::run_monkey(monkey_seconds, monkey_seed, assets_dir, verbose);
    if (attract) {
        play.attract = headless::parse_level_choice(autoplay_mode ? autoplay_words : std::vector<std::string>{"all"});
        if (play.attract.empty()) {
            std::cerr << "heavyroute: --attract plays all, pick N or parking N\n";
            return 2;
        }
    } else if (autoplay_mode) {
        const auto levels = headless::parse_level_choice(autoplay_words);
        if (levels.empty()) {
            std::cerr << "heavyroute: --autoplay needs all, pick N or parking N\n";
            return 2;
        }
        return headless::run_autoplay(levels, assets_dir, verbose, process_start);
    }
    if (scenario_mode) {
        if (scenarios.empty()) {
            std::cerr << "heavyroute: --scenario needs at least one file\n";
            return 2;
        }
        if (!play.screenshot.empty()) {
            play.assets_dir = assets_dir;
            play.data_dir = data_dir;
            return desktop::run_scenarios_with_pictures(scenarios, play, verbose);
        }
        return headless::run_scenarios(scenarios, assets_dir, verbose);
    }
    play.assets_dir = assets_dir;
    play.data_dir = data_dir;
    if (bench_frames > 0) return desktop::run_bench(play, bench_frames);
    return desktop::run_client(play);
}
