// Layout of the scene UI on 16:9 and phone-shaped windows, what a pointer does to
// buttons, and the game's driving HUD with no button over another. Drawn into ImGui
// draw lists without a GPU.
//
// Index of this file:
// [SECTION] An ImGui context without a renderer
// [SECTION] Layout of the scene UI
// [SECTION] Glyphs
// [SECTION] Pointers and buttons
// [SECTION] The game's driving HUD and pause panel
// [SECTION] The menu
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/input_router.h"
#include "app/desktop/ui_layer.h"
#include "app/headless/scenario.h"
#include "engine/button.h"
#include "engine/settings_store.h"
#include "engine/text.h"
#include "engine/type_registry.h"
#include "platform/control_mode_switch.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace {

// [SECTION] An ImGui context without a renderer

// An ImGui context with its font built, as the client has, but no renderer behind it.
struct imgui_context {
    ImFont* font = nullptr;
    imgui_context() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        font = io.Fonts->AddFontDefault();
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&px, &w, &h);
    }
    ~imgui_context() { ImGui::DestroyContext(); }
    imgui_context(const imgui_context&) = delete;
    imgui_context& operator=(const imgui_context&) = delete;
};

// [SECTION] Layout of the scene UI

TEST(ui_layer_layout, children_anchor_in_their_parent) {
    // A level box in the top-left corner with its caption at its left and its number at
    // its right, on a 640x360 window (scale 0.5).
    const desktop::screen_rect box = desktop::place({{0, 0}, {640, 360}}, 0.5f, {0, 0, 0}, {100, 40, 0}, {170, 50, 0});
    EXPECT_NEAR(box.min.x, 7.5f, 1e-4f);
    EXPECT_NEAR(box.min.y, 7.5f, 1e-4f);
    const desktop::screen_rect caption = desktop::place(box, 0.5f, {0, 0.5f, 0}, {45, 0, 0}, {80, 40, 0});
    const desktop::screen_rect number = desktop::place(box, 0.5f, {1, 0.5f, 0}, {-35, 0, 0}, {60, 40, 0});
    EXPECT_NEAR(caption.centre().x, 7.5f + 22.5f, 1e-4f);
    EXPECT_NEAR(number.centre().x, 7.5f + 85.0f - 17.5f, 1e-4f);
    EXPECT_NEAR(number.centre().y, box.centre().y, 1e-4f);
    EXPECT_LE(number.max.x, box.max.x);
    // A full-width child of a wide panel spans the panel, not just the reference width.
    const desktop::screen_rect panel{{0, 50}, {1170, 310}};
    const desktop::screen_rect bar = desktop::place(panel, 0.5f, {0.5f, 0, 0}, {0, 10, 0}, {1280, 20, 0});
    EXPECT_NEAR(bar.size().x, 1170.0f, 1e-4f);
    EXPECT_NEAR(bar.centre().x, 585.0f, 1e-4f);
}

TEST(ui_layer_layout, anchors_offsets_and_sizes_scale_with_the_window) {
    const struct {
        glm::vec2 screen;
        glm::vec3 anchor, offset, size;
        glm::vec2 centre, extent;
    } cases[] = {
        {{1280, 720}, {0.5f, 0.5f, 0}, {0, 0, 0}, {100, 40, 0}, {640, 360}, {100, 40}},
        {{640, 360}, {0.5f, 0.5f, 0}, {0, 0, 0}, {100, 40, 0}, {320, 180}, {50, 20}},
        // Top-right corner element, 70 reference pixels in from each edge.
        {{1280, 720}, {1, 0, 0}, {-70, 70, 0}, {100, 100, 0}, {1210, 70}, {100, 100}},
        // 19.5:9 (2340x1080): the height sets the scale, the anchor follows the wider edge.
        {{2340, 1080}, {1, 0, 0}, {-70, 70, 0}, {100, 100, 0}, {2235, 105}, {150, 150}},
        {{2340, 1080}, {0.5f, 1, 0}, {0, -60, 0}, {400, 40, 0}, {1170, 990}, {600, 60}},
        // A backdrop of the whole reference screen fills the wide window.
        {{2340, 1080}, {0.5f, 0.5f, 0}, {0, 0, 0}, {1280, 720, 0}, {1170, 540}, {2340, 1080}},
        // A tall window: the width sets the scale.
        {{720, 1280}, {0.5f, 0, 0}, {0, 50, 0}, {200, 50, 0}, {360, 28.125f}, {112.5f, 28.125f}},
    };
    for (auto& c : cases) {
        const desktop::screen_rect r =
            desktop::place({{0, 0}, c.screen}, desktop::ui_scale(c.screen), c.anchor, c.offset, c.size);
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        EXPECT_NEAR(r.centre().x, c.centre.x, 1e-3f);
        EXPECT_NEAR(r.centre().y, c.centre.y, 1e-3f);
        EXPECT_NEAR(r.size().x, c.extent.x, 1e-3f);
        EXPECT_NEAR(r.size().y, c.extent.y, 1e-3f);
    }
}

