// A camera. The desktop client draws the scene from every active camera, in depth order
// (a higher depth draws over a lower one); a camera with a target texture draws into it
// instead (the cab's mirror view, drawn reversed as a mirror shows it). The far clip distance hides what lies beyond
// it.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class camera : public component {
public:
    float far_clip = 1000.0f;
    float near_clip = 0.3f;
    float field_of_view = 60.0f;
    std::int32_t depth = 0;
    // Name of a render texture shown by an image or by a texture whose camera_target it
    // is, or empty.
    std::string target_texture;
    bool mirror_image = false;  // drawn left to right reversed, as a mirror shows it
    static void describe(type_builder<camera>& t);
};

}  // namespace engine
