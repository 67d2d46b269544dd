// Feeds bytes to the scenario reader as a scenario file is read: its tables written out,
// then line by line the words, the command lookup and the argument count. No command
// runs. Anything but a scenario_error escaping is a fault.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/scenario.h"
#include "app/headless/scenario_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<headless::script_line> script;
    try {
        script = headless::read_script(in);
    } catch (const headless::scenario_error&) {
        return 0;
    }
    std::vector<std::string> args;
    for (const auto& l : script) {
        if (l.new_run) continue;
        try {
            const headless::command_spec* c = headless::parse_line(l.text, args);
            if (c && (args.size() < c->min_args || args.size() > c->max_args)) std::abort();
            for (auto& a : args) (void)headless::unquote(a);
        } catch (const headless::scenario_error&) {
        }
    }
    return 0;
}
