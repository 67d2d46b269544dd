// The desktop client's window: SDL2 with a GLES 3 context and ImGui, its fonts and icon,
// its size and fullscreen switch, the off-screen capture target, and drawing a frame
// (the scene, then the overlays) into it or the window, with screenshots read back.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/desktop/audio_player.h"
#include "app/desktop/client.h"
#include "app/desktop/input_router.h"
#include "app/desktop/leak_reports.h"
#include "app/desktop/renderer.h"
#include "app/desktop/settings_file.h"
#include "app/desktop/settings_host.h"
#include "app/headless/autopilot_tour.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/runtime.h"

namespace desktop {
namespace {

// Brings the client's window up and down and draws its frames. open() builds in order of need:
// SDL, the window, the GL context, ImGui, the view, then input, settings, the picture preset and
// sound. draw() renders the scene and then the overlays, into the window or a capture target of
// the same pixel size, and adds the time of both parts and of the swap to timing_. The preset
// choice and the benchmark work from those sums, and screenshots are read back from the capture
// target once there is one.
const char* font_candidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
};

// A small bus for the window icon, drawn rather than shipped.
SDL_Surface* make_icon() {
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<std::uint32_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            const bool body = x >= 2 && x < 30 && y >= 8 && y < 25;
            // Glass is four pixels wide between two-pixel posts: x = 2 to 5 is a pane, 6 and 7
            // stay body colour.
            const bool window = body && y >= 11 && y < 17 && (x % 6) > 1 && x < 27;
            // Two discs of radius about 3.2, centred on the body's lower edge. They are tested
            // first below, so they cover the body where the two overlap.
            const bool wheel =
                (std::pow(x - 8, 2) + std::pow(y - 25, 2) < 10) || (std::pow(x - 24, 2) + std::pow(y - 25, 2) < 10);
            if (wheel)
                r = g = b = 25, a = 255;
            else if (window)
                r = 40, g = 60, b = 80, a = 255;
            else if (body)
                r = 245, g = 185, b = 30, a = 255;
            // The pitch is in bytes and may include padding, so a row's step is the pitch over 4
            // bytes a pixel, not n.
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    // The caller owns the surface and frees it.
    return s;
}

}  // namespace

client::client(client_options o) : opt_(std::move(o)) {}

// The run ends first, because end_run() still calls the view, input, sound and settings. What
// holds GL objects goes next, while the context they belong to exists, then the context and the
// window. The tests let this follow an open() that stopped part way.
client::~client() {
    end_run();
    audio_.reset();
    input_.reset();
    if (capture_fbo_) {
        glDeleteFramebuffers(1, &capture_fbo_);
        glDeleteTextures(1, &capture_color_);
        glDeleteRenderbuffers(1, &capture_depth_);
    }
    view_.reset();
    if (imgui_sdl_) ImGui_ImplSDL2_Shutdown();
    imgui_.reset();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_Quit();
}

