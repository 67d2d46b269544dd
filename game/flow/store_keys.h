// Every key the game keeps in the settings store, in one place. The values are the
// player's saved game: a key is never renamed, or the player loses what it held.
#pragma once

namespace store_keys {

// Progress. Each of these only grows, except the coins, which a purchase or a toll spends.
inline constexpr const char* first_run_granted = "c";  // 1 once the first-run coins were given
inline constexpr const char* coins = "coins";
inline constexpr const char* second_vehicle = "cars";     // owned when above 0
inline constexpr const char* third_vehicle = "carss";     // owned when above 0
inline constexpr const char* pick_levels = "levels";      // the highest pick level opened
inline constexpr const char* parking_levels = "levelss";  // the highest parking level opened

// The opened-levels key of a mode: 1 pick, 2 parking.
constexpr const char* opened_levels(int mode) { return mode == 1 ? pick_levels : parking_levels; }

// The cab toggles, each written 0 at the start of every level.
inline constexpr const char* cab_engine = "Control";
inline constexpr const char* cab_scheme = "Controled";
inline constexpr const char* cab_headlights = "Controlhead";
inline constexpr const char* cab_mirror = "Controlmirror";
inline constexpr const char* cab_left_indicator = "Controlleft";
inline constexpr const char* cab_right_indicator = "Controlright";
inline constexpr const char* cab_camera = "Controlcam";

// The player's choice of captions: 0 never chosen, 1 on, 2 off.
inline constexpr const char* captions = "captions";

}  // namespace store_keys
