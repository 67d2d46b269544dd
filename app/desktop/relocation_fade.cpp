// The fade and caption after a relocation.
#include "app/desktop/relocation_fade.h"

#include <imgui.h>

#include <algorithm>

#include "engine/runtime.h"
#include "platform/vehicle_controller.h"

namespace desktop {

// Turns a rise in the active vehicle's relocation count into a restart of the timer since_, from
// which both the black overlay and the caption are worked out. update() has to run every frame to
// advance it; drawing only reads it. The idle value 1e9 lies past both durations, so nothing shows
// before a first relocation.
void relocation_fade::forget_run() {
    // Makes the next update() take any vehicle as new, even one at the old address.
    vehicle_ = nullptr;
    seen_ = 0;
    since_ = 1e9;
}

void relocation_fade::update(engine::runtime& rt, double real_dt) {
    since_ += real_dt;
    const platform::vehicle_controller* v = nullptr;
    for (auto* c : rt.find_all<platform::vehicle_controller>())
        if (c->active_and_enabled()) v = c;
    if (!v) return;
    // A new level brings a new vehicle: its count starts where it is.
    if (v != vehicle_) {
        vehicle_ = v;
        seen_ = v->relocations();
        return;
    }
    if (v->relocations() > seen_) since_ = 0.0;
    seen_ = v->relocations();
}

float relocation_fade::darkness() const {
    if (since_ >= fade_seconds) return 0.0f;
    // Down fast, back up slower: the first fifth of the time to black.
    const double t = since_ / fade_seconds;
    // With 0.8 s in all, black is reached at 0.16 s; at 0.48 s t is 0.6 and the result 0.5.
    return static_cast<float>(t < 0.2 ? t / 0.2 : 1.0 - (t - 0.2) / 0.8);
}

void relocation_fade::draw(ImDrawList* dl, ImFont* font, glm::vec2 screen, float scale) const {
    const float dark = darkness();
    if (dark > 0.0f) dl->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(0, 0, 0, int(dark * 255.0f)));
    if (!caption_shown()) return;
    const float size = 34.0f * scale;
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, caption);
    const ImVec2 at(0.5f * (screen.x - extent.x), 0.36f * screen.y);
    // Full until 2.0 s, then gone by 2.5 s.
    const float fade = static_cast<float>(std::clamp((caption_seconds - since_) / 0.5, 0.0, 1.0));
    dl->AddRectFilled(ImVec2(at.x - 18 * scale, at.y - 10 * scale),
                      ImVec2(at.x + extent.x + 18 * scale, at.y + extent.y + 10 * scale),
                      IM_COL32(10, 12, 16, int(200 * fade)), 10.0f * scale);
    dl->AddText(font, size, at, IM_COL32(255, 255, 255, int(255 * fade)), caption);
}

}  // namespace desktop
