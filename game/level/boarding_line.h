// The passengers boarding at the stop. Each waits at its own place beside the road and,
// while the door leaf stands open, walks in turn along the way to the door, keeping its
// distance to the one ahead, steps up through the door and is hidden once inside the
// body. When the leaf begins to close, a passenger already through the door goes on in;
// the others walk back to where they waited and stand there.
//
// Places are in the frame of the passengers' parent (the vehicle's, at the stop); the
// height of a place is the height of the feet there, so the step up is in the way.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/type_registry.h"

class boarding_line : public engine::component {
public:
    // The leaf the passengers go through: its clip's pose says whether it stands open.
    engine::animator* door = nullptr;
    // In boarding order, each at its waiting place.
    std::vector<engine::object*> passengers;
    // The way every passenger takes from its place: up to the door, through it (the
    // place `door_place` of the way lies on the door line) and in; at the last place a
    // passenger is inside the body and hidden.
    std::vector<engine::object*> way;
    std::int32_t door_place = 2;
    float walk_speed = 1.5f;  // metres a second, on the ground
    float spacing = 0.65f;    // metres kept to the passenger ahead
    float open_at = 0.15f;    // the leaf's share of its opening from which it counts as open

    // Whether the leaf stands open for the passengers to walk in.
    bool door_open() const;
    // Whether passenger i has gone in (and is hidden).
    bool boarded(std::size_t i) const;

    static void describe(engine::type_builder<boarding_line>& t);

protected:
    void start() override;
    void update() override;

private:
    struct walker {
        std::vector<glm::vec3> route;  // the waiting place, then the way
        std::vector<float> at;         // distance along the route to each of its places
        float s = 0.0f;                // distance walked along the route
        float speed = 0.0f;            // signed: back to the waiting place below zero
        float yaw = 0.0f;
        bool in = false;
    };
    glm::vec3 place(const walker& w, float s, glm::vec3* heading) const;
    std::vector<walker> walkers_;
};
