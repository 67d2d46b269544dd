// Vibration feedback in named patterns: a heavy impact for crashes, a short selection
// tick for rumble strips. The desktop client turns plays into controller rumble; the
// counts are what tests and the scenario runner read.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace platform {

class haptics_player : public engine::component {
public:
    bool haptics_enabled = true;  // the player's setting; off plays nothing

    void play_heavy_impact();
    void play_selection();

    int heavy_impacts() const { return heavy_; }
    int selections() const { return selections_; }
    // "heavy" or "selection", empty before the first play.
    const std::string& last_pattern() const { return last_; }
    double last_played_at() const { return last_at_; }  // real time of the run

    static void describe(engine::type_builder<haptics_player>& t);

private:
    void played(const char* pattern);
    int heavy_ = 0;
    int selections_ = 0;
    std::string last_;
    double last_at_ = 0.0;
};

}  // namespace platform
