// GLES 3 drawing of the scene. Objects face +z with +y up and +x to the right, the way
// the scenes are authored, so the view and projection are left-handed.
//
// Index of this file:
// [SECTION] Programs: compiling, linking, the quality presets, one program per feature set
// [SECTION] Resources: meshes by shape and size, models' nodes in draw groups, textures, images, render targets
// [SECTION] The scene: walking the tree into draw lists, draw()
// [SECTION] Light, the sun's shadow map and the sun disc
// [SECTION] One camera's view
#include "app/desktop/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>

#include "app/desktop/image_file.h"
#include "app/desktop/mesh_builder.h"
#include "app/desktop/model_meshes.h"
#include "app/desktop/scene_shaders.h"
#include "app/desktop/texture_patterns.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/image.h"
#include "engine/light.h"
#include "engine/mesh_renderer.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace desktop {

// [SECTION] Programs: compiling, linking, the quality presets, one program per feature set

namespace {

unsigned compile(unsigned kind, const char* src, std::string& error) {
    const unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vs, const char* fs, std::string& error) {
    const unsigned v = compile(GL_VERTEX_SHADER, vs, error);
    const unsigned f = v ? compile(GL_FRAGMENT_SHADER, fs, error) : 0;
    if (!v || !f) return 0;
    const unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

unsigned upload_rgba(int w, int h, const unsigned char* px, bool repeat) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

int quantise(float v) { return static_cast<int>(std::lround(v * 1000.0f)); }

const glm::vec3 default_ground(0.35f, 0.33f, 0.3f);

// The shadow map's square: texels, and metres on a side around where the camera looks.
constexpr int shadow_size = 1024;
constexpr float shadow_extent = 70.0f;

// The levels' ambient intensities run from 0.4 (dusk) to 2.3 (bright day).
float night_of(float ambient_intensity) { return std::clamp((1.4f - ambient_intensity) / 0.8f, 0.0f, 1.0f); }

}  // namespace

renderer::renderer() = default;

renderer::~renderer() {
    auto drop = [](gpu_mesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    };
    for (auto& [k, m] : meshes_) drop(*m);
    for (auto& [k, pieces] : models_)
        for (auto& p : pieces) drop(*p.mesh);
    for (unsigned t : model_textures_) glDeleteTextures(1, &t);
    forget_run();
    for (auto& [k, t] : images_) glDeleteTextures(1, &t);
    for (auto& [k, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_depth_) glDeleteTextures(1, &shadow_depth_);
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
    if (stretched_sampler_) glDeleteSamplers(1, &stretched_sampler_);
    for (auto& p : programs_)
        if (p.program) glDeleteProgram(p.program);
    for (unsigned p : {sky_program_, depth_program_, sun_program_})
        if (p) glDeleteProgram(p);
}

const renderer::scene_uniforms* renderer::program(unsigned features, std::string* error) {
    scene_uniforms& u = programs_[features & (scene_variants - 1)];
    if (u.program) return &u;
    if (failed_[features]) return nullptr;
    std::string err;
    const std::string vs = scene_vertex_shader(features), fs = scene_fragment_shader(features);
    u.program = link(vs.c_str(), fs.c_str(), err);
    if (!u.program) {
        failed_[features] = true;
        if (error)
            *error = err;
        else
            std::fprintf(stderr, "heavyroute: shader variant %u left out: %s\n", features, err.c_str());
        return nullptr;
    }
    auto loc = [&](const char* n) { return glGetUniformLocation(u.program, n); };
    u.mvp = loc("u_mvp");
    u.model = loc("u_model");
    u.normal_mat = loc("u_normal_mat");
    u.color = loc("u_color");
    u.emissive = loc("u_emissive");
    u.glow = loc("u_glow");
    u.tex = loc("u_tex");
    u.picture = loc("u_picture");
    u.light_dir = loc("u_light_dir");
    u.light_color = loc("u_light_color");
    u.ambient = loc("u_ambient");
    u.fog_color = loc("u_fog_color");
    u.fog_range = loc("u_fog_range");
    u.shadow = loc("u_shadow");
    u.shadow_mvp = loc("u_shadow_mvp");
    u.spot_pos = loc("u_spot_pos");
    u.spot_dir = loc("u_spot_dir");
    u.spot_color = loc("u_spot_color");
    u.spot_cone = loc("u_spot_cone");
    u.lamp_pos = loc("u_lamp_pos");
    u.lamp_color = loc("u_lamp_color");
    u.lamps = loc("u_lamps");
    glUseProgram(u.program);
    if (u.tex >= 0) glUniform1i(u.tex, 0);
    if (u.shadow >= 0) glUniform1i(u.shadow, 1);
    return &u;
}

void renderer::compile_extras() {
    extras_tried_ = true;
    std::string err;
    sun_program_ = link(sun_vertex_shader, sun_fragment_shader, err);
    if (sun_program_)
        usun_ = {glGetUniformLocation(sun_program_, "u_centre"), glGetUniformLocation(sun_program_, "u_size"),
                 glGetUniformLocation(sun_program_, "u_sun_color")};
    else
        std::fprintf(stderr, "heavyroute: no sun disc: %s\n", err.c_str());
    depth_program_ = link(depth_vertex_shader, depth_fragment_shader, err);
    if (depth_program_)
        depth_mvp_ = glGetUniformLocation(depth_program_, "u_mvp");
    else
        std::fprintf(stderr, "heavyroute: no shadows: %s\n", err.c_str());
}

void renderer::warm_up() {
    if (!extras_tried_) {
        compile_extras();
        return;
    }
    const unsigned pixel = quality_ == render_quality::high ? unsigned(feature_pixel_light) : 0u;
    for (unsigned f = 0; f < scene_variants; ++f) {
        if (!scene_variant_used(f) || (f & feature_pixel_light) != pixel) continue;
        if (programs_[f].program || failed_[f]) continue;
        program(f);
        return;
    }
}

bool renderer::init(std::string& error) {
    // The plain variants and the sky now, so that a context that cannot run them is
    // refused at once; the rest (the sun's disc and the shadow pass's programs first)
    // while frames are drawn, so that the first picture comes sooner.
    for (unsigned f : {0u, unsigned(feature_textured)})
        if (!program(f, &error)) return false;
    sky_program_ = link(sky_vertex_shader, sky_fragment_shader, error);
    if (!sky_program_) return false;
    us_ = {glGetUniformLocation(sky_program_, "u_inv_vp"), glGetUniformLocation(sky_program_, "u_top"),
           glGetUniformLocation(sky_program_, "u_horizon"), glGetUniformLocation(sky_program_, "u_ground")};
    glGenVertexArrays(1, &sky_vao_);
    // For textures stretched so far that no drawn pixel covers more than one texel: the
    // mipmap level need not be worked out per pixel, which on a software renderer costs
    // more than the fetch itself.
    glGenSamplers(1, &stretched_sampler_);
    glSamplerParameteri(stretched_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(stretched_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(stretched_sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(stretched_sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return true;
}

void renderer::forget_run() {
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
}

// [SECTION] Resources: meshes by shape and size, models' nodes in draw groups, textures, images, render targets

const renderer::gpu_mesh& renderer::mesh_for(const std::string& shape, glm::vec3 size) {
    auto key = std::make_tuple(shape, quantise(size.x), quantise(size.y), quantise(size.z));
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    return *meshes_.emplace(key, upload(build_shape(shape, size))).first->second;
}

std::unique_ptr<renderer::gpu_mesh> renderer::upload(const mesh_data& data) {
    auto m = std::make_unique<gpu_mesh>();
    glGenVertexArrays(1, &m->vao);
    glBindVertexArray(m->vao);
    glGenBuffers(1, &m->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(mesh_vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(mesh_vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(mesh_vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(mesh_vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(mesh_vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(mesh_vertex, uv)));
    glBindVertexArray(0);
    m->count = int(data.indices.size());
    m->radius = data.radius();
    return m;
}

const std::vector<renderer::gpu_piece>& renderer::pieces_for(const engine::model& model) {
    auto it = models_.find(&model);
    if (it != models_.end()) return it->second;
    std::vector<gpu_piece> out;
    std::map<int, texture_info> images;
    for (auto& p : model_pieces(model)) {
        texture_info tex;
        if (p.image >= 0) {
            auto found = images.find(p.image);
            if (found != images.end())
                tex = found->second;
            else {
                // The reader keeps the file's bytes as they are; a texture that does not
                // decode draws the piece in its base colour.
                const auto& bytes = model.images[std::size_t(p.image)].bytes;
                rgba_image img;
                std::string err;
                if (decode_image(bytes.data(), bytes.size(), model.file, img, err))
                    tex = {upload_rgba(img.width, img.height, img.pixels.data(), true),
                           std::max(img.width, img.height)};
                images[p.image] = tex;
            }
        }
        out.push_back({p.node, upload(p.mesh), p.color, p.emissive, tex});
    }
    for (auto& [i, t] : images)
        if (t.id) model_textures_.push_back(t.id);
    return models_.emplace(&model, std::move(out)).first->second;
}

void renderer::add_model(const engine::mesh_renderer& mr, const glm::mat4& m, float scale,
                         const std::string& assets_dir) {
    const auto& pieces = pieces_for(*mr.loaded);
    // The renderer's material, if any, in place of the textured parts' own.
    const engine::texture* over = mr.material ? mr.material->main_texture : nullptr;
    const std::string* picture = over && !over->camera_target.empty() ? &over->camera_target : nullptr;
    const texture_info over_tex = over && !picture ? texture_for(over, assets_dir) : texture_info{};
    for (const node_pose& pose : node_poses(*mr.loaded, mr.node_index, mr.skipped)) {
        const glm::mat4 at = m * pose.transform;
        // Pieces are in node order, a few per node.
        for (const auto& p : pieces) {
            if (p.node != pose.node || p.mesh->count <= 0) continue;
            drawable d{p.mesh.get(), at, p.color, p.emissive, p.texture.id, scale, false};
            if (mr.material && p.texture.id) {
                d.color *= mr.material->color;
                if (over_tex.id) d.texture = over_tex.id;
                d.picture = picture;
            }
            drawables_.push_back(d);
        }
    }
}

renderer::texture_info renderer::texture_for(const engine::texture* t, const std::string& assets_dir) {
    if (!t) return {};
    auto it = textures_.find(t);
    if (it != textures_.end()) return it->second;
    texture_info info;
    if (!t->file.empty()) {
        const std::string path = (std::filesystem::path(assets_dir) / t->file).string();
        rgba_image img;
        std::string error;
        if (load_image(path, img, error))
            info = {upload_rgba(img.width, img.height, img.pixels.data(), true), std::max(img.width, img.height)};
        else
            std::cerr << "heavyroute: texture " << error << "; drawn with its pattern instead\n";
    }
    if (!info.id) {
        const rgba_image img = make_pattern(t->pattern, t->color_a, t->color_b);
        info = {upload_rgba(img.width, img.height, img.pixels.data(), true), std::max(img.width, img.height)};
    }
    textures_[t] = info;
    return info;
}

unsigned renderer::image_texture(const std::string& path) {
    auto it = images_.find(path);
    if (it != images_.end()) return it->second;
    unsigned id = 0;
    rgba_image img;
    std::string error;
    if (load_image(path, img, error)) {
        id = upload_rgba(img.width, img.height, img.pixels.data(), false);
        // On-screen pictures are drawn near their own size (the icons at a half to one
        // times): without mipmaps a software renderer samples them at a third of the cost.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        std::cerr << "heavyroute: image " << error << "; not drawn\n";
    }
    images_[path] = id;
    return id;
}

unsigned renderer::render_texture(const std::string& name) const {
    auto it = targets_.find(name);
    return it == targets_.end() ? 0 : it->second.color;
}

renderer::target& renderer::target_for(const std::string& name) {
    target& t = targets_[name];
    if (t.fbo) return t;
    t.width = 512;
    t.height = 256;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// [SECTION] The scene: walking the tree into draw lists, draw()

void renderer::walk(const engine::object& o, const glm::mat4& parent, const std::string& assets_dir) {
    if (!o.active_self()) return;
    const glm::mat4 m = parent * glm::translate(glm::mat4(1.0f), o.local_position()) *
                        glm::mat4_cast(o.local_rotation()) * glm::scale(glm::mat4(1.0f), o.local_scale());
    for (auto& c : o.components()) {
        auto* mr = dynamic_cast<const engine::mesh_renderer*>(c.get());
        if (!mr || !mr->active_and_enabled()) continue;
        if (mr->shown_with && !mr->shown_with->active_in_hierarchy()) continue;
        // On for the first half of each period, in real time (the relay keeps ticking while
        // paused).
        if (mr->blink > 0 && std::fmod(now_, double(mr->blink)) >= double(mr->blink) * 0.5) continue;
        if (mr->loaded) {
            const float s =
                std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
            add_model(*mr, m, s, assets_dir);
            continue;
        }
        glm::vec4 col(mr->color, 1.0f);
        texture_info tex;
        const std::string* picture = nullptr;
        if (mr->material) {
            col *= mr->material->color;
            const engine::texture* t = mr->material->main_texture;
            if (t && !t->camera_target.empty())
                picture = &t->camera_target;
            else
                tex = texture_for(t, assets_dir);
        }
        const float s =
            std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
        // A texture covers a face once, so its texels are as wide as the face's shorter
        // side over the texture's size. A metre or more (the ground, the parking floors)
        // and a pixel never spans a whole texel in anything we draw before the fog.
        const glm::vec3 ext = glm::abs(mr->size) * s;
        const float shorter_side = std::max({std::min(ext.x, ext.y), std::min(ext.y, ext.z), std::min(ext.x, ext.z)});
        const bool stretched = tex.id && shorter_side / float(std::max(tex.width, 1)) >= 1.0f;
        glm::mat4 shown = m;
        if (mr->shape == "fireworks") {
            // A burst every 1.6 s of real time, each object at its own moment.
            const double phase = std::fmod(now_ + double(reinterpret_cast<std::uintptr_t>(mr) % 997) * 0.37, 1.6) / 1.6;
            const float grow =
                phase < 0.85 ? float(std::sqrt(phase / 0.85)) : float(1.0 - (phase - 0.85) / 0.15) * 0.3f;
            shown = m * glm::scale(glm::mat4(1.0f), glm::vec3(std::max(grow, 0.02f)));
        }
        drawables_.push_back({&mesh_for(mr->shape, mr->size), shown, col, mr->emissive, tex.id, s, stretched});
        drawables_.back().picture = picture;
    }
    for (auto& child : o.children()) walk(*child, m, assets_dir);
}

void renderer::collect(engine::runtime& rt) {
    drawables_.clear();
    const std::string assets = rt.config().assets_dir.string();
    now_ = rt.real_time();
    for (auto* root : rt.roots()) walk(*root, glm::mat4(1.0f), assets);
    for (drawable& d : drawables_)
        if (d.picture) {
            d.own_texture = d.texture;
            d.own_stretched = d.stretched;
        }
    std::sort(drawables_.begin(), drawables_.end(), [](const drawable& a, const drawable& b) {
        return std::tie(a.mesh, a.texture) < std::tie(b.mesh, b.texture);
    });
}

void renderer::draw(engine::runtime& rt, int width, int height) {
    stats_ = {};
    int screen_fbo = 0;  // the caller's target: the window, or a capture texture
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen_fbo);
    collect(rt);
    gather_light(rt);
    std::vector<const engine::camera*> cams;
    for (auto* c : rt.find_all<engine::camera>())
        if (c->active_and_enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    // One shadow map a frame, around what the topmost screen camera looks at; the mirror
    // shares it.
    if (light_.shadow) {
        const engine::camera* main_cam = nullptr;
        for (auto* c : cams)
            if (c->target_texture.empty()) main_cam = c;
        if (main_cam)
            draw_shadow_map(*main_cam);
        else
            light_.shadow = false;
    }

    // Every view starts from the sky's ground colour; its sky then fills what lies above.
    const engine::sky_material* sky = rt.render().sky;
    const glm::vec3 ground = sky ? sky->ground : default_ground;
    glClearColor(ground.r, ground.g, ground.b, 1.0f);
    glDepthMask(GL_TRUE);

    // Which off-screen views are wanted. A view that no shown image and no mesh in sight of
    // a screen camera displays is not drawn (the mirror while the cab is not in view): it
    // would cost a seventh of the screen's pixels for nothing.
    std::vector<const std::string*> shown;
    for (auto* img : rt.find_all<engine::image>())
        if (img->sprite && img->active_and_enabled()) {
            shown.push_back(&img->sprite->name());
            shown.push_back(&img->sprite->file);
        }
    std::vector<view_volume> screen_views;
    for (auto* c : cams)
        if (c->target_texture.empty()) screen_views.emplace_back(*c, float(width) / float(std::max(height, 1)));
    for (const drawable& d : drawables_)
        if (d.picture &&
            std::any_of(screen_views.begin(), screen_views.end(), [&](const view_volume& v) { return v.sees(d); }))
            shown.push_back(d.picture);
    // The screen's meshes show the picture their camera drew at the end of the last frame
    // (a mesh whose camera did not draw then keeps its own look). Drawn after the screen's
    // views, an off-screen view never holds the screen's pass up: a software renderer
    // finishes a picture before anything reads it, and would wait for it here.
    for (drawable& d : drawables_) {
        if (!d.picture) continue;
        auto it = targets_.find(*d.picture);
        if (it == targets_.end() || !it->second.fresh) continue;
        d.texture = it->second.color;
        d.stretched = false;
        d.showing_picture = true;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, unsigned(screen_fbo));
    glViewport(0, 0, width, height);
    const bool screen_camera = std::any_of(cams.begin(), cams.end(), [](auto* c) { return c->target_texture.empty(); });
    if (!screen_camera) {
        const glm::vec3 clear = sky ? sky->horizon : glm::vec3(0.12f, 0.13f, 0.16f);
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    // A camera drawn over another (a higher depth) covers it whole, as its sky did.
    bool first = true;
    for (auto* cam : cams) {
        if (!cam->target_texture.empty()) continue;
        if (!first) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_view(rt, *cam, width, height);
        first = false;
    }

    // Then the off-screen views, for the images drawn over this frame and the meshes of the
    // next. Meshes showing a picture keep their own look in these views: a texture cannot
    // be read while it is drawn into.
    for (drawable& d : drawables_)
        if (d.showing_picture) {
            d.texture = d.own_texture;
            d.stretched = d.own_stretched;
            d.showing_picture = false;
        }
    for (auto& [name, t] : targets_) t.fresh = false;
    glClearColor(ground.r, ground.g, ground.b, 1.0f);
    for (auto* cam : cams) {
        if (cam->target_texture.empty()) continue;
        if (std::none_of(shown.begin(), shown.end(), [&](const std::string* n) { return *n == cam->target_texture; }))
            continue;
        target& t = target_for(cam->target_texture);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, t.width, t.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_view(rt, *cam, t.width, t.height);
        t.fresh = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, unsigned(screen_fbo));
    glViewport(0, 0, width, height);
    warm_up();
}

// [SECTION] Light, the sun's shadow map and the sun disc

void renderer::gather_light(engine::runtime& rt) {
    light_ = {};
    const engine::light* sun = nullptr;
    const engine::light* spot = nullptr;
    std::vector<const engine::light*> points;
    for (auto* l : rt.find_all<engine::light>()) {
        if (!l->active_and_enabled()) continue;
        if (l->point()) {
            points.push_back(l);
            continue;
        }
        if (l->spot() ? spot : sun) continue;
        (l->spot() ? spot : sun) = l;
    }
    if (sun) {
        light_.sun_dir = sun->owner().rotation() * glm::vec3(0, 0, 1);
        light_.sun_color = sun->color * sun->intensity * 0.8f;
        light_.sun = glm::length(light_.sun_color) > 0.01f;
    }
    light_.sun_dir = glm::normalize(light_.sun_dir);
    light_.night = night_of(rt.render().ambient_intensity);
    // By day the headlights would light nothing one could see: the cone is left out then.
    if (spot && light_.night > 0.3f) {
        light_.spot = true;
        light_.spot_pos = spot->owner().position();
        light_.spot_dir = glm::normalize(spot->owner().rotation() * glm::vec3(0, 0, 1));
        light_.spot_color = spot->color * spot->intensity * light_.night;
        const float half = glm::radians(std::clamp(spot->spot_angle, 1.0f, 170.0f)) * 0.5f;
        light_.spot_cone = {std::cos(half), std::cos(half * 0.6f), 1.0f / std::max(spot->range, 0.1f)};
    }
    // Street lamps come on as the light goes, as the lamps' and windows' glow does.
    const float lamps_on = std::clamp((light_.night - 0.3f) / 0.4f, 0.0f, 1.0f);
    for (const engine::light* l : points) {
        const glm::vec3 c = l->color * l->intensity * (l->kind == "lamp" ? lamps_on : 1.0f);
        if (glm::length(c) > 0.01f && l->range > 0.1f) light_.lamps.push_back({l->owner().position(), c, l->range});
    }
    light_.shadow = quality_ == render_quality::high && light_.sun && depth_program_ &&
                    program(feature_pixel_light | feature_shadow);
    stats_.spot = light_.spot;
}

void renderer::draw_shadow_map(const engine::camera& cam) {
    if (!shadow_fbo_) {
        glGenTextures(1, &shadow_depth_);
        glBindTexture(GL_TEXTURE_2D, shadow_depth_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size, shadow_size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // Compared in the sampler: its bilinear filter then softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadow_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth_, 0);
        const unsigned none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    // The square lies on the ground ahead of the camera, where most of the picture is.
    const engine::object& eye = cam.owner();
    glm::vec3 ahead = eye.rotation() * glm::vec3(0, 0, 1);
    ahead.y = 0;
    ahead = glm::length(ahead) > 0.01f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
    glm::vec3 focus = eye.position() + ahead * (shadow_extent * 0.35f);
    const glm::vec3 d = light_.sun_dir;
    const glm::vec3 up = std::fabs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float half = shadow_extent * 0.5f, depth = 150.0f;
    glm::mat4 view = glm::lookAtLH(glm::vec3(0.0f), d, up);
    // Moved by whole texels only, so that the shadows' edges do not crawl as the camera
    // moves.
    glm::vec3 f = glm::vec3(view * glm::vec4(focus, 1.0f));
    const float texel = shadow_extent / shadow_size;
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    view = glm::translate(glm::mat4(1.0f), -f) * view;
    const glm::mat4 proj = glm::orthoLH_NO(-half, half, -half, half, -depth, depth);
    const glm::mat4 vp = proj * view;
    // From -1..1 to the texture's 0..1.
    light_.shadow_vp =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * vp;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size, shadow_size);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The faces turned away from the sun: a lit face then hardly shadows itself, and
    // the pass fills half the pixels; the offset does the rest.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depth_program_);
    const gpu_mesh* bound = nullptr;
    for (drawable& dr : drawables_) {
        // Only what can fall on the square: within it seen from the sun. Only that can
        // be in a shadow too; the rest is drawn without looking one up.
        const glm::vec3 c = glm::vec3(view * dr.model[3]);
        const float r = dr.mesh->radius * dr.scale;
        dr.in_shadow_map = std::fabs(c.x) - r <= half && std::fabs(c.y) - r <= half;
        if (!dr.in_shadow_map) continue;
        // The ground itself casts nothing onto anything.
        if (r > shadow_extent) continue;
        if (dr.mesh != bound) {
            glBindVertexArray(dr.mesh->vao);
            bound = dr.mesh;
        }
        const glm::mat4 mvp = vp * dr.model;
        glUniformMatrix4fv(depth_mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
        glDrawElements(GL_TRIANGLES, dr.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadow_draws;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void renderer::draw_sun(const glm::mat4& rot_vp, float aspect) {
    if (!light_.sun || !sun_program_) return;
    const glm::vec4 c = rot_vp * glm::vec4(-light_.sun_dir, 0.0f);
    if (c.w <= 0.0f) return;
    const glm::vec2 at = glm::vec2(c) / c.w;
    // The halo's size on the screen: a fixed angle, whatever the field of view.
    const glm::vec4 edge = rot_vp * glm::vec4(-light_.sun_dir + glm::vec3(0.0f, 0.12f, 0.0f), 0.0f);
    if (edge.w <= 0.0f) return;
    const float ry = std::fabs(edge.y / edge.w - at.y);
    const float rx = ry / aspect;
    if (std::fabs(at.x) > 1.0f + rx || std::fabs(at.y) > 1.0f + ry) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(sun_program_);
    glUniform2f(usun_.centre, at.x, at.y);
    glUniform2f(usun_.size, rx, ry);
    const glm::vec3 col = glm::min(light_.sun_color * 1.1f + glm::vec3(0.1f), glm::vec3(1.0f));
    glUniform3fv(usun_.color, 1, glm::value_ptr(col));
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
}

// [SECTION] One camera's view

renderer::view_volume::view_volume(const engine::camera& cam, float aspect) {
    const engine::object& eye = cam.owner();
    view = glm::mat4_cast(glm::conjugate(eye.rotation())) * glm::translate(glm::mat4(1.0f), -eye.position());
    near = std::max(cam.near_clip, 0.01f);
    far = std::max(cam.far_clip, near + 0.1f);
    tan_y = std::tan(glm::radians(cam.field_of_view) * 0.5f);
    tan_x = tan_y * aspect;
    // The side planes' normals in view space, for culling by bounding sphere.
    ny = 1.0f / std::sqrt(1 + tan_y * tan_y);
    nx = 1.0f / std::sqrt(1 + tan_x * tan_x);
}

bool renderer::view_volume::outside(glm::vec3 centre, float r) const {
    return centre.z - r > far || centre.z + r < near || std::fabs(centre.x) * nx - centre.z * tan_x * nx > r ||
           std::fabs(centre.y) * ny - centre.z * tan_y * ny > r;
}

bool renderer::view_volume::sees(const drawable& d) const {
    return !outside(glm::vec3(view * d.model[3]), d.mesh->radius * d.scale);
}

void renderer::draw_view(engine::runtime& rt, const engine::camera& cam, int width, int height) {
    ++stats_.cameras;
    glViewport(0, 0, width, height);
    const engine::object& eye = cam.owner();
    const glm::vec3 eye_pos = eye.position();
    const glm::quat eye_rot = eye.rotation();
    const float aspect = float(width) / float(std::max(height, 1));
    const view_volume volume(cam, aspect);
    const glm::mat4& view = volume.view;
    const float near = volume.near, far = volume.far;
    glm::mat4 proj =
        glm::perspectiveLH_NO(glm::radians(std::clamp(cam.field_of_view, 5.0f, 170.0f)), aspect, near, far);
    // A mirror shows the scene behind it left to right reversed; the flip reverses the
    // winding of every face too.
    if (cam.mirror_image) proj = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * proj;
    const glm::mat4 vp = proj * view;

    const engine::sky_material* sky = rt.render().sky;
    const glm::vec3 top = sky ? sky->top : glm::vec3(0.3f, 0.5f, 0.9f);
    const glm::vec3 horizon = sky ? sky->horizon : glm::vec3(0.8f, 0.9f, 1.0f);
    const glm::vec3 ground = sky ? sky->ground : default_ground;

    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(cam.mirror_image ? GL_CCW : GL_CW);  // the left-handed view mirrors the meshes' winding
    const float ai = rt.render().ambient_intensity;
    const glm::vec3 ambient =
        glm::mix(glm::vec3(1.0f), glm::mix(horizon, top, 0.3f), 0.35f) * std::clamp(ai * 0.36f, 0.0f, 1.2f);
    // Lamps and windows glow warm as the light goes.
    const glm::vec3 glow = glm::vec3(1.0f, 0.78f, 0.42f) * (light_.night * 0.9f);

    // The four point lights nearest the eye whose light reaches into the view; only what
    // they reach is drawn with them.
    struct chosen_lamp {
        glm::vec3 pos;
        float range;
        float distance;
        glm::vec3 color;
    };
    std::vector<chosen_lamp> lamps;
    for (const auto& l : light_.lamps)
        if (!volume.outside(glm::vec3(view * glm::vec4(l.pos, 1.0f)), l.range))
            lamps.push_back({l.pos, l.range, glm::length(l.pos - eye_pos), l.color});
    std::sort(lamps.begin(), lamps.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    if (lamps.size() > 4) lamps.resize(4);
    if (cam.target_texture.empty()) stats_.lamps = int(lamps.size());
    glm::vec4 lamp_pos[4]{};
    glm::vec3 lamp_color[4]{};
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        lamp_pos[i] = glm::vec4(lamps[i].pos, 1.0f / (lamps[i].range * lamps[i].range));
        lamp_color[i] = lamps[i].color;
    }

    const unsigned base = quality_ == render_quality::high ? unsigned(feature_pixel_light) : 0u;
    // Each variant the view draws with, its uniforms set the first time it is wanted.
    const scene_uniforms* ready[scene_variants] = {};
    auto variant = [&](unsigned f) {
        if (ready[f]) return ready[f];
        // A variant this context cannot compile falls back to the plain light of the
        // low preset, which init() has compiled.
        const scene_uniforms* u = program(f);
        if (!u) u = program(f & feature_textured);
        glUseProgram(u->program);
        glUniform3fv(u->light_dir, 1, glm::value_ptr(light_.sun_dir));
        glUniform3fv(u->light_color, 1, glm::value_ptr(light_.sun_color));
        glUniform3fv(u->ambient, 1, glm::value_ptr(ambient));
        glUniform3fv(u->glow, 1, glm::value_ptr(glow));
        glUniform3fv(u->fog_color, 1, glm::value_ptr(horizon));
        glUniform2f(u->fog_range, far * 0.6f, far);
        if (u->spot_pos >= 0) {
            glUniform3fv(u->spot_pos, 1, glm::value_ptr(light_.spot_pos));
            glUniform3fv(u->spot_dir, 1, glm::value_ptr(light_.spot_dir));
            glUniform3fv(u->spot_color, 1, glm::value_ptr(light_.spot_color));
            glUniform3fv(u->spot_cone, 1, glm::value_ptr(light_.spot_cone));
        }
        if (u->lamps >= 0) {
            glUniform4fv(u->lamp_pos, 4, glm::value_ptr(lamp_pos[0]));
            glUniform3fv(u->lamp_color, 4, glm::value_ptr(lamp_color[0]));
            glUniform1i(u->lamps, int(lamps.size()));
        }
        return ready[f] = u;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, light_.shadow ? shadow_depth_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // Nearest first: hidden fragments then fail the depth test before they are shaded.
    visible_.clear();
    for (const drawable& d : drawables_) {
        const glm::vec3 centre = glm::vec3(view * d.model[3]);
        const float r = d.mesh->radius * d.scale;
        if (volume.outside(centre, r)) {
            ++stats_.culled;
            continue;
        }
        // By the centre, not the nearest point: a big floor then comes after what stands on
        // it, and the depth test spares most of its pixels.
        visible_.push_back({&d, centre.z});
    }
    // Untextured objects first, then the textured ones (mostly floors, much of them hidden).
    std::sort(visible_.begin(), visible_.end(), [](const auto& a, const auto& b) {
        const bool ta = a.first->texture != 0, tb = b.first->texture != 0;
        return ta != tb ? tb : a.second < b.second;
    });

    const gpu_mesh* bound = nullptr;
    unsigned bound_tex = ~0u;
    bool stretched_bound = false;
    const scene_uniforms* u = nullptr;
    // Set in the program in use; every other program keeps it off (as linked).
    bool picture_set = false;
    for (const auto& [dp, depth] : visible_) {
        const drawable& d = *dp;
        // The headlights and lamps only for what lies within their reach.
        const float r = d.mesh->radius * d.scale;
        auto reaches = [&](glm::vec3 from, float range) {
            const glm::vec3 gap = glm::vec3(d.model[3]) - from;
            return glm::dot(gap, gap) < (range + r) * (range + r);
        };
        unsigned f = base | (d.texture ? unsigned(feature_textured) : 0u);
        if (light_.shadow && d.in_shadow_map) f |= feature_shadow;
        if (light_.spot && reaches(light_.spot_pos, 1.0f / light_.spot_cone.z)) f |= feature_spot;
        if (std::any_of(lamps.begin(), lamps.end(), [&](const chosen_lamp& l) { return reaches(l.pos, l.range); }))
            f |= feature_lamps;
        const scene_uniforms* want = variant(f);
        if (want != u) {
            if (picture_set) glUniform1f(u->picture, 0.0f);
            picture_set = false;
            u = want;
            glUseProgram(u->program);
        }
        if (d.texture && d.showing_picture != picture_set) {
            glUniform1f(u->picture, d.showing_picture ? 1.0f : 0.0f);
            picture_set = d.showing_picture;
        }
        if (d.mesh != bound) {
            glBindVertexArray(d.mesh->vao);
            bound = d.mesh;
        }
        if (d.texture && d.texture != bound_tex) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            bound_tex = d.texture;
        }
        if (d.texture && d.stretched != stretched_bound) {
            glBindSampler(0, d.stretched ? stretched_sampler_ : 0);
            stretched_bound = d.stretched;
        }
        const glm::mat4 mvp = vp * d.model;
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix4fv(u->mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(u->normal_mat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4fv(u->color, 1, glm::value_ptr(d.color));
        glUniform3fv(u->emissive, 1, glm::value_ptr(d.emissive));
        if (u->model >= 0) glUniformMatrix4fv(u->model, 1, GL_FALSE, glm::value_ptr(d.model));
        if (u->shadow_mvp >= 0) {
            const glm::mat4 smvp = light_.shadow_vp * d.model;
            glUniformMatrix4fv(u->shadow_mvp, 1, GL_FALSE, glm::value_ptr(smvp));
        }
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draws;
    }
    if (stretched_bound) glBindSampler(0, 0);
    if (picture_set) glUniform1f(u->picture, 0.0f);
    glDisable(GL_CULL_FACE);
    // The sky, where nothing was drawn: at the far plane, behind everything.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    const glm::mat4 inv_vp = glm::inverse(proj * glm::mat4_cast(glm::conjugate(eye_rot)));
    glUniformMatrix4fv(us_.inv_vp, 1, GL_FALSE, glm::value_ptr(inv_vp));
    glUniform3fv(us_.top, 1, glm::value_ptr(top));
    glUniform3fv(us_.horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(us_.ground, 1, glm::value_ptr(ground));
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, sky_vertices);
    draw_sun(proj * glm::mat4_cast(glm::conjugate(eye_rot)), aspect);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
}

}  // namespace desktop
