// The picture's two presets and their names, as settings.json and --quality write them.
// No GL here: the Node build, which has no renderer, reads --quality with these too.
#pragma once

#include <string>

namespace desktop {

enum class render_quality { low, high };
const char* quality_name(render_quality q);
// "low" or "high"; false for anything else.
bool parse_quality(const std::string& text, render_quality& out);

}  // namespace desktop