// [SECTION] Glyphs

// A title glyph far wider than its picture is shrunk to one line in the picture's middle,
// as the start-up picture's name is.
class ui_layer_glyph : public test::engine_test {};

TEST_F(ui_layer_glyph, a_shrunk_glyph_stays_centred) {
    scene("start", R"({"assets": {"sprites": {"title": {"glyph": "HEAVY ROUTE"}}}, "objects": [
        {"name": "pic", "components": [{"type": "ui_rect", "anchor": [0.5, 0.5, 0], "size": [1280, 720, 0]},
                                       {"type": "image", "sprite": "title", "color": [0.1, 0.1, 0.1]}]}]})");
    boot();
    frames(1);
    imgui_context imgui;
    desktop::ui_layer ui{nullptr};
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const int before = dl->VtxBuffer.Size;
    ui.draw(*rt_, dl, imgui.font, {1280, 720}, {{-1, -1}, false}, false);
    // The picture's own rectangle comes first; the rest are the glyph's quads.
    float lo = 1e9f, hi = -1e9f;
    for (int i = before + 4; i < dl->VtxBuffer.Size; ++i) {
        lo = std::min(lo, dl->VtxBuffer[i].pos.x);
        hi = std::max(hi, dl->VtxBuffer[i].pos.x);
    }
    ImGui::EndFrame();
    ASSERT_LT(lo, hi);
    EXPECT_NEAR((lo + hi) / 2, 640.0f, 12.0f) << "text from " << lo << " to " << hi;
    EXPECT_LE(hi - lo, 1280.0f);
}

// [SECTION] Pointers and buttons

// Two overlapping buttons (the later one on top), a greyed one, and one inside a hidden
// panel; each reports its click, pointer down and up to probes.
class ui_layer_pointer : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        auto button = [](const std::string& name, const std::string& rect, const std::string& extra = "") {
            auto bind = [&](const char* ev) {
                return std::string("\"") + ev + "\": [{\"target\": \"/" + name + "_" + ev +
                       "\", \"component\": \"probe\", \"method\": \"poke\"}]";
            };
            return "{\"name\": \"" + name + "\", " + extra + "\"components\": [{\"type\": \"ui_rect\", " + rect +
                   "}, {\"type\": \"button\", " + bind("click") + ", " + bind("down") + ", " + bind("up") + "}]}";
        };
        std::string objects;
        for (const char* n : {"back", "front", "grey", "hidden"})
            for (const char* ev : {"click", "down", "up"})
                objects += test::probe_object(std::string(n) + "_" + ev) + ",\n";
        scene("menu", "{\"objects\": [" + objects +
                          button("back", "\"anchor\": [0.5, 0.5, 0], \"size\": [400, 200, 0]") + ",\n" +
                          button("front", "\"anchor\": [0.5, 0.5, 0], \"size\": [100, 50, 0]") + ",\n" +
                          button("grey", "\"anchor\": [0.1, 0.1, 0], \"size\": [100, 50, 0]") + ",\n" +
                          "{\"name\": \"panel\", \"active\": false, \"children\": [" +
                          button("hidden", "\"anchor\": [0.9, 0.9, 0], \"size\": [100, 50, 0]") + "]}]}");
        boot();
        rt_->find_object("/grey")->get_component<engine::button>()->interactable = false;
        frames(1);
        take();
        imgui_.emplace();
    }
    void TearDown() override {
        imgui_.reset();
        engine_test::TearDown();
    }
    // One UI frame with the pointer at `at`, held or not.
    void pointer(glm::vec2 at, bool down, bool blocked = false) {
        ImGui::NewFrame();
        ui_.draw(*rt_, ImGui::GetBackgroundDrawList(), imgui_->font, {1280, 720}, {at, down}, blocked);
        ImGui::EndFrame();
    }
    void tap(glm::vec2 at, glm::vec2 release_at, bool blocked = false) {
        pointer(at, false, blocked);
        pointer(at, true, blocked);
        pointer(release_at, true, blocked);
        pointer(release_at, false, blocked);
    }

    desktop::ui_layer ui_{nullptr};
    std::optional<imgui_context> imgui_;
};

