// The shader texts. On a software renderer the fragment stage is nearly the whole cost
// of a frame, so whatever is the same across a face is worked out per vertex and the
// fragment stage keeps to what must be per pixel: the texture, the shadow, the cone.
#include "app/desktop/scene_shaders.h"

namespace desktop {
namespace {

// A vertex's colour alpha says how it is coloured: a share of the object's colour from 0
// (a fixed part: glass, tyres, markings) to 1 (the painted body); below 0, a fixed part
// that glows by night (lamps, lit windows) by that much.
const char* const scene_vs_body = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normal_mat;
uniform vec4 u_color;
uniform vec3 u_emissive;
uniform vec3 u_glow;  // the warm light of lamps and windows, by how dark it is
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
#ifdef TEXTURED
uniform float u_picture;  // 1: the texture is a camera's picture, 0: an image or pattern
#endif
out float v_fog;
#ifdef PIXEL_LIGHT
out vec3 v_normal;
out vec3 v_fixed;  // unlit; everything when untextured
out vec3 v_emit;
#ifdef LAMPS
out vec3 v_lamps;  // the lamps' light, worked out per vertex
#endif
#ifdef TEXTURED
out vec3 v_paint;  // unlit painted share, times the texture
#endif
#else
out vec3 v_base;   // lit and fogged fixed parts; everything when untextured
#ifdef TEXTURED
out vec3 v_painted;
#endif
#ifdef LOCAL_LIGHT
out vec3 v_fixed;  // unlit, fogged: what the headlights light
#ifdef TEXTURED
out vec3 v_paint;
#endif
#endif
#endif
#ifdef SHADOW
uniform mat4 u_shadow_mvp;
out highp vec3 v_shadow;
#endif
#ifdef LOCAL_LIGHT
#ifdef PIXEL_LIGHT
out highp vec3 v_world;
#else
// The headlights' cone in the low preset, as a projector sees it: across the beam (scaled
// so that the soft edge runs from v_edge down to 0) and along it; and the fade with the
// distance along it, which is linear and so exact per vertex.
uniform highp vec3 u_spot_pos;
uniform mediump vec3 u_spot_dir;
uniform mediump vec3 u_spot_cone;
out highp vec3 v_beam;
flat out float v_edge;
out float v_fade;
#endif
#endif
void main() {
    gl_Position = u_mvp * vec4(a_pos, 1.0);
    vec3 n = normalize(u_normal_mat * a_normal);
    v_fog = clamp((gl_Position.w - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 1.0), 0.0, 1.0) * 0.55;
    float share = max(a_color.a, 0.0);
    vec3 fixed_part = a_color.rgb * (1.0 - share);
    vec3 painted = u_color.rgb * share;
    vec3 emit = u_emissive + u_glow * max(-a_color.a, 0.0);
#ifdef SHADOW
    v_shadow = (u_shadow_mvp * vec4(a_pos, 1.0)).xyz;
#endif
#ifdef LOCAL_LIGHT
#ifdef PIXEL_LIGHT
    v_world = (u_model * vec4(a_pos, 1.0)).xyz;
#else
    highp vec3 e = (u_model * vec4(a_pos, 1.0)).xyz - u_spot_pos;
    vec3 side = normalize(cross(u_spot_dir, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(side, u_spot_dir);
    // tan squared of the outer and the inner edge.
    float outer = 1.0 / (u_spot_cone.x * u_spot_cone.x) - 1.0;
    float inner = 1.0 / (u_spot_cone.y * u_spot_cone.y) - 1.0;
    float s = inversesqrt(max(outer - inner, 1e-4));
    float along = dot(e, u_spot_dir);
    v_beam = vec3(dot(e, side) * s, dot(e, up) * s, along);
    v_edge = outer * s * s;
    v_fade = 1.0 - along * u_spot_cone.z;
#endif
#endif
#ifdef PIXEL_LIGHT
    v_normal = n;
    v_emit = emit;
#ifdef LAMPS
    v_lamps = lamp_light(n, (u_model * vec4(a_pos, 1.0)).xyz);
#endif
#ifdef TEXTURED
    v_fixed = fixed_part;
    v_paint = painted;
#else
    v_fixed = fixed_part + painted;
#endif
#else
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    // A little light from above even in the shade keeps the faces apart.
    vec3 light = u_ambient * (0.75 + 0.25 * n.y) + u_light_color * diffuse;
#ifdef LAMPS
    light += lamp_light(n, (u_model * vec4(a_pos, 1.0)).xyz);
#endif
    float clear = 1.0 - v_fog;
#ifdef TEXTURED
    v_base = (fixed_part * light + emit) * clear + u_fog_color * v_fog;
    // A camera's picture was lit when it was drawn.
    v_painted = painted * mix(light, vec3(1.0), u_picture) * clear;
#ifdef LOCAL_LIGHT
    v_fixed = fixed_part * clear;
    v_paint = painted * clear;
#endif
#else
    v_base = mix((fixed_part + painted) * light + emit, u_fog_color, v_fog);
#ifdef LOCAL_LIGHT
    v_fixed = (fixed_part + painted) * clear;
#endif
#endif
#endif
}
)";

const char* const scene_fs_body = R"(
precision mediump float;
in float v_fog;
#ifdef PIXEL_LIGHT
in vec3 v_normal;
in vec3 v_fixed;
in vec3 v_emit;
#ifdef LAMPS
in vec3 v_lamps;
#endif
#ifdef TEXTURED
in vec3 v_paint;
#endif
// Shared with the vertex stage, so of its precision.
uniform highp vec3 u_light_dir;
uniform highp vec3 u_light_color;
uniform highp vec3 u_ambient;
uniform highp vec3 u_fog_color;
#ifdef TEXTURED
uniform highp float u_picture;
#endif
#else
in vec3 v_base;
#ifdef TEXTURED
in vec3 v_painted;
#endif
#ifdef LOCAL_LIGHT
in vec3 v_fixed;
#ifdef TEXTURED
in vec3 v_paint;
#endif
#endif
#endif
#ifdef TEXTURED
uniform sampler2D u_tex;
#endif
#ifdef SHADOW
in highp vec3 v_shadow;
uniform highp sampler2DShadow u_shadow;
#endif
#if defined(LOCAL_LIGHT) && defined(PIXEL_LIGHT)
in highp vec3 v_world;
#endif
#if defined(SPOT) && !defined(PIXEL_LIGHT)
in highp vec3 v_beam;
flat in float v_edge;
in float v_fade;
uniform vec3 u_spot_color;
// The low preset's headlights: the cone from the projector's view of the pixel, one
// division and a few products, where the exact cone below costs a software renderer
// twice that. Which way the surface faces is left out: on the flat ground and the walls
// ahead it hardly shows.
vec3 spot_light() {
    highp vec2 across = v_beam.xy / max(v_beam.z, 0.01);
    float cone = v_beam.z > 0.0 ? clamp(v_edge - dot(across, across), 0.0, 1.0) : 0.0;
    float fade = clamp(v_fade, 0.0, 1.0);
    return u_spot_color * (cone * cone * fade * fade);
}
#endif
#if defined(SPOT) && defined(PIXEL_LIGHT)
uniform highp vec3 u_spot_pos;
uniform vec3 u_spot_dir;
uniform vec3 u_spot_color;
uniform vec3 u_spot_cone;  // cosines of the outer and inner edge, 1 / range
// The headlights: a cone that fades out with distance. A face turned away from them
// stays dark and one turned to them takes their full light; the road, which they reach at
// a grazing angle, still takes most of it.
vec3 spot_light(vec3 n) {
    highp vec3 d = v_world - u_spot_pos;
    highp float dist = length(d);
    vec3 l = d / max(dist, 0.01);
    float cone = smoothstep(u_spot_cone.x, u_spot_cone.y, dot(l, u_spot_dir));
    float fade = clamp(1.0 - dist * u_spot_cone.z, 0.0, 1.0);
    cone *= clamp(dot(n, -l) * 2.0 + 0.5, 0.0, 1.0);
    return u_spot_color * (cone * fade * fade);
}
#endif
out vec4 o_color;
void main() {
#ifdef TEXTURED
    vec3 t = texture(u_tex, v_uv).rgb;
#endif
#ifdef PIXEL_LIGHT
    vec3 n = normalize(v_normal);
    float sun = max(dot(n, -u_light_dir), 0.0);
#ifdef SHADOW
    // Looked up only where the sun shines (on a software renderer a block of pixels that
    // all face away skips it), and outside the mapped square nothing casts a shadow.
    vec2 edge = abs(v_shadow.xy - 0.5);
    if (sun > 0.0 && max(edge.x, edge.y) < 0.49) sun *= texture(u_shadow, vec3(v_shadow.xy, min(v_shadow.z, 1.0)));
#endif
    vec3 light = u_ambient * (0.75 + 0.25 * n.y) + u_light_color * sun;
#ifdef SPOT
    light += spot_light(n);
#endif
#ifdef LAMPS
    light += v_lamps;
#endif
#ifdef TEXTURED
    // A camera's picture was lit when it was drawn.
    vec3 lit = v_fixed * light + v_paint * t * mix(light, vec3(1.0), u_picture);
#else
    vec3 lit = v_fixed * light;
#endif
    o_color = vec4(mix(lit + v_emit, u_fog_color, v_fog), 1.0);
#else
#ifdef TEXTURED
    vec3 c = v_base + v_painted * t;
#else
    vec3 c = v_base;
#endif
#ifdef LOCAL_LIGHT
    vec3 local = vec3(0.0);
#ifdef SPOT
    local += spot_light();
#endif
#ifdef TEXTURED
    c += (v_fixed + v_paint * t) * local;
#else
    c += v_fixed * local;
#endif
#endif
    o_color = vec4(c, 1.0);
#endif
}
)";

// Street lamps and the garage's lights: each a ball of light fading to nothing at its
// range, brightest on the faces turned to it and below it. Worked out per vertex in both
// presets: per pixel, four of them cost a software renderer more than the rest of the
// picture. The roads are built of cells small enough to show a lamp's pool.
const char* const lamp_functions = R"(
uniform highp vec4 u_lamp_pos[4];  // where, and 1 / range squared
uniform vec3 u_lamp_color[4];
uniform int u_lamps;
vec3 one_lamp(vec3 n, highp vec3 p, highp vec4 at, vec3 color) {
    highp vec3 d = at.xyz - p;
    highp float q = dot(d, d);
    float f = max(1.0 - q * at.w, 0.0);
    vec3 l = d * inversesqrt(max(q, 0.01));
    // Lamps hang over what they light: little goes up past the lamp's shade.
    f *= clamp(dot(n, l) * 0.8 + 0.2, 0.0, 1.0) * clamp(l.y * 1.5 + 0.3, 0.0, 1.0);
    return color * (f * f);
}
// Written out, not looped: a software renderer runs a loop over a uniform array much
// slower than the same steps one after another.
vec3 lamp_light(vec3 n, highp vec3 p) {
    vec3 sum = one_lamp(n, p, u_lamp_pos[0], u_lamp_color[0]);
    if (u_lamps > 1) sum += one_lamp(n, p, u_lamp_pos[1], u_lamp_color[1]);
    if (u_lamps > 2) sum += one_lamp(n, p, u_lamp_pos[2], u_lamp_color[2]);
    if (u_lamps > 3) sum += one_lamp(n, p, u_lamp_pos[3], u_lamp_color[3]);
    return sum;
}
)";

}  // namespace

