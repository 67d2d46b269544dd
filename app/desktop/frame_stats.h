// Frame times of a benchmark run: the median and the 99th percentile.
#pragma once

#include <vector>

namespace desktop {

class frame_stats {
public:
    void add(double seconds) { times_.push_back(seconds); }
    std::size_t count() const { return times_.size(); }
    // The value below which the given share of frames lies (nearest rank); 0 when empty.
    double percentile(double share) const;
    double median() const { return percentile(0.5); }

private:
    std::vector<double> times_;
};

}  // namespace desktop
