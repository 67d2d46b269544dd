// Keys and the pointer turned into the game's inputs: cab keys press the shown button of
// their cab control, driving keys reach the vehicle through the control-mode switch.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/desktop/input_router.h"
#include "app/headless/scenario.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/ui_rect.h"
#include "platform/control_mode_switch.h"
#include "platform/install_ads.h"
#include "platform/vehicle_controller.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace {

SDL_Event key_event(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

class input_router : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        scene("cab", "{\"objects\": []}");
        boot();
        auto& bus = rt_->create_object("bus");
        vehicle_ = &bus.add_component<platform::vehicle_controller>();
        auto& pad = rt_->create_object("controls");
        switch_ = &pad.add_component<platform::control_mode_switch>();
        switch_->vehicle = vehicle_;
        switch_->select(platform::control_mode_switch::steering_wheel);
    }
    // A button whose click (or, for `on_down`, pointer down and up) is bound to a handler
    // of that name; the probe notes the press.
    engine::button& bound_button(const std::string& name, const std::string& method, bool on_down = false) {
        auto& o = rt_->create_object(name);
        auto& p = o.add_component<test::probe>();
        p.label = name;
        auto& b = o.add_component<engine::button>();
        auto poke = [](engine::component& c) { static_cast<test::probe&>(c).poke(); };
        if (on_down) {
            b.down.push_back({&p, method, poke});
            b.up.push_back({&p, method == "horndown" ? "hornup" : method, poke});
        } else {
            b.click.push_back({&p, method, poke});
        }
        return b;
    }
    void send(SDL_Keycode k, bool down) {
        desktop::client_requests req;
        router_.handle(key_event(k, down), *rt_, req);
        requests_ = req;
    }
    void apply(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) router_.apply(*rt_, ui_, {}, {1280, 720}, 1.0 / 60.0);
    }

    platform::vehicle_controller* vehicle_ = nullptr;
    platform::control_mode_switch* switch_ = nullptr;
    desktop::input_router router_;
    desktop::ui_layer ui_{nullptr};
    desktop::client_requests requests_;
};

TEST_F(input_router, cab_keys_press_the_shown_pressable_button) {
    bound_button("start_hidden", "startbus").owner().set_active(false);
    bound_button("start_shown", "startbus");
    bound_button("camera_greyed", "switchcamera").interactable = false;
    bound_button("lights", "headlights");
    bound_button("door", "opendoor");
    bound_button("pay", "coin");
    bound_button("video", "rewrd").owner().set_active(false);
    frames(1);
    take();
    const struct {
        SDL_Keycode key;
        std::vector<std::string> presses;
    } cases[] = {
        {SDLK_e, {"start_shown.poke"}},
        {SDLK_c, {}},  // the camera button is greyed
        {SDLK_l, {"lights.poke"}},
        {SDLK_m, {}},  // no mirror button in this cab
        {SDLK_o, {"door.poke"}},
        {SDLK_t, {"pay.poke"}},
        {SDLK_v, {}},  // the toll panel's video button is hidden
    };
    for (auto& c : cases) {
        send(c.key, true);
        send(c.key, false);
        EXPECT_EQ(take(), c.presses) << SDL_GetKeyName(c.key);
    }
}

TEST_F(input_router, horn_sounds_while_its_key_is_held) {
    bound_button("horn", "horndown", true);
    frames(1);
    take();
    send(SDLK_h, true);
    EXPECT_EQ(take(), std::vector<std::string>{"horn.poke"});
    send(SDLK_h, true);  // a second key-down without release (another horn key) adds nothing
    send(SDLK_h, false);
    EXPECT_EQ(take(), std::vector<std::string>{"horn.poke"});
}

