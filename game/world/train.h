// A rail crossing on the player's route: reaching it brings the train past for twenty
// seconds, then the barriers lift and the light turns green. The vehicle is not held;
// the closed barriers and the train in the way do that. RESET (`gameplay::re_born`) arms
// the crossing again, so the next pass over it brings the train once more.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class train : public engine::component {
public:
    engine::object* traain = nullptr;
    engine::object* t_sound = nullptr;
    engine::object* green_light = nullptr;
    engine::object* red_light = nullptr;
    engine::object* m_env = nullptr;
    engine::object* stp_8 = nullptr;
    engine::animator* b1 = nullptr;
    engine::animator* b2 = nullptr;

    // The crossing as before its first passage: red, barriers down, no train, its volume
    // live again. A passage under way is called off. `m_env` is the level controller's to
    // restore, with the rest of the world seen on arrival.
    void rearm();

    static void describe(engine::type_builder<train>& t);

protected:
    void start() override;
    void trigger_entered(engine::object& other) override;

private:
    engine::sequence load_train();

    // What the first passage changed, to be put back by rearm().
    struct armed_state {
        bool taken = false;
        bool stp_8 = false;
        glm::vec3 train_position{0.0f};
        glm::quat train_rotation{1, 0, 0, 0};
    } armed_;
    std::vector<engine::object*> passed_volumes_;
    // Grows at every rearm(), so that a passage begun before it does nothing more.
    std::uint32_t arming_ = 0;
};
