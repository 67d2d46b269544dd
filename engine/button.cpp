// On-screen buttons.
#include "engine/button.h"

#include "engine/runtime.h"

namespace engine {

void button::describe(type_builder<button>& t) {
    t.field("interactable", &button::interactable);
    t.field("label", &button::label);
    t.field("icon", &button::icon).optional();
    t.handlers("click", &button::click);
    t.handlers("down", &button::down);
    t.handlers("up", &button::up);
}

namespace {
void fire(runtime& rt, const std::vector<handler_ref>& list) {
    rt.run_pending_starts();
    // A handler may replace this button's bindings (by loading nothing, but a scene may
    // destroy the button): call a copy.
    auto copy = list;
    for (auto& h : copy)
        if (h.target && !h.target->destroyed()) h();
}
}  // namespace

void button::press() { fire(rt(), click); }
void button::pointer_down() { fire(rt(), down); }
void button::pointer_up() { fire(rt(), up); }

HR_COMPONENT_AS(button, "button")

}  // namespace engine
