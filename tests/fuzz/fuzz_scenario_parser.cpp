// Feeds bytes to the scenario reader, line by line as a scenario file is read: words,
// the command lookup and the argument count. No command runs. Anything but a
// scenario_error escaping is a fault.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/headless/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        try {
            const headless::command_spec* c = headless::parse_line(line, args);
            if (c && (args.size() < c->min_args || args.size() > c->max_args)) std::abort();
            for (auto& a : args) (void)headless::unquote(a);
        } catch (const headless::scenario_error&) {
        }
    }
    return 0;
}
