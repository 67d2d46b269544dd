// The F1 panel: every action with its keys, two actions a row so that it fits a landscape
// screen, the fixed keys and the gamepad's buttons, and where the keys are kept. Both
// front ends show it; each says where its keys live.
#pragma once

#include <string>

#include "app/desktop/input_bindings.h"

struct ImFont;

namespace desktop {

// Draws the panel while `open`; its close box sets `open` false. `message`: what was
// wrong with the keys file, or "".
void draw_key_list(bool& open, const input_bindings& b, ImFont* font, float scale, const std::string& where,
                   const std::string& message);

}  // namespace desktop
