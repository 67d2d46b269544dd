// The rail crossing.
#include "game/world/train.h"

#include "engine/object.h"
#include "game/flow/mainmanu.h"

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
    t_sound->set_active(true);
    other.set_active(false);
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
    co_await engine::wait(20.0);
    traain->set_active(false);
    b1->set_enabled(true);
    b2->set_enabled(true);
    t_sound->set_active(false);
    green_light->set_active(true);
    red_light->set_active(false);
    co_await engine::wait(2.0);
    b1->set_enabled(false);
    b2->set_enabled(false);
}

HR_COMPONENT(train)
