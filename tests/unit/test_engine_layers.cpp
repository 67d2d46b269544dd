// The engine's layers share the sound between the two nearest to the revs, always in
// full between them, and each is pitched to the revs.
#include "platform/engine_layers.h"

#include <gtest/gtest.h>

namespace {

using platform::engine_layers;

TEST(engine_layers, NeighbouringLayersShareTheSoundInFull) {
    const std::vector<float> rpm = {700, 1300, 1900, 2500};
    for (std::size_t i = 0; i < rpm.size(); ++i) EXPECT_FLOAT_EQ(engine_layers::layer_rpm(i, rpm.size()), rpm[i]);
    struct row {
        float revs;
        std::vector<float> weights;
    };
    for (const row& r : {row{500, {1, 0, 0, 0}}, row{700, {1, 0, 0, 0}}, row{1000, {0.5f, 0.5f, 0, 0}},
                         row{1300, {0, 1, 0, 0}}, row{1750, {0, 0.25f, 0.75f, 0}}, row{2500, {0, 0, 0, 1}},
                         row{3000, {0, 0, 0, 1}}}) {
        SCOPED_TRACE(r.revs);
        float sum = 0;
        for (std::size_t i = 0; i < rpm.size(); ++i) {
            const float w = engine_layers::weight(rpm, i, r.revs);
            EXPECT_NEAR(w, r.weights[i], 1e-5f) << "layer " << i;
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    // One layer carries everything; a layer past the list nothing.
    EXPECT_EQ(engine_layers::weight({900}, 0, 2000), 1.0f);
    EXPECT_EQ(engine_layers::weight(rpm, 4, 1000), 0.0f);
}

}  // namespace
