// Drawing of the simulated adverts. They are plainly marked as adverts and look nothing
// like the game's own panels, so a player never mistakes one for a game control.
#include "app/desktop/ad_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime.h"
#include "platform/ad_network.h"

namespace desktop {
namespace {

// Shows the advertising network's state on screen and carries the player's answer back.
// ad_screen::of takes a snapshot, draw paints it and returns a choice, and apply passes that
// choice to the network; blocks uses the same kind of snapshot to keep the pointer from the game's
// UI. Only draw keeps state between frames, the countdown and the last button state, so it has to
// run on frames without adverts too.
ImVec2 iv(glm::vec2 v) { return ImVec2(v.x, v.y); }

// Measures the text as one unwrapped line, then shifts it by half its extent: text of 100 by 20
// centred on (200, 50) starts at (150, 40).
void text_at(ImDrawList* dl, ImFont* font, float size, glm::vec2 centre, ImU32 col, const std::string& s) {
    const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.c_str());
    dl->AddText(font, size, ImVec2(centre.x - ext.x * 0.5f, centre.y - ext.y * 0.5f), col, s.c_str());
}

}  // namespace

ad_screen ad_screen::of(engine::runtime& rt) {
    ad_screen s;
    auto* net = rt.service<platform::ad_network>();
    if (!net) return s;
    s.left_banner = net->banner_state(platform::banner_corner::top_left) == platform::banner_view::state::shown;
    s.right_banner = net->banner_state(platform::banner_corner::top_right) == platform::banner_view::state::shown;
    // Only one full-screen advert can be represented, so the video takes precedence if both report
    // being shown.
    if (net->video_state() == platform::rewarded_video::state::shown)
        s.full_screen = full::video;
    else if (net->interstitial_state() == platform::interstitial_ad::state::shown)
        s.full_screen = full::interstitial;
    return s;
}

screen_rect ad_overlay::banner_rect(glm::vec2 screen, bool right) {
    // At a scale of 1 on a screen 1280 wide, the right banner spans x from 960 to 1280 and y from
    // 0 to 50.
    const float s = ui_scale(screen);
    const glm::vec2 ext{banner_w * s, banner_h * s};
    if (right) return {{screen.x - ext.x, 0.0f}, {screen.x, ext.y}};
    return {{0.0f, 0.0f}, ext};
}

screen_rect ad_overlay::close_rect(glm::vec2 screen) {
    // In the corner above the game's top row of buttons (which start 68 reference pixels
    // down), so that a tap meant for closing never lands on the pause button behind.
    const float s = ui_scale(screen), e = 56.0f * s, m = 6.0f * s;
    // At a scale of 1 the square ends at 6 + 56 = 62, above the 68 where the game's buttons start.
    // A change to either size has to keep that order.
    return {{screen.x - e - m, m}, {screen.x - m, m + e}};
}

bool ad_overlay::blocks(const ad_screen& s, glm::vec2 pointer, glm::vec2 screen) {
    // A full-screen advert takes the pointer wherever it is; a banner takes it only inside its own
    // rectangle.
    if (s.full_screen != ad_screen::full::none) return true;
    return (s.left_banner && banner_rect(screen, false).contains(pointer)) ||
           (s.right_banner && banner_rect(screen, true).contains(pointer));
}

void ad_overlay::apply(engine::runtime& rt, ad_choice c) {
    auto* net = rt.service<platform::ad_network>();
    if (!net || c == ad_choice::none) return;
    if (c == ad_choice::earn)
        net->player_earn();
    else
        net->player_close();
}

