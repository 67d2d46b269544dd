// Checks over the game's shipped sound files, by their numbers: what a player would hear
// as a fault. Every clip a scene names loads in the game's format; a clip's length does
// not cut its sound short (the player stops a voice when the length has passed); what
// plays looped joins its end to its start without a click or a jump in level; and each
// kind of sound the tools level sits in its stated loudness range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/wav_file.h"

namespace {

namespace fs = std::filesystem;

struct shipped_clip {
    std::string name, file, where;
    double length = 1.0;
    float gain = 1.0f;  // its place in the mix
    bool spoken = false;
    std::vector<std::string> layers;
};

struct shipped_sounds {
    std::vector<shipped_clip> clips;
    std::set<std::string> looped_clips;  // played by a source with "loop": true
    // Each source of the driving scene: its clip and its volume in the scene.
    std::vector<std::pair<std::string, float>> driving_sources;
};

void find_sources(const nlohmann::json& j, std::vector<std::pair<std::string, float>>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "audio_source" && j.contains("clip") && j["clip"].is_string())
            out.push_back({j["clip"].get<std::string>(), j.value("volume", 1.0f)});
        for (auto& [k, v] : j.items()) find_sources(v, out);
    } else if (j.is_array()) {
        for (auto& v : j) find_sources(v, out);
    }
}

void find_looped(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "audio_source" && j.value("loop", false) && j.contains("clip") &&
            j["clip"].is_string())
            out.insert(j["clip"].get<std::string>());
        for (auto& [k, v] : j.items()) find_looped(v, out);
    } else if (j.is_array()) {
        for (auto& v : j) find_looped(v, out);
    }
}

const shipped_sounds& shipped() {
    static const shipped_sounds s = [] {
        shipped_sounds out;
        const fs::path assets = HR_SOURCE_ASSETS;
        for (auto& e : fs::recursive_directory_iterator(assets / "scenes")) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            const auto j = nlohmann::json::parse(in);
            find_looped(j, out.looped_clips);
            if (e.path().filename() != "mainmanu.json" && e.path().filename() != "start.json")
                find_sources(j, out.driving_sources);
            if (!j.contains("assets") || !j["assets"].contains("clips")) continue;
            for (auto& [name, def] : j["assets"]["clips"].items()) {
                shipped_clip c;
                c.name = name;
                c.where = fs::relative(e.path(), assets).string();
                c.file = def.value("file", "");
                c.length = def.value("length", 1.0);
                c.gain = def.value("gain", 1.0f);
                c.spoken = !def.value("caption", "").empty();
                if (def.contains("layers"))
                    for (auto& l : def["layers"]) c.layers.push_back(l.value("file", ""));
                out.clips.push_back(c);
            }
        }
        return out;
    }();
    return s;
}

desktop::wav_data load(const std::string& file) {
    desktop::wav_data w;
    std::string err;
    EXPECT_TRUE(desktop::read_wav(fs::path(HR_SOURCE_ASSETS) / file, w, err)) << err;
    return w;
}

double rms_db(const std::int16_t* s, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    const double r = n ? std::sqrt(sum / double(n)) / 32768.0 : 0.0;
    return r > 0 ? 20.0 * std::log10(r) : -200.0;
}

// The loop point of a looped sound: the step from its last sample to its first is no
// larger than the steps inside it (its 99.9th percentile, or a few steps of dither), and
// a sound that is still sounding at its end starts again at about the same level.
struct loop_joint {
    int jump = 0, usual_step = 0;
    double end_db = 0, start_db = 0;
};

loop_joint joint_of(const desktop::wav_data& w) {
    loop_joint j;
    const auto& s = w.samples;
    std::vector<int> steps;
    steps.reserve(s.size());
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(int(s[i]) - int(s[i - 1])));
    std::sort(steps.begin(), steps.end());
    j.usual_step = steps.empty() ? 0 : steps[steps.size() * 999 / 1000];
    j.jump = std::abs(int(s.front()) - int(s.back()));
    const std::size_t win = std::min<std::size_t>(s.size() / 4, std::size_t(w.rate) / 20);  // 50 ms
    j.end_db = rms_db(s.data() + s.size() - win, win);
    j.start_db = rms_db(s.data(), win);
    return j;
}

