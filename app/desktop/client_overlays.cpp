// What the desktop client draws over the scene: the scene's interface (scene_view), the
// demo's note, the adverts, the notices, the help panel with the key bindings and the
// settings panel.
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "app/desktop/client.h"
#include "app/desktop/input_router.h"
#include "app/desktop/settings_host.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"

namespace desktop {
void client::draw_overlays(engine::runtime& rt, glm::vec2 screen, const pointer_input& p, double real_dt) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = imgui_->font();
    const float s = ui_scale(screen);
    const ad_screen ads = ads_override_ ? *ads_override_ : ad_screen::of(rt);
    view_->draw_interface(rt, font, screen, p, ads, input_->focus(), captions_on(), real_dt);

    if (tour_) draw_attract_note(screen);

    ad_choice choice = view_->draw_adverts(ads, font, screen, p, real_dt);
    // Nobody is there to close the demo's adverts: each goes after a moment on screen.
    demo_advert_ = tour_ && ads.full_screen == ad_screen::full::interstitial ? demo_advert_ + real_dt : 0.0;
    if (demo_advert_ > 2.0) choice = ad_choice::close;
    if (!ads_override_) ad_overlay::apply(rt, choice);
    // Over everything, adverts included: the player must see it.
    notice_lines_ = notices_.lines(rt.store().not_saving(), real_dt);
    notices_.draw(dl, font, screen, s, notice_lines_);

    if (help_) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushFont(font);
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
    settings_->draw(rt, *input_, captions_on(), font, s);
}

void client::draw_attract_note(glm::vec2 screen) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = imgui_->font();
    const float s = ui_scale(screen);
    const char* note = "DEMO  -  press any key to play";
    const float size = 30 * s;
    const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, note);
    const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, 150 * s);  // under the mirror, clear of the controls
    dl->AddRectFilled(ImVec2(at.x - 16 * s, at.y - 8 * s), ImVec2(at.x + ext.x + 16 * s, at.y + ext.y + 8 * s),
                      IM_COL32(0, 0, 0, 160), 8 * s);
    dl->AddText(font, size, at, IM_COL32(255, 215, 60, 255), note);
}

}  // namespace desktop
