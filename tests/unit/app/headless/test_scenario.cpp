// The scenario runner as a program: its closing line, its FILE:LINE messages and its
// exit code, and the word splitting of its lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless/scenario.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// The files' names hold no spaces.
program::outcome run(const std::string& files) {
    // The fixed flags go first and the files last, since --scenario takes one or more file names
    // after it. Passing several names in one string therefore runs them in a single process with a
    // single closing count.
    std::vector<std::string> args = {"--assets", HR_TEST_DATA "/engine_assets", "--scenario"};
    for (auto& f : program::words(files)) args.push_back(f);
    return program::run(args);
}

TEST(scenario_runner, a_passing_file_ends_with_the_count_and_exit_zero) {
    auto r = run(HR_TEST_DATA "/scenarios/passes.scn");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The whole output is compared, so a passing run may print nothing besides its count.
    EXPECT_EQ(r.output, "1 passed, 0 failed\n");
}

TEST(scenario_runner, a_failed_expectation_names_file_and_line) {
    const std::string f = HR_TEST_DATA "/scenarios/fails_on_line_5.scn";
    // The passing file runs first: its success must still be counted, giving 1 passed and 1
    // failed, and must not turn the exit code back to 0.
    auto r = run(HR_TEST_DATA "/scenarios/passes.scn " + f);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output,
              f + ":5: expected /Canvas/Title text \"something else\", got \"heavyroute\"\n1 passed, 1 failed\n");
}

TEST(scenario_runner, a_failure_in_a_table_names_the_line_and_the_row) {
    const std::string f = HR_TEST_DATA "/scenarios/table_fails_in_second_row.scn";
    auto r = run(f);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, f + ":8: expected /Canvas/Title text \"something else\", got \"heavyroute\" (row at line 5)\n"
                            "0 passed, 1 failed\n");
}

TEST(scenario_runner, a_malformed_line_is_an_error_with_its_line_number) {
    const std::string f = HR_TEST_DATA "/scenarios/malformed_line_3.scn";
    auto r = run(f);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(f + ":3: error: unknown command"), std::string::npos) << r.output;
}

// What is not a scenario file, or not one the runner could read to its end, fails with
// the reason and exit code 1 instead of passing with nothing run.
TEST(scenario_runner, what_it_cannot_read_through_fails_instead_of_passing) {
    namespace fs = std::filesystem;
    const support::temp_folder dir_temp{"hr-scenario-input"};
    const fs::path dir = dir_temp.path();
    // Creates the file while the case table is being built and returns its full path, so each row
    // has its input on disk before the loop starts. Binary mode keeps the byte counts of the
    // line-length rows exact.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    // Opening a pipe for reading waits until something opens it for writing, and nothing here
    // does. The runner has to look at the file's type before opening it, or this row would hang.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // 11 characters of command and comment start plus 20000 make 20011 bytes before the newline,
    // past the 16384 limit. The excess sits in a comment, which shows that the limit counts the
    // raw line.
    const std::string long_line = "frames 1 # " + std::string(20000, 'x') + "\n";
    const struct {
        std::string file;
        std::string message;  // "" when the file passes
    } cases[] = {
        {dir.string(), dir.string() + ": not a regular file (a folder)"},
        {"/dev/null", "/dev/null: not a regular file (a character device)"},
        {"/dev/zero", "/dev/zero: not a regular file (a character device)"},
        {(dir / "pipe").string(), (dir / "pipe").string() + ": not a regular file (a pipe)"},
        {(dir / "missing.scn").string(),
         (dir / "missing.scn").string() + ": cannot be opened: No such file or directory"},
        {write("empty.scn", ""), (dir / "empty.scn").string() + ": no command in the file, so nothing was tested"},
        {write("comments.scn", "# only a comment\n\n   \n"),
         (dir / "comments.scn").string() + ": no command in the file, so nothing was tested"},
        {write("long.scn", "start\n" + long_line + "expect scene nowhere\n"),
         (dir / "long.scn").string() + ":2: error: line longer than 16384 bytes"},
        {write("at_limit.scn", "start\nframes 1 #" + std::string(16384 - 10, 'x') + "\n"), ""},
        {write("no_newline.scn", "start\nframes 1"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = run(c.file);
        if (c.message.empty()) {
            EXPECT_EQ(r.exit_code, 0) << r.output.substr(0, 300);
            EXPECT_EQ(r.output, "1 passed, 0 failed\n");
        } else {
            EXPECT_EQ(r.exit_code, 1);
            // Exact equality also proves that the reason is given once and that the unreadable
            // file counts as one failure.
            EXPECT_EQ(r.output, c.message + "\n0 passed, 1 failed\n");
        }
    }
}

TEST(scenario_words, quoted_text_is_one_word_and_comments_end_the_line) {
    auto w = headless::split_words(R"(expect text /A "two words \"q\"" # comment)");
    // The four words are expect, text, /A and the quoted text; the comment adds none.
    ASSERT_EQ(w.size(), 4u);
    // Splitting leaves the quotes and backslashes on the word, and unquote takes them off. That is
    // how is_quoted can still tell text from a bare word afterwards.
    EXPECT_EQ(headless::unquote(w[3]), "two words \"q\"");
    EXPECT_TRUE(headless::is_quoted(w[3]));
    EXPECT_FALSE(headless::is_quoted(w[2]));
    EXPECT_THROW(headless::split_words("expect text /A \"open"), headless::scenario_error);
    EXPECT_TRUE(headless::split_words("   # only a comment").empty());
}

}  // namespace

// The reading of a line that the runner (and the fuzzer) does before anything runs.
TEST(scenario_words, a_line_is_read_into_its_command_and_checked_arguments) {
    // The line is a string_view so that a row can carry a NUL byte with an explicit length.
    struct row {
        std::string_view line;
        const char* command;  // nullptr: a blank line; "!": refused
        std::size_t args;
    };
    // In the NUL row the length 9 covers "press ", the NUL and "/A". Without it the view would end
    // after the space, leaving press with no argument, which is refused like the bare "press" row.
    const row rows[] = {
        {"", nullptr, 0},
        {"   # just a note", nullptr, 0},
        {"press /Canvas/Play", "press", 1},
        {"press", "!", 0},        // too few arguments
        {"press /A /B", "!", 0},  // too many
        {"start \"main menu\"", "start", 1},
        {"no_such_command 1", "!", 0},
        {"\"press\" /A", "!", 0},                         // a quoted word is text, never a command
        {"press \"/A", "!", 0},                           // unterminated quote
        {std::string_view("press \0/A", 9), "press", 1},  // a stray NUL is part of a word
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.line));
        std::vector<std::string> args;
        // The null test must come first, because building a std::string from a null pointer is
        // undefined.
        if (r.command && std::string(r.command) == "!") {
            EXPECT_THROW(headless::parse_line(r.line, args), headless::scenario_error);
            continue;
        }
        const headless::command_spec* c = headless::parse_line(r.line, args);
        if (!r.command) {
            // A blank or comment line gives null without throwing, so a caller can tell "nothing
            // to run" from a refused line and simply skip it.
            EXPECT_EQ(c, nullptr);
            EXPECT_TRUE(args.empty());
        } else {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->name, r.command);
            // The command word itself is not among the arguments: "press /Canvas/Play" leaves one.
            EXPECT_EQ(args.size(), r.args);
        }
    }
}
