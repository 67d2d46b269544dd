// The rail crossing.
#include "game/world/train.h"

#include "engine/object.h"
#include "game/flow/mainmanu.h"
#include "platform/waypoint_follower.h"

// Plays a timed train passage for each crossing volume entered and can put the crossing back
// afterwards. Entry records the starting state, hides the volume, shows the train and begins a
// sequence: 20 seconds of train, then 2 seconds with the barrier animators enabled. rearm()
// restores the record and raises a counter that the sequence compares after each wait.
void train::describe(engine::type_builder<train>& t) {
    t.field("traain", &train::traain);
    t.field("t_sound", &train::t_sound);
    t.field("green_light", &train::green_light);
    t.field("red_light", &train::red_light);
    t.field("m_env", &train::m_env);
    t.field("stp_8", &train::stp_8);
    t.field("b1", &train::b1);
    t.field("b2", &train::b2);
}

void train::start() {
    if (mainmanu::pk_levelno == 4 || mainmanu::pk_levelno == 6) m_env->set_active(false);
}

void train::trigger_entered(engine::object& other) {
    if (!other.compare_tag("traincube")) return;
    // Recorded at the first entry only, before anything below changes it: a later entry would
    // store a train that has already moved. rearm() leaves taken set, so the same record serves
    // every reset.
    if (!armed_.taken) armed_ = {true, stp_8->active_self(), traain->local_position(), traain->local_rotation()};
    t_sound->set_active(true);
    other.set_active(false);
    passed_volumes_.push_back(&other);
    switch (mainmanu::pk_levelno) {
        case 1:
        case 5:
        case 7:
            m_env->set_active(true);
            break;
        case 8:
            m_env->set_active(false);
            stp_8->set_active(true);
            break;
        default:
            break;
    }
    traain->set_active(true);
    begin(load_train());
}

engine::sequence train::load_train() {
    // If this copy is 0 and rearm() raises arming_ to 1 during a wait, the comparison on waking
    // ends the sequence before it can touch the restored crossing.
    const std::uint32_t arming = arming_;
    co_await engine::wait(20.0);
    if (arming != arming_) co_return;
    traain->set_active(false);
    b1->set_enabled(true);
    b2->set_enabled(true);
    t_sound->set_active(false);
    green_light->set_active(true);
    red_light->set_active(false);
    co_await engine::wait(2.0);
    if (arming != arming_) co_return;
    b1->set_enabled(false);
    b2->set_enabled(false);
}

void train::rearm() {
    // Before the first passage the record holds only defaults, and restoring them would move the
    // train to its parent's origin.
    if (!armed_.taken) return;
    ++arming_;
    traain->set_active(false);
    traain->set_local_position(armed_.train_position);
    traain->set_local_rotation(armed_.train_rotation);
    // The train runs its line from the start again when it is next shown.
    if (auto* line = traain->get_component<platform::waypoint_follower>()) line->restart();
    t_sound->set_active(false);
    green_light->set_active(false);
    red_light->set_active(true);
    b1->set_enabled(false);
    b2->set_enabled(false);
    b1->rewind();
    b2->rewind();
    stp_8->set_active(armed_.stp_8);
    for (auto* v : passed_volumes_) v->set_active(true);
    passed_volumes_.clear();
}

HR_COMPONENT(train)
