// The cab's interior mirror on the real game, drawn off screen: its glass shows the mirror
// camera's picture of what stands behind the bus, reversed as a mirror shows it, and the
// mirror camera is drawn only while something on the screen shows its picture. Checked
// by the picture's own numbers inside the glass as the cab camera sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/client.h"
#include "app/desktop/renderer.h"
#include "app/headless/scenario.h"
#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/model.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "support/temp_folder.h"

namespace {

struct glass_counts {
    int red = 0, blue = 0, area = 0;
    float red_x = 0, blue_x = 0;      // mean column of each
    int sky_top = 0, sky_bottom = 0;  // sky in the upper and the lower third
};

// The glass's face to the driver as the cab camera sees it, in pixels from the top left.
struct glass_rect {
    glm::vec2 min{1e9f}, max{-1e9f};
};

glass_rect glass_on_screen(engine::runtime& rt, glm::ivec2 screen) {
    const engine::object& glass = *rt.find_object("/Player/cab/mirror_glass");
    const engine::mesh_renderer& mr = *glass.get_component<engine::mesh_renderer>();
    const engine::object& eye = *rt.find_object("/Player/cab_camera");
    const engine::camera& cam = *eye.get_component<engine::camera>();
    const glm::mat4 view =
        glm::mat4_cast(glm::conjugate(eye.rotation())) * glm::translate(glm::mat4(1.0f), -eye.position());
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(cam.field_of_view), float(screen.x) / float(screen.y),
                                                 cam.near_clip, cam.far_clip);
    glass_rect r;
    for (const auto& p : mr.loaded->nodes[std::size_t(mr.node_index)].primitives)
        for (const auto& v : p.vertices) {
            if (v.normal.z > -0.9f) continue;  // the face toward the driver
            const glm::vec3 world = glass.position() + glass.rotation() * (glass.local_scale() * v.position);
            const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
            const glm::vec2 px{(clip.x / clip.w * 0.5f + 0.5f) * float(screen.x),
                               (0.5f - clip.y / clip.w * 0.5f) * float(screen.y)};
            r.min = glm::min(r.min, px);
            r.max = glm::max(r.max, px);
        }
    return r;
}

glass_counts count_in_glass(const desktop::frame_pixels& f, const glass_rect& g) {
    glass_counts c;
    // Inside the edges, where the glass's own frame cannot bleed in.
    for (int y = int(g.min.y) + 3; y < int(g.max.y) - 2; ++y)
        for (int x = int(g.min.x) + 3; x < int(g.max.x) - 2; ++x) {
            const std::uint32_t p = f.at(x, y);
            const int r = int(p >> 16) & 255, gr = int(p >> 8) & 255, b = int(p) & 255;
            ++c.area;
            if (b > 170 && gr > 140 && b > r + 30) {
                const float at = (float(y) - g.min.y) / (g.max.y - g.min.y);
                c.sky_top += at < 0.34f ? 1 : 0;
                c.sky_bottom += at > 0.66f ? 1 : 0;
            }
            if (r > 150 && gr < 60 && b < 60) {
                ++c.red;
                c.red_x += float(x);
            } else if (b > 150 && r < 60 && gr < 80) {
                ++c.blue;
                c.blue_x += float(x);
            }
        }
    if (c.red) c.red_x /= float(c.red);
    if (c.blue) c.blue_x /= float(c.blue);
    return c;
}

// A box that gives off its own colour, so that the sun and the shade do not change it.
void stand_box(engine::runtime& rt, const char* name, glm::vec3 at, glm::vec3 colour) {
    engine::object& o = rt.create_object(name);
    o.set_position(at);
    auto& mr = o.add_component<engine::mesh_renderer>();
    mr.size = glm::vec3(2.4f, 8.0f, 0.5f);
    mr.color = colour;
    mr.emissive = colour;
}

class cab_mirror : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        desktop::client_options o;
        o.assets_dir = HR_SOURCE_ASSETS;
        o.data_dir = temp_.path() / "data";
        o.width = 640;
        o.height = 360;
        o.sound = false;
        o.hidden = true;
        o.vsync = false;
        o.frame_cap = 0;
        o.quality = desktop::render_quality::low;
        c_ = std::make_unique<desktop::client>(o);
        std::string err;
        ASSERT_TRUE(c_->open(err)) << err;
    }
    void TearDown() override { c_.reset(); }

    // Runs the level from the cab with the bus standing still; `check` is called after
    // every drawn frame once the cab has been in view for a moment.
    void run_in_cab(const std::function<void(engine::runtime&, int)>& check) {
        const auto file = temp_.path() / "cab.scn";
        std::ofstream(file) << "store coins 1000\nstore levels 1\n"
                               "set static mainmanu.formode 1\nset static mainmanu.pk_levelno 1\n"
                               "set static mainmanu.forbus 1\nstart gameplay\n"
                               "press /Canvas/hud/start\nwait 2.1\npress /Canvas/hud/seat_belt\n"
                               "press /Canvas/hud/camera\nframes 40\n";
        int in_cab = 0;
        const int code = headless::run_scenarios({file.string()}, HR_SOURCE_ASSETS, false, [&](engine::runtime& rt) {
            rt.on_frame_end([&](double dt) {
                c_->draw_run(rt, dt);
                engine::object* cam = rt.find_object("/Player/cab_camera");
                if (!cam || !cam->active_in_hierarchy()) return;
                if (++in_cab > 5) check(rt, in_cab - 6);
            });
        });
        EXPECT_EQ(code, 0);
        EXPECT_GT(in_cab, 20);
    }

    support::temp_folder temp_{"hr-cab-mirror-test"};
    std::unique_ptr<desktop::client> c_;
};