bool scene_variant_used(unsigned f) { return !(f & feature_shadow) || (f & feature_pixel_light); }

namespace {
std::string head(unsigned f) {
    std::string h = "#version 300 es\n";
    if (f & feature_textured) h += "#define TEXTURED\n";
    if (f & feature_pixel_light) h += "#define PIXEL_LIGHT\n";
    if (f & feature_shadow) h += "#define SHADOW\n";
    if (f & feature_spot) h += "#define SPOT\n";
    if (f & feature_lamps) h += "#define LAMPS\n";
    if (f & feature_spot) h += "#define LOCAL_LIGHT\n";
    return h;
}
}  // namespace

std::string scene_vertex_shader(unsigned f) {
    std::string s = head(f) + scene_vs_body;
    if (f & feature_lamps) s.insert(s.find("void main() {"), lamp_functions);
    if (f & feature_textured) {
        // The uv pair rides along only where a texture is sampled.
        s.insert(s.find("void main() {"), "out vec2 v_uv;\n");
        // A camera's picture has its first row at the bottom; an image file's is at the top.
        s.insert(s.rfind('}'), "    v_uv = vec2(a_uv.x, mix(a_uv.y, 1.0 - a_uv.y, u_picture));\n");
    }
    return s;
}

std::string scene_fragment_shader(unsigned f) {
    std::string s = head(f) + scene_fs_body;
    if (f & feature_textured) s.insert(s.find("out vec4 o_color;"), "in vec2 v_uv;\n");
    return s;
}

