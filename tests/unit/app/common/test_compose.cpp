// The composition root: a run has the packages its front end asks for and nothing else,
// the front end's advert settings win over the deployment's, and the scenario runner calls
// its front end's hook for every run a file starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/common/compose.h"
#include "app/headless/scenario.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "game/deployment_settings.h"
#include "platform/ad_network.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class compose : public ::testing::Test {
protected:
    void SetUp() override { log_.set_echo(false); }
    // The type registry is one instance for the whole process, so its statics are reset after each
    // test to keep one test's values out of the next.
    void TearDown() override { engine::type_registry::instance().reset_statics(); }
    std::unique_ptr<engine::runtime> run(const app::run_packages& p) {
        return app::make_run(engine::runtime_config{HR_SOURCE_ASSETS, data_, true}, dev_, log_, p);
    }
    // Declaration order matters: data_ is built from temp_ and dev_ from log_, and destruction
    // runs in reverse.
    support::temp_folder temp_{"hr-compose"};
    fs::path data_ = temp_.path();
    engine::diagnostic_log log_;
    engine::device dev_{log_};
};

TEST_F(compose, a_run_has_the_packages_asked_for) {
    struct row {
        bool physics, advertising;
    };
    // All four combinations, so that neither package can bring in or suppress the other unnoticed.
    for (const row r : {row{true, true}, row{true, false}, row{false, true}, row{false, false}}) {
        app::run_packages p;
        p.physics = r.physics;
        p.advertising = r.advertising;
        auto rt = run(p);
        EXPECT_EQ(rt->physics() != nullptr, r.physics);
        EXPECT_EQ(rt->service<platform::ad_network>() != nullptr, r.advertising);
        // The game's deployment settings come with every run.
        const auto* d = rt->service<deployment_settings>();
        // Stops the test here on null, as the lines below dereference it.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->store_page_url, "https://heavyroute.example/store");
        EXPECT_EQ(d->GameID.value_or(""), "heavyroute-sim-app");
    }
}

TEST_F(compose, the_front_ends_advert_settings_win_over_the_deployments) {
    // Both values are tried, so whichever the deployment's own setting is, one pass has to
    // override it.
    for (bool fill : {true, false}) {
        app::run_packages p;
        p.adverts.fill = fill;
        // With no latency, the single pump of zero seconds below is enough to settle the load.
        p.adverts.latency = 0.0;
        auto rt = run(p);
        auto& net = *rt->service<platform::ad_network>();
        auto ad = net.create_interstitial("unit");
        ad->load(net.build_request());
        net.pump(0.0);
        EXPECT_EQ(ad->status(),
                  fill ? platform::interstitial_ad::state::loaded : platform::interstitial_ad::state::failed);
    }
}

TEST_F(compose, the_scenario_runner_calls_its_hook_for_every_run_a_file_starts) {
    const fs::path file = data_ / "two_runs.scn";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // runner opens it.
    std::ofstream(file) << "start\nrelaunch\nframes 2\n";
    int runs = 0;
    testing::internal::CaptureStdout();
    const int code = headless::run_scenarios({file.string()}, HR_SOURCE_ASSETS, false, [&](engine::runtime& rt) {
        ++runs;
        // No frame has passed yet, so the hook can still set up the run before it advances.
        EXPECT_EQ(rt.frames(), 0u) << "called after the run began";
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    // One run from start and one from relaunch; frames adds none.
    EXPECT_EQ(runs, 2);
}

}  // namespace
