// Layout, drawing and pointer handling of the scene UI.
#include "app/desktop/ui_layer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "app/desktop/renderer.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/text.h"
#include "engine/ui_rect.h"

namespace desktop {
namespace {

// Lays out the scene's UI objects on the screen, paints them into an ImGui draw list and turns the
// pointer into button presses. In draw(), walk() fills layout_ with parents before children,
// button_at() searches it backwards for the topmost button, draw_element() paints each entry, and
// the press handlers run last. layout_ holds raw object pointers, so find(), button_at() and
// reachable() answer for the latest draw() and need its objects alive. held_ carries a press
// across frames. Sizes are given for the 1280 by 720 screen set here.
constexpr float ref_w = 1280.0f, ref_h = 720.0f;

ImU32 rgba(glm::vec3 c, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(a, 0.0f, 1.0f)));
}

ImVec2 iv(glm::vec2 v) { return ImVec2(v.x, v.y); }

bool is_ui(const engine::object& o) {
    return o.get_component<engine::ui_rect>() || o.get_component<engine::image>() || o.get_component<engine::text>() ||
           o.get_component<engine::button>();
}

// Text centred in a rectangle, shrunk to fit its width, wrapped when it still does not.
// A glyph (`fit`) always shrinks to one line.
void centred_text(ImDrawList* dl, ImFont* font, float size, const screen_rect& r, ImU32 col, const std::string& s,
                  bool fit = false) {
    if (s.empty() || size <= 0) return;
    const float width = r.size().x * (fit ? 0.9f : 1.0f);
    ImVec2 ext = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.c_str());
    if (ext.x > width && width > 0) {
        // Plain text shrinks to 60% at most. At size 20 in a width of 100, text 125 wide goes to
        // size 16 and fits; text 250 wide would need size 8, stops at 12 and is wrapped below.
        const float shrunk = fit ? size * width / ext.x : std::max(size * width / ext.x, size * 0.6f);
        size = shrunk;
        ext = font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.c_str());
    }
    // Glyph advances are rounded, so a shrunk glyph can still come out a pixel wider than
    // asked: it stays one centred line all the same.
    if (!fit && ext.x > width && width > 0) {
        ext = font->CalcTextSizeA(size, FLT_MAX, width, s.c_str());
        // Wrapped lines start at the left edge; only the height of the block is centred.
        const glm::vec2 at{r.min.x, r.centre().y - ext.y * 0.5f};
        dl->AddText(font, size, iv(at), col, s.c_str(), nullptr, width);
        return;
    }
    const glm::vec2 at = r.centre() - glm::vec2(ext.x, ext.y) * 0.5f;
    dl->AddText(font, size, iv(at), col, s.c_str());
}

// The pointer is compared by address and never followed, so this can be asked about a button that
// no longer exists.
bool still_live(engine::runtime& rt, const engine::button* b) {
    for (auto* c : rt.live_components())
        if (c == b) return !c->destroyed();
    return false;
}

}  // namespace

namespace {
float player_factor = 1.0f;
}  // namespace

// Clamping would let a NaN through, hence the separate test that falls back to 1.
void set_ui_scale_factor(float f) { player_factor = std::isfinite(f) ? std::clamp(f, 0.75f, 1.0f) : 1.0f; }

// The smaller ratio makes the reference screen fit both ways: 1920 by 1200 gives min(1.5, 1.67) =
// 1.5, and a player factor of 0.75 makes it 1.125. The floor keeps the scale above zero for an
// empty window.
float ui_scale(glm::vec2 screen) {
    return std::max(0.05f, std::min(screen.x / ref_w, screen.y / ref_h) * player_factor);
}

// The anchor is a fraction of the parent and marks where the centre goes; offset and size are in
// reference units. In a 1920 by 1080 parent at scale 1.5, anchor (0.5, 1), offset (0, -60) and
// size (200, 80) give the centre (960, 990) and the rectangle (810, 930) to (1110, 1050).
screen_rect place(const screen_rect& parent, float s, glm::vec3 anchor, glm::vec3 offset, glm::vec3 size) {
    const glm::vec2 centre = parent.min + glm::vec2(anchor) * parent.size() + glm::vec2(offset) * s;
    glm::vec2 ext = glm::vec2(size) * s;
    // Something as wide as the reference screen must still span a parent of another shape: on a
    // 2000 by 720 screen the scale is 1, and a width of 1280 grows to 2000. Height follows the
    // same rule.
    if (size.x >= ref_w) ext.x = std::max(ext.x, parent.size().x * size.x / ref_w);
    if (size.y >= ref_h) ext.y = std::max(ext.y, parent.size().y * size.y / ref_h);
    return {centre - ext * 0.5f, centre + ext * 0.5f};
}

// Among equal names the one drawn first wins. The result points into layout_, which the next
// draw() clears and refills.
const ui_layer::element* ui_layer::find(const std::string& name) const {
    for (auto& e : layout_)
        if (e.obj->name() == name) return &e;
    return nullptr;
}

