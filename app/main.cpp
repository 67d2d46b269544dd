// heavyroute: the one executable. Plays the game, or runs scenario files headless.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/headless/paths.h"
#include "app/headless/scenario.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: heavyroute [options]\n"
           "       heavyroute --scenario FILE...\n"
           "\n"
           "  --scenario FILE...  run scenario files headless and print \"N passed, M failed\"\n"
           "  --data-dir DIR      keep the saved game and the log in DIR\n"
           "                      (default $XDG_DATA_HOME/heavyroute or ~/.local/share/heavyroute)\n"
           "  --assets DIR        read scenes and sounds from DIR\n"
           "  --verbose           echo the diagnostic log to stderr while running scenarios\n"
           "  --version           print the version\n"
           "  --help              print this help\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenarios;
    std::filesystem::path data_dir, assets_dir;
    bool verbose = false, scenario_mode = false;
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
        } else if (a == "--scenario") {
            scenario_mode = true;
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

    if (scenario_mode) {
        if (scenarios.empty()) {
            std::cerr << "heavyroute: --scenario needs at least one file\n";
            return 2;
        }
        return headless::run_scenarios(scenarios, assets_dir, verbose);
    }
    std::cout << "heavyroute " << HR_VERSION
              << ": the desktop window is not built yet; run scenarios with --scenario FILE...\n";
    return 0;
}
