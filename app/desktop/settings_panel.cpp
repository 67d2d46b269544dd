// The settings panel.
#include "app/desktop/settings_panel.h"

#include <imgui.h>

#include <algorithm>

namespace desktop {

// Builds the panel anew on each draw(): controls write straight into the settings and bindings
// passed in, and the returned bits tell the caller what to store or apply. Rebinding spans frames:
// a button in the key list sets waiting_ through choose(), and the caller hands the next key to
// take_key(), which clears it. drawn_ holds the rectangles of the latest draw for rect_of().
// conflicts() goes through the other actions and names those that one of the given action's keys
// also triggers.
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
    // Cleared before the key is looked at, so Escape or an empty name ends the wait as well.
    waiting_.reset();
    if (key_name.empty() || key_name == "Escape") return none;
    // A key that another action already uses is not refused here; the key list shows the clash
    // through conflicts().
    b.set(a, {key_name});
    return keys;
}

void settings_panel::mark(const char* name) {
    // ImGui reports the rectangle of the last item submitted, so mark() has to follow its control
    // directly.
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    drawn_[name] = {{lo.x, lo.y, hi.x, hi.y}};
}

bool settings_panel::rect_of(const std::string& name, float out[4]) const {
    auto it = drawn_.find(name);
    // set_open(false) leaves drawn_ filled until the next draw(), so a closed panel is ruled out
    // here.
    if (!open_ || it == drawn_.end()) return false;
    std::copy(std::begin(it->second.v), std::end(it->second.v), out);
    return true;
}

