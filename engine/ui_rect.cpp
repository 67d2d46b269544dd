// Layout rectangles of on-screen elements.
#include "engine/ui_rect.h"

namespace engine {

void ui_rect::describe(type_builder<ui_rect>& t) {
    t.field("anchor", &ui_rect::anchor);
    t.field("offset", &ui_rect::offset);
    t.field("size", &ui_rect::size);
}

HR_COMPONENT_AS(ui_rect, "ui_rect")

}  // namespace engine