TEST_F(cab_mirror, glass_shows_what_stands_behind_the_bus_reversed_and_only_while_the_camera_draws) {
    glass_counts before, with_boxes, camera_off;
    int cameras_in_cab = 0, cameras_off = 0;
    glass_rect glass;
    run_in_cab([&](engine::runtime& rt, int n) {
        const glm::ivec2 screen = c_->drawable_size();
        if (n == 0) {
            glass = glass_on_screen(rt, screen);
            before = count_in_glass(c_->last_frame(), glass);
            cameras_in_cab = c_->gfx().stats().cameras;
            // The HUD's buttons stand over a part of the glass.
            rt.find_object("/Canvas/hud")->set_active(false);
            // Two boards far behind the bus on its right, where the mirror looks: the red
            // one further out to the right than the blue one.
            engine::object& bus = *rt.find_object("/Player");
            auto behind = [&](float x) { return bus.position() + bus.rotation() * glm::vec3(x, 3.0f, -9.0f); };
            stand_box(rt, "far_right", behind(5.0f), {1.0f, 0.0f, 0.0f});
            stand_box(rt, "near_right", behind(2.5f), {0.0f, 0.0f, 1.0f});
        } else if (n == 2) {
            with_boxes = count_in_glass(c_->last_frame(), glass);
            rt.find_object("/Player/mirror_camera")->set_active(false);
        } else if (n == 4) {
            camera_off = count_in_glass(c_->last_frame(), glass);
            cameras_off = c_->gfx().stats().cameras;
        }
    });
    // The glass stands well inside the picture, a good many pixels wide.
    ASSERT_GT(glass.min.x, 0.0f);
    ASSERT_LT(glass.max.x, 640.0f);
    ASSERT_GT(glass.min.y, 0.0f);
    ASSERT_GT(before.area, 1500);

    // The mirror camera draws for the glass alone (the HUD's mirror image is off).
    EXPECT_EQ(cameras_in_cab, 2);
    EXPECT_EQ(before.red, 0);
    EXPECT_EQ(before.blue, 0);
    // The boards show in the glass, the outer one to the right as in a real mirror: the
    // camera looks back, so without the reversal it would be to the left.
    EXPECT_GT(with_boxes.red, with_boxes.area / 50) << with_boxes.area;
    EXPECT_GT(with_boxes.blue, with_boxes.area / 50) << with_boxes.area;
    EXPECT_GT(with_boxes.red_x, with_boxes.blue_x + 10.0f);
    // Upright: the sky behind is in the glass's top.
    EXPECT_GT(with_boxes.sky_top, 20);
    EXPECT_EQ(with_boxes.sky_bottom, 0);
    // Without its camera the glass keeps its own look and shows neither.
    EXPECT_EQ(cameras_off, 1);
    EXPECT_EQ(camera_off.red, 0);
    EXPECT_EQ(camera_off.blue, 0);
}

TEST_F(cab_mirror, mirror_camera_is_not_drawn_while_nothing_on_the_screen_shows_its_picture) {
    // The outside view: neither the cab's glass nor the HUD's mirror image is shown.
    const auto file = temp_.path() / "outside.scn";
    std::ofstream(file) << "set static mainmanu.formode 1\nset static mainmanu.pk_levelno 1\n"
                           "set static mainmanu.forbus 1\nstart gameplay\nframes 10\n";
    int frames = 0, most_cameras = 0;
    headless::run_scenarios({file.string()}, HR_SOURCE_ASSETS, false, [&](engine::runtime& rt) {
        rt.on_frame_end([&](double dt) {
            c_->draw_run(rt, dt);
            ++frames;
            most_cameras = std::max(most_cameras, c_->gfx().stats().cameras);
        });
    });
    EXPECT_GT(frames, 5);
    EXPECT_EQ(most_cameras, 1);
}

}  // namespace
