// The GLSL ES 3.00 sources of the 3D view (the same text runs on GLES 3 and WebGL 2):
// the lit scene in its variants, the shadow map's depth pass, the sky and the sun disc.
//
// The scene shader comes in variants by feature bits, so that each frame pays only for
// what it shows: a textured or plain surface; light per vertex (the low preset: faces are
// flat, so the sun lights them the same) or per pixel (the high preset, for smooth
// models); the sun's shadow map; the headlights' cone; the nearest
// few lamps (street lamps by night, the garage's lights).
#pragma once

#include <string>

namespace desktop {

enum scene_feature : unsigned {
    feature_textured = 1,
    feature_pixel_light = 2,
    feature_shadow = 4,  // only with feature_pixel_light
    feature_spot = 8,
    feature_lamps = 16,  // up to four point lights
};
constexpr unsigned scene_variants = 32;
// Whether a combination of bits is one the renderer draws with.
bool scene_variant_used(unsigned features);

std::string scene_vertex_shader(unsigned features);
std::string scene_fragment_shader(unsigned features);

extern const char* const depth_vertex_shader;
extern const char* const depth_fragment_shader;
extern const char* const sky_vertex_shader;
extern const char* const sky_fragment_shader;
constexpr int sky_vertices = 4 * 24 * 6;
extern const char* const sun_vertex_shader;
extern const char* const sun_fragment_shader;

}  // namespace desktop