TEST_F(input_router, driving_keys_reach_the_vehicle_in_the_selected_scheme) {
    // A heavy vehicle's wheel: the vehicle's own time from the centre to full lock, and
    // back on its own in half that time.
    vehicle_->steer_seconds = 1.5f;
    send(SDLK_RIGHT, true);
    apply(0.75);
    EXPECT_NEAR(vehicle_->steer, 0.5f, 0.02f) << "half way after half the time";
    apply(0.8);
    EXPECT_FLOAT_EQ(vehicle_->steer, 1.0f);
    send(SDLK_RIGHT, false);
    apply(0.4);
    EXPECT_GT(vehicle_->steer, 0.3f);
    apply(0.4);
    EXPECT_FLOAT_EQ(vehicle_->steer, 0.0f);

    // Works the same in every scheme the switch can select.
    for (int scheme : {0, 1, 3}) {
        switch_->select(scheme);
        send(SDLK_a, true);
        apply(1.6);
        EXPECT_FLOAT_EQ(vehicle_->steer, -1.0f) << "scheme " << scheme;
        send(SDLK_a, false);
        apply(0.8);
    }

    send(SDLK_w, true);
    apply(0.05);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 1.0f);
    send(SDLK_w, false);
    apply(0.05);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f);
    // Once let go, the keys leave the vehicle to its on-screen pedals.
    vehicle_->throttle = 1.0f;
    apply(0.1);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 1.0f);
    vehicle_->throttle = 0.0f;

    // In REV the vehicle drives backward on its brake input: accelerate still moves the
    // way chosen and brake still brakes.
    vehicle_->reverse_allowed = true;
    send(SDLK_w, true);
    apply(0.05);
    EXPECT_FLOAT_EQ(vehicle_->brake, 1.0f);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f);
    send(SDLK_w, false);
    send(SDLK_s, true);
    apply(0.05);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 1.0f);
    EXPECT_FLOAT_EQ(vehicle_->brake, 0.0f);
    send(SDLK_s, false);
}

TEST_F(input_router, focus_loss_lets_go_of_everything) {
    bound_button("horn", "horndown", true);
    send(SDLK_h, true);
    send(SDLK_UP, true);
    send(SDLK_LEFT, true);
    apply(0.5);
    frames(1);
    take();
    router_.release_all(*rt_);
    EXPECT_EQ(take(), std::vector<std::string>{"horn.poke"});  // the horn's pointer up
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f);
    EXPECT_FLOAT_EQ(vehicle_->steer, 0.0f);
    apply(0.2);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f) << "a key released while the window was away is not held";
}

TEST_F(input_router, a_full_screen_advert_takes_the_keys_until_it_closes) {
    platform::ad_settings ads;
    ads.fill = true;
    ads.latency = 0.0;
    platform::install_ads(*rt_, ads);
    auto* net = rt_->service<platform::ad_network>();
    ASSERT_NE(net, nullptr);
    auto ad = net->create_interstitial("inter-unit");
    ad->load(net->build_request());
    for (int i = 0; i < 10 && !ad->is_loaded(); ++i) frames(1);
    ASSERT_TRUE(ad->is_loaded());
    bound_button("engine", "startbus");

    // Accelerating as the advert comes up: the vehicle is let go at once.
    send(SDLK_UP, true);
    apply(0.1);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 1.0f);
    ad->show();
    frames(1);
    ASSERT_EQ(net->interstitial_state(), platform::interstitial_ad::state::shown);
    apply(0.1);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f);
    send(SDLK_UP, false);
    // Keys pressed over it drive nothing and press nothing; the window's own still work.
    take();
    send(SDLK_w, true);
    send(SDLK_RIGHT, true);
    send(SDLK_e, true);
    apply(0.5);
    frames(1);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 0.0f);
    EXPECT_FLOAT_EQ(vehicle_->steer, 0.0f);
    const auto pressed = take();
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "engine.poke"), 0) << "the engine key pressed nothing";
    send(SDLK_F12, true);
    EXPECT_TRUE(requests_.screenshot);
    send(SDLK_w, false);
    send(SDLK_RIGHT, false);
    send(SDLK_e, false);

    net->player_close();
    frames(1);
    send(SDLK_w, true);
    apply(0.1);
    EXPECT_FLOAT_EQ(vehicle_->throttle, 1.0f) << "after the advert the keys drive again";
    send(SDLK_w, false);
}

