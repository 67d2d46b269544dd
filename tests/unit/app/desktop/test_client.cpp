// The desktop client drawing a small test scene off screen (SDL's offscreen video driver,
// Mesa's software GLES 3). Pictures are checked by their own numbers: where the sky,
// the texts, the banners and the far town must or must not show; and attract mode on
// the real game.
//
// Index of this file:
// [SECTION] The fixture
// [SECTION] Sky, texts and adverts
// [SECTION] The far clip, the mirror, shadows, headlights and the sun
// [SECTION] Screenshots, a failed one included
// [SECTION] The notice of progress not being saved
// [SECTION] Sprites, the help panel and the captions
// [SECTION] Attract mode
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/client.h"
#include "app/desktop/renderer.h"
#include "app/desktop/ui_layer.h"
#include "app/headless/autopilot_tour.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "engine/text.h"
#include "game/level/captions_switch.h"
#include "platform/ad_network.h"
#include "support/temp_folder.h"

// [SECTION] The fixture

namespace {

// Mesa and the GL dispatch libraries hold a few small blocks until the process ends, but
// SDL unloads those libraries when the window closes: their blocks then have nothing
// left pointing at them, and no module to name, when LeakSanitizer looks at exit. Every
// library loaded once the window is open stays loaded, so its data still holds its
// blocks; the leak check runs with no exceptions and reports any leak of the game's code.
void keep_libraries_loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct rgb {
    float r, g, b;
};
rgb colour(const desktop::frame_pixels& f, int x, int y) {
    const std::uint32_t p = f.at(x, y);
    return {float((p >> 16) & 255) / 255.0f, float((p >> 8) & 255) / 255.0f, float(p & 255) / 255.0f};
}

// Pixels of a screen rectangle that pass a test.
int count_in(const desktop::frame_pixels& f, const desktop::screen_rect& r, const std::function<bool(rgb)>& pass) {
    int n = 0;
    for (int y = std::max(0, int(r.min.y)); y < std::min(f.height, int(r.max.y)); ++y)
        for (int x = std::max(0, int(r.min.x)); x < std::min(f.width, int(r.max.x)); ++x)
            n += pass(colour(f, x, y)) ? 1 : 0;
    return n;
}

class client : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        desktop::client_options o;
        o.assets_dir = std::filesystem::path(HR_TEST_DATA) / "desktop_assets";
        o.data_dir = data_;
        o.width = 640;
        o.height = 360;
        o.sound = false;
        o.hidden = true;
        o.vsync = false;
        o.frame_cap = 0;
        c_ = std::make_unique<desktop::client>(o);
        std::string err;
        ASSERT_TRUE(c_->open(err)) << err;
        keep_libraries_loaded();
        ASSERT_TRUE(c_->start_run(err)) << err;
        frames(2);
    }
    void TearDown() override { c_.reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(c_->step(1.0 / 60.0));
    }
    engine::runtime& rt() { return *c_->run(); }
    engine::object& obj(const char* path) {
        engine::object* o = rt().find_object(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    desktop::frame_pixels picture() { return c_->last_frame(); }
    // A key pressed and let go, and the frames that take it in.
    void press(SDL_Keycode k) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            SDL_PushEvent(&e);
        }
        frames(2);
    }

    // Where a point of the world shows in the picture of the screen's camera "/Camera".
    glm::ivec2 on_screen(glm::vec3 world) {
        engine::object& eye = obj("/Camera");
        const engine::camera& cam = *eye.get_component<engine::camera>();
        const glm::mat4 view =
            glm::mat4_cast(glm::conjugate(eye.rotation())) * glm::translate(glm::mat4(1.0f), -eye.position());
        const glm::mat4 proj =
            glm::perspectiveLH_NO(glm::radians(cam.field_of_view), 640.0f / 360.0f, cam.near_clip, cam.far_clip);
        const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * 640.0f), int((0.5f - ndc.y * 0.5f) * 360.0f)};
    }
    // Mean brightness of a small square of the picture around a point of the world.
    float brightness_at(const desktop::frame_pixels& f, glm::vec3 world) {
        const glm::ivec2 p = on_screen(world);
        EXPECT_TRUE(p.x >= 3 && p.y >= 3 && p.x < 637 && p.y < 357) << p.x << "," << p.y;
        float sum = 0;
        int n = 0;
        for (int y = p.y - 2; y <= p.y + 2; ++y)
            for (int x = p.x - 2; x <= p.x + 2; ++x, ++n) {
                const rgb c = colour(f, std::clamp(x, 0, 639), std::clamp(y, 0, 359));
                sum += (c.r + c.g + c.b) / 3.0f;
            }
        return sum / float(n);
    }
    // The HUD's parts that could stand over the road, out of the way.
    void clear_view() {
        for (const char* p : {"/Canvas/mirror", "/Canvas/level_box"}) obj(p).set_active(false);
    }

    support::temp_folder temp_{"hr-client-test"};
    std::filesystem::path data_ = temp_.path();
    std::unique_ptr<desktop::client> c_;
};

