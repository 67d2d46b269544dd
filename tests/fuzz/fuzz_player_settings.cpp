// Feeds bytes to the player's settings reader as settings.json. It must never fail; what
// it takes stays in range, and what it writes reads back the same, keys of others kept.
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/desktop/player_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratch_dir() / "settings.json";
    fuzz::write_file(file, data, size);
    desktop::player_settings s;
    std::string msg;
    const bool clean = s.load(file, msg);
    if (clean != msg.empty()) std::abort();
    auto in = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!in(s.steer_sensitivity, 0.5f, 2.0f) || !in(s.camera_smoothing, 0.0f, 1.0f) || !in(s.ui_scale, 0.75f, 1.0f) ||
        !in(s.volume, 0.0f, 1.0f) || (s.quality != "low" && s.quality != "high"))
        std::abort();
    if (!s.save(file, msg)) std::abort();
    desktop::player_settings again;
    if (!again.load(file, msg) || !(again.to_json() == s.to_json())) std::abort();
    return 0;
}
