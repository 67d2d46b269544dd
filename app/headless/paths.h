// Where the game finds its assets and keeps its saved data.
#pragma once

#include <filesystem>

namespace headless {

// --assets, else $HEAVYROUTE_ASSETS, else the source tree's assets (a build run from the
// tree), else share/heavyroute/assets beside the installed binary.
std::filesystem::path default_assets_dir(const char* argv0);
// $XDG_DATA_HOME/heavyroute, else ~/.local/share/heavyroute.
std::filesystem::path default_data_dir();

}  // namespace headless