// [SECTION] Sky, texts and adverts

TEST_F(client, sky_band_at_the_top_follows_the_sky_material) {
    engine::sky_material* sky = rt().render().sky;
    ASSERT_NE(sky, nullptr);
    auto within = [](rgb c, glm::vec3 a, glm::vec3 b) {
        const float tol = 0.03f;
        return c.r >= std::min(a.r, b.r) - tol && c.r <= std::max(a.r, b.r) + tol && c.g >= std::min(a.g, b.g) - tol &&
               c.g <= std::max(a.g, b.g) + tol && c.b >= std::min(a.b, b.b) - tol && c.b <= std::max(a.b, b.b) + tol;
    };
    const desktop::screen_rect band{{0, 0}, {640, 8}};
    auto f = picture();
    EXPECT_EQ(count_in(f, band, [&](rgb c) { return within(c, sky->horizon, sky->top); }), 640 * 8);
    EXPECT_GT(colour(f, 320, 2).b, colour(f, 320, 2).r);

    // An evening sky: the band turns with the material.
    sky->top = {0.55f, 0.2f, 0.3f};
    sky->horizon = {0.95f, 0.55f, 0.3f};
    frames(1);
    f = picture();
    EXPECT_EQ(count_in(f, band, [&](rgb c) { return within(c, sky->horizon, sky->top); }), 640 * 8);
    EXPECT_GT(colour(f, 320, 2).r, colour(f, 320, 2).b);
}

TEST_F(client, text_region_shows_the_text_until_it_is_disabled) {
    const desktop::ui_layer::element* e = c_->ui().find("level_txt");
    ASSERT_NE(e, nullptr);
    auto white = [](rgb c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };
    EXPECT_GT(count_in(picture(), e->rect, white), 80);

    obj("/Canvas/level_box/level_txt").get_component<engine::text>()->set_enabled(false);
    frames(1);
    EXPECT_EQ(count_in(picture(), e->rect, white), 0);
}

TEST_F(client, banner_region_drawn_only_while_the_network_shows_a_banner) {
    auto* net = rt().service<platform::ad_network>();
    ASSERT_NE(net, nullptr);
    const glm::vec2 screen = c_->window_size();
    const desktop::screen_rect left = desktop::ad_overlay::banner_rect(screen, false);
    const desktop::screen_rect right = desktop::ad_overlay::banner_rect(screen, true);
    EXPECT_FLOAT_EQ(left.size().x, 160.0f);  // 320x50 at the UI scale of 0.5
    EXPECT_FLOAT_EQ(left.size().y, 25.0f);
    const int area = int(left.size().x * left.size().y);
    // The banner's face is near-white; the sky behind it is a clear blue.
    auto banner = [](rgb c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f && c.b - c.r < 0.1f; };
    EXPECT_EQ(count_in(picture(), left, banner), 0);

    auto view = net->create_banner("left-unit", 320, 50, platform::banner_corner::top_left);
    view->load(net->build_request());
    for (int i = 0;
         i < 120 && net->banner_state(platform::banner_corner::top_left) != platform::banner_view::state::shown; ++i)
        frames(1);
    ASSERT_EQ(net->banner_state(platform::banner_corner::top_left), platform::banner_view::state::shown);
    frames(1);
    auto f = picture();
    EXPECT_GT(count_in(f, left, banner), area / 2);
    EXPECT_EQ(count_in(f, right, banner), 0);

    view->hide();
    frames(2);
    EXPECT_EQ(count_in(picture(), left, banner), 0);
}

