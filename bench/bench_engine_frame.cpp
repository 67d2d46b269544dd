// Cost of the engine's frame loop itself: an empty frame with 1,000 objects that each
// carry a no-op frame-update component. Reports frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"

namespace {

// Times the runtime's frame call over objects whose update does nothing, so what remains is the
// cost of walking and calling the components. The scene files are written to a temporary folder so
// that the runtime has something to boot from.
class noop : public engine::component {
public:
    static void describe(engine::type_builder<noop>&) {}

protected:
    void update() override {}
};
HR_COMPONENT(noop)

void empty_frame_1000_objects(benchmark::State& state) {
    char tmpl[] = "/tmp/hr-bench-XXXXXX";
    // mkdtemp() writes the real name over the X's, so it needs a writable array.
    std::filesystem::path root = mkdtemp(tmpl);
    std::filesystem::create_directories(root / "assets" / "scenes");
    std::ofstream(root / "assets" / "scenes" / "build.json") << R"({"scenes": ["empty"]})";
    std::ofstream(root / "assets" / "scenes" / "empty.json") << R"({"objects": []})";
    engine::diagnostic_log log;
    log.set_echo(false);
    engine::device dev(log);
    {
        engine::runtime rt({root / "assets", root / "data", true}, dev, log);
        rt.boot();
        for (int i = 0; i < 1000; ++i) rt.create_object("o" + std::to_string(i)).add_component<noop>();
        // One frame before the timing keeps first-frame work out of the result.
        rt.frame(1.0 / 60);
        for (auto _ : state) rt.frame(1.0 / 60);
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    // The runtime's scope has ended, so nothing of it still uses the folder.
    std::filesystem::remove_all(root);
}
BENCHMARK(empty_frame_1000_objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
