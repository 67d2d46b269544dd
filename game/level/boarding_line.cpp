// The passengers boarding at the stop.
#include "game/level/boarding_line.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "engine/runtime.h"

namespace {
constexpr float accel = 4.0f;      // metres a second per second, starting and turning back
constexpr float turn_rate = 7.0f;  // radians a second

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float ground_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float towards_angle(float from, float to, float most) {
    float d = std::remainder(to - from, 6.2831853f);
    return from + std::clamp(d, -most, most);
}
}  // namespace

void boarding_line::describe(engine::type_builder<boarding_line>& t) {
    t.field("door", &boarding_line::door).optional();
    t.field("passengers", &boarding_line::passengers);
    t.field("way", &boarding_line::way);
    t.field("door_place", &boarding_line::door_place);
    t.field("walk_speed", &boarding_line::walk_speed).optional();
    t.field("spacing", &boarding_line::spacing).optional();
    t.field("open_at", &boarding_line::open_at).optional();
}

bool boarding_line::door_open() const { return door && door->progress() >= open_at && !door->returning(); }

bool boarding_line::boarded(std::size_t i) const { return i < walkers_.size() && walkers_[i].in; }

void boarding_line::start() {
    walkers_.clear();
    for (auto* p : passengers) {
        walker w;
        w.route.push_back(p->local_position());
        for (auto* o : way) w.route.push_back(o->local_position());
        w.at.push_back(0.0f);
        for (std::size_t k = 1; k < w.route.size(); ++k)
            // Measured on the ground: a passenger keeps its pace up the step.
            w.at.push_back(w.at.back() + ground_distance(w.route[k], w.route[k - 1]));
        glm::vec3 heading{0, 0, 1};
        place(w, 0.0f, &heading);
        w.yaw = std::atan2(heading.x, heading.z);
        p->set_local_rotation(glm::angleAxis(w.yaw, glm::vec3(0, 1, 0)));
        walkers_.push_back(std::move(w));
    }
}

glm::vec3 boarding_line::place(const walker& w, float s, glm::vec3* heading) const {
    if (w.route.size() < 2) return w.route.empty() ? glm::vec3(0.0f) : w.route[0];
    std::size_t k = 1;
    while (k + 1 < w.at.size() && s > w.at[k]) ++k;
    const glm::vec3 a = w.route[k - 1], b = w.route[k];
    const float len = w.at[k] - w.at[k - 1];
    const float t = len > 0 ? std::clamp((s - w.at[k - 1]) / len, 0.0f, 1.0f) : 1.0f;
    if (heading && ground_distance(a, b) > 1e-4f) *heading = glm::normalize(glm::vec3(b.x - a.x, 0, b.z - a.z));
    glm::vec3 p = a + (b - a) * t;
    // A rise is a step: the foot goes up early in the stride and lands on the tread.
    p.y = a.y + (b.y - a.y) * smooth(t);
    return p;
}

void boarding_line::update() {
    const float dt = static_cast<float>(rt().frame_time());
    if (dt <= 0 || way.empty() || walkers_.size() != passengers.size()) return;
    const bool open = door_open();
    const std::size_t door_at = std::size_t(std::clamp<std::int32_t>(door_place, 0, std::int32_t(way.size()) - 1)) + 1;
    for (std::size_t i = 0; i < walkers_.size(); ++i) {
        walker& w = walkers_[i];
        if (w.in || w.route.size() < 2) continue;
        const float end = w.at.back();
        // Through the door is in: a closing leaf does not send a passenger back out.
        const bool through = w.s >= w.at[std::min(door_at, w.at.size() - 1)];
        float want = open || through ? walk_speed : (w.s > 0 ? -walk_speed : 0.0f);
        if (want > 0 && i > 0 && !walkers_[i - 1].in) {
            const glm::vec3 ahead = passengers[i - 1]->local_position();
            const glm::vec3 here = place(w, w.s, nullptr);
            const glm::vec3 next = place(w, std::min(end, w.s + walk_speed * dt), nullptr);
            // Queueing: no step that closes on the one ahead within the spacing.
            if (ground_distance(next, ahead) < spacing &&
                ground_distance(next, ahead) <= ground_distance(here, ahead)) {
                want = 0.0f;
                w.speed = 0.0f;
            }
        }
        // Stopping is at once: no step toward a door that is no longer open.
        if (want <= 0 && w.speed > 0) w.speed = 0.0f;
        w.speed += std::clamp(want - w.speed, -accel * dt, accel * dt);
        w.s = std::clamp(w.s + w.speed * dt, 0.0f, end);
        if (w.s <= 0.0f && w.speed < 0) w.speed = 0.0f;

        glm::vec3 heading{0, 0, 1};
        const glm::vec3 p = place(w, w.s, &heading);
        // Walking back, a passenger turns round; standing, it faces the way to the door.
        if (w.speed < -0.05f) heading = -heading;
        w.yaw = towards_angle(w.yaw, std::atan2(heading.x, heading.z), turn_rate * dt);
        engine::object& o = *passengers[i];
        o.set_local_position(p);
        o.set_local_rotation(glm::angleAxis(w.yaw, glm::vec3(0, 1, 0)));
        if (w.s >= end) {
            w.in = true;
            o.set_active(false);
        }
    }
}

HR_COMPONENT(boarding_line)
