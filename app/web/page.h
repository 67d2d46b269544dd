// What the web front end asks of the page around it: the browser's local storage, a new
// tab for a web link, vibration, the Web Audio unlock, the screen's orientation.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace web {

// localStorage, under keys of the game's own prefix. Each set is one atomic write.
std::optional<std::string> storage_get(const std::string& key);
bool storage_set(const std::string& key, const std::string& value);
void storage_remove(const std::string& key);
std::vector<std::string> storage_keys();  // the game's keys, without the prefix

// Opens an http(s) address in a new tab without handing it this page (noopener).
bool open_tab(const std::string& url);
void vibrate(int ms);
// Resumes the audio context; browsers only allow it inside a touch, click or key press.
void resume_audio();
// The screen's rotation from its natural orientation, in degrees (0, 90, 180, 270).
int screen_angle();

// What the page shows the test and the player about the run (the active scene, frames).
void report(const std::string& scene, long frames);

}  // namespace web
