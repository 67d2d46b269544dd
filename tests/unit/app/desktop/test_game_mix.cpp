// The game's mix as a player hears it: pick level 1 of the shipped scenes played through
// the real audio player on OpenAL Soft's loopback device, which mixes exactly the frames
// the run advances (60 to a second), so the figures are the same on every run. The
// sounds are told apart by what plays when: the ambience alone before the engine starts,
// then the engine on top, then a turn prompt on top of that. The mix must keep the engine
// the main sound, the ambience under it and the prompts above both; a pause and the end
// of the level silence everything; the menu after the level plays nothing of it.
// HR_MIX_CAPTURE=FILE keeps the whole capture (22.05 kHz mono) to listen to or measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/audio_player.h"
#include "app/desktop/wav_file.h"
#include "app/headless/scenario.h"
#include "engine/audio_source.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "support/scenario_line.h"
#include "support/temp_folder.h"

namespace {

constexpr int rate = 22050;

double rms_db(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += double(v) * v;
    return s.empty() || sum == 0 ? -200.0 : 10 * std::log10(sum / double(s.size()) / (32768.0 * 32768.0));
}
int peak_of(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(int(v)));
    return p;
}
// The level of what came on top of a background: powers add, so the difference.
double added_db(double with_db, double without_db) {
    const double p = std::pow(10, with_db / 10) - std::pow(10, without_db / 10);
    return p > 0 ? 10 * std::log10(p) : -200.0;
}

class game_mix : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("HR_MIX_ASSETS");
        ctx_ = std::make_unique<headless::scenario_context>(assets && *assets ? assets : HR_SOURCE_ASSETS, temp_.path(),
                                                            "mix");
        // Without dither, so that silence reads 0. OpenAL Soft reads its configuration
        // once a process; every case here asks for the same.
        std::ofstream(temp_.path() / "alsoft.conf") << "[general]\ndither = false\n";
        setenv("ALSOFT_CONF", (temp_.path() / "alsoft.conf").c_str(), 1);
        std::string msg;
        ASSERT_TRUE(player_.open_loopback(rate, msg)) << msg;
    }
    void TearDown() override {
        if (const char* f = std::getenv("HR_MIX_CAPTURE"); f && *f) {
            desktop::wav_data w;
            w.samples = all_;
            desktop::write_wav(f, w);
        }
        player_.forget_run();
    }
    void run(const std::vector<std::string>& lines) {
        for (const auto& line : lines) support::run_line(*ctx_, line);
    }
    // Frames for `seconds`, each mixed as it is played; the samples of the last `keep`
    // seconds of them.
    std::vector<std::int16_t> listen(double seconds, double keep = -1) {
        const int frames = int(std::lround(seconds * 60));
        std::vector<std::int16_t> out;
        for (int i = 0; i < frames; ++i) {
            ctx_->advance_frames(1);
            player_.update(ctx_->rt());
            const int n = int((frame_ + 1) * rate / 60 - frame_ * rate / 60);
            ++frame_;
            player_.render(out, n);
        }
        all_.insert(all_.end(), out.begin(), out.end());
        if (keep >= 0 && keep < seconds) out.erase(out.begin(), out.end() - std::ptrdiff_t(keep * rate));
        return out;
    }
    engine::audio_source& source(const std::string& path) {
        return *ctx_->rt().find_object(path)->get_component<engine::audio_source>();
    }

    support::temp_folder temp_{"hr-mix-test"};
    std::unique_ptr<headless::scenario_context> ctx_;
    desktop::audio_player player_;
    std::vector<std::int16_t> all_;
    std::int64_t frame_ = 0;
};

