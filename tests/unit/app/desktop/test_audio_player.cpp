// Sound through OpenAL Soft's wave-file writer: a horn press must be heard, a listener
// volume of 0 must silence it, and a layered engine must sound the layer its revs ask for.
// Through its loopback device (mixed only when asked, so exact): a clip's and a layer's
// gain set how loud a source is heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/desktop/audio_player.h"
#include "app/desktop/wav_file.h"
#include "engine/audio_source.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "support/temp_folder.h"

namespace test_audio {

// A cab horn as the scenes wire it: the button's pointer down plays, pointer up stops.
class horn_probe : public engine::component {
public:
    engine::audio_source* horn = nullptr;
    void down() { horn->play(); }
    void up() { horn->stop(); }
    static void describe(engine::type_builder<horn_probe>& t) {
        t.field("horn", &horn_probe::horn);
        t.method("down", &horn_probe::down);
        t.method("up", &horn_probe::up);
    }
};
HR_COMPONENT_AS(horn_probe, "test_horn")

}  // namespace test_audio

namespace {

class audio_player : public ::testing::Test {
protected:
    void SetUp() override {
        capture_ = root_ / "out.wav";
        // Each test runs in its own process (one per case under ctest), so the
        // configuration OpenAL Soft reads once at start applies to this case alone.
        std::ofstream(root_ / "alsoft.conf")
            << "[general]\ndrivers = wave\nsample-type = int16\nchannels = mono\ndither = false\n"
               "frequency = 22050\n[wave]\nfile = "
            << capture_.string() << "\n";
        setenv("ALSOFT_CONF", (root_ / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);

        const auto assets = root_ / "assets";
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "sounds");
        desktop::wav_data tone;
        tone.rate = 22050;
        // 350 Hz: whole periods in the 0.5 s file, so its own loop joins without a step.
        for (int i = 0; i < 22050 / 2; ++i)
            tone.samples.push_back(std::int16_t(12000 * std::sin(i * 2 * M_PI * 350 / 22050)));
        desktop::write_wav(assets / "sounds" / "horn.wav", tone);
        // Two engine layers, whole periods in 0.5 s so that they loop cleanly.
        for (auto [name, hz] : {std::pair{"low.wav", 210.0}, std::pair{"high.wav", 1470.0}}) {
            desktop::wav_data l;
            for (int i = 0; i < 22050 / 2; ++i)
                l.samples.push_back(std::int16_t(9000 * std::sin(i * 2 * M_PI * hz / 22050)));
            desktop::write_wav(assets / "sounds" / name, l);
        }
        std::ofstream(assets / "scenes" / "build.json") << R"({"scenes": ["cab"]})";
        std::ofstream(assets / "scenes" / "cab.json") << R"({
          "assets": { "clips": { "horn": { "file": "sounds/horn.wav", "length": 0.5 },
            "idle": { "file": "sounds/low.wav", "length": 0.5, "layers": [ { "file": "sounds/low.wav", "at": 0 }, { "file": "sounds/high.wav", "at": 1 } ] },
            "high": { "file": "sounds/high.wav", "length": 0.5, "layers": [ { "file": "sounds/low.wav", "at": 0 }, { "file": "sounds/high.wav", "at": 1 } ] } } },
          "objects": [
            { "name": "engine", "components": [ { "type": "audio_source", "clip": "idle", "loop": true } ] },
            { "name": "horn", "components": [ { "type": "audio_source", "clip": "horn", "loop": true } ] },
            { "name": "cab", "components": [ { "type": "test_horn", "horn": "/horn" } ] },
            { "name": "horn_bt", "components": [ { "type": "button",
                "down": [ { "target": "/cab", "component": "test_horn", "method": "down" } ],
                "up": [ { "target": "/cab", "component": "test_horn", "method": "up" } ] } ] }
          ] })";
        log_.set_echo(false);
        engine::runtime_config cfg;
        cfg.assets_dir = assets;
        cfg.data_dir = root_ / "data";
        cfg.headless = false;
        rt_ = std::make_unique<engine::runtime>(cfg, dev_, log_);
        ASSERT_TRUE(rt_->boot()) << rt_->last_error();
    }
    void TearDown() override { rt_.reset(); }
    engine::button& horn_button() { return *rt_->find_object("/horn_bt")->get_component<engine::button>(); }
    // Runs frames for `seconds` of real time, as the client does, then closes the device
    // so that the writer finishes the file.
    desktop::wav_data play_for(desktop::audio_player& p, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            rt_->frame(1.0 / 60.0);
            p.update(*rt_);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return {};
    }
    desktop::wav_data captured() {
        desktop::wav_data w;
        std::string err;
        EXPECT_TRUE(desktop::read_wav(capture_, w, err)) << err;
        return w;
    }

    support::temp_folder temp_{"hr-audio-test"};
    std::filesystem::path root_ = temp_.path(), capture_;
    engine::diagnostic_log log_;
    engine::device dev_{log_};
    std::unique_ptr<engine::runtime> rt_;
};

