// Dear ImGui over a GLES 3 (or WebGL 2) context, set up and driven the same way by the
// desktop window and the browser page: no ini or log file, the dark style without
// anti-aliased edges, the OpenGL 3 backend in its ES 3 dialect, and the interface's one
// font. The front end's own platform backend (SDL on the desktop), if any, is started
// after open() and shut down before this is destroyed.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

struct ImFont;

namespace desktop {

class imgui_gles {
public:
    imgui_gles() = default;
    ~imgui_gles();
    imgui_gles(const imgui_gles&) = delete;
    imgui_gles& operator=(const imgui_gles&) = delete;

    // The context, its style and renderer backend on the current GL context, and the font
    // from the first of `font_files` there is (ImGui's own, smaller, when there is none).
    void open(const std::vector<std::string>& font_files);
    ImFont* font() const { return font_; }
    // Whether the font came from one of the files.
    bool font_found() const { return font_found_; }

    // After the platform backend's new frame: a frame of `screen` window units drawn into
    // `px` pixels.
    void begin_frame(glm::ivec2 px, glm::vec2 screen);
    // Draws the frame's lists into the bound framebuffer.
    void end_frame(glm::ivec2 px);

private:
    bool open_ = false;
    bool font_found_ = false;
    ImFont* font_ = nullptr;
};

}  // namespace desktop
