// The desktop client's window, loop and wiring.
#include "app/desktop/client.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/desktop/audio_player.h"
#include "app/desktop/frame_stats.h"
#include "app/desktop/input_router.h"
#include "app/desktop/minimap_overlay.h"
#include "app/desktop/relocation_fade.h"
#include "app/desktop/settings_host.h"
#include "app/desktop/leak_reports.h"
#include "app/desktop/renderer.h"
#include "app/desktop/settings_file.h"
#include "app/headless/autopilot_tour.h"
#include "app/headless/first_step.h"
#include "app/headless/scenario.h"
#include "engine/button.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"
#include "platform/captions_switch.h"
#include "platform/control_mode_switch.h"
#include "platform/vehicle_controller.h"

namespace desktop {
namespace {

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
            const bool window = body && y >= 11 && y < 17 && (x % 6) > 1 && x < 27;
            const bool wheel = (std::pow(x - 8, 2) + std::pow(y - 25, 2) < 10) || (std::pow(x - 24, 2) + std::pow(y - 25, 2) < 10);
            if (wheel) r = g = b = 25, a = 255;
            else if (window) r = 40, g = 60, b = 80, a = 255;
            else if (body) r = 245, g = 185, b = 30, a = 255;
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, r, g, b, a);
        }
    return s;
}

// CPU seconds of every thread of the process (the software renderer's too).
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// What a watcher does to take the game over from the demo: a press of anything.
bool player_presses(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: return !e.key.repeat;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
    case SDL_CONTROLLERBUTTONDOWN: return true;
    default: return false;
    }
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

client::client(client_options o) : opt_(std::move(o)) {}