TEST_F(audio_player, horn_press_is_heard) {
    {
        desktop::audio_player p;
        std::string msg;
        ASSERT_TRUE(p.open(msg)) << msg;
        horn_button().pointer_down();
        play_for(p, 0.5);
        EXPECT_EQ(p.voices(), 1);
        horn_button().pointer_up();
        play_for(p, 0.1);
        EXPECT_EQ(p.voices(), 0);
    }
    const desktop::wav_data w = captured();
    EXPECT_GT(w.seconds(), 0.3);
    EXPECT_GT(desktop::peak(w), 3000);
}

// Power of one frequency in a stretch of samples (Goertzel), for telling the layers apart.
double tone_power(const desktop::wav_data& w, double from_s, double to_s, double hz) {
    const std::size_t a = std::size_t(from_s * w.rate), b = std::min(w.samples.size(), std::size_t(to_s * w.rate));
    const double k = 2 * std::cos(2 * M_PI * hz / w.rate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double s0 = w.samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(b > a ? b - a : 1);
}

TEST_F(audio_player, layered_engine_sounds_the_layer_of_its_revs_and_changes_clip_without_a_gap) {
    auto* engine = rt_->find_object("/engine")->get_component<engine::audio_source>();
    {
        desktop::audio_player p;
        std::string msg;
        ASSERT_TRUE(p.open(msg)) << msg;
        engine->layer_position = 0.0f;
        engine->play();
        play_for(p, 0.6);
        EXPECT_EQ(p.voices(), 1);
        EXPECT_EQ(p.sources(), 2) << "one source per layer";
        // Up the revs, onto the high clip of the same layers, without a new play.
        engine->layer_position = 1.0f;
        engine->clip = rt_->assets().find<engine::audio_clip>("high");
        play_for(p, 0.6);
        EXPECT_EQ(p.sources(), 2);
    }
    const desktop::wav_data w = captured();
    ASSERT_GT(w.seconds(), 1.0);
    const double idle_low = tone_power(w, 0.15, 0.45, 210), idle_high = tone_power(w, 0.15, 0.45, 1470);
    const double top_low = tone_power(w, w.seconds() - 0.4, w.seconds() - 0.1, 210),
                 top_high = tone_power(w, w.seconds() - 0.4, w.seconds() - 0.1, 1470);
    EXPECT_GT(idle_low, 100 * idle_high) << "at idle the low layer sounds alone";
    EXPECT_GT(top_high, 100 * top_low) << "at the top the high layer sounds alone";
    // The change of clip left no silent gap: every 50 ms after the start sounds.
    for (double t = 0.15; t + 0.05 < w.seconds() - 0.1; t += 0.05)
        EXPECT_GT(tone_power(w, t, t + 0.05, 210) + tone_power(w, t, t + 0.05, 1470), 1e5) << "silent at " << t << " s";
}

// Letting go of the horn mid-wave fades it out instead of cutting it: no step in the
// output is larger than the tone's own steps.
TEST_F(audio_player, released_horn_fades_without_a_click) {
    {
        desktop::audio_player p;
        std::string msg;
        ASSERT_TRUE(p.open(msg)) << msg;
        horn_button().pointer_down();
        play_for(p, 0.37);
        horn_button().pointer_up();
        play_for(p, 0.2);
        EXPECT_EQ(p.voices(), 0);
    }
    const desktop::wav_data w = captured();
    ASSERT_GT(w.seconds(), 0.4);
    EXPECT_GT(desktop::peak(w), 3000);
    int step = 0;
    for (std::size_t i = 1; i < w.samples.size(); ++i) step = std::max(step, std::abs(w.samples[i] - w.samples[i - 1]));
    const double own_step = 12000 * 2 * M_PI * 350 / 22050;
    EXPECT_LT(step, 1.5 * own_step) << "a click: a step of " << step;
}

TEST_F(audio_player, listener_volume_zero_is_silent) {
    {
        desktop::audio_player p;
        std::string msg;
        ASSERT_TRUE(p.open(msg)) << msg;
        rt_->set_listener_volume(0.0f);
        horn_button().pointer_down();
        play_for(p, 0.5);
        EXPECT_EQ(p.voices(), 1);  // playing, as far as the game knows
    }
    const desktop::wav_data w = captured();
    EXPECT_GT(w.seconds(), 0.3);
    EXPECT_EQ(desktop::peak(w), 0);
}

// The gain of each OpenAL source: the source's volume times its clip's gain, a layer's
// weight and its own gain; OpenAL holds a source at 1, so the table does too.
TEST_F(audio_player, a_sources_gain_is_its_volume_times_its_clip_and_layer_gains) {
    engine::audio_clip plain("p");
    engine::audio_clip layered("l");
    layered.layers = {{"low.wav", 0.0f, 1.0f}, {"high.wav", 1.0f, 0.5f}};
    engine::audio_source src;
    struct row {
        const char* what;
        engine::audio_clip* clip;
        float clip_gain, volume, position;
        std::vector<float> want;
    };
    const float half_power = std::sqrt(0.5f);
    const row rows[] = {
        {"a plain clip", &plain, 0.4f, 0.5f, 0.0f, {0.2f}},
        {"held at 1", &plain, 1.0f, 3.0f, 0.0f, {1.0f}},
        {"no volume", &plain, 2.0f, std::nanf(""), 0.0f, {0.0f}},
        {"the low layer alone", &layered, 2.0f, 0.25f, 0.0f, {0.5f, 0.0f}},
        {"half way: each layer's weight and gain",
         &layered,
         2.0f,
         0.25f,
         0.5f,
         {0.5f * half_power, 0.25f * half_power}},
        {"the high layer held at 1", &layered, 4.0f, 4.0f, 1.0f, {0.0f, 1.0f}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        r.clip->gain = r.clip_gain;
        src.clip = r.clip;
        src.volume = r.volume;
        src.layer_position = r.position;
        const std::vector<float> g = desktop::audio_player::gains(src);
        ASSERT_EQ(g.size(), r.want.size());
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], r.want[i], 1e-5) << "source " << i;
    }
}

