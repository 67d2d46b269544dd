// The on-screen interface of the scenes, drawn with Dear ImGui's draw lists from the
// engine's UI state: every active object with a ui_rect, an image, a text or a button,
// parents under children, in tree order.
//
// Layout. The screen is measured in reference pixels of 1280x720 scaled by
// min(width/1280, height/720), so a 19.5:9 phone-shaped window keeps the height and
// gains room at the sides. A ui_rect's anchor is a point of its parent's rectangle (0..1
// from the top-left; the screen for a top-level element); its offset (y down) moves the
// element's centre from there, and its size is the element's width and height. A size of
// the full reference width (or height) spans the whole parent that way, so backdrops and
// panels fill wide screens. An object without a ui_rect takes its parent's rectangle.
//
// Drawing. An image fills its rectangle with its colour; a sprite with a PNG file is drawn
// tinted by that colour, a sprite with a glyph draws the glyph in the sprite's colour on
// it, and a sprite named like a camera's target texture shows that camera's view. A
// button is drawn with its label and greyed when it cannot be pressed. A text is centred
// in its rectangle at its font size times the scale.
//
// Pointer. A press on the topmost pressable button calls pointer_down(); the release calls
// pointer_up(), and press() when it ends on the same button. A picture in front of a
// button (a panel's backdrop, a lock) takes the tap unless it belongs to the button.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace engine {
class runtime;
class button;
class object;
}  // namespace engine

namespace desktop {

class renderer;

struct pointer_input {
    glm::vec2 position{-1.0f};  // window coordinates
    bool down = false;
};

struct screen_rect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
};

// Reference-pixel scale of a window, times the player's UI scale.
float ui_scale(glm::vec2 screen);
// The player's UI scale: 0.75 .. 1 (the HUD fills a 16:9 screen at 1); 1 unless set.
void set_ui_scale_factor(float f);
// Where an element with this anchor, offset and size sits inside `parent` at `scale`.
screen_rect place(const screen_rect& parent, float scale, glm::vec3 anchor, glm::vec3 offset, glm::vec3 size);

class ui_layer {
public:
    struct element {
        engine::object* obj;
        screen_rect rect;
    };

    explicit ui_layer(renderer* r) : renderer_(r) {}

    // Draws the run's UI into `dl` and handles the pointer; `pointer_blocked` keeps the
    // scene's buttons from it (a full-screen advert is in front).
    void draw(engine::runtime& rt, ImDrawList* dl, ImFont* font, glm::vec2 screen, const pointer_input& p,
              bool pointer_blocked);
    // Lets go of a held button (focus lost, a run ended).
    void release(engine::runtime& rt);
    // The elements of the last frame in drawing order (tests find buttons and texts here).
    const std::vector<element>& layout() const { return layout_; }
    // Turns an element's drawing about its centre this frame (the steering wheel).
    void turn(const engine::object* o, float radians) { turns_.push_back({o, radians}); }
    const element* find(const std::string& name) const;
    // Called after each element is drawn, in drawing order, so that the front end can
    // fill an element's rectangle (the minimap) under whatever is drawn later.
    using painter = std::function<void(const element&, ImDrawList*, ImFont*, float scale)>;
    void set_painter(painter p) { painter_ = std::move(p); }
    // The pressable button a tap at `p` reaches in the last frame's layout, if any.
    engine::button* button_at(glm::vec2 p) const;
    // Whether a tap on the middle of this button would reach it (it is shown, pressable
    // and nothing in front of it takes the tap).
    bool reachable(const engine::button* b) const;

private:
    void walk(engine::object& o, const screen_rect& parent, glm::vec2 screen, float scale);
    void draw_element(engine::runtime& rt, const element& e, ImDrawList* dl, ImFont* font, float scale, bool hovered);

    renderer* renderer_;
    std::vector<element> layout_;
    std::vector<std::pair<const engine::object*, float>> turns_;
    painter painter_;
    engine::button* held_ = nullptr;
    bool was_down_ = false;
};

}  // namespace desktop
