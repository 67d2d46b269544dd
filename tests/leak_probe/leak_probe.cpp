// A desktop client that opens its window, draws a frame, closes it and leaks one block of
// its own on purpose: under AddressSanitizer the leak report must name exactly that block,
// and nothing of the GL driver's.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/desktop/client.h"

namespace {

// Kept out of line so the report names it.
__attribute__((noinline)) void leak_a_block_of_our_own() {
    char* p = new char[48];
    std::memset(p, 1, 48);
    std::printf("leaked a block at %p\n", static_cast<void*>(p));
    p = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::client_options o;
    o.assets_dir = argc > 1 ? argv[1] : HR_SOURCE_ASSETS;
    o.width = 320;
    o.height = 180;
    o.sound = false;
    o.hidden = true;
    o.vsync = false;
    o.frame_cap = 0;
    {
        desktop::client c(o);
        std::string err;
        if (!c.open(err)) {
            std::fprintf(stderr, "leak_probe: %s\n", err.c_str());
            return 2;
        }
    }
    if (argc > 2 && std::string(argv[2]) == "leak") leak_a_block_of_our_own();
    return 0;
}
