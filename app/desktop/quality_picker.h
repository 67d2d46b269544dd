// The first run's choice of the picture preset: the game starts in `high`, times the
// frames of the first busy 3D view (one that draws many objects, as the driving scene
// does) and keeps `high` when their median leaves a margin under a 60 Hz frame, else
// goes to `low`. The frames right after a scene opens (shaders, textures) do not count.
#pragma once

#include <optional>
#include <vector>

#include "app/desktop/renderer.h"

namespace desktop {

class quality_picker {
public:
    static constexpr int busy_draws = 25;         // objects drawn in a frame worth timing
    static constexpr int skipped = 30;            // busy frames left out first
    static constexpr int timed = 120;             // busy frames timed
    static constexpr double high_budget = 0.012;  // seconds: the median that keeps `high`

    // One frame: its seconds and the objects it drew. The choice once enough frames are
    // in, and only then; nothing afterwards.
    std::optional<render_quality> frame(double seconds, int draws);
    bool done() const { return done_; }

private:
    int busy_ = 0;
    bool done_ = false;
    std::vector<double> times_;
};

}  // namespace desktop
