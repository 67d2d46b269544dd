// The cross-fade of a clip's layers: at any position the layers' powers add up to one
// (no swell or dip as the revs move), only neighbours sound together, each layer has
// the stage at its own point and the sound moves up the layers as the position rises.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets.h"

namespace {

engine::audio_clip engine_clip() {
    engine::audio_clip c("engine");
    for (float at : {0.0f, 0.2f, 0.45f, 0.75f}) c.layers.push_back({"l.wav", at});
    return c;
}

TEST(audio_layers, powers_sum_to_one_and_only_neighbours_sound_together) {
    const auto c = engine_clip();
    for (int k = -20; k <= 120; ++k) {
        const float x = k / 100.0f;
        const auto w = c.layer_weights(x);
        ASSERT_EQ(w.size(), 4u);
        double power = 0;
        int sounding = 0;
        int first = -1, last = -1;
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(w[i], 0.0f) << x;
            EXPECT_LE(w[i], 1.0f) << x;
            power += double(w[i]) * w[i];
            if (w[i] > 1e-6f) {
                ++sounding;
                if (first < 0) first = i;
                last = i;
            }
        }
        EXPECT_NEAR(power, 1.0, 1e-5) << "at " << x;
        EXPECT_LE(sounding, 2) << x;
        EXPECT_LE(last - first, 1) << "layers " << first << " and " << last << " together at " << x;
    }
}

TEST(audio_layers, each_layer_leads_at_its_point_and_the_sound_moves_up_with_the_position) {
    const auto c = engine_clip();
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
        const auto w = c.layer_weights(c.layers[i].at);
        for (std::size_t j = 0; j < w.size(); ++j) EXPECT_NEAR(w[j], i == j ? 1.0f : 0.0f, 1e-6f) << i << " " << j;
    }
    // Beyond the ends the end layer plays alone; a position that is not a number is idle.
    EXPECT_FLOAT_EQ(c.layer_weights(-3.0f)[0], 1.0f);
    EXPECT_FLOAT_EQ(c.layer_weights(7.0f)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.layer_weights(std::nanf(""))[0], 1.0f);
    // The weighted layer index rises with the position and never steps back.
    float prev = -1.0f;
    for (int k = 0; k <= 100; ++k) {
        const auto w = c.layer_weights(k / 100.0f);
        float centre = 0, total = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            centre += float(i) * w[i] * w[i];
            total += w[i] * w[i];
        }
        centre /= total;
        EXPECT_GE(centre, prev - 1e-5f) << k;
        prev = centre;
    }
    EXPECT_FLOAT_EQ(prev, 3.0f);
    // Half way between two layers both sound at -3 dB.
    const auto mid = c.layer_weights(0.325f);
    EXPECT_NEAR(mid[1], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(mid[2], std::sqrt(0.5f), 1e-5f);
}

TEST(audio_layers, a_clip_without_layers_or_with_one) {
    engine::audio_clip plain("plain");
    EXPECT_TRUE(plain.layer_weights(0.5f).empty());
    plain.layers.push_back({"a.wav", 0.3f});
    EXPECT_EQ(plain.layer_weights(0.0f), std::vector<float>{1.0f});
    EXPECT_EQ(plain.layer_weights(0.9f), std::vector<float>{1.0f});
}

}  // namespace
