// An on-screen button: a click, and a pointer down and up, each bound in the scene to
// public methods of components. A button that is not interactable is drawn greyed and
// takes no presses. A button with an icon shows the icon; its label is then what it says
// to the tests and to a front end that draws no pictures.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class button : public component {
public:
    bool interactable = true;
    std::string label;
    engine::sprite* icon = nullptr;
    std::vector<handler_ref> click;
    std::vector<handler_ref> down;
    std::vector<handler_ref> up;

    // What a player's press does; the front ends check that the button is shown and
    // interactable before they call these.
    void press();
    void pointer_down();
    void pointer_up();
    bool can_press() const { return interactable && active_and_enabled(); }

    static void describe(type_builder<button>& t);
};

}  // namespace engine
