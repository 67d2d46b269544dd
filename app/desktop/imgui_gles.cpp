// ImGui's context, style, font and frame over the GLES 3 context.
#include "app/desktop/imgui_gles.h"

#include <GLES3/gl3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <filesystem>

namespace desktop {

// Ties an ImGui context and its OpenGL renderer to this object's life and brackets the drawing of
// a frame. open comes first, then begin_frame, the caller's widgets and end_frame in turn. The
// destructor shuts the renderer down before the context it belongs to, and does nothing if open
// never ran.
imgui_gles::~imgui_gles() {
    if (!open_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

void imgui_gles::open(const std::vector<std::string>& font_files) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Anti-aliased edges triple the triangles of every rounded button, which a software
    // renderer feels; the UI's straight edges do not need them.
    ImGui::GetStyle().AntiAliasedFill = false;
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui_ImplOpenGL3_Init("#version 300 es");
    open_ = true;

    // Pairs of first and last code points, ended by a zero. Static because the atlas keeps the
    // pointer and reads it after open has returned.
    static const ImWchar ranges[] = {0x0020, 0x017F, 0x2010, 0x2027, 0x2190, 0x21FF, 0x25A0,
                                     0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    for (auto& f : font_files)
        if (std::filesystem::exists(f) && (font_ = io.Fonts->AddFontFromFileTTF(f.c_str(), 40.0f, &cfg, ranges))) break;
    // Taken before the fallback, so ImGui's own font does not count as found.
    font_found_ = font_ != nullptr;
    if (!font_) {
        ImFontConfig small;
        small.SizePixels = 26.0f;
        font_ = io.Fonts->AddFontDefault(&small);
    }
}

void imgui_gles::begin_frame(glm::ivec2 px, glm::vec2 screen) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    // Pixels per window unit: 2560 pixels over 1280 units give 2. Neither side of `screen` may be
    // zero.
    io.DisplayFramebufferScale = ImVec2(px.x / screen.x, px.y / screen.y);
    ImGui::NewFrame();
}

void imgui_gles::end_frame(glm::ivec2 px) {
    ImGui::Render();
    glViewport(0, 0, px.x, px.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace desktop