ad_choice ad_overlay::draw(const ad_screen& s, ImDrawList* dl, ImFont* font, glm::vec2 screen, const pointer_input& p,
                           double real_dt) {
    const float sc = ui_scale(screen);
    // Banners are drawn before the full-screen part, so that an interstitial or a video covers
    // them.
    for (bool right : {false, true}) {
        if (!(right ? s.right_banner : s.left_banner)) continue;
        const screen_rect r = banner_rect(screen, right);
        dl->AddRectFilledMultiColor(iv(r.min), iv(r.max), IM_COL32(250, 250, 245, 255), IM_COL32(236, 242, 250, 255),
                                    IM_COL32(220, 230, 245, 255), IM_COL32(245, 240, 230, 255));
        dl->AddRect(iv(r.min), iv(r.max), IM_COL32(120, 130, 150, 255), 0.0f, 0, std::max(1.0f, sc));
        dl->AddRectFilled(iv(r.min + glm::vec2(4 * sc)), iv(r.min + glm::vec2(26 * sc, 18 * sc)),
                          IM_COL32(240, 190, 30, 255), 2 * sc);
        text_at(dl, font, 11 * sc, r.min + glm::vec2(15 * sc, 11 * sc), IM_COL32(40, 40, 40, 255), "Ad");
        text_at(dl, font, 18 * sc, r.centre() + glm::vec2(10 * sc, 0), IM_COL32(30, 60, 120, 255),
                "Heavy Route Garage Sale");
    }

    ad_choice choice = ad_choice::none;
    // Only the frame in which the button goes down counts as a press. Holding it and sliding onto
    // the close control does nothing, nor does a button already held when the advert appears,
    // because the state is recorded even on frames without one.
    const bool pressed = p.down && !was_down_;
    was_down_ = p.down;
    if (s.full_screen == ad_screen::full::video) {
        // The countdown restarts on the first frame of a showing. video_on_ is cleared by a frame
        // without a video, so two videos with no such frame between them would share one
        // countdown.
        if (!video_on_) video_left_ = video_seconds;
        video_on_ = true;
        video_left_ = std::max(0.0, video_left_ - real_dt);
    } else {
        video_on_ = false;
    }
    // Returns only after the button and countdown state above has been brought up to date.
    if (s.full_screen == ad_screen::full::none) return choice;

    const bool video = s.full_screen == ad_screen::full::video;
    dl->AddRectFilledMultiColor(ImVec2(0, 0), iv(screen), IM_COL32(20, 24, 48, 250), IM_COL32(40, 20, 60, 250),
                                IM_COL32(60, 30, 30, 250), IM_COL32(20, 40, 60, 250));
    const glm::vec2 mid = screen * 0.5f;
    text_at(dl, font, 22 * sc, {mid.x, 60 * sc}, IM_COL32(200, 200, 210, 255),
            video ? "Rewarded video" : "Advertisement");
    text_at(dl, font, 56 * sc, mid - glm::vec2(0, 30 * sc), IM_COL32(255, 255, 255, 255), "Heavy Route Trucks");
    text_at(dl, font, 26 * sc, mid + glm::vec2(0, 40 * sc), IM_COL32(230, 210, 120, 255),
            "Drive bigger. Drive further.");
    if (video) {
        // Rounding up shows "Reward in 5 s" at 4.2 seconds left and keeps "Reward earned" for when
        // the time is really out.
        const int left = int(std::ceil(video_left_));
        const std::string msg = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
        text_at(dl, font, 30 * sc, {mid.x, screen.y - 80 * sc}, IM_COL32(255, 255, 255, 255), msg);
        // With 2 of the 5 seconds left this is 1 - 2/5 = 0.6, so the bar covers 60% of the width.
        const float frac = float(1.0 - video_left_ / video_seconds);
        dl->AddRectFilled(ImVec2(0, screen.y - 10 * sc), ImVec2(screen.x * frac, screen.y),
                          IM_COL32(240, 190, 30, 255));
        // Repeats on each frame that the video is still shown with no time left.
        if (video_left_ <= 0.0) choice = ad_choice::earn;
    }
    const screen_rect c = close_rect(screen);
    // The whole square reacts, including the corners outside the drawn circle.
    const bool hover = c.contains(p.position);
    dl->AddCircleFilled(iv(c.centre()), c.size().x * 0.5f,
                        hover ? IM_COL32(255, 255, 255, 90) : IM_COL32(0, 0, 0, 140));
    const float k = c.size().x * 0.22f;
    const ImU32 x = IM_COL32(255, 255, 255, 255);
    dl->AddLine(iv(c.centre() - glm::vec2(k)), iv(c.centre() + glm::vec2(k)), x, 3 * sc);
    dl->AddLine(iv(c.centre() + glm::vec2(-k, k)), iv(c.centre() + glm::vec2(k, -k)), x, 3 * sc);
    // A finished countdown wins over a click in the same frame, so a late close does not cost the
    // reward.
    if (choice == ad_choice::none && pressed && hover) choice = ad_choice::close;
    return choice;
}

}  // namespace desktop