engine::button* ui_layer::button_at(glm::vec2 p) const {
    // Later entries are painted over earlier ones, so the search runs from the back.
    for (auto it = layout_.rbegin(); it != layout_.rend(); ++it) {
        if (!it->rect.contains(p)) continue;
        if (auto* b = it->obj->get_component<engine::button>(); b && b->active_and_enabled()) {
            if (b->can_press()) return b;
            if (it->obj->get_component<engine::image>()) return nullptr;  // a greyed button's face
            // A button that cannot be pressed and has no image lets the pointer through to
            // whatever lies beneath.
            continue;
        }
        auto* img = it->obj->get_component<engine::image>();
        if (!img || !img->active_and_enabled() || img->opacity <= 0.0f) continue;
        // A picture on a button (its ring, its lock) is part of that button.
        for (const engine::object* o = it->obj->parent(); o; o = o->parent())
            if (auto* b = o->get_component<engine::button>(); b && b->active_and_enabled())
                return b->can_press() ? b : nullptr;
        // A visible picture that belongs to no button stops the search, so a panel shields the
        // buttons it covers.
        return nullptr;
    }
    return nullptr;
}

// Only the centre is tried: a button covered there counts as unreachable even when its edges are
// free.
bool ui_layer::reachable(const engine::button* b) const {
    for (auto& e : layout_)
        if (&b->owner() == e.obj) return button_at(e.rect.centre()) == b;
    return false;
}

void ui_layer::walk(engine::object& o, const screen_rect& parent, glm::vec2 screen, float scale) {
    if (!o.active_in_hierarchy()) return;
    // An object without an enabled ui_rect passes its parent's rectangle on, so a plain grouping
    // object does not disturb the placement of its children.
    screen_rect r = parent;
    if (auto* ur = o.get_component<engine::ui_rect>(); ur && ur->active_and_enabled())
        r = place(parent, scale, ur->anchor, ur->offset, ur->size);
    if (is_ui(o)) layout_.push_back({&o, r});
    for (auto& c : o.children()) walk(*c, r, screen, scale);
}

void ui_layer::draw_element(engine::runtime& rt, const element& e, ImDrawList* dl, ImFont* font, float scale,
                            bool hovered) {
    const engine::object& o = *e.obj;
    const screen_rect& r = e.rect;
    auto* img = o.get_component<engine::image>();
    auto* btn = o.get_component<engine::button>();
    auto* txt = o.get_component<engine::text>();
    const bool greyed = btn && btn->active_and_enabled() && !btn->interactable;
    const float rounding = btn ? 8.0f * scale : 0.0f;

    // A sprite's picture: an off-screen view by the sprite's name or file, else its PNG.
    auto picture_of = [&](const engine::sprite* sp) -> unsigned {
        if (!sp || !renderer_) return 0;
        unsigned tex = renderer_->render_texture(sp->name());
        if (!tex && !sp->file.empty()) {
            tex = renderer_->render_texture(sp->file);
            if (!tex) tex = renderer_->image_texture((rt.config().assets_dir / sp->file).string());
        }
        return tex;
    };
    if (img && img->active_and_enabled()) {
        const float a = img->opacity;
        const engine::sprite* sp = img->sprite;
        const unsigned tex = picture_of(sp);
        if (tex) {
            // picture_of returns just a texture number, so the views are asked again to tell one
            // from a PNG. A view is drawn untinted; only the opacity applies to it.
            const bool view =
                renderer_->render_texture(sp->name()) == tex || renderer_->render_texture(sp->file) == tex;
            // Off-screen views are stored bottom row first.
            const ImVec2 uv0 = view ? ImVec2(0, 1) : ImVec2(0, 0), uv1 = view ? ImVec2(1, 0) : ImVec2(1, 1);
            dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex)), iv(r.min), iv(r.max),
                                uv0, uv1, rgba(view ? glm::vec3(1.0f) : img->color, a), rounding);
        } else {
            dl->AddRectFilled(iv(r.min), iv(r.max), rgba(img->color, a), rounding);
            if (sp && !sp->glyph.empty())
                centred_text(dl, font, r.size().y * 0.62f, r, rgba(glm::vec3(sp->color), sp->color.a * a), sp->glyph,
                             true);
        }
    } else if (btn && btn->active_and_enabled()) {
        dl->AddRectFilled(iv(r.min), iv(r.max), rgba({0.16f, 0.42f, 0.78f}, 0.92f), rounding);
    }
    if (btn && btn->active_and_enabled()) {
        // The buttons' one style: a light upper half and a dark rim on their colour.
        const ImVec2 mid(r.max.x, r.min.y + r.size().y * 0.5f);
        dl->AddRectFilled(iv(r.min), mid, rgba({1, 1, 1}, 0.12f), rounding, ImDrawFlags_RoundCornersTop);
        dl->AddRect(iv(r.min), iv(r.max), rgba({0.04f, 0.08f, 0.16f}, 0.45f), rounding, 0,
                    std::max(1.0f, 2.0f * scale));
        if (hovered && btn->can_press())
            dl->AddRectFilled(iv(r.min), iv(r.max), rgba({1, 1, 1}, held_ == btn ? 0.28f : 0.14f), rounding);
        const unsigned icon = picture_of(btn->icon);
        if (icon && !btn->label.empty() && r.size().y >= 140.0f * scale && r.size().x >= 1.5f * r.size().y) {
            // A card-sized button (not a tall pedal) has room for both: the picture above,
            // the words below.
            const float side = r.size().y * 0.5f, words = std::min(28.0f * scale, r.size().y * 0.18f);
            // A button 300 wide and 200 high at scale 1 just qualifies: the picture is 100 square
            // and spans 30 to 130 from the top, and the words, 28 high, sit in the band from 140
            // to 184.
            const glm::vec2 c(r.centre().x, r.min.y + r.size().y * 0.40f), h(side * 0.5f);
            const glm::vec3 tint = greyed ? glm::vec3(0.75f) : glm::vec3(1.0f);
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(icon)), iv(c - h), iv(c + h),
                         ImVec2(0, 0), ImVec2(1, 1), rgba(tint));
            const screen_rect below{{r.min.x, r.min.y + r.size().y * 0.70f}, {r.max.x, r.min.y + r.size().y * 0.92f}};
            centred_text(dl, font, words, below, rgba(tint), btn->label);
        } else if (icon) {
            // Square, as large as the button's shorter side allows with a margin.
            const float side = std::min(r.size().x, r.size().y) * 0.78f;
            const glm::vec2 c = r.centre(), h(side * 0.5f);
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(icon)), iv(c - h), iv(c + h),
                         ImVec2(0, 0), ImVec2(1, 1), rgba(greyed ? glm::vec3(0.75f) : glm::vec3(1.0f)));
        } else if (!btn->label.empty()) {
            centred_text(dl, font, std::min(26.0f * scale, r.size().y * 0.55f), r,
                         rgba(greyed ? glm::vec3(0.75f) : glm::vec3(1.0f)), btn->label);
        }
        // Laid over face, icon and label alike; a text component on the same object is drawn after
        // it and stays clear.
        if (greyed) dl->AddRectFilled(iv(r.min), iv(r.max), rgba({0.35f, 0.35f, 0.38f}, 0.6f), rounding);
    }
    if (txt && txt->active_and_enabled())
        centred_text(dl, font, txt->font_size * scale, r, rgba(txt->color), txt->value);
}

