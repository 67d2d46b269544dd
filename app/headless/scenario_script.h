// A scenario file read into the lines it runs, with its tables written out: a table's
// lines between `each` and `end` once per row, each row's values put in place of the
// column names in braces. The language of tables is in README.md ("Tables").
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "app/headless/scenario.h"

namespace headless {

struct script_line {
    int line = 0;          // in the file
    int row_line = 0;      // the line of the table row it was written out for; 0 outside tables
    std::string text;      // the line, with the row's values in place
    bool new_run = false;  // instead of a line: start over as at the top of a file of its own
};

// A table that cannot be written out as it stands; `line` is where.
struct script_error : scenario_error {
    script_error(int at, const std::string& what) : scenario_error(what), line(at) {}
    int line;
};

// Writes out the lines of a file (`lines[0]` is line 1). Lines outside tables come
// through as they stand, so a command is checked only when it runs, as before tables
// existed. A table that would bring the lines past `max_written_lines` is refused: rows
// times a body grow fast.
constexpr std::size_t max_written_lines = 1u << 20;
std::vector<script_line> read_script(const std::vector<std::string>& lines);
// The same for every line of `in`.
std::vector<script_line> read_script(std::istream& in);

}  // namespace headless
