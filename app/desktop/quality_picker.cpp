// The first run's timing of frames.
#include "app/desktop/quality_picker.h"

#include <algorithm>

namespace desktop {

// Drops busy frames 1 to 30, times 31 to 150 and returns the choice on the 150th; frames with too
// few draws neither count nor reset the count.
std::optional<render_quality> quality_picker::frame(double seconds, int draws) {
    if (done_ || draws < busy_draws) return std::nullopt;
    if (++busy_ <= skipped) return std::nullopt;
    times_.push_back(seconds);
    if (int(times_.size()) < timed) return std::nullopt;
    done_ = true;
    std::nth_element(times_.begin(), times_.begin() + timed / 2, times_.end());
    return times_[timed / 2] <= high_budget ? render_quality::high : render_quality::low;
}

}  // namespace desktop
