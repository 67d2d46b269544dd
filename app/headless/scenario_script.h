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

// Reads every line of `in`. Lines outside tables come through as they stand, so a
// command is checked only when it runs, as before tables existed.
std::vector<script_line> read_script(std::istream& in);

}  // namespace headless
