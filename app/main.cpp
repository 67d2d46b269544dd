// heavyroute: the one executable. Plays the game, or runs scenario files headless.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/client.h"
#include "app/desktop/message_box.h"
#include "app/headless/autopilot.h"
#include "app/headless/first_step.h"
#include "app/headless/handling.h"
#include "app/headless/monkey.h"
#include "app/headless/paths.h"
#include "app/headless/scenario.h"
#include "app/headless/scratch_folder.h"
#include "engine/data_folder.h"
#include "engine/store_file.h"

namespace {

// The stream is the caller's choice: --help prints to stdout and ends with code 0, while an
// unknown option prints this to stderr after its error line and ends with code 2.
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
           "  --handling          drive each vehicle headless on a flat pad and print its\n"
           "                      turning circle, steering, acceleration, braking and\n"
           "                      reverse figures beside their goals\n"
           "  --time-to-first-step\n"
           "                      start headless, load pick level 1 as the menu would and\n"
           "                      print the milliseconds from process start to the end of\n"
           "                      the first physics step\n"
           "  --data-dir DIR      keep the saved game and the log in DIR\n"
           "                      (default $XDG_DATA_HOME/heavyroute or ~/.local/share/heavyroute);\n"
           "                      --autoplay and --monkey then play on its save, --scenario and\n"
           "                      --time-to-first-step refuse it (each starts from a fresh save)\n"
           "  --assets DIR        read scenes and sounds from DIR\n"
           "  --verbose           echo the diagnostic log to stderr while running scenarios\n"
           "  --version           print the version\n"
           "  --help              print this help\n";
}

// The messages and exit codes are the interface scripts rely on, so parse errors are
// reworded here instead of showing CLI11's own texts.
int fail(const std::string& message) {
    // Hands back the exit code so that a caller can write `return fail(...)`; 2 marks a bad
    // command line, apart from the 1 that main() returns when the data folder cannot be claimed.
    std::cerr << "heavyroute: " << message << "\n";
    return 2;
}

// Accepts a whole decimal number from 1 to `max` and leaves `out` alone otherwise. `end` must
// reach the terminator, so "12x" fails at the x, and errno is cleared first because strtol() sets
// it on overflow but does not reset it on success.
bool parse_count(const std::string& v, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || !end || *end || errno == ERANGE || n <= 0 || n > max) return false;
    out = n;
    return true;
}

