// Short notices over the game for what the player must know and would otherwise never
// see (stderr and the log are for developers): progress that is not being saved, for as
// long as saves fail, and a screenshot that could not be written, for a few seconds.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace desktop {

class notices {
public:
    // A notice shown for `seconds` of real time.
    void show(std::string text, double seconds = 5.0);
    // The lines to show this frame: the store's failure (its reason, empty while saves
    // work) first, then the timed notices still up. Ages the timed ones by `real_dt`.
    std::vector<std::string> lines(const std::string& not_saving, double real_dt);
    void draw(ImDrawList* dl, ImFont* font, glm::vec2 screen, float scale, const std::vector<std::string>& lines) const;

private:
    struct timed {
        std::string text;
        double left;
    };
    std::vector<timed> timed_;
};

}  // namespace desktop