client::~client() {
    end_run();
    audio_.reset();
    input_.reset();
    if (capture_fbo_) {
        glDeleteFramebuffers(1, &capture_fbo_);
        glDeleteTextures(1, &capture_color_);
        glDeleteRenderbuffers(1, &capture_depth_);
    }
    renderer_.reset();
    if (imgui_ready_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_Quit();
}

bool client::open(std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (const char* db = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"); db && *db) SDL_SetHint("SDL_GAMECONTROLLERCONFIG_FILE", db);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // The community mapping database, where the system has one.
    for (const char* f : {"/usr/share/sdl2/gamecontrollerdb.txt", "/usr/share/games/gamecontrollerdb.txt"})
        if (std::filesystem::exists(f)) SDL_GameControllerAddMappingsFromFile(f);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt_.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Heavy Route", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width, opt_.height, flags);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    if (SDL_Surface* icon = make_icon()) {
        SDL_SetWindowIcon(window_, icon);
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
    if (SDL_GL_SetSwapInterval(opt_.vsync ? 1 : 0) != 0) opt_.vsync = false;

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
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    imgui_ready_ = true;
    load_fonts();

    renderer_ = std::make_unique<renderer>();
    if (!renderer_->init(error)) return false;
    ui_ = std::make_unique<ui_layer>(renderer_.get());
    minimap_ = std::make_unique<minimap_overlay>();
    fade_ = std::make_unique<relocation_fade>();
    ui_->set_painter([m = minimap_.get()](const ui_layer::element& e, ImDrawList* dl, ImFont* f, float s) { m->paint(e, dl, f, s); });

    input_bindings b;
    // Scenario pictures have no data folder: default keys, and no controls.txt made.
    const auto file = input_bindings::file_in(opt_.data_dir);
    if (!opt_.data_dir.empty() &&
        !b.load(file, [](const std::string& k) { return SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN; }, bindings_message_))
        std::cerr << "heavyroute: " << bindings_message_ << "\n";
    input_ = std::make_unique<input_router>(b);
    settings_ = std::make_unique<settings_host>();
    const bool quiet = opt_.hidden || !opt_.screenshot.empty();
    settings_->load(opt_.settings_file ? *opt_.settings_file : quiet ? std::filesystem::path() : player_settings::default_path(),
                    opt_.data_dir.empty() ? std::filesystem::path() : file);
    choose_quality();

    audio_ = std::make_unique<audio_player>();
    if (opt_.sound) {
        std::string msg;
        if (!audio_->open(msg)) std::cerr << "heavyroute: " << msg << "\n";
    }
    // Scenario pictures and hidden windows draw off screen, where reading back is defined.
    capture_ = opt_.hidden || !opt_.screenshot.empty();
    return true;
}

void client::choose_quality() {
    if (opt_.quality) {
        renderer_->set_quality(*opt_.quality);
        return;
    }
    // No settings file (tests, pictures): `high`.
    if (settings_->file().empty()) return;
    render_quality kept = render_quality::high;
    if (auto q = settings_file(settings_->file()).text("quality"); q && parse_quality(*q, kept)) {
        renderer_->set_quality(kept);
        return;
    }
    renderer_->set_quality(render_quality::high);
    picker_ = std::make_unique<quality_picker>();
    // The parts of a frame are timed apart only while a software renderer is made to
    // finish them; without that, its work would land in the buffer swap, untimed.
    timing_.finish = true;
}

void client::time_for_quality(double frame_seconds) {
    const auto chosen = picker_->frame(frame_seconds, renderer_->stats().draws);
    if (!chosen) return;
    picker_.reset();
    timing_.finish = std::getenv("HEAVYROUTE_BENCH_PARTS") != nullptr;
    renderer_->set_quality(*chosen);
    settings_->set_quality(quality_name(*chosen));
}

void client::load_fonts() {
    ImGuiIO& io = ImGui::GetIO();
    static const ImWchar ranges[] = {0x0020, 0x017F, 0x2010, 0x2027, 0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0};
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    std::vector<std::string> paths;
    if (const char* f = std::getenv("HEAVYROUTE_FONT"); f && *f) paths.emplace_back(f);
    for (const char* f : font_candidates) paths.emplace_back(f);
    for (auto& p : paths)
        if (std::filesystem::exists(p) && (font_ = io.Fonts->AddFontFromFileTTF(p.c_str(), 40.0f, &cfg, ranges))) break;
    if (!font_) {
        std::cerr << "heavyroute: DejaVu Sans not found; using the built-in font\n";
        ImFontConfig small;
        small.SizePixels = 26.0f;
        font_ = io.Fonts->AddFontDefault(&small);
    }
}

bool client::start_run(std::string& error) {
    end_run();
    std::filesystem::path data_dir = opt_.data_dir;
    const bool attract = !opt_.attract.empty() && !attract_over_;
    if (attract) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "heavyroute-attract-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error = "no folder for the demo's save";
            return false;
        }
        attract_dir_ = data_dir = tmpl;
    }
    log_ = std::make_unique<engine::diagnostic_log>();
    log_->set_echo(false);
    log_->open_file(data_dir / "heavyroute.log");
    if (attract) headless::store_opened_levels(opt_.attract, data_dir, *log_);
    dev_ = std::make_unique<engine::device>(*log_);
    engine::runtime_config cfg;
    cfg.assets_dir = opt_.assets_dir;
    cfg.data_dir = data_dir;
    cfg.headless = false;
    rt_ = std::make_unique<engine::runtime>(cfg, *dev_, *log_);
    for (auto& install : headless::run_installers()) install(*rt_);
    if (!rt_->boot()) {
        error = "the start-up scene does not load: " + rt_->last_error();
        return false;
    }
    if (attract) tour_ = std::make_unique<headless::autopilot_tour>(*rt_, opt_.attract);
    return true;
}

void client::end_run() {
    if (!rt_) return;
    if (ui_) ui_->release(*rt_);
    if (input_) {
        input_->release_all(*rt_);
        input_->forget_run();
    }
    if (audio_) audio_->forget_run();
    if (minimap_) minimap_->forget_run();
    if (fade_) fade_->forget_run();
    if (settings_) settings_->forget_run();
    rt_.reset();
    tour_.reset();
    if (renderer_) renderer_->forget_run();
    engine::type_registry::instance().reset_statics();
    dev_.reset();
    log_.reset();
    if (!attract_dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(attract_dir_, ec);
        attract_dir_.clear();
    }
}

glm::ivec2 client::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

glm::vec2 client::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(std::max(w, 1)), float(std::max(h, 1))};
}

