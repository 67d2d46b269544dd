// The settings button.
#include "platform/settings_opener.h"

namespace platform {

// Adds up the open() counts of the settings_opener components found in the runtime, 0 when there
// are none; describe registers open by name.
int settings_opener::requests_in(engine::runtime& rt) {
    int n = 0;
    for (auto* o : rt.find_all<settings_opener>()) n += o->requests();
    return n;
}

void settings_opener::describe(engine::type_builder<settings_opener>& t) { t.method("open", &settings_opener::open); }

HR_COMPONENT_AS(settings_opener, "settings_opener")

}  // namespace platform
