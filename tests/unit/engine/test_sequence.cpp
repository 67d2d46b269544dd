// Timed sequences: waits in scaled game time, several at once, and their end with the
// component's scene.
#include "engine/sequence.h"
#include "support/engine_fixture.h"

namespace {

using test::engine_test;

// Records the game time at which each of its sequences finishes a wait.
class sequencer : public engine::component {
public:
    // Kept in the order the marks were made. Each is named after its sequence and step, such as
    // "a.first", with the game time in seconds.
    std::vector<std::pair<std::string, double>> marks;
    static void describe(engine::type_builder<sequencer>&) {}

    // The name is taken by value so that it is stored in the coroutine's frame. Callers pass a
    // temporary, and a reference to it would dangle once the first wait is over.
    engine::sequence two_steps(std::string name, double first, double second) {
        marks.emplace_back(name + ".begin", rt().game_time());
        co_await engine::wait(first);
        marks.emplace_back(name + ".first", rt().game_time());
        co_await engine::wait(second);
        marks.emplace_back(name + ".second", rt().game_time());
    }
    bool has(const std::string& m) const {
        for (auto& [n, t] : marks)
            if (n == m) return true;
        return false;
    }
    // Gives -1 for a mark that was not made, so tests check has() before they compare times.
    double at(const std::string& m) const {
        for (auto& [n, t] : marks)
            if (n == m) return t;
        return -1;
    }
};
HR_COMPONENT(sequencer)

class sequence : public engine_test {
protected:
    // The reference points into the loaded scene and is good only until that scene is unloaded or
    // setup() runs again.
    sequencer& setup() {
        scene("s", R"({"objects": [{"name": "S", "components": [{"type": "sequencer"}]}]})");
        scene("other", R"({"objects": []})");
        auto& rt = boot();
        frames(1);
        return *rt.find_object("/S")->get_component<sequencer>();
    }
};

TEST_F(sequence, a_sequence_runs_at_once_up_to_its_first_wait) {
    auto& s = setup();
    s.begin(s.two_steps("a", 1.0, 1.0));
    EXPECT_TRUE(s.has("a.begin"));
    EXPECT_FALSE(s.has("a.first"));
}

TEST_F(sequence, waits_count_scaled_game_time) {
    // A frame is 1/60 s of unscaled time. At scale 0.5 it adds 1/120 s, so a wait of one second
    // takes 120 frames; at 2.0 it takes 30.
    struct row {
        double scale;
        int frames_for_one_second;
    };
    for (auto r : {row{1.0, 60}, row{0.5, 120}, row{2.0, 30}}) {
        auto& s = setup();
        rt_->set_time_scale(r.scale);
        s.begin(s.two_steps("a", 1.0, 100.0));
        frames(r.frames_for_one_second - 1);
        EXPECT_FALSE(s.has("a.first")) << "scale " << r.scale;
        frames(1);
        EXPECT_TRUE(s.has("a.first")) << "scale " << r.scale;
    }
}

TEST_F(sequence, time_scale_zero_holds_every_wait) {
    auto& s = setup();
    s.begin(s.two_steps("a", 0.5, 0.5));
    // Set after the wait has begun, so a pending wait must stop too. Of the 600 held frames none
    // may count: 30 more are needed for the 0.5 s.
    rt_->set_time_scale(0);
    frames(600);
    EXPECT_FALSE(s.has("a.first"));
    rt_->set_time_scale(1);
    frames(30);
    EXPECT_TRUE(s.has("a.first"));
}

TEST_F(sequence, several_pending_at_once_each_on_its_own_clock) {
    auto& s = setup();
    s.begin(s.two_steps("a", 1.0, 1.0));
    frames(30);
    s.begin(s.two_steps("b", 1.0, 0.25));
    frames(60);
    EXPECT_TRUE(s.has("a.first"));
    EXPECT_TRUE(s.has("b.first"));
    // b starts 30 frames after a and waits equally long, hence 0.5 s apart, give or take a frame.
    // Its second wait ends at 1.75 s, a's at 2 s.
    EXPECT_NEAR(s.at("b.first") - s.at("a.first"), 0.5, 1.0 / 60 + 1e-9);
    frames(15);
    EXPECT_TRUE(s.has("b.second"));
    EXPECT_FALSE(s.has("a.second"));
    frames(60);
    EXPECT_TRUE(s.has("a.second"));
    EXPECT_EQ(rt_->scheduler().pending(), 0u);
}

TEST_F(sequence, deactivation_does_not_end_a_sequence) {
    auto& s = setup();
    s.begin(s.two_steps("a", 0.5, 0.5));
    rt_->find_object("/S")->set_active(false);
    // Two waits of 0.5 s take 60 frames, with one to spare.
    frames(61);
    EXPECT_TRUE(s.has("a.second"));
}

TEST_F(sequence, unloading_the_scene_ends_its_sequences) {
    auto& s = setup();
    s.begin(s.two_steps("a", 0.5, 0.5));
    rt_->load_scene("other");
    frames(1);
    EXPECT_EQ(rt_->scheduler().pending(), 0u);
    frames(120);  // the frame is gone with its component: nothing may resume it
}

}  // namespace