bool client::sound_heard() const {
    if (!audio_ || !audio_->is_open()) return false;
    // The game's own sound switch, which the game also applies by turning the listener
    // down; the listener alone cannot tell it from the quiet of a pause panel.
    const auto* off = engine::type_registry::instance().find_static("mainmanu", "forsound");
    return !(off && off->get() == nlohmann::json(true));
}

bool client::captions_on() const {
    return !rt_ || platform::captions_switch::captions_on(*rt_, sound_heard());
}

void client::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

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

void client::draw_overlays(engine::runtime& rt, glm::vec2 screen, const pointer_input& p, double real_dt) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float s = ui_scale(screen);
    const ad_screen ads = ads_override_ ? *ads_override_ : ad_screen::of(rt);
    const bool blocked = ad_overlay::blocks(ads, p.position, screen);
    // The steering scheme's own control shows the steering: the wheel turns, the
    // joystick's knob and the tilt marker move.
    const platform::control_mode_switch* scheme = nullptr;
    for (auto* sw : rt.find_all<platform::control_mode_switch>())
        if (sw->active_and_enabled() && sw->vehicle) scheme = sw;
    const float steer = scheme ? std::clamp(scheme->vehicle->steer, -1.0f, 1.0f) : 0.0f;
    if (scheme && scheme->scheme() == platform::control_mode_switch::steering_wheel)
        for (auto* o : scheme->wheel_controls) ui_->turn(o, steer * 2.0f);
    minimap_->update(rt);
    fade_->update(rt, real_dt);
    ui_->draw(rt, ImGui::GetBackgroundDrawList(), font_, screen, p, blocked);
    fade_->draw(ImGui::GetBackgroundDrawList(), font_, screen, s);
    if (scheme && (scheme->scheme() == platform::control_mode_switch::joystick || scheme->scheme() == platform::control_mode_switch::tilt)) {
        const auto& controls = scheme->scheme() == platform::control_mode_switch::joystick ? scheme->joystick_controls : scheme->tilt_controls;
        for (auto& e : ui_->layout())
            if (std::find(controls.begin(), controls.end(), e.obj) != controls.end()) {
                const glm::vec2 c = e.rect.centre() + glm::vec2(steer * e.rect.size().x * 0.4f, 0.0f);
                const float r = std::min(e.rect.size().x, e.rect.size().y) * 0.3f;
                ImGui::GetBackgroundDrawList()->AddCircleFilled(ImVec2(c.x, c.y), r, IM_COL32(235, 235, 240, 230), 24);
            }
    }

    // Gamepad and keyboard focus in menus.
    if (const engine::button* f = input_->focus())
        for (auto& e : ui_->layout())
            if (e.obj == &f->owner())
                dl->AddRect(ImVec2(e.rect.min.x - 3, e.rect.min.y - 3), ImVec2(e.rect.max.x + 3, e.rect.max.y + 3),
                            IM_COL32(255, 210, 40, 255), 6 * s, 0, 4 * s);

    if (captions_on()) {
        float y = screen.y - 150 * s;
        for (const std::string& c : audio_player::captions(rt)) {
            const float size = 28 * s;
            const ImVec2 ext = font_->CalcTextSizeA(size, FLT_MAX, 0, c.c_str());
            const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, y);
            dl->AddRectFilled(ImVec2(at.x - 14 * s, at.y - 6 * s), ImVec2(at.x + ext.x + 14 * s, at.y + ext.y + 6 * s),
                              IM_COL32(0, 0, 0, 170), 6 * s);
            dl->AddText(font_, size, at, IM_COL32(255, 255, 255, 255), c.c_str());
            y -= ext.y + 18 * s;
        }
    }

    if (tour_) draw_attract_note(screen);

    ad_choice choice = ads_.draw(ads, dl, font_, screen, p, real_dt);
    // Nobody is there to close the demo's adverts: each goes after a moment on screen.
    demo_advert_ = tour_ && ads.full_screen == ad_screen::full::interstitial ? demo_advert_ + real_dt : 0.0;
    if (demo_advert_ > 2.0) choice = ad_choice::close;
    if (!ads_override_) ad_overlay::apply(rt, choice);
    // Over everything, adverts included: the player must see it.
    notice_lines_ = notices_.lines(rt.store().not_saving(), real_dt);
    notices_.draw(dl, font_, screen, s, notice_lines_);

    if (help_) {
        ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowBgAlpha(0.92f);
        ImGui::PushFont(font_);
        ImGui::Begin("Controls", &help_, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetWindowFontScale(std::clamp(0.42f * s, 0.25f, 0.8f));
        // Two actions a row, so that the list fits a landscape screen.
        const auto& actions = all_actions();
        const std::size_t rows = (actions.size() + 1) / 2;
        if (ImGui::BeginTable("keys", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
            for (std::size_t r = 0; r < rows; ++r) {
                ImGui::TableNextRow();
                for (std::size_t i : {r, r + rows}) {
                    ImGui::TableNextColumn();
                    if (i >= actions.size()) {
                        ImGui::TableNextColumn();
                        continue;
                    }
                    ImGui::TextUnformatted(actions[i].description);
                    ImGui::TableNextColumn();
                    std::string keys;
                    for (auto& k : input_->bindings().keys(actions[i].id)) keys += (keys.empty() ? "" : ", ") + k;
                    ImGui::TextUnformatted(keys.empty() ? "-" : keys.c_str());
                }
            }
            ImGui::EndTable();
        }
        ImGui::Separator();
        ImGui::TextUnformatted("Alt+Enter fullscreen   Tab / Enter: menu focus");
        ImGui::TextUnformatted("Gamepad: left stick steer, RT gas, LT brake, A horn, X engine, B camera,");
        ImGui::TextUnformatted("Y brake, d-pad forward / reverse / seat belt / announcement, LB / RB indicators,");
        ImGui::TextUnformatted("Back control scheme, Start pause; in menus d-pad moves, A presses");
        const std::string where = "Keys are read from " + input_bindings::file_in(opt_.data_dir).string();
        ImGui::TextUnformatted(where.c_str());
        if (!bindings_message_.empty()) ImGui::TextColored(ImVec4(1, 0.5f, 0.4f, 1), "%s", bindings_message_.c_str());
        ImGui::End();
        ImGui::PopFont();
    }
    settings_->draw(rt, *input_, captions_on(), font_, s);
}

void client::draw_attract_note(glm::vec2 screen) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float s = ui_scale(screen);
    const char* note = "DEMO  -  press any key to play";
    const float size = 30 * s;
    const ImVec2 ext = font_->CalcTextSizeA(size, FLT_MAX, 0, note);
    const ImVec2 at(screen.x * 0.5f - ext.x * 0.5f, 150 * s);  // under the mirror, clear of the controls
    dl->AddRectFilled(ImVec2(at.x - 16 * s, at.y - 8 * s), ImVec2(at.x + ext.x + 16 * s, at.y + ext.y + 8 * s),
                      IM_COL32(0, 0, 0, 160), 8 * s);
    dl->AddText(font_, size, at, IM_COL32(255, 215, 60, 255), note);
}

