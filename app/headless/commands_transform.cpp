// Scenario expectations on where a scene object stands and which way it faces, for the
// components that move or turn objects other than the player's vehicle (rotators, the
// orbiting camera, traffic).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "app/headless/scenario.h"

namespace headless {
namespace {

using ctx_t = scenario_context;
using args_t = std::vector<std::string>;

engine::object& object_named(ctx_t& ctx, const std::string& w) {
    auto t = ctx.resolve(w);
    if (!t.obj) throw scenario_error(t.text + " is not a scene object");
    return *t.obj;
}

glm::vec3 vec_of(const args_t& a, std::size_t first) {
    return {static_cast<float>(ctx_t::parse_number(a[first])), static_cast<float>(ctx_t::parse_number(a[first + 1])),
            static_cast<float>(ctx_t::parse_number(a[first + 2]))};
}

std::string show_vec(glm::vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", v.x, v.y, v.z);
    return buf;
}

std::vector<command_spec> transform_commands() {
    return {
        {"expect position", "TARGET X Y Z", 4, 4, true,
         [](ctx_t& ctx, const args_t& a) {
             auto& o = object_named(ctx, a[0]);
             const glm::vec3 want = vec_of(a, 1);
             if (glm::length(o.position() - want) > 0.05f)
                 ctx_t::fail_expect(unquote(a[0]) + " at " + show_vec(want), show_vec(o.position()));
         }},
        // The world rotation as the Euler angles of a scene file ("rotation": [x, y, z]),
        // within half a degree.
        {"expect orientation", "TARGET X Y Z", 4, 4, true,
         [](ctx_t& ctx, const args_t& a) {
             auto& o = object_named(ctx, a[0]);
             const glm::vec3 euler = vec_of(a, 1);
             const glm::quat want(glm::radians(euler));
             const glm::quat got = o.rotation();
             const float off = glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(want, got)))));
             if (off > 0.5f)
                 ctx_t::fail_expect(
                     unquote(a[0]) + " turned " + show_vec(euler),
                     show_vec(glm::degrees(glm::eulerAngles(got))) + " (" + std::to_string(off) + " degrees off)");
         }},
    };
}

const command_registrar registrar(transform_commands());

}  // namespace
}  // namespace headless