TEST(sound_files, every_clip_and_layer_loads_mono_22k_and_is_not_cut_short) {
    const auto& all = shipped();
    ASSERT_GT(all.clips.size(), 20u);
    for (auto& c : all.clips) {
        SCOPED_TRACE(c.name + " in " + c.where);
        ASSERT_FALSE(c.file.empty());
        const auto w = load(c.file);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 22050);
        EXPECT_GT(desktop::peak(w), 1000) << c.file << " is silent";
        // The player stops a voice once the clip's length has passed.
        EXPECT_GE(c.length, w.seconds() - 0.02) << c.file << " lasts " << w.seconds() << " s and is cut short";
        for (auto& l : c.layers) {
            const auto lw = load(l);
            EXPECT_EQ(lw.channels, 1);
            EXPECT_EQ(lw.rate, 22050);
            EXPECT_GT(desktop::peak(lw), 1000) << l << " is silent";
        }
    }
}

TEST(sound_files, looped_sounds_join_end_to_start_without_a_click) {
    const auto& all = shipped();
    std::set<std::string> files;
    for (auto& c : all.clips) {
        if (all.looped_clips.count(c.name)) files.insert(c.file);
        files.insert(c.layers.begin(), c.layers.end());  // layers always loop
    }
    ASSERT_GT(files.size(), 8u);
    for (auto& f : files) {
        SCOPED_TRACE(f);
        const auto w = load(f);
        ASSERT_GT(w.samples.size(), 1000u);
        const loop_joint j = joint_of(w);
        EXPECT_LE(j.jump, std::max(j.usual_step, 64)) << "a click at the loop point: a step of " << j.jump
                                                      << " where the sound's own steps stay under " << j.usual_step;
        if (j.end_db > -50.0) {
            EXPECT_NEAR(j.start_db, j.end_db, 6.0) << "the level jumps at the loop point";
        }
    }
}

// OpenAL starts a sound at its first sample (the player fades a stopped one out), so a
// sound that starts away from zero clicks at every start: the horn at each press, the
// engine at each start. One that plays once must also end at rest. The two click sounds
// of the cab are meant to click.
TEST(sound_files, every_sound_starts_from_rest_and_one_played_once_ends_at_rest) {
    const std::set<std::string> clicks = {"sounds/click.wav", "sounds/belt_click.wav"};
    const int rest = 32768 / 50;  // 2 % of full scale
    const auto& all = shipped();
    std::map<std::string, bool> files;  // file: looped somewhere
    for (auto& c : all.clips) {
        files[c.file] = files[c.file] || all.looped_clips.count(c.name) > 0;
        for (auto& l : c.layers) files[l] = true;
    }
    for (auto& [f, looped] : files) {
        if (clicks.count(f)) continue;
        SCOPED_TRACE(f);
        const auto w = load(f);
        ASSERT_FALSE(w.samples.empty());
        EXPECT_LE(std::abs(int(w.samples.front())), rest) << "starts with a click";
        if (!looped) {
            EXPECT_LE(std::abs(int(w.samples.back())), rest) << "ends with a click";
        }
    }
}

// The check itself, on made-up loops: a sine of a whole number of periods joins, one cut
// off mid-period clicks, and a loop that ends loud and starts quiet jumps.
TEST(sound_files, the_loop_check_tells_a_click_from_a_join) {
    auto sine = [](double periods, double scale_start = 1.0) {
        desktop::wav_data w;
        const int n = 22050;
        for (int i = 0; i < n; ++i) {
            const double fade = i < 2205 ? scale_start : 1.0;
            w.samples.push_back(std::int16_t(12000 * fade * std::sin(2 * M_PI * periods * i / n)));
        }
        return w;
    };
    const loop_joint whole = joint_of(sine(200));
    EXPECT_LE(whole.jump, whole.usual_step);
    const loop_joint cut = joint_of(sine(200.25));
    EXPECT_GT(cut.jump, cut.usual_step);
    const loop_joint quiet_start = joint_of(sine(200, 0.1));
    EXPECT_GT(std::fabs(quiet_start.start_db - quiet_start.end_db), 6.0);
}

