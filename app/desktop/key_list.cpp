// The key list.
#include "app/desktop/key_list.h"

#include <imgui.h>

#include <algorithm>

namespace desktop {

// Draws the key panel anew on each call, straight from the action table and the current bindings,
// so a changed binding shows at once. It keeps no state of its own: the caller owns the open flag,
// which ImGui clears through the close box.
void draw_key_list(bool& open, const input_bindings& b, ImFont* font, float scale, const std::string& where,
                   const std::string& message) {
    if (!open) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.92f);
    if (font) ImGui::PushFont(font);
    // The result is not needed, because End must be called whether or not Begin reports the window
    // as visible.
    ImGui::Begin("Controls", &open,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(std::clamp(0.42f * scale, 0.25f, 0.8f));
    const auto& actions = all_actions();
    // Rounded up so that an odd count fits: 27 actions give 14 rows, with entries 0 and 14 side by
    // side in the first, and 13 beside two blank cells in the last.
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
                for (auto& k : b.keys(actions[i].id)) keys += (keys.empty() ? "" : ", ") + k;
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
    ImGui::TextUnformatted(where.c_str());
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it is.
    if (!message.empty()) ImGui::TextColored(ImVec4(1, 0.5f, 0.4f, 1), "%s", message.c_str());
    ImGui::End();
    if (font) ImGui::PopFont();
}

}  // namespace desktop
