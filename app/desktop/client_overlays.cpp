// What the desktop client draws over the scene: the scene's interface (scene_view), the
// demo's note, the adverts, the notices, the help panel with the key bindings and the
// settings panel.
#include <imgui.h>

#include <cfloat>

#include "app/desktop/client.h"
#include "app/desktop/input_router.h"
#include "app/desktop/key_list.h"
#include "app/desktop/settings_host.h"
#include "engine/runtime.h"
#include "engine/settings_store.h"

namespace desktop {
void client::draw_overlays(engine::runtime& rt, glm::vec2 screen, const pointer_input& p, double real_dt) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = imgui_->font();
    const float s = ui_scale(screen);
    const ad_screen ads = ads_override_ ? *ads_override_ : ad_screen::of(rt);
    view_->draw_interface(rt, font, screen, p, ads, input_->focus(), captions_on(), real_dt);

    if (tour_) draw_attract_note(screen);

    ad_choice choice = view_->draw_adverts(ads, font, screen, p, real_dt);
    // Nobody is there to close the demo's adverts: each goes after a moment on screen.
    demo_advert_ = tour_ && ads.full_screen == ad_screen::full::interstitial ? demo_advert_ + real_dt : 0.0;
    if (demo_advert_ > 2.0) choice = ad_choice::close;
    if (!ads_override_) ad_overlay::apply(rt, choice);
    // Over everything, adverts included: the player must see it.
    notice_lines_ = notices_.lines(rt.store().not_saving(), real_dt);
    notices_.draw(dl, font, screen, s, notice_lines_);

    draw_key_list(help_, input_->bindings(), font, s,
                  "Keys are read from " + input_bindings::file_in(opt_.data_dir).string(), bindings_message_);
    settings_->draw(rt, input_->actions(), captions_on(), font, s);
}

void client::draw_attract_note(glm::vec2 screen) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = imgui_->font();
    const float s = ui_scale(screen);
    const char* note = "DEMO  -  press any key to play";
    const float size = 30 * s;
    const ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0, note);
    const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, 150 * s);  // under the mirror, clear of the controls
    dl->AddRectFilled(ImVec2(at.x - 16 * s, at.y - 8 * s), ImVec2(at.x + ext.x + 16 * s, at.y + ext.y + 8 * s),
                      IM_COL32(0, 0, 0, 160), 8 * s);
    dl->AddText(font, size, at, IM_COL32(255, 215, 60, 255), note);
}

}  // namespace desktop
