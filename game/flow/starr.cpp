// The start picture.
#include "game/flow/starr.h"

#include "engine/object.h"

// Hides the start picture after two seconds, in a sequence that suspends instead of holding up the
// frame.
void starr::describe(engine::type_builder<starr>& t) { t.field("start_pic", &starr::start_pic); }

void starr::start() { begin(loadstart()); }

engine::sequence starr::loadstart() {
    co_await engine::wait(2.0);
    start_pic->set_active(false);
}

HR_COMPONENT(starr)
