// The notices, drawn top left in a dark box, clear of the cab controls and the adverts.
#include "app/desktop/notices.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace desktop {

void notices::show(std::string text, double seconds) { timed_.push_back({std::move(text), seconds}); }

std::vector<std::string> notices::lines(const std::string& not_saving, double real_dt) {
    std::vector<std::string> out;
    if (!not_saving.empty()) out.push_back("Progress is not being saved: " + not_saving);
    for (auto& t : timed_) {
        out.push_back(t.text);
        t.left -= real_dt;
    }
    timed_.erase(std::remove_if(timed_.begin(), timed_.end(), [](const timed& t) { return t.left <= 0; }), timed_.end());
    return out;
}

void notices::draw(ImDrawList* dl, ImFont* font, float scale, const std::vector<std::string>& lines) const {
    float y = 12 * scale;
    for (const auto& line : lines) {
        const float size = 24 * scale;
        const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str());
        const ImVec2 at(16 * scale, y);
        dl->AddRectFilled(ImVec2(at.x - 8 * scale, at.y - 4 * scale), ImVec2(at.x + ext.x + 8 * scale, at.y + ext.y + 4 * scale),
                          IM_COL32(120, 20, 20, 220), 4 * scale);
        dl->AddText(font, size, at, IM_COL32(255, 255, 255, 255), line.c_str());
        y += ext.y + 14 * scale;
    }
}

}  // namespace desktop
