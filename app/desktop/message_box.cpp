// The error box, through SDL's message box, which needs no SDL_Init.
#include "app/desktop/message_box.h"

#include <SDL.h>

namespace desktop {

void show_error_box(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "heavyroute", text.c_str(), nullptr);
}

}  // namespace desktop
