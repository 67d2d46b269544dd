// "Back on the road": when the level puts the player's vehicle back (a relocation volume,
// or the respawn button), the picture dips to black and comes back, and a caption says
// what happened, so that the jump does not look like a fault. Only the picture changes;
// the rule itself moves the vehicle as it always did.
#pragma once

#include <glm/glm.hpp>
#include <string>

struct ImDrawList;
struct ImFont;

namespace engine {
class runtime;
}

namespace desktop {

class relocation_fade {
public:
    static constexpr double fade_seconds = 0.8;
    static constexpr double caption_seconds = 2.5;
    static constexpr const char* caption = "Back on the road";

    // Once a frame: notices a new relocation of the player's vehicle.
    void update(engine::runtime& rt, double real_dt);
    void draw(ImDrawList* dl, ImFont* font, glm::vec2 screen, float scale) const;
    void forget_run();

    // 0 nothing shown .. 1 black.
    float darkness() const;
    bool caption_shown() const { return since_ < caption_seconds; }

private:
    const void* vehicle_ = nullptr;
    int seen_ = 0;
    double since_ = 1e9;
};

}  // namespace desktop
