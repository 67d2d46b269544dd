// Tables of scenario files written out into the lines they run: values in place of the
// column names, a new run before each row of `each run`, and the tables refused with
// the line that is wrong.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/headless/scenario_script.h"

namespace {

// Each line written out as "LINE:TEXT", or "LINE:TEXT@ROW" for a line of a table row, or
// "new run@ROW" for a fresh start.
std::vector<std::string> written(const std::string& file) {
    std::istringstream in(file);
    std::vector<std::string> out;
    for (const auto& l : headless::read_script(in)) {
        // A row_line of 0 marks a line that belongs to no table row, and it gets no @ROW ending.
        const std::string row = l.row_line ? "@" + std::to_string(l.row_line) : "";
        // For a fresh start only the marker and its row are written. The one after an `each run`
        // table has no row and shows as plain "new run".
        out.push_back(l.new_run ? "new run" + row : std::to_string(l.line) + ":" + l.text + row);
    }
    return out;
}

using lines = std::vector<std::string>;

TEST(scenario_script, tables_are_written_out_row_by_row) {
    struct case_ {
        const char* name;
        std::string file;
        lines want;
    };
    const case_ cases[] = {
        {"lines outside tables come through as they stand, bad ones too",
         "start\n\n# note\nexpect \"open\nrow 1\nend\n",
         {"1:start", "2:", "3:# note", "4:expect \"open", "5:row 1", "6:end"}},
        {"each row: the body once per row, in the same run",
         "start\ntable N NAME\nrow 1 a\nrow 2 \"b c\"\neach row\nexpect field x.{NAME} {N}\nend\nframes 1\n",
         {"1:start", "6:expect field x.a 1@3", "6:expect field x.b c 2@4", "8:frames 1"}},
        {"each run: a new run before each row and after the table",
         "table N\nrow 1\n# between rows\nrow 2\neach run\nstore k {N}\nend\n",
         {"new run@2", "6:store k 1@2", "new run@4", "6:store k 2@4", "new run"}},
        {"a name used twice, braces that name nothing, and comments in the body",
         "table A\nrow x\neach row\n{A}{A} {} { A } {1A} # {A}\nend\n",
         {"4:xx {} { A } {1A} # x@2"}},
        {"an empty body writes nothing", "table A\nrow 1\neach row\nend\nstart\n", {"5:start"}},
        {"a quoted \"table\" is text, not a table", "\"table\" A\n", {"1:\"table\" A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.file), c.want);
    }
}

TEST(scenario_script, a_table_that_cannot_be_written_out_names_its_line) {
    struct case_ {
        const char* file;
        int line;
        const char* message;
    };
    // A fault is reported on the line that holds it where there is one. A table that just stops,
    // with no `each` or no `end`, is reported on the line that opened it, which is 1 in those
    // rows.
    const case_ cases[] = {
        {"table\nrow\neach row\nend\n", 1, "usage: table NAME..."},
        {"start\ntable A 2B\n", 2, "a column name is letters, digits and '_': '2B'"},
        {"table A \"B\"\n", 1, "a column name is letters, digits and '_': 'B'"},
        {"table A A\n", 1, "column 'A' named twice"},
        {"table A B\nrow 1\n", 2, "the row has 1 values for 2 columns"},
        {"table A\nrow \"say \\\"hi\\\"\"\n", 2, "a table value holds no quote, backslash, brace or '#': 'say \"hi\"'"},
        {"table A\nrow \"no #1\"\n", 2, "a table value holds no quote, backslash, brace or '#': 'no #1'"},
        {"table A\nrow {B}\n", 2, "a table value holds no quote, backslash, brace or '#': '{B}'"},
        {"table A\neach row\nend\n", 2, "the table has no row"},
        {"table A\nrow 1\nstart\n", 3, "a table holds `row` lines up to `each row` or `each run`"},
        {"table A\nrow 1\neach\nend\n", 3, "usage: each row | each run"},
        {"table A\nrow 1\neach rows\nend\n", 3, "usage: each row | each run"},
        {"table A\nrow 1\n", 1, "the table has no `each row` or `each run`"},
        {"table A\nrow 1\neach row\nstart\n", 1, "the table has no `end`"},
        {"table A\nrow 1\neach row\ntable B\nend\n", 4, "a table inside a table"},
        {"table A\nrow 1\neach row\nstart\nexpect {B}\nend\n", 5, "no column 'B' in the table of line 1"},
    };
    // A thousand rows of a thousand lines and more: a small file, a huge run.
    std::string huge = "start\ntable A\n";
    // 1100 rows times 1000 body lines would write out 1,100,000 lines from a file of 2104, so the
    // limit has to look at the product and not at the file's length.
    for (int i = 0; i < 1100; ++i) huge += "row 1\n";
    huge += "each row\n";
    for (int i = 0; i < 1000; ++i) huge += "frames {A}\n";
    huge += "end\n";
    // The number in the message is taken from the constant, so a changed limit needs no change
    // here as long as the table still exceeds it.
    const std::string too_many =
        "the table writes out more than " + std::to_string(headless::max_written_lines) + " lines";
    std::vector<case_> all(std::begin(cases), std::end(cases));
    // case_ holds bare pointers, so huge and too_many must stay alive and unchanged until the loop
    // is done. The expected line is 2 because `start` comes before the table.
    all.push_back({huge.c_str(), 2, too_many.c_str()});
    for (const auto& c : all) {
        // The huge file would fill the failure output, so the trace shows 200 characters at most.
        SCOPED_TRACE(std::string(c.file).substr(0, 200));
        std::istringstream in(c.file);
        try {
            headless::read_script(in);
            // Reached only when nothing was thrown. The failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "written out";
        } catch (const headless::script_error& e) {
            // The line number travels in the exception apart from the text, so what() is compared
            // without any "LINE:" in front.
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