void client::draw(engine::runtime& rt, double real_dt, bool present) {
    const glm::ivec2 px = drawable_size();
    const glm::vec2 screen = window_size();
    if (capture_) {
        ensure_capture(px);
        glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    }
    const auto t0 = std::chrono::steady_clock::now();
    renderer_->draw(rt, px.x, px.y);
    if (capture_) glBindFramebuffer(GL_FRAMEBUFFER, capture_fbo_);
    if (timing_.finish) glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    timing_.scene += std::chrono::duration<double>(t1 - t0).count();

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(px.x / screen.x, px.y / screen.y);
    ImGui::NewFrame();
    pointer_input p;
    if (pointer_override_) p = *pointer_override_;
    else if (!ImGui::IsMousePosValid(&io.MousePos)) p = {{-1, -1}, false};
    else p = {{io.MousePos.x, io.MousePos.y}, io.MouseDown[0] && !((help_ || settings_->captures_pointer()) && io.WantCaptureMouse)};
    pointer_ = p;
    draw_overlays(rt, screen, p, real_dt);
    ImGui::Render();
    glViewport(0, 0, px.x, px.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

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
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opt_.process_start).count();
            std::cout << "first frame after " << ms << " ms\n";
        }
    }
}

void client::draw_run(engine::runtime& rt, double real_dt) {
    capture_ = true;
    draw(rt, real_dt, false);
}

