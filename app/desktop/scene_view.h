// The scene's on-screen interface as every front end draws it over the 3D view: the UI
// layer, the steering scheme's control turned or moved with the steering, the menu focus
// and the captions of the spoken prompts. The adverts go over it (ad_overlay).
#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "app/desktop/ui_layer.h"

struct ImFont;
struct ImDrawList;

namespace engine {
class runtime;
class button;
}  // namespace engine

namespace desktop {

// `pointer_blocked`: a full-screen advert is in front. `focus`: the gamepad or keyboard
// focus in menus, or null. `over_ui`, if given, draws into the UI's list right after the
// UI and before the steering control's marker (the desktop's relocation fade).
void draw_scene_ui(engine::runtime& rt, ui_layer& ui, ImFont* font, glm::vec2 screen, const pointer_input& p,
                   bool pointer_blocked, const engine::button* focus, bool captions,
                   const std::function<void(ImDrawList*)>& over_ui = {});

}  // namespace desktop