TEST_F(client, rewarded_video_covers_the_game_counts_down_and_earns) {
    auto* net = rt().service<platform::ad_network>();
    ASSERT_NE(net, nullptr);
    auto& video = net->rewarded();
    int earned = 0, closed = 0;
    video.on_reward_earned = [&] { ++earned; };
    video.on_closed = [&] { ++closed; };
    video.load(net->build_request(), "video-unit");
    for (int i = 0; i < 120 && !video.is_loaded(); ++i) frames(1);
    ASSERT_TRUE(video.is_loaded());
    video.show();
    frames(2);
    ASSERT_EQ(net->video_state(), platform::rewarded_video::state::shown);
    // No sky left anywhere along the top while it plays.
    EXPECT_EQ(count_in(picture(), {{0, 0}, {640, 8}}, [](rgb c) { return c.b > 0.7f; }), 0);

    frames(int(desktop::ad_overlay::video_seconds * 60) - 30);
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(net->video_state(), platform::rewarded_video::state::shown);
    frames(40);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_NE(net->video_state(), platform::rewarded_video::state::shown);
    EXPECT_GT(count_in(picture(), {{0, 0}, {640, 8}}, [](rgb c) { return c.b > 0.7f; }), 640 * 4);
}

TEST_F(client, closing_the_interstitial_with_its_control) {
    auto* net = rt().service<platform::ad_network>();
    ASSERT_NE(net, nullptr);
    auto ad = net->create_interstitial("inter-unit");
    int closed = 0;
    ad->on_closed = [&] { ++closed; };
    ad->load(net->build_request());
    for (int i = 0; i < 120 && !ad->is_loaded(); ++i) frames(1);
    ad->show();
    frames(2);
    ASSERT_EQ(net->interstitial_state(), platform::interstitial_ad::state::shown);
    const desktop::screen_rect x = desktop::ad_overlay::close_rect(c_->window_size());
    // A press elsewhere does nothing; a press on the close control closes.
    c_->set_pointer(desktop::pointer_input{{320, 200}, true});
    frames(1);
    c_->set_pointer(desktop::pointer_input{{320, 200}, false});
    frames(2);
    EXPECT_EQ(closed, 0);
    c_->set_pointer(desktop::pointer_input{x.centre(), true});
    frames(1);
    c_->set_pointer(desktop::pointer_input{x.centre(), false});
    frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_NE(net->interstitial_state(), platform::interstitial_ad::state::shown);
}

// [SECTION] The far clip, the mirror, shadows, headlights and the sun

TEST_F(client, town_beyond_the_far_clip_is_not_drawn) {
    obj("/Canvas/mirror").set_active(false);
    obj("/Canvas/level_box").set_active(false);
    // Where the far building stands, above the road's vanishing point.
    const desktop::screen_rect spot{{285, 72}, {355, 122}};
    auto red = [](rgb c) { return c.r > 0.5f && c.g < 0.25f && c.b < 0.25f; };
    frames(1);
    EXPECT_EQ(count_in(picture(), spot, red), 0);

    obj("/Camera").get_component<engine::camera>()->far_clip = 450.0f;
    frames(1);
    EXPECT_GT(count_in(picture(), spot, red), 200);
}

