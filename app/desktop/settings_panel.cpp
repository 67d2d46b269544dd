// The settings panel.
#include "app/desktop/settings_panel.h"

#include <imgui.h>

#include <algorithm>

namespace desktop {

std::string settings_panel::conflicts(const input_bindings& b, action a) {
    std::string out;
    for (const auto& other : all_actions()) {
        if (other.id == a) continue;
        bool shared = false;
        for (const auto& k : b.keys(a))
            for (action x : b.actions_for(k)) shared = shared || x == other.id;
        if (shared) out += (out.empty() ? "" : ", ") + std::string(other.description);
    }
    return out;
}

int settings_panel::take_key(const std::string& key_name, input_bindings& b) {
    if (!waiting_) return none;
    const action a = *waiting_;
    waiting_.reset();
    if (key_name.empty() || key_name == "Escape") return none;
    b.set(a, {key_name});
    return keys;
}

int settings_panel::draw(player_settings& s, input_bindings& b, bool captions_on, ImFont* font, float scale) {
    if (!open_) return none;
    int changed = none;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(
        ImVec2(std::min(screen.x * 0.9f, 900.0f * scale), std::min(screen.y * 0.9f, 640.0f * scale)), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.95f);
    if (font) ImGui::PushFont(font);
    bool keep = true;
    ImGui::Begin("Settings", &keep,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize);
    ImGui::SetWindowFontScale(std::clamp(0.5f * scale, 0.3f, 0.9f));
    if (!message.empty()) ImGui::TextColored(ImVec4(1, 0.55f, 0.4f, 1), "%s", message.c_str());

    if (ImGui::BeginTable("settings", 2, ImGuiTableFlags_SizingStretchProp)) {
        auto row = [](const char* label) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(label);
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(-1);
        };
        row("Steering sensitivity (wheel, joystick, tilt)");
        if (ImGui::SliderFloat("##sens", &s.steer_sensitivity, 0.5f, 2.0f, "%.2f")) changed |= settings;
        row("Steering help (less lock at speed)");
        if (ImGui::Checkbox("##help", &s.steering_help)) changed |= settings;
        row("Minimap");
        int up = s.minimap_heading_up ? 1 : 0;
        if (ImGui::RadioButton("north up", &up, 0)) changed |= settings;
        ImGui::SameLine();
        if (ImGui::RadioButton("heading up", &up, 1)) changed |= settings;
        s.minimap_heading_up = up == 1;
        row("Camera smoothing");
        if (ImGui::SliderFloat("##smooth", &s.camera_smoothing, 0.0f, 1.0f, "%.2f s")) changed |= settings;
        row("Graphics quality");
        int q = s.quality == "low" ? 0 : 1;
        if (ImGui::RadioButton("low", &q, 0)) changed |= settings;
        ImGui::SameLine();
        if (ImGui::RadioButton("high", &q, 1)) changed |= settings;
        s.quality = q == 0 ? "low" : "high";
        row("UI scale");
        if (ImGui::SliderFloat("##scale", &s.ui_scale, 0.75f, 1.0f, "%.2f")) changed |= settings;
        row("Captions");
        bool cap = captions_on;
        if (ImGui::Checkbox("##captions", &cap)) changed |= captions;
        row("Sound volume");
        if (ImGui::SliderFloat("##volume", &s.volume, 0.0f, 1.0f, "%.2f")) changed |= settings;
        ImGui::EndTable();
    }

    ImGui::Separator();
    ImGui::TextUnformatted(waiting_ ? "Press the new key (Escape keeps the old one)"
                                    : "Keys: press an action, then its new key");
    if (ImGui::BeginTable("keys", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchProp,
                          ImVec2(0, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing() * 1.3f))) {
        for (const auto& a : all_actions()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const bool this_one = waiting_ && *waiting_ == a.id;
            std::string label = std::string(this_one ? "> " : "") + a.description + "##" + a.name;
            if (ImGui::Button(label.c_str(), ImVec2(-1, 0))) choose(a.id);
            ImGui::TableNextColumn();
            std::string ks;
            for (const auto& k : b.keys(a.id)) ks += (ks.empty() ? "" : ", ") + k;
            ImGui::TextUnformatted(this_one ? "..." : ks.empty() ? "-" : ks.c_str());
            ImGui::TableNextColumn();
            const std::string c = conflicts(b, a.id);
            if (!c.empty()) ImGui::TextColored(ImVec4(1, 0.7f, 0.2f, 1), "also: %s", c.c_str());
        }
        ImGui::EndTable();
    }
    if (ImGui::Button("Default keys")) {
        b = input_bindings{};
        waiting_.reset();
        changed |= keys;
    }
    ImGui::SameLine();
    if (ImGui::Button("Close")) keep = false;
    ImGui::End();
    if (font) ImGui::PopFont();
    if (!keep) set_open(false);
    return changed;
}

}  // namespace desktop