bool client::open(std::string& error) {
    // With high DPI left on, the drawable can have more pixels than the window has screen units,
    // which is why the two sizes are asked for separately below.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (const char* db = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"); db && *db)
        SDL_SetHint("SDL_GAMECONTROLLERCONFIG_FILE", db);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // The community mapping database, where the system has one.
    for (const char* f : {"/usr/share/sdl2/gamecontrollerdb.txt", "/usr/share/games/gamecontrollerdb.txt"})
        if (std::filesystem::exists(f)) SDL_GameControllerAddMappingsFromFile(f);

    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt_.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow("Heavy Route", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width, opt_.height, flags);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    if (SDL_Surface* icon = make_icon()) {
        SDL_SetWindowIcon(window_, icon);
        // SDL keeps its own copy of the icon, so the surface can go at once.
        SDL_FreeSurface(icon);
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    keep_libraries_for_leak_reports();
    // A driver may refuse the swap interval. That is no failure: play() has its own frame cap,
    // which does not depend on vsync.
    if (SDL_GL_SetSwapInterval(opt_.vsync ? 1 : 0) != 0) opt_.vsync = false;

    imgui_ = std::make_unique<imgui_gles>();
    std::vector<std::string> fonts;
    // A font named in the environment goes ahead of the system paths in the list.
    if (const char* f = std::getenv("HEAVYROUTE_FONT"); f && *f) fonts.emplace_back(f);
    fonts.insert(fonts.end(), std::begin(font_candidates), std::end(font_candidates));
    imgui_->open(fonts);
    if (!imgui_->font_found()) std::cerr << "heavyroute: DejaVu Sans not found; using the built-in font\n";
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    // Tells the destructor that the SDL backend has to be shut down, which an earlier return from
    // open() would leave unset.
    imgui_sdl_ = true;

    view_ = std::make_unique<scene_view>();
    if (!view_->open(error)) return false;

    input_bindings b;
    // Scenario pictures have no data folder: default keys, and no controls.txt made.
    const auto file = input_bindings::file_in(opt_.data_dir);
    // Bindings that fail to load do not stop the client. The message is printed here and kept for
    // the help panel.
    if (!opt_.data_dir.empty() &&
        !b.load(
            file, [](const std::string& k) { return SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN; },
            bindings_message_))
        std::cerr << "heavyroute: " << bindings_message_ << "\n";
    input_ = std::make_unique<input_router>(b);
    settings_ = std::make_unique<settings_host>();
    const bool quiet = opt_.hidden || !opt_.screenshot.empty();
    // A path given in the options wins, even an empty one, which means no settings file. Otherwise
    // quiet runs get none and a shown window gets the player's default path.
    settings_->load(opt_.settings_file ? *opt_.settings_file
                    : quiet            ? std::filesystem::path()
                                       : player_settings::default_path(),
                    opt_.data_dir.empty() ? std::filesystem::path() : file);
    // Needs the settings file's path and the view's renderer, so it follows both.
    choose_quality();

    // The player exists even with sound off or no device, since step() calls its update() without
    // a null test.
    audio_ = std::make_unique<audio_player>();
    if (opt_.sound) {
        std::string msg;
        if (!audio_->open(msg)) std::cerr << "heavyroute: " << msg << "\n";
    }
    // Scenario pictures and hidden windows draw off screen, where reading back is defined.
    capture_ = opt_.hidden || !opt_.screenshot.empty();
    return true;
}

// The first source that applies wins: the option for this run, then no settings file, then a
// preset kept in the file. If none applies, the frame times decide, starting from `high`.
void client::choose_quality() {
    if (opt_.quality) {
        view_->gfx().set_quality(*opt_.quality);
        return;
    }
    // No settings file (tests, pictures): `high`.
    if (settings_->file().empty()) return;
    render_quality kept = render_quality::high;
    // Reads the file's own entry, so that a missing one, or a name that does not parse, leads to
    // the timing below.
    if (auto q = settings_file(settings_->file()).text("quality"); q && parse_quality(*q, kept)) {
        view_->gfx().set_quality(kept);
        return;
    }
    view_->gfx().set_quality(render_quality::high);
    picker_ = std::make_unique<quality_picker>();
    // The parts of a frame are timed apart only while a software renderer is made to
    // finish them; without that, its work would land in the buffer swap, untimed.
    timing_.finish = true;
}

// Called by step() while picker_ is set. Frame times go in until the picker returns a preset, and
// dropping it then ends the calls.
void client::time_for_quality(double frame_seconds) {
    const auto chosen = picker_->frame(frame_seconds, view_->gfx().stats().draws);
    if (!chosen) return;
    picker_.reset();
    // Waiting for the GPU slows frames, so it stops here unless the environment asks for timed
    // parts.
    timing_.finish = std::getenv("HEAVYROUTE_BENCH_PARTS") != nullptr;
    view_->gfx().set_quality(*chosen);
    // With picker_ gone, step() takes the preset from the settings on each frame, so the choice
    // has to be stored there too or the next frame could undo it.
    settings_->set_quality(quality_name(*chosen));
}

// The size in pixels, for viewports and the capture target. It is held at 1 or more so that no
// texture or ratio gets a zero.
glm::ivec2 client::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

// The size in screen units, which the mouse and the overlays use: a 1280x720 window on a display
// scaled by 2 can have a 2560x1440 drawable.
glm::vec2 client::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(std::max(w, 1)), float(std::max(h, 1))};
}