TEST_F(client, mirror_camera_is_seen_through_its_image) {
    const desktop::ui_layer::element* e = c_->ui().find("mirror");
    ASSERT_NE(e, nullptr);
    // The mirror looks back at the bus's yellow front, which the main view cannot see.
    auto yellow = [](rgb c) { return c.r > 0.4f && c.g > 0.3f && c.b < 0.2f && c.r - c.b > 0.3f; };
    EXPECT_GT(count_in(picture(), e->rect, yellow), 100);
}

TEST_F(client, bus_shadow_darkens_the_road_beside_it_in_high_only) {
    clear_view();
    // A low sun from the bus's left: its shadow falls on the road to its right, where
    // the camera behind it sees past it.
    obj("/d_light").set_local_rotation(glm::quat(glm::radians(glm::vec3(40.0f, 90.0f, 0.0f))));
    const glm::vec3 d = obj("/d_light").rotation() * glm::vec3(0, 0, 1);
    ASSERT_GT(d.x, 0.5f);
    // The road's top at 0.1; the bus is 2.5 wide and 3.2 high on it. The middle between
    // its right side and where the shadow of its roof edge lands is in the shadow; the
    // same distance on its left is in the sun.
    const float reach = 1.25f + d.x * (3.2f / -d.y);
    const glm::vec3 shaded{(1.25f + reach) * 0.5f, 0.1f, 0.0f}, sunny{-shaded.x, 0.1f, 0.0f};
    struct row {
        desktop::render_quality quality;
        bool shadow;
    };
    for (const row& r : {row{desktop::render_quality::low, false}, row{desktop::render_quality::high, true}}) {
        SCOPED_TRACE(desktop::quality_name(r.quality));
        c_->gfx().set_quality(r.quality);
        frames(2);
        const auto f = picture();
        const float in_shade = brightness_at(f, shaded), in_sun = brightness_at(f, sunny);
        EXPECT_GT(in_sun, 0.2f);
        if (r.shadow)
            EXPECT_LT(in_shade, in_sun * 0.8f) << in_shade << " against " << in_sun;
        else
            EXPECT_NEAR(in_shade, in_sun, 0.03f);
    }
}

TEST_F(client, lit_headlight_brightens_the_road_ahead_at_dusk) {
    clear_view();
    rt().render().ambient_intensity = 0.4f;
    obj("/d_light").set_active(false);
    // From higher up, so that the bus hides none of the road before it.
    obj("/Camera").set_position({0.0f, 9.0f, -16.0f});
    // On the road ahead of the bus, a little to its left (the car stands on the right);
    // and one beside the bus, out of the cone.
    const glm::vec3 ahead{-2.5f, 0.1f, 14.0f}, beside{-3.5f, 0.1f, -2.0f};
    for (auto q : {desktop::render_quality::low, desktop::render_quality::high}) {
        SCOPED_TRACE(desktop::quality_name(q));
        c_->gfx().set_quality(q);
        obj("/bus/headlight").set_active(false);
        frames(2);
        const auto dark = picture();
        obj("/bus/headlight").set_active(true);
        frames(2);
        const auto lit = picture();
        EXPECT_TRUE(c_->gfx().stats().spot);
        EXPECT_GT(brightness_at(lit, ahead), brightness_at(dark, ahead) + 0.15f);
        EXPECT_NEAR(brightness_at(lit, beside), brightness_at(dark, beside), 0.02f);
    }
    // By day the headlights are left out of the picture.
    rt().render().ambient_intensity = 2.3f;
    frames(1);
    EXPECT_FALSE(c_->gfx().stats().spot);
}