void ui_layer::draw(engine::runtime& rt, ImDrawList* dl, ImFont* font, glm::vec2 screen, const pointer_input& p,
                    bool pointer_blocked) {
    layout_.clear();
    const float scale = ui_scale(screen);
    const screen_rect whole{{0, 0}, screen};
    for (auto* root : rt.roots()) walk(*root, whole, screen, scale);

    // The topmost pressable button under the pointer.
    engine::button* over = pointer_blocked ? nullptr : button_at(p.position);
    for (auto& e : layout_) {
        // The vertices added from here on belong to this element, so a turn can rotate them
        // without touching the rest.
        const int first = dl->VtxBuffer.Size;
        draw_element(rt, e, dl, font, scale, over && e.obj == &over->owner());
        for (auto& [o, angle] : turns_)
            if (o == e.obj) {
                // With y pointing down, a positive angle turns the element clockwise about its
                // centre.
                const float c = std::cos(angle), sn = std::sin(angle);
                const glm::vec2 mid = e.rect.centre();
                for (int i = first; i < dl->VtxBuffer.Size; ++i) {
                    ImVec2& v = dl->VtxBuffer[i].pos;
                    const float x = v.x - mid.x, y = v.y - mid.y;
                    v = ImVec2(mid.x + x * c - y * sn, mid.y + x * sn + y * c);
                }
            }
        // Runs after the turn, so what the painter adds is not rotated.
        if (painter_) painter_(e, dl, font, scale);
    }
    // A turn lasts for one draw and has to be asked for again before the next.
    turns_.clear();

    // Presses run after the walk: a handler may load a scene or hide the panel.
    const bool pressed = p.down && !was_down_, released = !p.down && was_down_;
    was_down_ = p.down;
    // The button may have gone since the press began, so this must come before held_ is used.
    if (held_ && !still_live(rt, held_)) held_ = nullptr;
    if (pressed && over) {
        held_ = over;
        over->pointer_down();
    } else if (released && held_) {
        engine::button* b = held_;
        // Cleared before the handlers run, so they find no press still in progress.
        held_ = nullptr;
        b->pointer_up();
        // The press counts only when the pointer comes up over the button it went down on; sliding
        // off first gives pointer_up() alone. can_press() is asked after pointer_up(), which may
        // have changed the answer.
        if (b == over && b->can_press()) b->press();
    }
}

// Ends a hold without a press: the button gets pointer_up() but press() is not called.
void ui_layer::release(engine::runtime& rt) {
    if (held_ && still_live(rt, held_)) held_->pointer_up();
    held_ = nullptr;
    was_down_ = false;
}

}  // namespace desktop