// %n stores how many characters were read and is not counted in sscanf()'s result, so two numbers
// must be found and the text must end there: "1280x720" gives 2 and used 8, while "1280x720p" also
// gives 2 but is 9 long and fails. `w` and `h` may be overwritten even when the result is false.
// The limits themselves, 160x90 and 16384x16384, are accepted.
bool parse_size(const std::string& v, int& w, int& h) {
    int used = 0;
    if (std::sscanf(v.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != int(v.size())) return false;
    return w >= 160 && h >= 90 && w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    const auto process_start = std::chrono::steady_clock::now();
    desktop::client_options play;
    play.process_start = process_start;

    CLI::App app{"heavyroute"};
    // Dropping CLI11's built-in help flag lets -h and --help be plain flags below, answered by
    // main() with its own text. allow_extras() likewise makes unknown options collect in
    // remaining() instead of throwing.
    app.set_help_flag();
    app.allow_extras();
    // Defaults apply to options added afterwards, so this has to come before them. A repeated
    // option then counts with its last value: --frames 10 --frames 20 gives 20, where CLI11 would
    // otherwise report an error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string data_text, assets_text, size_text, screenshot_text, frames_text, bench_text, monkey_text, seed_text,
        quality_text;
    std::vector<std::string> words;
    auto* help = app.add_flag("-h,--help");
    auto* version = app.add_flag("--version");
    app.add_option("--data-dir", data_text);
    app.add_option("--assets", assets_text);
    auto* verbose = app.add_flag("--verbose");
    auto* fullscreen = app.add_flag("--fullscreen");
    auto* windowed = app.add_flag("--windowed");
    auto* size_opt = app.add_option("--size", size_text);
    auto* no_sound = app.add_flag("--no-sound");
    auto* quality_opt = app.add_option("--quality", quality_text);
    auto* screenshot_opt = app.add_option("--screenshot", screenshot_text);
    auto* frames_opt = app.add_option("--frames", frames_text);
    auto* bench_opt = app.add_option("--bench-frames", bench_text);
    auto* monkey_opt = app.add_option("--monkey", monkey_text);
    auto* seed_opt = app.add_option("--seed", seed_text);
    auto* first_step = app.add_flag("--time-to-first-step");
    auto* handling = app.add_flag("--handling");
    // A flag takes no value from the next word, so what follows --scenario or --autoplay lands in
    // the positional `words`: --autoplay pick 3 sets the flag and leaves {"pick", "3"}.
    auto* scenario = app.add_flag("--scenario");
    auto* attract = app.add_flag("--attract");
    auto* autoplay = app.add_flag("--autoplay");
    // The files of --scenario and the level words of --autoplay.
    app.add_option("words", words)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    try {
        // ArgumentMismatch derives from ParseError, so its handler has to stand first or the
        // general one would take it.
        app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& e) {
        // Only a value option at the end of the line gets here; CLI11 names it first.
        const std::string what = e.what();
        return fail(what.substr(0, what.find(':')) + " needs a value");
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }

    // Help and version are answered before the option values are checked, so --help beside a
    // malformed --size still prints the help and returns 0.
    if (*help) {
        usage(std::cout);
        return 0;
    }
    if (*version) {
        std::cout << "heavyroute " << HR_VERSION << "\n";
        return 0;
    }
    auto unknown = [&](const std::string& word) {
        std::cerr << "heavyroute: unknown option '" << word << "'\n";
        usage(std::cerr);
        return 2;
    };
    if (const auto extras = app.remaining(); !extras.empty()) return unknown(extras.front());
    // Positional words belong to --scenario or --autoplay; --attract by itself does not take them,
    // so --attract pick 3 is refused at "pick".
    if (!words.empty() && !*scenario && !*autoplay) return unknown(words.front());
    if (*scenario && *autoplay)
        return fail("--scenario and --autoplay are two runs: give one of them (the scenarios would be dropped)");

    // Of --fullscreen and --windowed the last one given counts.
    for (const CLI::Option* o : app.parse_order()) {
        if (o == fullscreen) play.fullscreen = true;
        if (o == windowed) play.fullscreen = false;
    }
    // An option tests true once it was given on the command line; those left out keep the defaults
    // of client_options. Parsing goes into locals, since parse_size() can write to them before it
    // fails.
    if (*size_opt) {
        int w = 0, h = 0;
        if (!parse_size(size_text, w, h)) return fail("--size needs WxH, as in 1280x720");
        play.width = w;
        play.height = h;
    }
    if (*no_sound) play.sound = false;
    if (*quality_opt) {
        desktop::render_quality q;
        if (!desktop::parse_quality(quality_text, q)) return fail("--quality needs low or high");
        play.quality = q;
    }
    if (*screenshot_opt) play.screenshot = screenshot_text;
    long n = 0;
    if (*frames_opt) {
        if (!parse_count(frames_text, 10000000, n)) return fail("--frames needs a positive number of frames");
        play.frames = int(n);
    }
    int bench_frames = 0;
    if (*bench_opt) {
        if (!parse_count(bench_text, 10000000, n)) return fail("--bench-frames needs a positive number of frames");
        bench_frames = int(n);
    }
    double monkey_seconds = 0;
    if (*monkey_opt) {
        char* end = nullptr;
        monkey_seconds = std::strtod(monkey_text.c_str(), &end);
        // Written as !(x > 0) so that "nan", which strtod() accepts and which fails an ordering
        // test either way, is refused along with zero and negative numbers; "inf" falls to the
        // upper limit. Fractions such as 0.5 pass.
        if (monkey_text.empty() || !end || *end || !(monkey_seconds > 0) || monkey_seconds > 1e6)
            return fail("--monkey needs a positive number of seconds");
    }
    // Without --seed, the monkey's seed is HR_MONKEY_SEED's, else 1.
    unsigned long long monkey_seed = *monkey_opt && !*seed_opt ? headless::monkey_default_seed() : 1;
    if (*seed_opt) {
        char* end = nullptr;
        errno = 0;
        monkey_seed = std::strtoull(seed_text.c_str(), &end, 10);
        // Zero is a valid seed, so the empty text needs its own test: strtoull() would return 0
        // with `end` at the terminator. The minus sign is tested because strtoull() accepts it and
        // wraps, turning -1 into 18446744073709551615.
        if (seed_text.empty() || !end || *end || seed_text[0] == '-') return fail("--seed needs a whole number");
        if (errno == ERANGE) return fail("--seed needs a whole number below 2^64 (18446744073709551616)");
    }

    std::filesystem::path assets_dir = assets_text;
    if (assets_dir.empty()) assets_dir = headless::default_assets_dir(argv[0]);
    const bool verbose_on = bool(*verbose);
    const bool given_data_dir = !data_text.empty();
    // Every scenario and the start-up timing begin from a fresh save of their own.
    if (given_data_dir && (*scenario || *first_step))
        return fail(std::string(*first_step ? "--time-to-first-step" : "--scenario") +
                    " does not take --data-dir: it always starts from a fresh save in a scratch folder of its own");
    if (given_data_dir && *handling)
        return fail(
            "--handling does not take --data-dir: it always starts from a fresh save in a scratch folder of its own");
    std::vector<headless::level_choice> levels;
    if (*attract) {
        play.attract = headless::parse_level_choice(*autoplay ? words : std::vector<std::string>{"all"});
        if (play.attract.empty()) return fail("--attract plays all, pick N or parking N");
    } else if (*autoplay) {
        levels = headless::parse_level_choice(words);
        if (levels.empty()) return fail("--autoplay needs all, pick N or parking N");
    }
    if (*scenario && words.empty()) return fail("--scenario needs at least one file");
    // True for ordinary play, attract mode and the frame bench. --attract outweighs --autoplay
    // here, but not the other headless modes: --attract --autoplay all counts as a window run,
    // --attract --monkey 5 does not.
    const bool plays_window =
        !*first_step && !*handling && monkey_seconds <= 0 && (*attract || !*autoplay) && !*scenario;
    // New threads inherit the signal mask, so the blocking has to be in place before a mode starts
    // threads of its own. A window run skips this and leaves the signals as they were.
    if (!plays_window) headless::scratch_folder::remove_on_signals();

    // The player's data folder, claimed for the rest of the process before anything in it
    // is read: by the game, and by the headless modes that were given it.
    std::unique_ptr<engine::data_folder> folder;
    if (plays_window || given_data_dir) {
        std::filesystem::path dir = data_text;
        if (dir.empty()) dir = headless::default_data_dir();
        std::string error;
        auto why = engine::data_folder::refusal::unsafe;
        if (dir.empty())
            error =
                "no home folder (HOME is unset and the user database has none for this user): "
                "give the data folder with --data-dir DIR";
        else
            folder = engine::data_folder::claim(dir, why, error);
        // An empty path skips the claim and leaves `folder` null, so a missing home folder and a
        // refused claim share this exit. The message box repeats the text for a player with no
        // terminal in view.
        if (!folder) {
            std::cerr << "heavyroute: " << error << "\n";
            if (plays_window) desktop::show_error_box(error);
            return 1;
        }
        engine::store_file(folder->dir() / "store.json").remove_leftovers();
    }
    // Stays empty for a headless run without --data-dir; an empty players_dir is what makes
    // scratch_folder::for_run() create a scratch folder.
    const std::filesystem::path data_dir = folder ? folder->dir() : std::filesystem::path();

    // The order decides when several modes are given: --handling beside --monkey 5 runs the
    // handling test and the monkey is left out. The chosen mode's result becomes the exit code.
    if (*handling) return headless::run_handling(assets_dir, verbose_on);
    if (*first_step) return headless::run_time_to_first_step(assets_dir, verbose_on, process_start);
    if (monkey_seconds > 0) return headless::run_monkey(monkey_seconds, monkey_seed, assets_dir, verbose_on, data_dir);
    if (!*attract && *autoplay) return headless::run_autoplay(levels, assets_dir, verbose_on, process_start, data_dir);
    play.assets_dir = assets_dir;
    if (*scenario) {
        // run_scenarios() takes no picture path, so a scenario with --screenshot goes through the
        // desktop client, which receives the path in `play` together with the assets folder set
        // just above.
        if (!play.screenshot.empty()) return desktop::run_scenarios_with_pictures(words, play, verbose_on);
        return headless::run_scenarios(words, assets_dir, verbose_on);
    }
    play.data_dir = data_dir;
    if (bench_frames > 0) return desktop::run_bench(play, bench_frames);
    return desktop::run_client(play);
}
