// Scene commands for components that other game code switches on and off: `set active`
// shows or hides an object as the code of a scene not yet built would (a completion
// panel, an advert break), so that the components on it can be tried on their own.
#include "app/headless/scenario.h"

namespace headless {
namespace {

std::vector<command_spec> scene_commands() {
    return {
        {"set active", "TARGET true|false", 2, 2, true, [](scenario_context& ctx, const std::vector<std::string>& a) {
             auto t = ctx.resolve(a[0]);
             if (!t.obj) throw scenario_error(t.text + " is not a scene object");
             t.obj->set_active(scenario_context::parse_bool(a[1]));
         }}};
}

const command_registrar registrar(scene_commands());

}  // namespace
}  // namespace headless