TEST_F(ui_layer_pointer, taps_reach_the_topmost_pressable_button) {
    const struct {
        const char* what;
        glm::vec2 at, release_at;
        bool blocked;
        std::vector<std::string> calls;
    } cases[] = {
        {"tap on the front button",
         {640, 360},
         {640, 360},
         false,
         {"front_down.poke", "front_up.poke", "front_click.poke"}},
        {"tap on the back button only",
         {500, 300},
         {500, 300},
         false,
         {"back_down.poke", "back_up.poke", "back_click.poke"}},
        {"slide off before letting go", {640, 360}, {900, 600}, false, {"front_down.poke", "front_up.poke"}},
        {"slide onto another button", {500, 300}, {640, 360}, false, {"back_down.poke", "back_up.poke"}},
        {"greyed button", {128, 72}, {128, 72}, false, {}},
        {"button of a hidden panel", {1152, 648}, {1152, 648}, false, {}},
        {"advert in front", {640, 360}, {640, 360}, true, {}},
        {"empty screen", {50, 700}, {50, 700}, false, {}},
    };
    for (auto& c : cases) {
        tap(c.at, c.release_at, c.blocked);
        EXPECT_EQ(take(), c.calls) << c.what;
    }
}

TEST_F(ui_layer_pointer, held_button_lets_go_when_released_or_hidden) {
    pointer({640, 360}, true);
    EXPECT_EQ(take(), std::vector<std::string>{"front_down.poke"});
    ui_.release(*rt_);
    EXPECT_EQ(take(), std::vector<std::string>{"front_up.poke"});
    pointer({640, 360}, false);
    EXPECT_TRUE(take().empty()) << "a released button gets no second up";

    // Greyed while held: the release still lets go, but is no click.
    pointer({640, 360}, true);
    take();
    rt_->find_object("/front")->get_component<engine::button>()->interactable = false;
    pointer({640, 360}, false);
    EXPECT_EQ(take(), std::vector<std::string>{"front_up.poke"});
}

TEST_F(ui_layer_pointer, layout_lists_shown_elements_in_drawing_order) {
    pointer({0, 0}, false);
    std::vector<std::string> names;
    for (auto& e : ui_.layout()) names.push_back(e.obj->name());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "front", "grey"}));
    ASSERT_NE(ui_.find("front"), nullptr);
    EXPECT_EQ(ui_.find("hidden"), nullptr);
}

}  // namespace

namespace {

// [SECTION] The game's driving HUD and pause panel

// The driving HUD of the real game: in every steering scheme, from outside and from the
// cab, on 16:9 and 19.5:9 windows, no button (nor the gear, mirror, clock, level, speed
// display, minimap or route guidance a button could hide) covers another.
class ui_layer_hud : public ::testing::Test {
protected:
    void SetUp() override {
        auto& types = engine::type_registry::instance();
        for (const char* f : {"formode", "pk_levelno", "forbus"})
            types.find_static("mainmanu", f)->set(nlohmann::json(1));
        ctx_ = std::make_unique<headless::scenario_context>(HR_SOURCE_ASSETS, data_, "hud");
        ctx_->start_run("gameplay");
        ctx_->advance_frames(30);
        imgui_.emplace();
    }
    void TearDown() override {
        imgui_.reset();
        ctx_.reset();
    }
    // The shown buttons and displays of the HUD, or with `panels` those of the panel in
    // front of it.
    std::vector<desktop::ui_layer::element> hud(glm::vec2 screen, bool panels = false) {
        ImGui::GetIO().DisplaySize = ImVec2(screen.x, screen.y);
        ImGui::NewFrame();
        ui_.draw(ctx_->rt(), ImGui::GetBackgroundDrawList(), imgui_->font, screen, {{-1, -1}, false}, false);
        ImGui::EndFrame();
        std::vector<desktop::ui_layer::element> out;
        for (const auto& e : ui_.layout()) {
            bool on_panel = false;
            for (const engine::object* o = e.obj; o; o = o->parent())
                on_panel = on_panel || o->name() == "panels" || o->name() == "Overlay";
            static const std::set<std::string> displays = {"gear",    "mirror_on",   "mirror_off", "clock", "level",
                                                           "chances", "speedometer", "minimap",    "route"};
            if (on_panel == panels && (e.obj->get_component<engine::button>() || displays.count(e.obj->name())))
                out.push_back(e);
        }
        return out;
    }
    std::string overlaps(glm::vec2 screen, bool panels = false) {
        const auto es = hud(screen, panels);
        std::string found;
        for (std::size_t i = 0; i < es.size(); ++i)
            for (std::size_t j = i + 1; j < es.size(); ++j) {
                const auto &a = es[i].rect, &b = es[j].rect;
                if (a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y)
                    found += " " + es[i].obj->name() + "/" + es[j].obj->name();
            }
        return found;
    }

