// Where the game finds its assets and keeps its saved data.
#pragma once

#include <filesystem>

namespace headless {

// --assets, else $HEAVYROUTE_ASSETS, else the source tree's assets (a build run from the
// tree), else share/heavyroute/assets beside the installed binary.
std::filesystem::path default_assets_dir(const char* argv0);
// $XDG_DATA_HOME/heavyroute, else ~/.local/share/heavyroute with ~ from $HOME or, when
// HOME is unset, from the user database; empty when there is no home at all, never a
// folder under the shared temporary directory.
std::filesystem::path default_data_dir();
// The same choice from the three values (nullptr for one that is not there).
std::filesystem::path data_dir_from(const char* xdg_data_home, const char* home, const char* home_in_user_database);

}  // namespace headless
