// Haptic patterns.
#include "platform/haptics_player.h"

#include "engine/runtime.h"

namespace platform {

// Both play methods return early while haptics are off, leaving the counts and the last pattern
// untouched; otherwise each raises its own counter and goes through played, which stamps the
// pattern with the run's real time.
void haptics_player::played(const char* pattern) {
    last_ = pattern;
    last_at_ = rt().real_time();
}

void haptics_player::play_heavy_impact() {
    if (!haptics_enabled) return;
    ++heavy_;
    played("heavy");
}

void haptics_player::play_selection() {
    if (!haptics_enabled) return;
    ++selections_;
    played("selection");
}

void haptics_player::describe(engine::type_builder<haptics_player>& t) {
    t.field("haptics_enabled", &haptics_player::haptics_enabled);
    t.method("play_heavy_impact", &haptics_player::play_heavy_impact);
    t.method("play_selection", &haptics_player::play_selection);
}

HR_COMPONENT_AS(haptics_player, "haptics_player")

}  // namespace platform