    support::temp_folder temp_{"hr-hud-test"};
    std::filesystem::path data_ = temp_.path();
    std::unique_ptr<headless::scenario_context> ctx_;
    desktop::ui_layer ui_{nullptr};
    std::optional<imgui_context> imgui_;
};

TEST_F(ui_layer_hud, no_button_covers_another_in_any_scheme_view_or_window_shape) {
    auto* scheme = ctx_->rt().find_all<platform::control_mode_switch>().front();
    auto* camera = ctx_->rt().find_object("/Canvas/hud/camera")->get_component<engine::button>();
    // The chance counter of parking mode shows too: it shares the left edge with the map.
    ctx_->rt().find_object("/Canvas/hud/chances")->set_active(true);
    const glm::vec2 screens[] = {{1280, 720}, {1560, 720}, {2340, 1080}, {1920, 1080}};
    for (const char* view : {"outside", "cab"}) {
        for (int s = platform::control_mode_switch::touch_buttons; s <= platform::control_mode_switch::joystick; ++s) {
            scheme->select(s);
            ctx_->advance_frames(1);
            for (glm::vec2 screen : screens)
                for (float player_scale : {0.75f, 1.0f}) {
                    desktop::set_ui_scale_factor(player_scale);
                    EXPECT_GT(hud(screen).size(), 10u);
                    EXPECT_EQ(overlaps(screen), "") << view << " view, scheme " << s << ", " << screen.x << "x"
                                                    << screen.y << ", UI scale " << player_scale;
                }
            desktop::set_ui_scale_factor(1.0f);
        }
        camera->press();
        ctx_->advance_frames(2);
    }
}

TEST_F(ui_layer_hud, the_pause_panels_buttons_stand_apart) {
    ctx_->rt().find_object("/Canvas/hud/pause")->get_component<engine::button>()->press();
    ctx_->advance_frames(1);
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1560, 720)}) {
        EXPECT_EQ(hud(screen, true).size(), 5u);  // menu, restart, resume, captions, settings
        EXPECT_EQ(overlaps(screen, true), "") << screen.x << "x" << screen.y;
    }
}

// Tab moves the focus only over what a tap could reach: on the pause panel its own four
// buttons, never the HUD's under its backdrop; a tap on a HUD button there does nothing.
TEST_F(ui_layer_hud, focus_and_taps_on_the_pause_panel_reach_only_its_buttons) {
    ctx_->rt().find_object("/Canvas/hud/pause")->get_component<engine::button>()->press();
    ctx_->advance_frames(1);
    const glm::vec2 screen{1560, 720};
    hud(screen);
    desktop::input_router router;
    router.apply(ctx_->rt(), ui_, {}, screen, 1.0 / 60.0);
    std::set<std::string> focused;
    for (int i = 0; i < 12; ++i) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_TAB;
        desktop::client_requests req;
        router.handle(e, ctx_->rt(), req);
        ASSERT_NE(router.focus(), nullptr);
        focused.insert(router.focus()->owner().path());
    }
    EXPECT_EQ(focused, (std::set<std::string>{"/Overlay/pause/resume", "/Overlay/pause/restart", "/Overlay/pause/menu",
                                              "/Overlay/pause/captions", "/Overlay/pause/settings"}));
    const auto* cam = ui_.find("camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(ui_.button_at(cam->rect.centre()), nullptr);
    EXPECT_NE(ui_.button_at(ui_.find("resume")->rect.centre()), nullptr);
}

// The adverts' own controls (the corner banners and the full-screen adverts' close
// control) lie over no game control: not over the HUD, nor over the completion panel that
// shows with the banners, on 16:9 and 19.5:9 screens.
TEST_F(ui_layer_hud, no_advert_control_lies_over_a_game_control) {
    for (bool with_panel : {false, true}) {
        ctx_->rt().find_object("/Canvas/panels/pick_complete")->set_active(with_panel);
        ctx_->advance_frames(1);
        for (glm::vec2 screen :
             {glm::vec2(1280, 720), glm::vec2(1560, 720), glm::vec2(2340, 1080), glm::vec2(1920, 1080)}) {
            auto game = hud(screen);
            for (auto& e : hud(screen, true)) game.push_back(e);
            ASSERT_GT(game.size(), 10u);
            const struct {
                const char* name;
                desktop::screen_rect r;
            } adverts[] = {{"left banner", desktop::ad_overlay::banner_rect(screen, false)},
                           {"right banner", desktop::ad_overlay::banner_rect(screen, true)},
                           {"close control", desktop::ad_overlay::close_rect(screen)}};
            for (auto& ad : adverts)
                for (auto& e : game) {
                    const auto& b = e.rect;
                    EXPECT_FALSE(ad.r.min.x < b.max.x && b.min.x < ad.r.max.x && ad.r.min.y < b.max.y &&
                                 b.min.y < ad.r.max.y)
                        << ad.name << " over " << e.obj->path() << " at " << screen.x << "x" << screen.y;
                }
        }
    }
}

