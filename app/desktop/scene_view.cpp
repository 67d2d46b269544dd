// Drawing a run: the 3D view, the scene's interface over it, the adverts over that.
#include "app/desktop/scene_view.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/desktop/audio_player.h"
#include "app/desktop/minimap_overlay.h"
#include "app/desktop/relocation_fade.h"
#include "app/desktop/renderer.h"
#include "engine/button.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "platform/control_mode_switch.h"
#include "platform/vehicle_controller.h"

namespace desktop {

// Draws one frame of a run through parts that open() builds: the renderer, the UI layer, the
// minimap painted inside it and the relocation fade. The draw calls use those parts without
// checking for null, so open() must have returned true first; forget_run() alone tolerates a view
// that never opened. The steering value is read from the vehicle of the active control scheme, and
// the interface's layout is reused after drawing to place the knob and the focus frame.
scene_view::scene_view() = default;

// Defined here, where the held types are complete, because the header only forward-declares some
// of them. Members go in reverse order, so the UI layer is destroyed before the renderer it points
// to.
scene_view::~scene_view() = default;

// On failure renderer_ is set but ui_ stays null, which is what forget_run() tests.
bool scene_view::open(std::string& error) {
    renderer_ = std::make_unique<renderer>();
    if (!renderer_->init(error)) return false;
    ui_ = std::make_unique<ui_layer>(renderer_.get());
    minimap_ = std::make_unique<minimap_overlay>();
    fade_ = std::make_unique<relocation_fade>();
    // The painter keeps a plain pointer, so the minimap must outlive any drawing by the UI layer.
    ui_->set_painter([m = minimap_.get()](const ui_layer::element& e, ImDrawList* dl, ImFont* f, float s) {
        m->paint(e, dl, f, s);
    });
    return true;
}

void scene_view::draw_scene(engine::runtime& rt, glm::ivec2 px) { renderer_->draw(rt, px.x, px.y); }

void scene_view::draw_interface(engine::runtime& rt, ImFont* font, glm::vec2 screen, const pointer_input& p,
                                const ad_screen& ads, const engine::button* focus, bool captions, double real_dt) {
    // ImGui's windows lie between these two lists: the interface goes under them, the focus frame
    // and the captions over them.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImDrawList* under = ImGui::GetBackgroundDrawList();
    const float s = ui_scale(screen);
    // The steering scheme's own control shows the steering: the wheel turns, the
    // joystick's knob and the tilt marker move.
    const platform::control_mode_switch* scheme = nullptr;
    // If several switches qualify, the last one found wins. Requiring a vehicle here lets the
    // steering be read below without another check.
    for (auto* sw : rt.find_all<platform::control_mode_switch>())
        if (sw->active_and_enabled() && sw->vehicle) scheme = sw;
    // With no scheme the steering counts as centred.
    const float steer = scheme ? std::clamp(scheme->vehicle->steer, -1.0f, 1.0f) : 0.0f;
    if (scheme && scheme->scheme() == platform::control_mode_switch::steering_wheel)
        for (auto* o : scheme->wheel_controls) ui_->turn(o, steer * 2.0f);
    minimap_->update(rt);
    fade_->update(rt, real_dt);
    ui_->draw(rt, under, font, screen, p, ad_overlay::blocks(ads, p.position, screen));
    fade_->draw(under, font, screen, s);
    if (scheme && (scheme->scheme() == platform::control_mode_switch::joystick ||
                   scheme->scheme() == platform::control_mode_switch::tilt)) {
        const auto& controls = scheme->scheme() == platform::control_mode_switch::joystick ? scheme->joystick_controls
                                                                                           : scheme->tilt_controls;
        for (auto& e : ui_->layout())
            if (std::find(controls.begin(), controls.end(), e.obj) != controls.end()) {
                // The knob moves sideways by up to 0.4 of the control's width. On a 200 by 200
                // control, steer 0.5 puts it 40 pixels right of the centre with a radius of 60.
                const glm::vec2 c = e.rect.centre() + glm::vec2(steer * e.rect.size().x * 0.4f, 0.0f);
                const float r = std::min(e.rect.size().x, e.rect.size().y) * 0.3f;
                under->AddCircleFilled(ImVec2(c.x, c.y), r, IM_COL32(235, 235, 240, 230), 24);
            }
    }

    // Gamepad and keyboard focus in menus.
    if (focus)
        for (auto& e : ui_->layout())
            if (e.obj == &focus->owner())
                dl->AddRect(ImVec2(e.rect.min.x - 3, e.rect.min.y - 3), ImVec2(e.rect.max.x + 3, e.rect.max.y + 3),
                            IM_COL32(255, 210, 40, 255), 6 * s, 0, 4 * s);

    if (captions) {
        // Captions stack upwards from here, the first one lowest.
        float y = screen.y - 150 * s;
        for (const std::string& c : audio_player::captions(rt)) {
            const float size = 28 * s;
            const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, c.c_str());
            const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, y);
            dl->AddRectFilled(ImVec2(at.x - 14 * s, at.y - 6 * s), ImVec2(at.x + ext.x + 14 * s, at.y + ext.y + 6 * s),
                              IM_COL32(0, 0, 0, 170), 6 * s);
            dl->AddText(font, size, at, IM_COL32(255, 255, 255, 255), c.c_str());
            // Each box reaches 6 units beyond its text above and below, so a step of 18 leaves a
            // gap of 6 between boxes, all times the scale.
            y -= ext.y + 18 * s;
        }
    }
}

ad_choice scene_view::draw_adverts(const ad_screen& ads, ImFont* font, glm::vec2 screen, const pointer_input& p,
                                   double real_dt) {
    // Goes into the same foreground list as the focus frame and the captions, so it must be called
    // after draw_interface() to cover them.
    return ads_.draw(ads, ImGui::GetForegroundDrawList(), font, screen, p, real_dt);
}

void scene_view::forget_run(engine::runtime& rt) {
    if (!ui_) return;  // never opened
    ui_->release(rt);
    minimap_->forget_run();
    fade_->forget_run();
    renderer_->forget_run();
}

}  // namespace desktop