// What comes out follows the gains: a quarter of the clip gain, or half the volume times
// half the gain, is 12 dB down.
TEST_F(audio_player, the_loopback_mix_follows_the_clip_gain_and_the_volume) {
    desktop::audio_player p;
    std::string msg;
    ASSERT_TRUE(p.open_loopback(22050, msg)) << msg;
    auto* horn = rt_->find_object("/horn")->get_component<engine::audio_source>();
    auto level = [&](float clip_gain, float volume) {
        horn->clip->gain = clip_gain;
        horn->volume = volume;
        std::vector<std::int16_t> s;
        for (int f = 0; f < 30; ++f) {
            rt_->frame(1.0 / 60.0);
            p.update(*rt_);
            p.render(s, 22050 / 60);
        }
        s.erase(s.begin(), s.begin() + 22050 / 10);  // the gain's ramp
        double sum = 0;
        for (auto v : s) sum += double(v) * v;
        return 10 * std::log10(sum / double(s.size()));
    };
    horn->play();
    const double full = level(1.0f, 1.0f);
    EXPECT_NEAR(full - level(0.25f, 1.0f), 12.04, 0.3);
    EXPECT_NEAR(full - level(0.5f, 0.5f), 12.04, 0.3);
    EXPECT_NEAR(full - level(1.0f, 1.0f), 0.0, 0.1);
}

TEST_F(audio_player, clip_paths_and_captions) {
    engine::audio_clip c("turn");
    c.file = "sounds/turn_left.wav";
    EXPECT_EQ(desktop::audio_player::clip_path("/a", c), std::filesystem::path("/a/sounds/turn_left.wav"));
    c.file = "turn_left.wav";
    EXPECT_EQ(desktop::audio_player::clip_path("/a", c), std::filesystem::path("/a/sounds/turn_left.wav"));

    auto* horn = rt_->find_object("/horn")->get_component<engine::audio_source>();
    horn->clip->caption = "Honk";
    EXPECT_TRUE(desktop::audio_player::captions(*rt_).empty());
    horn->play();
    EXPECT_EQ(desktop::audio_player::captions(*rt_), std::vector<std::string>{"Honk"});
    horn->stop();
    EXPECT_TRUE(desktop::audio_player::captions(*rt_).empty());
}

TEST_F(audio_player, no_device_leaves_the_game_silent_but_running) {
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    std::ofstream(root_ / "alsoft.conf") << "[general]\ndrivers = no-such-backend\n";
    desktop::audio_player p;
    std::string msg;
    EXPECT_FALSE(p.open(msg));
    EXPECT_NE(msg.find("silent"), std::string::npos);
    horn_button().pointer_down();
    rt_->frame(1.0 / 60.0);
    p.update(*rt_);
    EXPECT_EQ(p.voices(), 0);
}

}  // namespace
