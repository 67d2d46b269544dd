// The dashboard gear display and button: shows D, N or R following the vehicle.
#pragma once

#include <optional>

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/vehicle_controller.h"

namespace platform {

class gear_button : public engine::component {
public:
    static constexpr int drive = 0;
    static constexpr int neutral = 1;
    static constexpr int reverse = 2;

    vehicle_controller* vehicle = nullptr;

    // Reverse while the vehicle moves backward or is about to (reverse allowed and the
    // brake held at a standstill); otherwise neutral with the engine off, drive with it on.
    int gear_position() const;

    void pin(std::optional<int> position) { pinned_ = position; }
    std::optional<int> pinned() const { return pinned_; }

    static void describe(engine::type_builder<gear_button>& t);

private:
    std::optional<int> pinned_;
};

}  // namespace platform