void client::toggle_fullscreen() {
    // Asks the window itself, so there is no flag of our own to fall out of step with it.
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Makes the target on first use and again when the size changes; with the same size it returns at
// once. It leaves the window's framebuffer bound, so the caller has to bind the target afterwards.
void client::ensure_capture(glm::ivec2 size) {
    if (capture_fbo_ && capture_size_ == size) return;
    if (capture_fbo_) {
        glDeleteFramebuffers(1, &capture_fbo_);
        glDeleteTextures(1, &capture_color_);
        glDeleteRenderbuffers(1, &capture_depth_);
    }
    capture_size_ = size;
    glGenTextures(1, &capture_color_);
    glBindTexture(GL_TEXTURE_2D, capture_color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &capture_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, capture_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &capture_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, capture_color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, capture_depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void client::draw(engine::runtime& rt, double real_dt, bool present) {
    const glm::ivec2 px = drawable_size();
    const glm::vec2 screen = window_size();
    if (capture_) {
        ensure_capture(px);
        glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    }
    const auto t0 = std::chrono::steady_clock::now();
    view_->draw_scene(rt, px);
    // Binds the target again so that the overlays land in it, whatever framebuffer the scene's
    // passes left bound.
    if (capture_) glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    // GL queues its work, so without this wait the scene's time would cover little more than
    // issuing the commands.
    if (timing_.finish) glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    timing_.scene += std::chrono::duration<double>(t1 - t0).count();

    ImGui_ImplSDL2_NewFrame();
    imgui_->begin_frame(px, screen);
    const ImGuiIO& io = ImGui::GetIO();
    // A test's pointer comes first. A mouse outside the window becomes (-1, -1), not pressed. A
    // press is held back while the help or settings panel is up and ImGui wants the mouse, so a
    // click there does not also reach the game.
    pointer_input p;
    if (pointer_override_)
        p = *pointer_override_;
    else if (!ImGui::IsMousePosValid(&io.MousePos))
        p = {{-1, -1}, false};
    else
        p = {{io.MousePos.x, io.MousePos.y},
             io.MouseDown[0] && !((help_ || settings_->captures_pointer()) && io.WantCaptureMouse)};
    // Kept for step(), which hands it to the input on the next frame.
    pointer_ = p;
    draw_overlays(rt, screen, p, real_dt);
    imgui_->end_frame(px);

    // Copies the finished picture to the window, one pixel to one. draw_run() does not present, so
    // its picture stays in the target.
    if (capture_ && present) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, capture_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, px.x, px.y, 0, 0, px.x, px.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (timing_.finish) glFinish();
    const auto t2 = std::chrono::steady_clock::now();
    timing_.ui += std::chrono::duration<double>(t2 - t1).count();
    if (present) SDL_GL_SwapWindow(window_);
    if (timing_.finish) glFinish();
    timing_.swap += std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
    if (!first_frame_shown_) {
        first_frame_shown_ = true;
        if (std::getenv("HEAVYROUTE_STARTUP_TIME")) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opt_.process_start)
                    .count();
            std::cout << "first frame after " << ms << " ms\n";
        }
    }
}

// Capture stays on after this call, so later frames of this client go through the target as well.
void client::draw_run(engine::runtime& rt, double real_dt) {
    capture_ = true;
    draw(rt, real_dt, false);
}

frame_pixels client::last_frame() {
    if (capture_fbo_) glBindFramebuffer(GL_READ_FRAMEBUFFER, capture_fbo_);
    // The target's own size is used, since the window may have been resized after the last frame
    // was drawn.
    const glm::ivec2 size = capture_fbo_ ? capture_size_ : drawable_size();
    frame_pixels f = read_framebuffer(size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return f;
}

// Both outcomes go to the error stream. A failure is also put in the notices, which the next
// frame's overlays draw.
bool client::save_screenshot(const std::filesystem::path& file) {
    std::string error;
    if (write_png(file, last_frame(), error)) {
        std::cerr << "heavyroute: screenshot " << file.string() << "\n";
        return true;
    }
    std::cerr << "heavyroute: cannot write " << file.string() << ": " << error << "\n";
    notices_.show("Screenshot not saved: " + error);
    return false;
}

}  // namespace desktop
