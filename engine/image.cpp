// On-screen images.
#include "engine/image.h"

namespace engine {

void image::describe(type_builder<image>& t) {
    // Optional because a null sprite is a valid state: the image then shows its plain colour.
    t.field("sprite", &image::sprite).optional();
    t.field("color", &image::color);
    t.field("opacity", &image::opacity);
}

HR_COMPONENT_AS(image, "image")

}  // namespace engine
