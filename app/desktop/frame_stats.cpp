// Nearest-rank percentiles.
#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace desktop {

// Sorts a copy of the recorded times and picks one by rank, ceil(share * count) less one: for the
// median of four, the second smallest.
double frame_stats::percentile(double share) const {
    if (times_.empty()) return 0.0;
    std::vector<double> s = times_;
    std::sort(s.begin(), s.end());
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * double(s.size()));
    const std::size_t i = rank < 1 ? 0 : std::size_t(rank) - 1;
    return s[std::min(i, s.size() - 1)];
}

}  // namespace desktop