TEST_F(input_router, client_keys_are_requests) {
    const struct {
        SDL_Keycode key;
        SDL_Keymod mod;
        bool desktop::client_requests::*flag;
    } cases[] = {
        {SDLK_F1, KMOD_NONE, &desktop::client_requests::toggle_help},
        {SDLK_F11, KMOD_NONE, &desktop::client_requests::toggle_fullscreen},
        {SDLK_RETURN, KMOD_LALT, &desktop::client_requests::toggle_fullscreen},
        {SDLK_F12, KMOD_NONE, &desktop::client_requests::screenshot},
        {SDLK_F2, KMOD_NONE, &desktop::client_requests::toggle_captions},
    };
    for (auto& c : cases) {
        SDL_Event e = key_event(c.key, true);
        e.key.keysym.mod = Uint16(c.mod);
        desktop::client_requests req;
        router_.handle(e, *rt_, req);
        EXPECT_TRUE(req.*c.flag) << SDL_GetKeyName(c.key);
    }
}

// The schemes' on-screen controls, laid out as the UI draws them.
TEST_F(input_router, scheme_controls_steer_with_the_pointer) {
    auto control = [&](const char* name, glm::vec3 anchor, glm::vec3 size) -> engine::object& {
        auto& o = rt_->create_object(name);
        auto& r = o.add_component<engine::ui_rect>();
        r.anchor = anchor;
        r.size = size;
        o.add_component<engine::image>();
        return o;
    };
    switch_->touch_controls = {&control("steer_left", {0.1f, 0.9f, 0}, {100, 100, 0}),
                               &control("steer_right", {0.3f, 0.9f, 0}, {100, 100, 0})};
    switch_->wheel_controls = {&control("wheel", {0.5f, 0.5f, 0}, {200, 200, 0})};
    switch_->joystick_controls = {&control("stick", {0.8f, 0.5f, 0}, {200, 200, 0})};
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing left behind in the working folder
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    ImFont* font = ImGui::GetIO().Fonts->AddFontDefault();
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &w, &h);
    auto with = [&](int scheme, glm::vec2 at, bool down) {
        switch_->select(scheme);
        ImGui::NewFrame();
        ui_.draw(*rt_, ImGui::GetBackgroundDrawList(), font, {1280, 720}, {at, down}, false);
        ImGui::EndFrame();
        router_.apply(*rt_, ui_, {at, down}, {1280, 720}, 1.0 / 60.0);
        return vehicle_->steer;
    };
    auto held = [&](int scheme, glm::vec2 at, double seconds) {
        float v = 0.0f;
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) v = with(scheme, at, true);
        return v;
    };
    using cms = platform::control_mode_switch;
    // The touch buttons turn the wheels at the keys' rate: not at once, full after the
    // vehicle's time, and the other button brings them back through the centre.
    vehicle_->steer_seconds = 1.0f;
    EXPECT_NEAR(held(cms::touch_buttons, {128, 648}, 0.5), -0.5f, 0.02f);
    EXPECT_FLOAT_EQ(held(cms::touch_buttons, {128, 648}, 0.6), -1.0f);
    EXPECT_FLOAT_EQ(held(cms::touch_buttons, {384, 648}, 1.6), 1.0f);
    for (int i = 0; i < 60; ++i) with(cms::touch_buttons, {640, 100}, false);
    EXPECT_FLOAT_EQ(vehicle_->steer, 0.0f) << "back to the centre when let go";
    // The wheel: a quarter turn to the right from where the drag began, then let go.
    with(cms::steering_wheel, {640, 280}, true);
    const float turned = with(cms::steering_wheel, {720, 360}, true);
    EXPECT_NEAR(turned, 3.14159f / 2 / 2.0f, 0.02f);
    EXPECT_FLOAT_EQ(with(cms::steering_wheel, {720, 360}, false), 0.0f);
    // The joystick: half way to its right edge, straight through, then with the
    // player's sensitivity raised.
    with(cms::joystick, {1024, 360}, true);
    EXPECT_NEAR(with(cms::joystick, {1074, 360}, true), 0.5f, 0.01f);
    router_.set_handling(2.0f, true);
    EXPECT_NEAR(with(cms::joystick, {1074, 360}, true), std::sqrt(0.5f), 0.01f);
    router_.set_handling(1.0f, true);
    // Tilt without a sensor follows the mouse across the window.
    EXPECT_NEAR(with(cms::tilt, {640 - 0.35f * 1280, 100}, false), -1.0f, 1e-4f);
    ImGui::DestroyContext();
}

