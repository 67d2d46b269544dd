// Drawing the scene's interface over the 3D view.
#include "app/desktop/scene_view.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/desktop/audio_player.h"
#include "engine/button.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "platform/control_mode_switch.h"
#include "platform/vehicle_controller.h"

namespace desktop {

void draw_scene_ui(engine::runtime& rt, ui_layer& ui, ImFont* font, glm::vec2 screen, const pointer_input& p,
                   bool pointer_blocked, const engine::button* focus, bool captions,
                   const std::function<void(ImDrawList*)>& over_ui) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float s = ui_scale(screen);
    // The steering scheme's own control shows the steering: the wheel turns, the
    // joystick's knob and the tilt marker move.
    const platform::control_mode_switch* scheme = nullptr;
    for (auto* sw : rt.find_all<platform::control_mode_switch>())
        if (sw->active_and_enabled() && sw->vehicle) scheme = sw;
    const float steer = scheme ? std::clamp(scheme->vehicle->steer, -1.0f, 1.0f) : 0.0f;
    if (scheme && scheme->scheme() == platform::control_mode_switch::steering_wheel)
        for (auto* o : scheme->wheel_controls) ui.turn(o, steer * 2.0f);
    ui.draw(rt, ImGui::GetBackgroundDrawList(), font, screen, p, pointer_blocked);
    if (over_ui) over_ui(ImGui::GetBackgroundDrawList());
    if (scheme && (scheme->scheme() == platform::control_mode_switch::joystick ||
                   scheme->scheme() == platform::control_mode_switch::tilt)) {
        const auto& controls = scheme->scheme() == platform::control_mode_switch::joystick ? scheme->joystick_controls
                                                                                           : scheme->tilt_controls;
        for (auto& e : ui.layout())
            if (std::find(controls.begin(), controls.end(), e.obj) != controls.end()) {
                const glm::vec2 c = e.rect.centre() + glm::vec2(steer * e.rect.size().x * 0.4f, 0.0f);
                const float r = std::min(e.rect.size().x, e.rect.size().y) * 0.3f;
                ImGui::GetBackgroundDrawList()->AddCircleFilled(ImVec2(c.x, c.y), r, IM_COL32(235, 235, 240, 230), 24);
            }
    }

    // Gamepad and keyboard focus in menus.
    if (const engine::button* f = focus)
        for (auto& e : ui.layout())
            if (e.obj == &f->owner())
                dl->AddRect(ImVec2(e.rect.min.x - 3, e.rect.min.y - 3), ImVec2(e.rect.max.x + 3, e.rect.max.y + 3),
                            IM_COL32(255, 210, 40, 255), 6 * s, 0, 4 * s);

    if (captions) {
        float y = screen.y - 150 * s;
        for (const std::string& c : audio_player::captions(rt)) {
            const float size = 28 * s;
            const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, c.c_str());
            const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, y);
            dl->AddRectFilled(ImVec2(at.x - 14 * s, at.y - 6 * s), ImVec2(at.x + ext.x + 14 * s, at.y + ext.y + 6 * s),
                              IM_COL32(0, 0, 0, 170), 6 * s);
            dl->AddText(font, size, at, IM_COL32(255, 255, 255, 255), c.c_str());
            y -= ext.y + 18 * s;
        }
    }
}

}  // namespace desktop
