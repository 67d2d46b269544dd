// The level controller.
#include "game/level/gameplay.h"

void gameplay::describe(engine::type_builder<gameplay>& t) { t.static_field("ad_count", &gameplay::ad_count); }

HR_COMPONENT(gameplay)