int settings_panel::draw(player_settings& s, input_bindings& b, bool captions_on, ImFont* font, float scale) {
    drawn_.clear();
    if (!open_) return none;
    int changed = none;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // By touch the text has a floor, and the panel is as wide as its text needs, up to
    // the screen's edges: a phone's screen is small in points.
    const float text_scale = std::clamp(0.5f * scale, touch_ ? 0.45f : 0.3f, 0.9f);
    const float text_px = (font ? font->FontSize : 13.0f) * text_scale;
    // With a mouse, scale 1 and a 1280 by 720 screen this gives min(1152, 900) = 900 by min(648,
    // 640) = 640. By touch with a 32 pixel font at scale 1, the text is 16 pixels and the limits
    // are 720 by 512.
    const ImVec2 size =
        touch_ ? ImVec2(std::min(screen.x * 0.94f, 45 * text_px), std::min(screen.y * 0.94f, 32 * text_px))
               : ImVec2(std::min(screen.x * 0.9f, 900.0f * scale), std::min(screen.y * 0.9f, 640.0f * scale));
    // The last argument is the pivot: 0.5, 0.5 puts the window's middle on the screen's middle.
    // Setting it every frame keeps it there when the screen changes size.
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.95f);
    if (font) ImGui::PushFont(font);
    // A finger's width: about 44 points a control at the smallest text.
    const float finger = std::max(1.0f, scale * 1.2f);
    if (touch_) {
        // These five pushes are undone by the PopStyleVar(5) at the end; adding or dropping one
        // means changing that count.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14 * finger, 13 * finger));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(14 * finger, 8 * finger));
        ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 30 * finger);
        ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 30 * finger);
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6 * finger, 4 * finger));
    }
    // Cleared by the title bar's close button or by Close, but acted on only after End(), so the
    // frame is always finished first.
    bool keep = true;
    // Not movable: a drag over the panel scrolls it instead.
    ImGui::Begin("Settings", &keep,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoMove);
    ImGui::SetWindowFontScale(text_scale);
    const ImVec2 at = ImGui::GetWindowPos(), drawn = ImGui::GetWindowSize();
    drawn_["panel"] = {{at.x, at.y, at.x + drawn.x, at.y + drawn.y}};
    // Passed through "%s" so that a percent sign in a path or message is not read as a format.
    if (!message.empty()) ImGui::TextColored(ImVec4(1, 0.55f, 0.4f, 1), "%s", message.c_str());

    auto default_keys = [&] {
        if (ImGui::Button("Default keys")) {
            b = input_bindings{};
            // Drops a pending rebind too, or the next key would be bound over the fresh defaults.
            waiting_.reset();
            changed |= keys;
        }
        mark("default_keys");
    };
    auto close = [&] {
        if (ImGui::Button("Close")) keep = false;
        mark("close");
    };
    // On a phone the close button must not be a scroll away.
    if (touch_) {
        close();
        ImGui::SameLine();
        default_keys();
    }

    if (ImGui::BeginTable("settings", 2, ImGuiTableFlags_SizingStretchProp)) {
        // By touch, half the width for the words, wrapped, and half for the controls.
        if (touch_) {
            ImGui::TableSetupColumn("what", ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        }
        auto row = [this](const char* label) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            if (touch_) {
                ImGui::AlignTextToFramePadding();
                ImGui::TextWrapped("%s", label);
            } else {
                ImGui::TextUnformatted(label);
            }
            ImGui::TableNextColumn();
            // A width of -1 stretches the next control to the right edge of its cell.
            ImGui::SetNextItemWidth(-1);
        };
        row("Steering sensitivity (wheel, joystick, tilt)");
        if (ImGui::SliderFloat("##sens", &s.steer_sensitivity, 0.5f, 2.0f, "%.2f")) changed |= settings;
        row("Steering help (less lock at speed)");
        if (ImGui::Checkbox("##help", &s.steering_help)) changed |= settings;
        row("Minimap");
        // The radio buttons work on an int, so the flag is turned into one and written back after
        // both.
        int up = s.minimap_heading_up ? 1 : 0;
        if (ImGui::RadioButton("north up", &up, 0)) changed |= settings;
        ImGui::SameLine();
        if (ImGui::RadioButton("heading up", &up, 1)) changed |= settings;
        s.minimap_heading_up = up == 1;
        row("Camera smoothing");
        if (ImGui::SliderFloat("##smooth", &s.camera_smoothing, 0.0f, 1.0f, "%.2f s")) changed |= settings;
        row("Graphics quality");
        // Any value but "low" shows as high, and the write-back below reduces it to one of the two
        // words without setting a change bit.
        int q = s.quality == "low" ? 0 : 1;
        if (ImGui::RadioButton("low", &q, 0)) changed |= settings;
        mark("low");
        ImGui::SameLine();
        if (ImGui::RadioButton("high", &q, 1)) changed |= settings;
        mark("high");
        s.quality = q == 0 ? "low" : "high";
        row("UI scale");
        if (ImGui::SliderFloat("##scale", &s.ui_scale, 0.75f, 1.0f, "%.2f")) changed |= settings;
        row("Captions");
        // ImGui flips this local copy only. The box follows captions_on again in the next frame,
        // so it stays flipped only if the caller acted on the captions bit.
        bool cap = captions_on;
        if (ImGui::Checkbox("##captions", &cap)) changed |= captions;
        row("Sound volume");
        if (ImGui::SliderFloat("##volume", &s.volume, 0.0f, 1.0f, "%.2f")) changed |= settings;
        ImGui::EndTable();
    }

    ImGui::Separator();
    ImGui::TextUnformatted(waiting_ ? "Press the new key (Escape keeps the old one)"
                                    : "Keys: press an action, then its new key");
    // With a mouse the key list scrolls in its own box above the buttons; by touch the
    // whole panel scrolls.
    const ImVec2 list_size =
        touch_ ? ImVec2(0, 0) : ImVec2(0, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing() * 1.3f);
    if (ImGui::BeginTable("keys", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp |
                              (touch_ ? ImGuiTableFlags_None : ImGuiTableFlags_ScrollY),
                          list_size)) {
        for (const auto& a : all_actions()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const bool this_one = waiting_ && *waiting_ == a.id;
            // ImGui hides what follows "##" but counts it in the button's identity, so actions
            // with the same description remain separate buttons.
            std::string label = std::string(this_one ? "> " : "") + a.description + "##" + a.name;
            // Pressing another action during a wait simply moves the wait to that one.
            if (ImGui::Button(label.c_str(), ImVec2(-1, 0))) choose(a.id);
            ImGui::TableNextColumn();
            std::string ks;
            for (const auto& k : b.keys(a.id)) ks += (ks.empty() ? "" : ", ") + k;
            if (touch_) ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(this_one ? "..." : ks.empty() ? "-" : ks.c_str());
            ImGui::TableNextColumn();
            // Worked out afresh each frame from the bindings, so a clash appears or goes as soon
            // as a key changes.
            const std::string c = conflicts(b, a.id);
            if (!c.empty()) ImGui::TextColored(ImVec4(1, 0.7f, 0.2f, 1), "also: %s", c.c_str());
        }
        ImGui::EndTable();
    }
    if (!touch_) {
        default_keys();
        ImGui::SameLine();
        close();
    }
    // A drag that began on the panel where no control took the press scrolls it, as a page
    // does. (A press on the bare panel makes it active only after this, at the frame's end.)
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        drag_scrolls_ = touch_ && ImGui::IsWindowHovered() && !ImGui::IsAnyItemActive();
    // The choice made at the press lasts for the whole drag, even when the pointer then crosses a
    // control. The movement is subtracted so the content follows the finger: 10 points upwards is
    // a delta of -10 and raises the scroll by 10.
    if (drag_scrolls_ && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
    ImGui::End();
    if (touch_) ImGui::PopStyleVar(5);
    if (font) ImGui::PopFont();
    // set_open() also ends a pending rebind, so a panel closed in the middle of one does not catch
    // the next key.
    if (!keep) set_open(false);
    return changed;
}

}  // namespace desktop
