// Feeds bytes to the scene loader as a scene file, on a runtime with every game type
// registered, beside the game's own scene files so that includes and prefabs of them
// resolve. A file either loads or is refused with a message; the objects it built are
// dropped without going live.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct world {
    std::filesystem::path assets = fuzz::scratch_dir() / "assets";
    std::filesystem::path data = fuzz::scratch_dir() / "data";
    engine::diagnostic_log log;
    std::unique_ptr<engine::device> dev;

    world() {
        const std::filesystem::path game = HR_SOURCE_ASSETS;
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(data);
        for (auto& e : std::filesystem::directory_iterator(game))
            if (e.path().filename() != "scenes")
                std::filesystem::create_symlink(e.path(), assets / e.path().filename());
        for (auto& e : std::filesystem::directory_iterator(game / "scenes"))
            std::filesystem::create_symlink(e.path(), assets / "scenes" / e.path().filename());
        log.set_echo(false);
        dev = std::make_unique<engine::device>(log);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static world w;
    const auto file = w.assets / "scenes" / "fuzz_input.json";
    fuzz::write_file(file, data, size);
    engine::runtime_config cfg;
    cfg.assets_dir = w.assets;
    cfg.data_dir = w.data;
    cfg.headless = true;
    engine::runtime rt(cfg, *w.dev, w.log);
    engine::scene_loader loader(rt);
    auto scene = loader.load(file);
    if (!scene && loader.error().empty()) std::abort();  // a refusal always says why
    return 0;
}
