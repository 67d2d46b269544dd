// On-screen texts.
#include "engine/text.h"

namespace engine {

// Ties three scalar fields to their scene names and registers the component as "text".
void text::describe(type_builder<text>& t) {
    t.field("text", &text::value);
    t.field("font_size", &text::font_size);
    t.field("color", &text::color);
}

HR_COMPONENT_AS(text, "text")

}  // namespace engine