const char* const depth_vertex_shader = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

const char* const depth_fragment_shader = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sky is a grid over the screen, coloured at its corners, drawn last at the far plane
// so that only the pixels no object covers are shaded at all. On a software renderer a
// full-screen layer costs about as much as all the objects together, so the cells below
// the horizon's fade are not drawn: the clear colour is the ground colour.
const char* const sky_vertex_shader = R"(#version 300 es
uniform mat4 u_inv_vp;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec3 v_color;
const int cols = 4;
const int rows = 24;
vec2 corner_at(ivec2 c) { return vec2(float(c.x) / float(cols), float(c.y) / float(rows)) * 2.0 - 1.0; }
float elevation(vec2 p) {
    vec4 a = u_inv_vp * vec4(p, -1.0, 1.0);
    vec4 b = u_inv_vp * vec4(p, 1.0, 1.0);
    return normalize(b.xyz / b.w - a.xyz / a.w).y;
}
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    // Two triangles a cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    ivec2 offs[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    ivec2 base = ivec2(cell % cols, cell / cols);
    vec2 p = corner_at(base + offs[corner]);
    float e = elevation(p);
    v_color = e >= 0.0 ? mix(u_horizon, u_top, sqrt(clamp(e * 1.6, 0.0, 1.0)))
                       : mix(u_horizon, u_ground, clamp(-e * 6.0, 0.0, 1.0));
    // The screen was cleared to the ground colour: a cell lying wholly in it is dropped
    // (every vertex of the cell comes to the same answer), so those pixels cost nothing.
    float highest = max(max(elevation(corner_at(base)), elevation(corner_at(base + ivec2(1, 0)))),
                        max(elevation(corner_at(base + ivec2(0, 1))), elevation(corner_at(base + ivec2(1, 1)))));
    gl_Position = highest < -1.0 / 6.0 - 0.01 ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(p, 1.0, 1.0);
}
)";

const char* const sky_fragment_shader = R"(#version 300 es
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

// The sun: a small square at the far plane where the sun stands, shaded as a disc with a
// halo and added to the sky; drawn behind everything, so buildings cover it.
const char* const sun_vertex_shader = R"(#version 300 es
uniform vec2 u_centre;  // on the screen, -1 to 1
uniform vec2 u_size;    // the halo's half width and height there
out vec2 v_at;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    v_at = c;
    gl_Position = vec4(u_centre + c * u_size, 1.0, 1.0);
}
)";

const char* const sun_fragment_shader = R"(#version 300 es
precision mediump float;
in vec2 v_at;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    float r = length(v_at);
    // The disc is a third of the halo's width.
    float disc = 1.0 - smoothstep(0.3, 0.34, r);
    float halo = pow(max(1.0 - r, 0.0), 2.0) * 0.45;
    o_color = vec4(u_sun_color * (disc + halo), 1.0);
}
)";

}  // namespace desktop
