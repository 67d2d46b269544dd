// Benchmark percentiles.
#include <gtest/gtest.h>

#include "app/desktop/frame_stats.h"

namespace {

TEST(frame_stats, nearest_rank_percentiles) {
    const struct {
        std::vector<double> times;
        double share, want;
    } cases[] = {
        {{}, 0.5, 0.0},
        {{7}, 0.99, 7},
        {{3, 1, 2}, 0.5, 2},
        {{4, 1, 3, 2}, 0.5, 2},  // the lower middle: half the frames are at most this
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.99, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9},
        {{5, 5, 5, 100}, 0.99, 100},  // one slow frame in a hundred shows
        {{2, 1}, 0.0, 1},
    };
    for (auto& c : cases) {
        desktop::frame_stats s;
        for (double t : c.times) s.add(t);
        EXPECT_DOUBLE_EQ(s.percentile(c.share), c.want) << c.times.size() << " frames at " << c.share;
    }
}

}  // namespace
