// What the desktop client draws over the scene: the on-screen controls with the steering
// scheme's own control turning, the menu focus, the captions, the demo's note, the
// adverts and the help panel with the key bindings.
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "app/desktop/audio_player.h"
#include "app/desktop/client.h"
#include "app/desktop/input_router.h"
#include "app/desktop/minimap_overlay.h"
#include "app/desktop/relocation_fade.h"
#include "app/desktop/settings_host.h"
#include "engine/button.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"
#include "platform/control_mode_switch.h"
#include "platform/vehicle_controller.h"

namespace desktop {
void client::draw_overlays(engine::runtime& rt, glm::vec2 screen, const pointer_input& p, double real_dt) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float s = ui_scale(screen);
    const ad_screen ads = ads_override_ ? *ads_override_ : ad_screen::of(rt);
    const bool blocked = ad_overlay::blocks(ads, p.position, screen);
    // The steering scheme's own control shows the steering: the wheel turns, the
    // joystick's knob and the tilt marker move.
    const platform::control_mode_switch* scheme = nullptr;
    for (auto* sw : rt.find_all<platform::control_mode_switch>())
        if (sw->active_and_enabled() && sw->vehicle) scheme = sw;
    const float steer = scheme ? std::clamp(scheme->vehicle->steer, -1.0f, 1.0f) : 0.0f;
    if (scheme && scheme->scheme() == platform::control_mode_switch::steering_wheel)
        for (auto* o : scheme->wheel_controls) ui_->turn(o, steer * 2.0f);
    minimap_->update(rt);
    fade_->update(rt, real_dt);
    ui_->draw(rt, ImGui::GetBackgroundDrawList(), font_, screen, p, blocked);
    fade_->draw(ImGui::GetBackgroundDrawList(), font_, screen, s);
    if (scheme && (scheme->scheme() == platform::control_mode_switch::joystick ||
                   scheme->scheme() == platform::control_mode_switch::tilt)) {
        const auto& controls = scheme->scheme() == platform::control_mode_switch::joystick ? scheme->joystick_controls
                                                                                           : scheme->tilt_controls;
        for (auto& e : ui_->layout())
            if (std::find(controls.begin(), controls.end(), e.obj) != controls.end()) {
                const glm::vec2 c = e.rect.centre() + glm::vec2(steer * e.rect.size().x * 0.4f, 0.0f);
                const float r = std::min(e.rect.size().x, e.rect.size().y) * 0.3f;
                ImGui::GetBackgroundDrawList()->AddCircleFilled(ImVec2(c.x, c.y), r, IM_COL32(235, 235, 240, 230), 24);
            }
    }

    // Gamepad and keyboard focus in menus.
    if (const engine::button* f = input_->focus())
        for (auto& e : ui_->layout())
            if (e.obj == &f->owner())
                dl->AddRect(ImVec2(e.rect.min.x - 3, e.rect.min.y - 3), ImVec2(e.rect.max.x + 3, e.rect.max.y + 3),
                            IM_COL32(255, 210, 40, 255), 6 * s, 0, 4 * s);

    if (captions_on()) {
        float y = screen.y - 150 * s;
        for (const std::string& c : audio_player::captions(rt)) {
            const float size = 28 * s;
            const ImVec2 ext = font_->CalcTextSizeA(size, FLT_MAX, 0, c.c_str());
            const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, y);
            dl->AddRectFilled(ImVec2(at.x - 14 * s, at.y - 6 * s), ImVec2(at.x + ext.x + 14 * s, at.y + ext.y + 6 * s),
                              IM_COL32(0, 0, 0, 170), 6 * s);
            dl->AddText(font_, size, at, IM_COL32(255, 255, 255, 255), c.c_str());
            y -= ext.y + 18 * s;
        }
    }

    if (tour_) draw_attract_note(screen);

    ad_choice choice = ads_.draw(ads, dl, font_, screen, p, real_dt);
    // Nobody is there to close the demo's adverts: each goes after a moment on screen.
    demo_advert_ = tour_ && ads.full_screen == ad_screen::full::interstitial ? demo_advert_ + real_dt : 0.0;
    if (demo_advert_ > 2.0) choice = ad_choice::close;
    if (!ads_override_) ad_overlay::apply(rt, choice);
    // Over everything, adverts included: the player must see it.
    notice_lines_ = notices_.lines(rt.store().not_saving(), real_dt);
    notices_.draw(dl, font_, screen, s, notice_lines_);

    if (help_) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushFont(font_);
        ImGui::Begin(
            "Controls", &help_,
            ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetWindowFontScale(std::clamp(0.42f * s, 0.25f, 0.8f));
        // Two actions a row, so that the list fits a landscape screen.
        const auto& actions = all_actions();
        const std::size_t rows = (actions.size() + 1) / 2;
        if (ImGui::BeginTable("keys", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
            for (std::size_t r = 0; r < rows; ++r) {
                ImGui::TableNextRow();
                for (std::size_t i : {r, r + rows}) {
                    ImGui::TableNextColumn();
                    if (i >= actions.size()) {
                        ImGui::TableNextColumn();
                        continue;
                    }
                    ImGui::TextUnformatted(actions[i].description);
                    ImGui::TableNextColumn();
                    std::string keys;
                    for (auto& k : input_->bindings().keys(actions[i].id)) keys += (keys.empty() ? "" : ", ") + k;
                    ImGui::TextUnformatted(keys.empty() ? "-" : keys.c_str());
                }
            }
            ImGui::EndTable();
        }
        ImGui::Separator();
        ImGui::TextUnformatted("Alt+Enter fullscreen   Tab / Enter: menu focus");
        ImGui::TextUnformatted("Gamepad: left stick steer, RT gas, LT brake, A horn, X engine, B camera,");
        ImGui::TextUnformatted("Y brake, d-pad forward / reverse / seat belt / announcement, LB / RB indicators,");
        ImGui::TextUnformatted("Back control scheme, Start pause; in menus d-pad moves, A presses");
        const std::string where = "Keys are read from " + input_bindings::file_in(opt_.data_dir).string();
        ImGui::TextUnformatted(where.c_str());
        if (!bindings_message_.empty()) ImGui::TextColored(ImVec4(1, 0.5f, 0.4f, 1), "%s", bindings_message_.c_str());
        ImGui::End();
        ImGui::PopFont();
    }
    settings_->draw(rt, *input_, captions_on(), font_, s);
}

void client::draw_attract_note(glm::vec2 screen) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float s = ui_scale(screen);
    const char* note = "DEMO  -  press any key to play";
    const float size = 30 * s;
    const ImVec2 ext = font_->CalcTextSizeA(size, FLT_MAX, 0, note);
    const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, 150 * s);  // under the mirror, clear of the controls
    dl->AddRectFilled(ImVec2(at.x - 16 * s, at.y - 8 * s), ImVec2(at.x + ext.x + 16 * s, at.y + ext.y + 8 * s),
                      IM_COL32(0, 0, 0, 160), 8 * s);
    dl->AddText(font_, size, at, IM_COL32(255, 215, 60, 255), note);
}

}  // namespace desktop
