// The simulated advertising network's adverts on screen, over the game's own UI: the two
// corner banners (320x50 reference pixels, at the UI scale, in the top-left and top-right
// corners), the interstitial and the rewarded video full-screen with a close control.
// The rewarded video counts down, then earns the reward, which closes it; closing it
// before the end earns nothing.
#pragma once

#include <glm/glm.hpp>

#include "app/desktop/ui_layer.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class runtime;
}

namespace desktop {

struct ad_screen {
    bool left_banner = false;
    bool right_banner = false;
    enum class full { none, interstitial, video } full_screen = full::none;
    // Read from the run's advertising network; nothing when the run has none.
    static ad_screen of(engine::runtime& rt);
};

enum class ad_choice { none, close, earn };

class ad_overlay {
public:
    static constexpr double video_seconds = 5.0;
    static constexpr float banner_w = 320.0f, banner_h = 50.0f;

    // Where a banner of that corner sits on a screen of this size.
    static screen_rect banner_rect(glm::vec2 screen, bool right);
    static screen_rect close_rect(glm::vec2 screen);

    // Draws what `s` shows; returns what the player (or the finished countdown) did.
    ad_choice draw(const ad_screen& s, ImDrawList* dl, ImFont* font, glm::vec2 screen, const pointer_input& p,
                   double real_dt);
    // Hands the choice to the run's network.
    static void apply(engine::runtime& rt, ad_choice c);
    // Whether the pointer is kept from the game's UI this frame.
    static bool blocks(const ad_screen& s, glm::vec2 pointer, glm::vec2 screen);
    double video_left() const { return video_left_; }

private:
    double video_left_ = video_seconds;
    bool video_on_ = false;
    bool was_down_ = false;
};

}  // namespace desktop
