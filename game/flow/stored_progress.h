// Additions to the player's stored progress. The store file is the player's own and may
// hold any value, so an addition stops at the largest integer instead of wrapping round
// to a negative balance.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/settings_store.h"

inline void add_stored(engine::settings_store& store, std::string_view key, std::int32_t amount) {
    const std::int64_t sum = static_cast<std::int64_t>(store.read(key)) + amount;
    const std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    store.write(key, static_cast<std::int32_t>(sum < lo ? lo : sum > hi ? hi : sum));
}