// The game's own headlight, as the player's vehicle carries it.
glm::vec3 game_headlight_colour() {
    std::ifstream in(std::filesystem::path(HR_SOURCE_ASSETS) / "scenes/gameplay/player.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    glm::vec3 found{-1.0f};
    std::function<void(const nlohmann::json&)> look = [&](const nlohmann::json& j) {
        if (j.is_object() && j.value("type", "") == "light" && j.value("kind", "") == "spot" && j.contains("color"))
            found = {j["color"][0].get<float>(), j["color"][1].get<float>(), j["color"][2].get<float>()};
        if (j.is_structured())
            for (const auto& v : j) look(v);
    };
    look(scene);
    return found;
}

TEST_F(client, headlight_beam_on_the_road_is_a_warm_white) {
    clear_view();
    rt().render().ambient_intensity = 0.4f;
    obj("/d_light").set_active(false);
    obj("/street_lamp").set_active(false);
    obj("/Camera").set_position({0.0f, 9.0f, -16.0f});
    const glm::vec3 beam = game_headlight_colour();
    ASSERT_GE(beam.r, 0.0f) << "no spot light in the player's scene";
    obj("/bus/headlight").get_component<engine::light>()->color = beam;
    // What the beam adds to the grey road ahead, colour by colour.
    const glm::ivec2 p = on_screen({-2.5f, 0.1f, 15.0f});
    const desktop::screen_rect square{{float(p.x - 3), float(p.y - 3)}, {float(p.x + 4), float(p.y + 4)}};
    auto mean = [&](const desktop::frame_pixels& f) {
        glm::vec3 sum(0.0f);
        for (int y = int(square.min.y); y < int(square.max.y); ++y)
            for (int x = int(square.min.x); x < int(square.max.x); ++x) {
                const rgb c = colour(f, x, y);
                sum += glm::vec3(c.r, c.g, c.b);
            }
        return sum / 49.0f;
    };
    for (auto q : {desktop::render_quality::low, desktop::render_quality::high}) {
        SCOPED_TRACE(desktop::quality_name(q));
        c_->gfx().set_quality(q);
        obj("/bus/headlight").set_active(false);
        frames(2);
        const glm::vec3 dark = mean(picture());
        obj("/bus/headlight").set_active(true);
        frames(2);
        const glm::vec3 added = mean(picture()) - dark;
        ASSERT_GT(added.r, 0.15f);
        // Red and green near-equal (no yellow or green cast), blue a little below them.
        EXPECT_NEAR(added.g, added.r, added.r * 0.04f) << "red " << added.r << ", green " << added.g;
        EXPECT_GT(added.b, added.r * 0.85f) << "red " << added.r << ", blue " << added.b;
        EXPECT_LE(added.b, added.r * 1.02f) << "a cold blue beam";
    }
}

TEST_F(client, street_lamp_lights_the_road_under_it_by_night_only) {
    clear_view();
    obj("/Camera").set_position({0.0f, 9.0f, -16.0f});
    // On the road below the lamp; and the road beside the bus, beyond its reach.
    const glm::vec3 under{-4.0f, 0.1f, 24.0f}, away{-3.5f, 0.1f, -2.0f};
    struct row {
        const char* when;
        float ambient;
        bool lit;
    };
    for (auto q : {desktop::render_quality::low, desktop::render_quality::high})
        for (const row& r : {row{"night", 0.4f, true}, row{"day", 2.3f, false}}) {
            SCOPED_TRACE(std::string(desktop::quality_name(q)) + " by " + r.when);
            c_->gfx().set_quality(q);
            rt().render().ambient_intensity = r.ambient;
            obj("/d_light").set_active(!r.lit);
            obj("/street_lamp").set_active(false);
            frames(2);
            const auto off = picture();
            obj("/street_lamp").set_active(true);
            frames(2);
            const auto on = picture();
            EXPECT_EQ(c_->gfx().stats().lamps, r.lit ? 1 : 0);
            const float gain = brightness_at(on, under) - brightness_at(off, under);
            if (r.lit)
                EXPECT_GT(gain, 0.12f);
            else
                EXPECT_NEAR(gain, 0.0f, 0.01f);
            EXPECT_NEAR(brightness_at(on, away), brightness_at(off, away), 0.01f);
        }
}

TEST_F(client, sun_disc_stands_in_the_sky_where_the_light_comes_from) {
    clear_view();
    // A low sun shining along +z, and the camera turned round and up to look at it.
    obj("/d_light").set_local_rotation(glm::quat(glm::radians(glm::vec3(20.0f, 0.0f, 0.0f))));
    obj("/Camera").set_local_rotation(glm::quat(glm::radians(glm::vec3(-20.0f, 180.0f, 0.0f))));
    obj("/Camera").set_position({0.0f, 40.0f, -16.0f});
    auto glare = [](rgb c) { return c.r > 0.93f && c.g > 0.9f && c.b > 0.85f; };
    const desktop::screen_rect middle{{300, 160}, {340, 200}}, corner{{0, 0}, {60, 40}};
    frames(1);
    EXPECT_GT(count_in(picture(), middle, glare), 200);
    EXPECT_EQ(count_in(picture(), corner, glare), 0);
    obj("/d_light").set_active(false);
    frames(1);
    EXPECT_EQ(count_in(picture(), middle, glare), 0);
}

// [SECTION] Screenshots, a failed one included

TEST_F(client, screenshot_is_a_png_of_the_last_frame) {
    const auto file = data_ / "shot.png";
    ASSERT_TRUE(c_->save_screenshot(file));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// A write that fails part way (here the process's file size limit, as a full disk would)
// is said on stderr and over the game with its reason, and leaves no empty or cut file.
TEST_F(client, a_failed_screenshot_is_reported_with_its_reason_and_leaves_no_file) {
    const auto file = data_ / "shot.png";
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 100;
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    ::testing::internal::CaptureStderr();
    const bool saved = c_->save_screenshot(file);
    const std::string err = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(err, "heavyroute: cannot write " + file.string() + ": File too large\n");
    EXPECT_FALSE(std::filesystem::exists(file));
    frames(1);
    EXPECT_EQ(c_->notice_lines(), (std::vector<std::string>{"Screenshot not saved: File too large"}));
}

// [SECTION] The notice of progress not being saved

// While saves fail the player is told, with the reason, over every frame; the notice goes
// once a save gets through again.
TEST_F(client, progress_that_is_not_being_saved_is_shown_until_a_save_works) {
    EXPECT_TRUE(c_->notice_lines().empty());
    std::filesystem::rename(data_, data_.string() + ".away");
    std::ofstream(data_) << "a file where the data folder was";
    rt().store().write("coins", 12345);
    frames(3);
    ASSERT_EQ(c_->notice_lines().size(), 1u);
    // The cause in a few words, without the paths the log has.
    const std::string& notice = c_->notice_lines()[0];
    EXPECT_EQ(notice.rfind("Progress is not being saved: ", 0), 0u) << notice;
    EXPECT_EQ(notice.find('/'), std::string::npos) << notice;
    EXPECT_GT(notice.size(), std::string("Progress is not being saved: ").size());

    std::filesystem::remove(data_);
    std::filesystem::rename(data_.string() + ".away", data_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    frames(2);
    EXPECT_TRUE(c_->notice_lines().empty());
    EXPECT_FALSE(rt().store().dirty());
}

}  // namespace

// [SECTION] Sprites, the help panel and the captions

namespace {

TEST_F(client, png_sprite_is_drawn_the_right_way_up) {
    const desktop::ui_layer::element* e = c_->ui().find("flag");
    ASSERT_NE(e, nullptr);
    const auto f = picture();
    // The file is red over blue.
    const desktop::screen_rect top{e->rect.min + glm::vec2(4), {e->rect.max.x - 4, e->rect.centre().y - 4}};
    const desktop::screen_rect bottom{{e->rect.min.x + 4, e->rect.centre().y + 4}, e->rect.max - glm::vec2(4)};
    const int area = int(top.size().x) * int(top.size().y);
    EXPECT_EQ(count_in(f, top, [](rgb c) { return c.r > 0.7f && c.b < 0.3f; }), area);
    EXPECT_EQ(count_in(f, bottom, [](rgb c) { return c.b > 0.7f && c.r < 0.3f; }), area);
}

}  // namespace

namespace {

TEST_F(client, f1_shows_the_keys_over_the_game_and_hides_them_again) {
    const desktop::screen_rect middle{{220, 150}, {420, 210}};
    auto grey_panel = [](rgb c) { return std::fabs(c.r - c.g) < 0.06f && std::fabs(c.g - c.b) < 0.1f && c.r < 0.35f; };
    const int before = count_in(picture(), middle, grey_panel);
    press(SDLK_F1);
    const auto f = picture();
    EXPECT_GT(count_in(f, middle, grey_panel), before + 2000);
    press(SDLK_F1);
    EXPECT_EQ(count_in(picture(), middle, grey_panel), before);
}

TEST_F(client, captions_follow_the_saved_choice_which_f2_flips) {
    const char* key = captions_switch::store_key;
    // Silent and never chosen: on.
    EXPECT_TRUE(c_->captions_on());
    press(SDLK_F2);
    EXPECT_FALSE(c_->captions_on());
    EXPECT_EQ(rt().store().read(key), 2);
    press(SDLK_F2);
    EXPECT_TRUE(c_->captions_on());
    EXPECT_EQ(rt().store().read(key), 1);
    // A choice made on the pause panel is what the client reads.
    captions_switch::choose(rt(), false);
    EXPECT_FALSE(c_->captions_on());
}

}  // namespace

// [SECTION] Attract mode

namespace {

// Attract mode on the real game: the demo gets into its level and drives it by itself,
// on a save of its own, until a key hands the game to the player.
class client_attract : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        desktop::client_options o;
        o.assets_dir = HR_SOURCE_ASSETS;
        o.data_dir = data_;
        o.width = 480;
        o.height = 270;
        o.sound = false;
        o.hidden = true;
        o.vsync = false;
        o.frame_cap = 0;
        o.attract = {{1, 1}, {1, 2}};
        c_ = std::make_unique<desktop::client>(o);
        std::string err;
        ASSERT_TRUE(c_->open(err)) << err;
        keep_libraries_loaded();
        ASSERT_TRUE(c_->start_run(err)) << err;
    }
    void TearDown() override { c_.reset(); }
    // Tenth-of-a-second frames until `done`, at most `n` of them.
    template <class Done>
    bool frames_until(Done done, int n) {
        for (int i = 0; i < n && !done(); ++i)
            if (!c_->step(0.1)) return false;
        return done();
    }
    support::temp_folder temp_{"hr-attract-test"};
    std::filesystem::path data_ = temp_.path();
    std::unique_ptr<desktop::client> c_;
};

TEST_F(client_attract, the_demo_drives_its_level_on_its_own_save_until_a_key_ends_it) {
    ASSERT_NE(c_->tour(), nullptr);
    const std::filesystem::path demo_save = c_->run()->config().data_dir;
    EXPECT_NE(demo_save, data_);
    ASSERT_TRUE(frames_until([&] { return c_->tour()->driving(); }, 300)) << c_->run()->active_scene();
    EXPECT_EQ(c_->run()->active_scene(), "gameplay");
    engine::object* bus = c_->run()->find_object("/Player");
    ASSERT_NE(bus, nullptr);
    const glm::vec3 from = bus->position();
    ASSERT_TRUE(frames_until([&] { return glm::length(bus->position() - from) > 5.0f; }, 150));

    // Any key: the demo is over and the player's own game starts from the top.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    ASSERT_TRUE(c_->step(0.1));
    EXPECT_EQ(c_->tour(), nullptr);
    EXPECT_EQ(c_->run()->config().data_dir, data_);
    EXPECT_EQ(c_->run()->active_scene(), c_->run()->build_list().front());
    EXPECT_FALSE(std::filesystem::exists(demo_save));
    // The demo's drive opened nothing in the player's game.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(c_->step(0.1));
    EXPECT_LE(c_->run()->store().read("levels"), 1);
}

}  // namespace
