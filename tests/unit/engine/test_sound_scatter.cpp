// Scattered calls: when they come, which sound, how high and how loud, and that a
// pause or hiding holds them. The fault they are for is a pattern the ear catches, a
// bird that comes back every 12 s, so the main check looks for any period at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio_source.h"
#include "engine/object.h"
#include "engine/sound_scatter.h"
#include "support/engine_fixture.h"

namespace {

struct call {
    double at = 0;
    int sound = 0;
    float pitch = 0, volume = 0;
};

class sound_scatter : public test::engine_test {
protected:
    void make(int seed) {
        scene("field", R"({
          "assets": { "clips": {
            "a": { "file": "a.wav", "length": 0.3 }, "b": { "file": "b.wav", "length": 0.5 },
            "c": { "file": "c.wav", "length": 0.4 } } },
          "objects": [ { "name": "birds",
            "components": [ { "type": "sound_scatter", "sounds": ["/birds/a", "/birds/b", "/birds/c"],
              "min_gap": 0.5, "max_gap": 4, "pitch_spread": 0.15, "volume_spread": 0.5, "seed": )" +
                           std::to_string(seed) + R"( } ],
            "children": [
              { "name": "a", "components": [ { "type": "audio_source", "clip": "a", "volume": 0.2 } ] },
              { "name": "b", "components": [ { "type": "audio_source", "clip": "b", "volume": 0.4 } ] },
              { "name": "c", "components": [ { "type": "audio_source", "clip": "c", "volume": 0.1, "pitch": 0.8 } ] }
            ] } ] })");
        boot();
        for (const char* n : {"/birds/a", "/birds/b", "/birds/c"})
            sources_.push_back(rt_->find_object(n)->get_component<engine::audio_source>());
    }
    // Frames for `seconds` of real time; every call heard on the way.
    std::vector<call> listen(double seconds) {
        std::vector<call> out;
        std::vector<std::uint64_t> plays;
        for (auto* s : sources_) plays.push_back(s->play_count());
        for (int f = 0; f < int(std::lround(seconds * 60)); ++f) {
            rt_->frame(1.0 / 60.0);
            ++frame_;
            for (std::size_t i = 0; i < sources_.size(); ++i)
                if (sources_[i]->play_count() != plays[i]) {
                    plays[i] = sources_[i]->play_count();
                    out.push_back({frame_ / 60.0, int(i), sources_[i]->pitch, sources_[i]->volume});
                }
        }
        return out;
    }
    std::vector<engine::audio_source*> sources_;
    std::int64_t frame_ = 0;
};

TEST_F(sound_scatter, calls_come_at_uneven_gaps_with_no_period_and_vary_their_sound) {
    make(29);
    const auto calls = listen(300);
    ASSERT_GT(calls.size(), 100u);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < calls.size(); ++i) {
        const double g = calls[i].at - calls[i - 1].at;
        gaps.push_back(g);
        EXPECT_GE(g, 0.5 - 1.0 / 60) << "call " << i;
        EXPECT_LE(g, 4 + 1.0 / 60) << "call " << i;
        EXPECT_NE(calls[i].sound, calls[i - 1].sound) << "the same call twice running at " << calls[i].at << " s";
    }
    // Spread over the range as a uniform draw is (its deviation is 0.29 of the range).
    double mean = 0, var = 0;
    for (double g : gaps) mean += g / double(gaps.size());
    for (double g : gaps) var += (g - mean) * (g - mean) / double(gaps.size());
    EXPECT_GT(std::sqrt(var), 0.2 * 3.5);
    // No period: for every shift from 1 to 60 s, few calls find the same sound called
    // again that much later (a 12 s loop would find every one at 12 s).
    for (int shift = 60; shift <= 3600; ++shift) {
        const double p = shift / 60.0;
        int again = 0, counted = 0;
        for (auto& c : calls) {
            if (c.at + p > calls.back().at) break;
            ++counted;
            again += std::any_of(calls.begin(), calls.end(), [&](const call& d) {
                return d.sound == c.sound && std::fabs(d.at - c.at - p) < 1.5 / 60;
            });
        }
        ASSERT_LT(again, std::max(3, counted / 4)) << "calls come round every " << p << " s";
    }
    // Each call a little off its source's own pitch and volume, and no two alike.
    const float own_volume[] = {0.2f, 0.4f, 0.1f}, own_pitch[] = {1.0f, 1.0f, 0.8f};
    std::set<std::pair<float, float>> seen;
    for (auto& c : calls) {
        EXPECT_NEAR(c.pitch, own_pitch[c.sound], 0.15 * own_pitch[c.sound] + 1e-4);
        EXPECT_NEAR(c.volume, own_volume[c.sound], 0.5 * own_volume[c.sound] + 1e-4);
        seen.insert({c.pitch, c.volume});
    }
    EXPECT_EQ(seen.size(), calls.size());
    std::set<int> sounds;
    for (auto& c : calls) sounds.insert(c.sound);
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(sound_scatter, a_seed_gives_the_same_calls_every_run_and_another_seed_others) {
    auto times = [](const std::vector<call>& cs) {
        std::vector<std::pair<double, int>> t;
        for (auto& c : cs) t.push_back({c.at, c.sound});
        return t;
    };
    make(7);
    const auto first = times(listen(60));
    rt_.reset();
    sources_.clear();
    frame_ = 0;
    make(7);
    EXPECT_EQ(times(listen(60)), first);
    rt_.reset();
    sources_.clear();
    frame_ = 0;
    make(8);
    EXPECT_NE(times(listen(60)), first);
}

TEST_F(sound_scatter, paused_time_calls_nothing_and_hidden_calls_stop) {
    make(3);
    EXPECT_FALSE(listen(20).empty());
    rt_->set_time_scale(0.0);
    EXPECT_TRUE(listen(30).empty()) << "called in paused time";
    rt_->set_time_scale(1.0);
    EXPECT_FALSE(listen(20).empty());
    // Hidden mid-call: what sounds stops, nothing more is called.
    auto* birds = rt_->find_object("/birds");
    while (std::none_of(sources_.begin(), sources_.end(), [](auto* s) { return s->playing(); })) listen(1.0 / 60);
    birds->set_active(false);
    for (auto* s : sources_) EXPECT_FALSE(s->playing());
    EXPECT_TRUE(listen(30).empty()) << "called while hidden";
    // Shown again, the calls go on after a gap of their own.
    birds->set_active(true);
    const auto again = listen(20);
    ASSERT_FALSE(again.empty());
    EXPECT_GE(again.front().at - (frame_ / 60.0 - 20), 0.5 - 1.0 / 60);
}

}  // namespace
