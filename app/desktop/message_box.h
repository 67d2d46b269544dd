// A message for a player who started the game from a desktop menu, where stderr is seen
// by no one: a plain error box, shown before (or without) the game's own window.
#pragma once

#include <string>

namespace desktop {

// Returns at once where no display can show it; otherwise when the player closes it.
void show_error_box(const std::string& text);

}  // namespace desktop