frame_pixels client::last_frame() {
    if (capture_fbo_) glBindFramebuffer(GL_READ_FRAMEBUFFER, capture_fbo_);
    const glm::ivec2 size = capture_fbo_ ? capture_size_ : drawable_size();
    frame_pixels f = read_framebuffer(size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return f;
}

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

bool client::step(double real_dt) {
    engine::runtime& rt = *rt_;
    client_requests req;
    bool take_over = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) quit_ = true;
        if (tour_) {
            // The demo goes on unattended, with or without the focus; the press that
            // ends it does nothing else.
            take_over = take_over || player_presses(e);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input_->release_all(rt);
            ui_->release(rt);
            input_router::pause_level(rt);
        }
        if (settings_->handle(e, rt, *input_)) continue;
        input_->handle(e, rt, req);
    }
    if (take_over && !quit_) {
        attract_over_ = true;
        std::string err;
        if (!start_run(err)) {
            std::cerr << "heavyroute: " << err << "\n";
            return false;
        }
        return true;
    }
    if (req.toggle_fullscreen) toggle_fullscreen();
    if (req.toggle_help) help_ = !help_;
    if (req.toggle_captions) platform::captions_switch::choose(rt, !captions_on());
    for (auto* sw : rt.find_all<platform::captions_switch>()) sw->sound_output = sound_heard();
    settings_->apply(rt, *input_, *minimap_, audio_.get());
    // The settings panel's choice, unless the command line made one for this run.
    if (!opt_.quality && !picker_ && !settings_->file().empty())
        if (render_quality q; parse_quality(settings_->settings().quality, q)) renderer_->set_quality(q);
    // The scheme controls follow the pointer as the last frame's UI saw it.
    input_->apply(rt, *ui_, pointer_, window_size(), real_dt);
    const auto t0 = std::chrono::steady_clock::now();
    if (tour_) tour_->frame();
    rt.frame(real_dt);
    dev_->advance(real_dt);
    audio_->update(rt);
    const auto t1 = std::chrono::steady_clock::now();
    const double drawn_before = timing_.scene + timing_.ui;
    draw(rt, real_dt, true);
    const auto t2 = std::chrono::steady_clock::now();
    timing_.game += std::chrono::duration<double>(t1 - t0).count();
    timing_.draw += std::chrono::duration<double>(t2 - t1).count();
    if (picker_) time_for_quality(std::chrono::duration<double>(t1 - t0).count() + timing_.scene + timing_.ui - drawn_before);
    if (req.screenshot) save_screenshot(screenshot_name(opt_.data_dir));
    return !quit_ && !dev_->quit_requested();
}

int client::play() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (int n = 0; opt_.frames <= 0 || n < opt_.frames; ++n) {
        const auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (opt_.fixed_dt > 0) dt = opt_.fixed_dt;
        if (!step(dt)) break;
        if (!rt_->last_error().empty()) {
            std::cerr << "heavyroute: " << rt_->last_error() << "\n";
            return 1;
        }
        // A cap for when vsync is off or not honoured (some drivers return at once).
        if (opt_.frame_cap > 0 && opt_.fixed_dt <= 0) {
            const auto goal = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / opt_.frame_cap));
            if (clock::now() < goal) std::this_thread::sleep_until(goal);
        }
    }
    if (!opt_.screenshot.empty() && !save_screenshot(opt_.screenshot)) return 1;
    return 0;
}

