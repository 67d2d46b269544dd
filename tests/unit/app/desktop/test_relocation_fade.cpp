// "Back on the road": the picture dips and the caption shows when the level puts the bus
// somewhere else, not when it drives, and a new level starts without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/desktop/relocation_fade.h"
#include "app/headless/scenario.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "support/temp_folder.h"

namespace {

TEST(relocation_fade, dips_and_captions_a_relocation_only) {
    const support::temp_folder data_temp{"hr-fade-test"};
    const std::filesystem::path data = data_temp.path();
    {
        auto& types = engine::type_registry::instance();
        for (const char* f : {"formode", "pk_levelno", "forbus"})
            types.find_static("mainmanu", f)->set(nlohmann::json(3));
        types.find_static("mainmanu", "formode")->set(nlohmann::json(1));
        types.find_static("mainmanu", "forbus")->set(nlohmann::json(1));
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "fade");
        ctx.start_run("gameplay");
        desktop::relocation_fade fade;
        auto frame = [&](double dt) {
            ctx.advance_frames(1);
            fade.update(ctx.rt(), dt);
        };
        for (int i = 0; i < 30; ++i) frame(1.0 / 60.0);
        EXPECT_FALSE(fade.caption_shown()) << "the level's own placement at its start";
        EXPECT_EQ(fade.darkness(), 0.0f);
        // The relocation rule sets the vehicle's position and rotation.
        engine::object& bus = ctx.player();
        bus.set_position(bus.position() + glm::vec3(40, 0, 30));
        frame(1.0 / 60.0);
        frame(0.1);
        EXPECT_GT(fade.darkness(), 0.3f);
        EXPECT_TRUE(fade.caption_shown());
        frame(1.0);
        EXPECT_EQ(fade.darkness(), 0.0f) << "the dip is brief";
        EXPECT_TRUE(fade.caption_shown());
        frame(2.0);
        EXPECT_FALSE(fade.caption_shown());
    }
}

}  // namespace
