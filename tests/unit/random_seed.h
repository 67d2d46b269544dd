// The seed of a test that draws random numbers: a fixed one unless HR_<NAME>_SEED names
// another, printed when the test starts, so that a failing run can be run again as it was.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

namespace test {

struct random_seed {
    unsigned value;
    std::string replay;  // "seed N (HR_NAME_SEED=N replays it)", for SCOPED_TRACE
};

// `name` is the middle of the variable's name: "STORE_KILL" reads HR_STORE_KILL_SEED.
inline random_seed seed_from_env(const std::string& name, unsigned fallback = 1) {
    const std::string var = "HR_" + name + "_SEED";
    unsigned seed = fallback;
    if (const char* text = std::getenv(var.c_str()); text && *text) {
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(text, &end, 10);
        if (*end || errno || text[0] == '-' || v > 0xffffffffUL)
            ADD_FAILURE() << var << "='" << text << "' is not a whole number below 2^32; seed " << fallback << " used";
        else
            seed = static_cast<unsigned>(v);
    }
    const std::string shown = std::to_string(seed);
    // Printed at once: a test that a child process or a signal ends still shows it.
    std::cout << "[   seed   ] " << shown << " (" << var << "=" << shown << " runs it again)" << std::endl;
    return {seed, "seed " + shown + " (" + var + "=" + shown + " replays it)"};
}

}  // namespace test
