// Registers the test probe component with the engine.
#include "support/engine_fixture.h"

namespace test {
HR_COMPONENT(probe)
}  // namespace test
