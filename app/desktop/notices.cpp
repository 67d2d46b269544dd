// The notices: centred under the row of banners and the coin counter, in a red box.
#include "app/desktop/notices.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace desktop {

// Keeps the timed notices in timed_ and turns them, together with any save failure, into one
// frame's lines, which draw() then stacks from the top down. lines() ages the list as it reads it,
// so a second call in the same frame would shorten every notice. draw() changes no state and shows
// just what it is handed.
void notices::show(std::string text, double seconds) { timed_.push_back({std::move(text), seconds}); }

std::vector<std::string> notices::lines(const std::string& not_saving, double real_dt) {
    std::vector<std::string> out;
    if (!not_saving.empty()) out.push_back("Progress is not being saved: " + not_saving);
    for (auto& t : timed_) {
        out.push_back(t.text);
        // Aged after its text is taken, so a notice shows at least once, even with zero seconds or
        // after a long frame.
        t.left -= real_dt;
    }
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), [](const timed& t) { return t.left <= 0; }),
                 timed_.end());
    return out;
}

void notices::draw(ImDrawList* dl, ImFont* font, glm::vec2 screen, float scale,
                   const std::vector<std::string>& lines) const {
    float y = 64 * scale;
    const float size = 24 * scale, wrap = screen.x * 0.8f;
    for (const auto& line : lines) {
        const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, wrap, line.c_str());
        const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, y);
        dl->AddRectFilled(ImVec2(at.x - 12 * scale, at.y - 6 * scale),
                          ImVec2(at.x + ext.x + 12 * scale, at.y + ext.y + 6 * scale), IM_COL32(150, 25, 25, 235),
                          6 * scale);
        dl->AddText(font, size, at, IM_COL32(255, 255, 255, 255), line.c_str(), nullptr, wrap);
        y += ext.y + 18 * scale;
    }
}

}  // namespace desktop
