// One scenario line run on a context in a unit test, read by the runner's own parser, so
// that a test's lines mean what the same line means in a scenario file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless/scenario.h"

namespace support {

inline void run_line(headless::scenario_context& ctx, const std::string& line) {
    std::vector<std::string> args;
    const headless::command_spec* c = headless::parse_line(line, args);
    ASSERT_NE(c, nullptr) << line;
    c->run(ctx, args);
}

}  // namespace support
