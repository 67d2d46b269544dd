// The lock images of a level panel, shared by the two modes' panels (picklevellockimg,
// parkinglevelockimg), which differ only in the store key of their mode's progress:
// once, when the panel is first shown, the locks of the levels the player has opened
// are hidden.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"

class levellockimg : public engine::component {
public:
    // Entry k is the lock image of level k + 1; entry 0 (level 1) is never touched.
    std::vector<engine::object*> levels;

protected:
    explicit levellockimg(const char* progress_key) : progress_key_(progress_key) {}
    void start() override;

private:
    void unlock(std::int32_t a);

    const char* progress_key_;
};
