// The Node build runs the game headless only: the entry points of the window client answer
// that there is no window here, so main() stays the one command line of every build.
#include <iostream>

#include "app/desktop/client.h"
#include "app/desktop/message_box.h"

namespace desktop {

namespace {
int no_window() {
    std::cerr << "heavyroute: this build runs headless only (--scenario, --autoplay, --monkey, "
                 "--time-to-first-step); play in the browser build\n";
    return 2;
}
}  // namespace

int run_client(const client_options&) { return no_window(); }
int run_bench(const client_options&, int) { return no_window(); }
void show_error_box(const std::string& text) { std::cerr << "heavyroute: " << text << "\n"; }
int run_scenarios_with_pictures(const std::vector<std::string>&, const client_options&, bool) { return no_window(); }

}  // namespace desktop
