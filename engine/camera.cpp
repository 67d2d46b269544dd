// Cameras.
#include "engine/camera.h"

namespace engine {

// Lists a camera's fields by name for the type registry and registers the type as "camera"; it
// holds no drawing code.
void camera::describe(type_builder<camera>& t) {
    t.field("far_clip", &camera::far_clip);
    t.field("near_clip", &camera::near_clip);
    t.field("field_of_view", &camera::field_of_view);
    t.field("depth", &camera::depth);
    t.field("target_texture", &camera::target_texture);
    t.field("mirror_image", &camera::mirror_image);
}

HR_COMPONENT_AS(camera, "camera")

}  // namespace engine