int client::bench(int frames) {
    // Pick mode, first level, the bus: straight into the driving scene.
    headless::choose_pick_level_one();
    const auto& scenes = rt_->build_list();
    // Figures of any other scene would be passed off as the drive's.
    if (std::find(scenes.begin(), scenes.end(), "gameplay") == scenes.end()) {
        std::cerr << "heavyroute: --bench-frames: no \"gameplay\" scene in the build list\n";
        return 1;
    }
    rt_->load_scene("gameplay");
    const double dt = 1.0 / 60.0;
    frame_stats stats;
    using clock = std::chrono::steady_clock;
    timing_.finish = std::getenv("HEAVYROUTE_BENCH_PARTS") != nullptr;
    double cpu_start = cpu_seconds();
    for (int n = 0; n < frames + 60; ++n) {
        if (n == 5) input_router::press_bound(*rt_, "startbus");
        for (auto* v : rt_->find_all<platform::vehicle_controller>())
            if (v->active_and_enabled()) {
                v->throttle = n > 150 ? 0.7f : 0.0f;
                v->steer = 0.25f * float(std::sin(n * 0.01));
                if (n > 150) v->engine_running = true;
            }
        const auto t0 = clock::now();
        if (!step(dt)) break;
        glFinish();
        if (!rt_->last_error().empty() || rt_->active_scene() != "gameplay") {
            const std::string why = rt_->last_error().empty() ? "the \"gameplay\" scene was left" : rt_->last_error();
            std::cerr << "heavyroute: --bench-frames: " << why << "\n";
            return 1;
        }
        if (n >= 60) stats.add(std::chrono::duration<double>(clock::now() - t0).count());
        if (n == 59) {
            timing_ = {timing_.finish};
            cpu_start = cpu_seconds();
        }
    }
    if (timing_.finish && stats.count())
        std::printf("bench parts, mean ms a frame: game %.2f, draw %.2f (scene %.2f, ui %.2f, present %.2f)\n",
                    timing_.game * 1000 / stats.count(), timing_.draw * 1000 / stats.count(), timing_.scene * 1000 / stats.count(),
                    timing_.ui * 1000 / stats.count(), timing_.swap * 1000 / stats.count());
    float kmh = 0.0f;
    for (auto* v : rt_->find_all<platform::vehicle_controller>())
        if (v->active_and_enabled()) kmh = v->speed_kmh();
    std::printf("bench renderer: %s; vehicle at %.0f km/h at the end; CPU %.2f ms a frame over all threads\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kmh,
                stats.count() ? (cpu_seconds() - cpu_start) * 1000 / double(stats.count()) : 0.0);
    std::printf("bench: %zu frames at %dx%d in scene '%s': median %.2f ms, 99th percentile %.2f ms, %d draws; peak memory %ld MB\n",
                stats.count(), drawable_size().x, drawable_size().y, rt_->active_scene().c_str(), stats.median() * 1000,
                stats.percentile(0.99) * 1000, renderer_->stats().draws, peak_rss_kb() / 1024);
    if (!opt_.screenshot.empty() && !save_screenshot(opt_.screenshot)) return 1;
    return 0;
}

int run_client(const client_options& o) {
    client c(o);
    std::string err;
    if (!c.open(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    if (!c.start_run(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    return c.play();
}

int run_bench(const client_options& o, int frames) {
    client_options b = o;
    b.vsync = false;
    b.frame_cap = 0;
    client c(b);
    std::string err;
    if (!c.open(err) || !c.start_run(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    return c.bench(frames);
}

int run_scenarios_with_pictures(const std::vector<std::string>& files, const client_options& o, bool verbose) {
    client_options h = o;
    h.hidden = true;
    h.sound = false;
    client c(h);
    std::string err;
    if (!c.open(err)) {
        std::cerr << "heavyroute: " << err << "\n";
        return 1;
    }
    int runs = 0;
    bool drawn = false;
    auto picture_name = [&](int n) {
        if (n <= 1) return o.screenshot;
        std::filesystem::path p = o.screenshot;
        return p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string());
    };
    auto flush = [&] {
        if (drawn) c.save_screenshot(picture_name(runs));
        drawn = false;
    };
    headless::add_run_installer([&](engine::runtime& rt) {
        flush();
        ++runs;
        rt.on_frame_end([&c, &rt, &drawn](double dt) {
            c.draw_run(rt, dt);
            drawn = true;
        });
    });
    const int code = headless::run_scenarios(files, o.assets_dir, verbose);
    flush();
    return code;
}

}  // namespace desktop
