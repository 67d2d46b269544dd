// The page's services, in JavaScript.
#include "app/web/page.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Local storage is shared by all pages of one origin, so the prefix keeps the game's keys apart:
// "store.json" is stored as "heavyroute/store.json".
const char* const prefix = "heavyroute/";

// clang-format off
EM_JS(char*, js_storage_get, (const char* key), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(key));
        // A missing key gives a null pointer and a stored empty text an allocated empty string, so
        // storage_get() can tell them apart. The copy is on the C heap and take() frees it.
        return v === null ? 0 : allocateUTF8(v);
    } catch (e) { return 0; }
});
// setItem() throws when the quota is full or storage is denied; the exception becomes a 0 here and
// false in storage_set().
EM_JS(int, js_storage_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
EM_JS(void, js_storage_remove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// One string crosses to C++, so the names are joined with newlines and storage_keys() splits them
// again.
EM_JS(char*, js_storage_keys, (const char* prefix), {
    const p = UTF8ToString(prefix), out = [];
    try {
        for (let i = 0; i < window.localStorage.length; ++i) {
            const k = window.localStorage.key(i);
            if (k.startsWith(p)) out.push(k.substring(p.length));
        }
    } catch (e) {}
    return allocateUTF8(out.join("\n"));
});
// Relative addresses fail to parse, and schemes other than http and https are turned away. The 1
// means the address was accepted: under noopener window.open() returns null, which says nothing
// about the tab.
EM_JS(int, js_open_tab, (const char* url), {
    let u;
    try { u = new URL(UTF8ToString(url)); } catch (e) { return 0; }
    if (u.protocol !== "http:" && u.protocol !== "https:") return 0;
    window.open(u.href, "_blank", "noopener,noreferrer");
    return 1;
});
EM_JS(void, js_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(void, js_resume_audio, (), {
    if (typeof AL !== "undefined" && AL.currentCtx && AL.currentCtx.audioCtx && AL.currentCtx.audioCtx.state !== "running")
        AL.currentCtx.audioCtx.resume();
});
// The older window.orientation can be negative: -90 becomes (-90 + 360) % 360 = 270.
EM_JS(int, js_screen_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
    return typeof window.orientation === "number" ? (window.orientation + 360) % 360 : 0;
});
EM_JS(void, js_report, (const char* scene, int frames), {
    Module.hrScene = UTF8ToString(scene);
    Module.hrFrames = frames;
    if (frames === 1 && Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

std::string take(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

}  // namespace

namespace web {

std::optional<std::string> storage_get(const std::string& key) {
    char* v = js_storage_get((prefix + key).c_str());
    if (!v) return std::nullopt;
    return take(v);
}

bool storage_set(const std::string& key, const std::string& value) {
    return js_storage_set((prefix + key).c_str(), value.c_str()) != 0;
}

void storage_remove(const std::string& key) { js_storage_remove((prefix + key).c_str()); }

std::vector<std::string> storage_keys() {
    const std::string all = take(js_storage_keys(prefix));
    std::vector<std::string> out;
    std::size_t at = 0;
    // A list of "a", newline, "b" gives "a" with `at` moving to 2, then "b" with no newline left,
    // which ends the loop; an empty list skips it.
    while (at < all.size()) {
        const std::size_t end = all.find('\n', at);
        out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

bool open_tab(const std::string& url) { return js_open_tab(url.c_str()) != 0; }
void vibrate(int ms) { js_vibrate(ms); }
void resume_audio() { js_resume_audio(); }
int screen_angle() { return js_screen_angle(); }
void report(const std::string& scene, long frames) { js_report(scene.c_str(), int(frames)); }

}  // namespace web
