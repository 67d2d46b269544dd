// Feeds bytes to the settings store as its file on disk. Whatever the file holds, the
// store must come up (moving a bad file aside), read every key, and save a file that
// reads back to the same values.
#include <cstdlib>
#include <filesystem>

#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dir = fuzz::scratch_dir() / "store";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings.json";
    fuzz::write_file(file, data, size);

    engine::diagnostic_log log;
    log.set_echo(false);
    {
        engine::settings_store store(file, log);
        for (auto key : {"coins", "levels", "levelss", "cars", "carss"}) (void)store.read(key);
        const auto before = store.values();
        store.write("coins", store.read("coins"));
        store.write("fuzz", 1);
        store.flush();
        if (store.dirty()) std::abort();  // a scratch folder must take a save
        engine::settings_store again(file, log);
        auto want = before;
        want["fuzz"] = 1;
        want["coins"] = before.count("coins") ? before.at("coins") : 0;
        for (auto& [k, v] : want)
            if (again.read(k) != v) std::abort();
    }
    return 0;
}
