// Feeds bytes to the key-bindings reader as the controls file's text. It must never
// fail; a text it accepts must come back unchanged through writing and reading again,
// and a text it refuses leaves the default keys.
#include <cstdlib>
#include <string>

#include "app/desktop/input_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Stands in for SDL's key names: short printable words.
    auto key_known = [](const std::string& k) {
        if (k.empty() || k.size() > 16) return false;
        for (unsigned char c : k)
            if (c < 0x20 || c > 0x7e) return false;
        return true;
    };
    desktop::input_bindings b;
    std::string error;
    if (b.from_text(text, key_known, error)) {
        desktop::input_bindings again;
        std::string error2;
        if (!again.from_text(b.to_text(), key_known, error2) || !(again == b)) std::abort();
    } else {
        if (error.empty() || !(b == desktop::input_bindings())) std::abort();
    }
    for (auto& i : desktop::all_actions()) (void)b.actions_for(i.defaults.empty() ? "" : i.defaults.front());
    return 0;
}
