// The presets' names.
#include "app/desktop/render_quality.h"

namespace desktop {

// Maps the presets to and from their names; parsing is case-sensitive and leaves `out` untouched
// when the text matches neither.
const char* quality_name(render_quality q) { return q == render_quality::low ? "low" : "high"; }

bool parse_quality(const std::string& text, render_quality& out) {
    if (text == "low")
        out = render_quality::low;
    else if (text == "high")
        out = render_quality::high;
    else
        return false;
    return true;
}

}  // namespace desktop