// The levels that tools/sound_lib.sh's `level` gives each kind of sound, RMS in dBFS
// over the whole file: equal loudness within a kind, so no prompt is louder than another
// and the engine's cross-fades do not swell.
TEST(sound_files, levelled_sounds_sit_in_their_loudness_range) {
    struct range {
        const char* kind;
        double low, high;
    };
    const range spoken{"spoken prompt", -21.5, -19.0};
    const range engine{"engine layer", -17.0, -15.0};
    const range ambience{"ambience", -31.0, -29.0};
    const range pneumatics{"air brake or door", -23.0, -21.0};
    const range road{"tyres on the rumble strips", -17.0, -15.0};
    const std::map<std::string, const range*> by_file = {
        {"sounds/air_brake.wav", &pneumatics},      {"sounds/door_open.wav", &pneumatics},
        {"sounds/door_close.wav", &pneumatics},     {"sounds/ambience_town.wav", &ambience},
        {"sounds/ambience_country.wav", &ambience}, {"sounds/rumble.wav", &road},
    };
    int checked = 0;
    auto check = [&](const std::string& file, const range& r) {
        const auto w = load(file);
        const double db = rms_db(w.samples.data(), w.samples.size());
        EXPECT_GE(db, r.low) << file << " (" << r.kind << ") is too quiet";
        EXPECT_LE(db, r.high) << file << " (" << r.kind << ") is too loud";
        ++checked;
    };
    std::set<std::string> done;
    for (auto& c : shipped().clips) {
        if (c.spoken && done.insert(c.file).second) check(c.file, spoken);
        for (auto& l : c.layers)
            if (done.insert(l).second) check(l, engine);
        auto it = by_file.find(c.file);
        if (it != by_file.end() && done.insert(c.file).second) check(c.file, *it->second);
    }
    EXPECT_GE(checked, 5 + 8 + 6);
}

// How loud a sound is heard: the RMS of its loudest 0.4 s (the whole of a shorter one),
// which is how loud a prompt or a horn seems, at its clip's gain and its source's volume.
double heard_db(const desktop::wav_data& w, double gain) {
    const std::size_t n = w.samples.size(), k = std::min(n, std::size_t(w.rate * 2 / 5));
    double sum = 0, best = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += double(w.samples[i]) * w.samples[i];
        if (i >= k) sum -= double(w.samples[i - k]) * w.samples[i - k];
        if (i + 1 >= k) best = std::max(best, sum);
    }
    const double r = k && best > 0 ? std::sqrt(best / double(k)) / 32768.0 * gain : 0.0;
    return r > 0 ? 20.0 * std::log10(r) : -200.0;
}

// The spoken prompts stand above every other sound of the driving scene, by 4 dB or more
// as each is heard, whatever plays under them: the horn, the beepers, the alarm, the
// train, the doors. The engine's loudness is the vehicle controller's and is measured in
// the game's own mix (test_game_mix.cpp); so is the ambience's place under it.
TEST(sound_files, spoken_prompts_stand_above_every_other_sound_of_the_driving_scene) {
    std::map<std::string, const shipped_clip*> by_name;
    for (auto& c : shipped().clips) by_name[c.name] = &c;
    double quietest_prompt = 0, loudest_other = -200;
    std::string loudest;
    int prompts = 0, others = 0;
    for (auto& [clip, volume] : shipped().driving_sources) {
        auto it = by_name.find(clip);
        ASSERT_NE(it, by_name.end()) << clip;
        const shipped_clip& c = *it->second;
        if (!c.layers.empty()) continue;
        const double db = heard_db(load(c.file), double(c.gain) * volume);
        if (c.spoken) {
            quietest_prompt = std::min(quietest_prompt, db);
            ++prompts;
        } else {
            ++others;
            if (db > loudest_other) {
                loudest_other = db;
                loudest = clip;
            }
        }
    }
    EXPECT_GE(prompts, 5);
    EXPECT_GE(others, 20);
    EXPECT_GE(quietest_prompt - loudest_other, 4.0)
        << "the quietest prompt at " << quietest_prompt << " dBFS, " << loudest << " at " << loudest_other;
}

}  // namespace