TEST_F(game_mix, engine_leads_ambience_sits_under_it_and_prompts_stand_above) {
    run({"store c 1", "set static mainmanu.formode 1", "set static mainmanu.pk_levelno 1",
         "set static mainmanu.forbus 1", "start gameplay"});
    // Standing, engine off: the ambience alone.
    const double ambience = rms_db(listen(4, 3));
    run({"press /Canvas/hud/start"});
    listen(2.5);
    run({"press /Canvas/hud/seat_belt"});
    const double out_idle = added_db(rms_db(listen(2, 1.5)), ambience);
    run({"press /Canvas/hud/camera"});
    const double cab_idle = added_db(rms_db(listen(2, 1.5)), ambience);
    run({"drive 1 0 0"});
    const double cab_drive = added_db(rms_db(listen(6, 1)), ambience);
    const double engine_loudest = std::max({out_idle, cab_idle, cab_drive});
    const double background = rms_db(listen(0.5));
    source("/Player/sounds/turnleft").play();
    const double prompt = added_db(rms_db(listen(1.0)), background);
    run({"drive 0 0 1"});
    listen(3);

    std::printf(
        "ambience %.1f, engine outside idle %.1f, cab idle %.1f, cab driving %.1f, prompt %.1f dBFS RMS; "
        "peak %d\n",
        ambience, out_idle, cab_idle, cab_drive, prompt, peak_of(all_));
    EXPECT_GT(ambience, -55) << "the ambience is still heard";
    for (double e : {out_idle, cab_idle, cab_drive}) EXPECT_GE(e - ambience, 10) << "the engine leads the ambience";
    EXPECT_GE(prompt - engine_loudest, 6) << "a prompt stands above the engine";
    EXPECT_GT(cab_drive, cab_idle) << "the engine grows with its revs";
    EXPECT_LT(peak_of(all_), 32000) << "the mix clips";
}

TEST_F(game_mix, pause_and_the_end_of_a_level_silence_it_and_the_menu_plays_none_of_it) {
    run({"store c 1", "set static mainmanu.formode 1", "set static mainmanu.pk_levelno 1",
         "set static mainmanu.forbus 1", "start gameplay", "press /Canvas/hud/start"});
    listen(2.5);
    run({"drive 1 0 0"});
    source("/Player/sounds/horn").play();
    EXPECT_GT(peak_of(listen(2)), 1000) << "driving is heard";
    run({"call gameplay.pause"});
    listen(0.1);  // the listener's gain ramps down
    EXPECT_EQ(peak_of(listen(2)), 0) << "the pause panel is silent";
    run({"call gameplay.resume"});
    EXPECT_GT(peak_of(listen(1)), 1000) << "back from the pause";
    source("/Player/sounds/horn").stop();
    run({"drive 0 0 1"});
    listen(2);
    run({"spawn trigger arrive"});
    listen(6.2);
    EXPECT_EQ(peak_of(listen(2)), 0) << "the completion panel is silent";
    run({"call gameplay.gametomain"});
    listen(0.2);
    EXPECT_EQ(ctx_->rt().listener_volume(), 1.0f);
    EXPECT_EQ(peak_of(listen(2)), 0) << "nothing of the level goes on in the menu";
}

// The interstitial that the level button shows is still up when the level has loaded
// and the engine runs: the game is not heard under it, and is once it is closed.
TEST_F(game_mix, a_full_screen_advert_holds_the_games_sound_until_it_closes) {
    run({"store c 1", "ads fill on", "start mainmanu"});
    listen(1);
    run({"press /Canvas/mainmnau_panel/play", "press /Canvas/bus_selection_panel/go", "press /Canvas/mode_panel/pick",
         "press /Canvas/pick_level/level1", "expect interstitial shown"});
    listen(5.2);
    run({"expect scene gameplay", "press /Canvas/hud/start"});
    listen(2.5);
    source("/Player/sounds/horn").play();
    run({"expect interstitial shown"});
    EXPECT_EQ(peak_of(listen(1, 0.8)), 0) << "heard under the advert";
    run({"ads close"});
    EXPECT_GT(peak_of(listen(1, 0.8)), 1000) << "the advert closed";
}

}  // namespace
