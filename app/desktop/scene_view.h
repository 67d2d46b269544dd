// What every front end draws of a run, and draws it with: the 3D view (renderer), then
// over it the scene's on-screen interface (the UI layer with the minimap painted into its
// HUD, the relocation fade, the steering scheme's control turned or moved with the
// steering, the menu focus and the captions of the spoken prompts), then the adverts
// (ad_overlay). A front end draws its own things between the interface and the adverts
// (the demo's note) and after the adverts (the desktop's notices, help and settings).
// Needs a current GLES 3 context for its whole life.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "app/desktop/ad_overlay.h"
#include "app/desktop/ui_layer.h"

struct ImFont;

namespace engine {
class runtime;
class button;
}  // namespace engine

namespace desktop {

class renderer;
class minimap_overlay;
class relocation_fade;

class scene_view {
public:
    scene_view();
    ~scene_view();
    scene_view(const scene_view&) = delete;
    scene_view& operator=(const scene_view&) = delete;

    // The renderer's programs; false with a message when the context cannot build them.
    bool open(std::string& error);

    // The 3D view into the bound framebuffer, `px` pixels.
    void draw_scene(engine::runtime& rt, glm::ivec2 px);
    // The scene's interface into ImGui's frame. `focus`: the gamepad or keyboard focus in
    // menus, or null. The pointer does not reach the scene's buttons through a
    // full-screen advert of `ads`.
    void draw_interface(engine::runtime& rt, ImFont* font, glm::vec2 screen, const pointer_input& p,
                        const ad_screen& ads, const engine::button* focus, bool captions, double real_dt);
    // The adverts of `ads` over everything drawn so far; what the player did with them.
    ad_choice draw_adverts(const ad_screen& ads, ImFont* font, glm::vec2 screen, const pointer_input& p,
                           double real_dt);
    // The run is about to end: lets go of its buttons and forgets what was kept of it.
    void forget_run(engine::runtime& rt);

    renderer& gfx() { return *renderer_; }
    ui_layer& ui() { return *ui_; }
    minimap_overlay& minimap() { return *minimap_; }

private:
    std::unique_ptr<renderer> renderer_;
    std::unique_ptr<ui_layer> ui_;
    std::unique_ptr<minimap_overlay> minimap_;
    std::unique_ptr<relocation_fade> fade_;
    ad_overlay ads_;
};

}  // namespace desktop