TEST_F(input_router, pause_key_presses_the_pause_button) {
    bound_button("pause_bt", "pause");
    frames(1);
    take();
    send(SDLK_ESCAPE, true);
    EXPECT_EQ(take(), std::vector<std::string>{"pause_bt.poke"});
}

}  // namespace

namespace {

// The window losing focus pauses a level as its pause button does, and nothing else.
TEST(input_router_pause, level_pauses_through_its_own_handler_only_once) {
    const support::temp_folder data_temp{"hr-pause-test"};
    const std::filesystem::path data = data_temp.path();
    {
        headless::scenario_context menu(HR_SOURCE_ASSETS, data, "pause");
        menu.start_run("");
        EXPECT_FALSE(desktop::input_router::pause_level(menu.rt())) << "no level in the start-up scene";
        EXPECT_DOUBLE_EQ(menu.rt().time_scale(), 1.0);
    }
    {
        headless::scenario_context level(HR_SOURCE_ASSETS, data, "pause");
        level.start_run("gameplay");
        ASSERT_TRUE(desktop::input_router::pause_level(level.rt()));
        EXPECT_DOUBLE_EQ(level.rt().time_scale(), 0.0);
        EXPECT_FLOAT_EQ(level.rt().listener_volume(), 0.0f);
        EXPECT_FALSE(desktop::input_router::pause_level(level.rt())) << "already paused";
    }
}

// P (or Esc) pauses and, on the pause panel, resumes; also in an end view, where the
// level's canvas with its pause button is hidden.
TEST(input_router_pause, the_pause_key_resumes_from_the_pause_panel) {
    const support::temp_folder data_temp{"hr-pause-test"};
    const std::filesystem::path data = data_temp.path();
    {
        headless::scenario_context level(HR_SOURCE_ASSETS, data, "pause");
        level.start_run("gameplay");
        level.advance_frames(2);
        desktop::input_router router;
        desktop::client_requests req;
        auto* panel = level.rt().find_object("/Overlay/pause");
        ASSERT_NE(panel, nullptr);
        for (bool end_view : {false, true}) {
            level.rt().find_object("/Canvas")->set_active(!end_view);
            for (SDL_Keycode k : {SDLK_p, SDLK_ESCAPE}) {
                router.handle(key_event(k, true), level.rt(), req);
                router.handle(key_event(k, false), level.rt(), req);
                EXPECT_DOUBLE_EQ(level.rt().time_scale(), 0.0) << "end view " << end_view;
                EXPECT_TRUE(panel->active_in_hierarchy());
                router.handle(key_event(k, true), level.rt(), req);
                router.handle(key_event(k, false), level.rt(), req);
                EXPECT_DOUBLE_EQ(level.rt().time_scale(), 1.0) << "end view " << end_view;
                EXPECT_FALSE(panel->active_in_hierarchy());
            }
        }
    }
}

}  // namespace
