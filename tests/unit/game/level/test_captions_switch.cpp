// When captions show, and the pause panel's switch: the saved choice wins, never chosen
// they follow whether the player hears sound; a press flips what the player sees, and the label
// follows a choice made elsewhere (the client's key) while the panel shows.
#include "engine/button.h"
#include "engine/object.h"
#include "engine/settings_store.h"
#include "game/level/captions_switch.h"
#include "support/engine_fixture.h"

namespace {

class captions_switch_choice : public test::engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        scene("pause", R"({"objects": [{"name": "captions", "components": [
            {"type": "button", "label": "", "click": [{"target": "/captions", "component": "captions_switch", "method": "toggle"}]},
            {"type": "captions_switch", "on_label": "CC ON", "off_label": "CC OFF"}]}]})");
        boot();
        frames(1);
        b = rt_->find_object("/captions")->get_component<engine::button>();
        sw = rt_->find_object("/captions")->get_component<captions_switch>();
    }
    engine::button* b = nullptr;
    captions_switch* sw = nullptr;
};

TEST_F(captions_switch_choice, the_choice_wins_and_never_chosen_they_show_while_no_sound_is_heard) {
    struct rule_case {
        const char* what;
        std::int32_t stored;
        bool sound_output;
        bool on;
    };
    const rule_case cases[] = {
        {"never chosen, no sound heard", 0, false, true},
        {"never chosen, sound heard", 0, true, false},
        {"chosen on, sound heard", 1, true, true},
        {"chosen off, no sound heard", 2, false, false},
    };
    // The game turns the listener down on its pause and end panels; that is not the
    // player switching sound off.
    rt_->set_listener_volume(0.0f);
    for (const auto& c : cases) {
        rt_->store().write(captions_switch::store_key, c.stored);
        EXPECT_EQ(captions_switch::captions_on(*rt_, c.sound_output), c.on) << c.what;
    }
}

TEST_F(captions_switch_choice, a_press_flips_what_is_shown_and_the_label_follows) {
    EXPECT_EQ(b->label, "CC ON");  // headless: silent
    b->press();
    EXPECT_EQ(rt_->store().read(captions_switch::store_key), 2);
    EXPECT_EQ(b->label, "CC OFF");
    b->press();
    EXPECT_EQ(rt_->store().read(captions_switch::store_key), 1);
    EXPECT_EQ(b->label, "CC ON");

    // With sound heard and nothing chosen they are off, so the first press turns them on.
    rt_->store().write(captions_switch::store_key, 0);
    sw->sound_output = true;
    frames(1);
    EXPECT_EQ(b->label, "CC OFF");
    b->press();
    EXPECT_TRUE(captions_switch::captions_on(*rt_, true));
    EXPECT_EQ(b->label, "CC ON");

    captions_switch::choose(*rt_, false);
    frames(1);
    EXPECT_EQ(b->label, "CC OFF");
}

}  // namespace