// [SECTION] The menu

// The menu's coin balance stays in its box beside the coin icon for every value the
// store can hold: the text's rectangle is clear of the icon, and the longest numbers,
// shrunk as far as the text drawing shrinks, still fit it on one line.
TEST(ui_layer_menu, the_coin_balance_fits_beside_its_icon_for_every_32_bit_value) {
    const support::temp_folder data_temp{"hr-coins-test"};
    const std::filesystem::path data = data_temp.path();
    {
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "coins");
        ctx.start_run("mainmanu");
        imgui_context imgui;
        // The client's own font where the machine has it: its digits are wider.
        ImFont* font = imgui.font;
        const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        if (std::filesystem::exists(dejavu)) {
            font = ImGui::GetIO().Fonts->AddFontFromFileTTF(dejavu, 40.0f);
            unsigned char* px = nullptr;
            int w = 0, h = 0;
            ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &w, &h);
        }
        desktop::ui_layer ui{nullptr};
        for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1560, 720)})
            for (std::int32_t coins : {std::numeric_limits<std::int32_t>::min(), -1, 0, 2147483647}) {
                ctx.rt().store().write("coins", coins);
                ctx.advance_frames(1);
                ImGui::GetIO().DisplaySize = ImVec2(screen.x, screen.y);
                ImGui::NewFrame();
                ui.draw(ctx.rt(), ImGui::GetBackgroundDrawList(), font, screen, {{-1, -1}, false}, false);
                ImGui::EndFrame();
                const auto *box = ui.find("coins"), *icon = ui.find("icon"), *value = ui.find("value");
                ASSERT_TRUE(box && icon && value);
                const auto* txt = value->obj->get_component<engine::text>();
                ASSERT_EQ(txt->value, std::to_string(coins));
                const auto& v = value->rect;
                EXPECT_GE(v.min.x, icon->rect.max.x) << coins;
                EXPECT_GE(v.min.x, box->rect.min.x);
                EXPECT_LE(v.max.x, box->rect.max.x);
                const float smallest = txt->font_size * desktop::ui_scale(screen) * 0.6f;
                EXPECT_LE(font->CalcTextSizeA(smallest, FLT_MAX, 0.0f, txt->value.c_str()).x, v.size().x)
                    << coins << " at " << screen.x << "x" << screen.y;
            }
    }
}

// A locked level's button shows its lock and, above it, its number.
TEST(ui_layer_menu, a_locked_level_button_shows_its_number_above_its_lock) {
    const support::temp_folder data_temp{"hr-locks-test"};
    const std::filesystem::path data = data_temp.path();
    {
        headless::scenario_context ctx(HR_SOURCE_ASSETS, data, "locks");
        ctx.start_run("mainmanu");
        ctx.rt().find_object("/Canvas/mainmnau_panel")->set_active(false);
        ctx.rt().find_object("/Canvas/pick_level")->set_active(true);
        ctx.advance_frames(1);
        imgui_context imgui;
        desktop::ui_layer ui{nullptr};
        for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1560, 720)}) {
            ImGui::NewFrame();
            ui.draw(ctx.rt(), ImGui::GetBackgroundDrawList(), imgui.font, screen, {{-1, -1}, false}, false);
            ImGui::EndFrame();
            int locked = 0;
            for (auto& e : ui.layout()) {
                if (e.obj->name() != "lock") continue;
                ++locked;
                const auto* button = ui.find(e.obj->parent()->name());
                ASSERT_NE(button, nullptr);
                // The label is drawn centred, 26 reference pixels high (less on a low button).
                const float label = std::min(26.0f * desktop::ui_scale(screen), button->rect.size().y * 0.55f);
                const float label_bottom = button->rect.centre().y + label * 0.5f;
                EXPECT_GE(e.rect.min.y, label_bottom - 1.0f) << e.obj->parent()->name() << " hides its number";
                EXPECT_LE(e.rect.max.y, button->rect.max.y + 0.5f);
            }
            EXPECT_EQ(locked, 9);
        }
    }
}

}  // namespace
