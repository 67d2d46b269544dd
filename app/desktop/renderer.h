// The 3D view on OpenGL ES 3.0 (and WebGL 2): the sky gradient of the scene's sky
// material with the sun's disc, then every active mesh renderer lit by the sun (the first
// active directional light), the scene's ambient intensity, the four nearest point
// lights (the garage's lights; street lamps, which come on as it gets dark) and, when it
// is dark, the first active spot light (the headlights); parts that are lamps or windows
// glow then, and distance fog fades everything toward the horizon's colour. Drawn from
// every active camera in depth order.
//
// Two presets: `low` lights per vertex and casts no shadows; `high` lights per pixel and
// casts the sun's shadows from one shadow map over the ground around where the screen's
// camera looks. A camera's far clip distance is the far plane
// of its projection, so whatever lies beyond it is not drawn at all.
//
// A camera with a target texture draws into an off-screen texture of that name instead of
// the screen; an on-screen image shows it when its sprite has the same name (or names it
// as its file), and a mesh when its material's texture names it as its camera target,
// which is how the cab's mirror is seen. Such a camera is drawn only in a frame where one
// of those is on the screen.
//
// Meshes are built once per shape and size, and once per model (its nodes placed at
// their poses each frame); textures once per texture asset of the run.
// Needs a current GLES 3 context for its whole life.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/desktop/render_quality.h"
#include "app/desktop/scene_shaders.h"

namespace engine {
class runtime;
class texture;
class camera;
class object;
class model;
class mesh_renderer;
}  // namespace engine

namespace desktop {

struct mesh_data;

struct render_stats {
    int cameras = 0;
    int draws = 0;
    int culled = 0;
    int shadow_draws = 0;  // into the shadow map
    bool spot = false;     // the headlights lit this frame
    int lamps = 0;         // point lights lighting the screen's view
};

class renderer {
public:
    renderer();
    ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    // Compiles the shaders; false with a message when the context cannot run them.
    bool init(std::string& error);
    // Draws the scene into the default framebuffer of `width` x `height` pixels.
    void draw(engine::runtime& rt, int width, int height);
    // The colour texture a camera with this target texture name draws into; 0 if none
    // has drawn yet.
    unsigned render_texture(const std::string& name) const;
    // A texture for a PNG under the assets directory (sprites), loaded once; 0 if missing.
    unsigned image_texture(const std::string& path);
    void set_quality(render_quality q) { quality_ = q; }
    render_quality quality() const { return quality_; }
    // Drops what belongs to a run (its texture assets); meshes stay cached.
    void forget_run();
    const render_stats& stats() const { return stats_; }

private:
    struct gpu_mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        float radius = 0;
    };
    struct target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool fresh = false;  // drawn at the end of the last frame
    };
    struct drawable {
        const gpu_mesh* mesh;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec3 emissive;
        unsigned texture;
        float scale;                 // largest axis scale, for the bounding sphere
        bool stretched;              // sampled without mipmaps
        bool in_shadow_map = false;  // within the square the shadow map covers
        // The camera target whose picture it shows when that camera drew in the last
        // frame (else `texture` is its own look), or null.
        const std::string* picture = nullptr;
        bool showing_picture = false;
        unsigned own_texture = 0;
        bool own_stretched = false;
    };
    struct texture_info {
        unsigned id = 0;
        int width = 0;
    };

    struct gpu_piece {
        int node;
        std::unique_ptr<gpu_mesh> mesh;
        glm::vec4 color;
        glm::vec3 emissive;
        texture_info texture;
    };

    const gpu_mesh& mesh_for(const std::string& shape, glm::vec3 size);
    std::unique_ptr<gpu_mesh> upload(const mesh_data& data);
    const std::vector<gpu_piece>& pieces_for(const engine::model& m);
    void add_model(const engine::mesh_renderer& mr, const glm::mat4& m, float scale, const std::string& assets_dir);
    texture_info texture_for(const engine::texture* t, const std::string& assets_dir);
    void collect(engine::runtime& rt);
    void walk(const engine::object& o, const glm::mat4& parent, const std::string& assets_dir);
    void draw_view(engine::runtime& rt, const engine::camera& cam, int width, int height);
    void draw_sun(const glm::mat4& rot_vp, float aspect);
    void draw_shadow_map(const engine::camera& cam);
    target& target_for(const std::string& name);

    // Whether a camera, drawing `aspect` wide pictures, has a drawable's bounding sphere
    // within its sides, near and far planes.
    struct view_volume {
        view_volume(const engine::camera& cam, float aspect);
        bool sees(const drawable& d) const;
        // A sphere in view space.
        bool outside(glm::vec3 centre, float r) const;
        glm::mat4 view;
        float near, far, tan_x, tan_y, nx, ny;
    };

    struct scene_uniforms {
        unsigned program = 0;
        int picture = -1;
        int mvp = -1, model = -1, normal_mat = -1, color = -1, emissive = -1, glow = -1, tex = -1, light_dir = -1,
            light_color = -1, ambient = -1, fog_color = -1, fog_range = -1, shadow = -1, shadow_mvp = -1, spot_pos = -1,
            spot_dir = -1, spot_color = -1, spot_cone = -1, lamp_pos = -1, lamp_color = -1, lamps = -1;
    };
    // The scene shader in a variant; compiled when first needed.
    const scene_uniforms* program(unsigned features, std::string* error = nullptr);
    // Compiles one variant the preset may need and has not compiled yet, so that none
    // stalls a frame when it first comes into view (headlights switched on at dusk).
    void warm_up();
    void compile_extras();
    bool extras_tried_ = false;
    // The frame's light, the same for every view.
    struct frame_light {
        glm::vec3 sun_dir{0.3f, -1.0f, 0.4f}, sun_color{0.0f};
        bool sun = false;
        float night = 0.0f;  // 0 by day, 1 when the ambient light is the dim levels'
        bool spot = false;
        glm::vec3 spot_pos{0.0f}, spot_dir{0.0f, 0.0f, 1.0f}, spot_color{0.0f}, spot_cone{0.0f};
        bool shadow = false;
        glm::mat4 shadow_vp{1.0f};
        struct lamp {
            glm::vec3 pos, color;
            float range;
        };
        std::vector<lamp> lamps;  // every point light that shines this frame
    };
    void gather_light(engine::runtime& rt);

    render_quality quality_ = render_quality::high;
    scene_uniforms programs_[scene_variants];
    bool failed_[scene_variants] = {};
    frame_light light_;
    unsigned sky_program_ = 0, sky_vao_ = 0, stretched_sampler_ = 0, depth_program_ = 0, sun_program_ = 0;
    int depth_mvp_ = -1;
    struct {
        int inv_vp, top, horizon, ground;
    } us_{};
    struct {
        int centre, size, color;
    } usun_{};
    unsigned shadow_fbo_ = 0, shadow_depth_ = 0;
    std::map<std::tuple<std::string, int, int, int>, std::unique_ptr<gpu_mesh>> meshes_;
    std::map<const engine::texture*, texture_info> textures_;
    std::map<const engine::model*, std::vector<gpu_piece>> models_;
    std::vector<unsigned> model_textures_;
    std::map<std::string, unsigned> images_;
    std::map<std::string, target> targets_;
    std::vector<drawable> drawables_;
    std::vector<std::pair<const drawable*, float>> visible_;
    render_stats stats_;
    double now_ = 0.0;  // real time of the run, for effects
};

}  // namespace desktop
