// `heavyroute --handling`: how each of the three vehicles drives, measured headless on
// the real driving scene's vehicle with the real physics, on a flat pad away from the
// town. A benchmark for tuning, printed as a table with each figure's goal beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace headless {

struct handling_figures {
    int vehicle = 0;             // forbus 1..3
    float mass = 0;              // kg
    float turning_circle = 0;    // m, kerb to kerb, full lock at a crawl
    float yaw_rate[3][2] = {};   // deg/s at 10, 30, 50 km/h after 1 s and 3 s of full key steering
    float lateral_g[3][2] = {};  // g, the same moments
    float max_roll = 0;          // degrees, the most the body leaned in those turns
    float zero_to_50 = 0;        // s; 0 when 50 km/h was not reached within a minute
    float stop_from_50 = 0;      // m at full brake
    float reverse_after_3s = 0;  // km/h, the accelerate key held in REV
    float reverse_top = 0;       // km/h
};

inline constexpr float handling_speeds[3] = {10.0f, 30.0f, 50.0f};

// Drives vehicle 1..3; throws scenario_error when the driving scene does not load.
handling_figures measure_handling(const std::filesystem::path& assets_dir, int vehicle, bool verbose);

// The table of all three vehicles, with the goals; returns the process exit code (0, or
// 1 with a message when the scene cannot be driven).
int run_handling(const std::filesystem::path& assets_dir, bool verbose);

}  // namespace headless
