// Plays one animation of its object while enabled, in game time, and keeps the pose it
// reached when disabled: a barrier arm that swings up, say. The pose is a rotation about
// an own axis and a move, both reached at the end of the clip. With `hold` at 0 or more
// the clip then plays back to the rest pose after that many seconds at the end pose (a
// door that opens and closes again); enabling it again replays it from the rest pose.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class animator : public component {
public:
    float duration = 1.5f;    // seconds of game time to the end pose
    glm::vec3 axis{0, 0, 1};  // own axis of the turn
    float degrees = 0.0f;     // turn at the end pose
    glm::vec3 move{0.0f};     // local move at the end pose
    float hold = -1.0f;       // seconds at the end pose before going back; < 0 stays
    // 0 at rest, 1 at the end pose.
    float progress() const;
    // On the way back from the end pose to rest (a door closing).
    bool returning() const;
    // Back at the rest pose at once, to play from there when next enabled.
    void rewind();
    static void describe(type_builder<animator>& t);

protected:
    void awake() override;
    void on_enable() override;
    void update() override;

private:
    float played_ = 0.0f;
    glm::vec3 rest_position_{0.0f};
    glm::quat rest_rotation_{1, 0, 0, 0};
};

}  // namespace engine
