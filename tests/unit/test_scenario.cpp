// The scenario runner as a program: its closing line, its FILE:LINE messages and its
// exit code, and the word splitting of its lines.
#include "app/headless/scenario.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs the built program through the shell on scenario files and compares its exit code and its
// text with what is expected, then calls the word splitter and the line reader directly. The
// scenario_runner tests go through run(), which hands back both results in one run_result. The
// scenario_words tests need no process and cover what happens to a line before a command runs.
struct run_result {
    int exit_code;
    std::string output;
};

run_result run(const std::string& files) {
    // The list is pasted in as it stands, so one string can name several files with a space
    // between them. popen reads standard output alone, and 2>&1 brings the error messages into the
    // same text.
    const std::string cmd = std::string(HR_HEAVYROUTE_EXE) + " --assets " HR_TEST_DATA "/engine_assets --scenario " + files + " 2>&1";
    // The -1 stays when the shell cannot be started, so that case matches neither 0 nor 1 in the
    // tests.
    run_result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    // pclose returns a wait status, not the exit code. WEXITSTATUS has a meaning only after a
    // normal exit, so an end by signal reads as -1.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(scenario_runner, a_passing_file_ends_with_the_count_and_exit_zero) {
    auto r = run(HR_TEST_DATA "/scenarios/passes.scn");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "1 passed, 0 failed\n");
}

TEST(scenario_runner, a_failed_expectation_names_file_and_line) {
    const std::string f = HR_TEST_DATA "/scenarios/fails_on_line_5.scn";
    auto r = run(HR_TEST_DATA "/scenarios/passes.scn " + f);
    EXPECT_EQ(r.exit_code, 1);
    // The passing file runs first, so the closing line has to count one of each, and one failure
    // is enough for exit code 1.
    EXPECT_EQ(r.output, f + ":5: expected /Canvas/Title text \"something else\", got \"heavyroute\"\n1 passed, 1 failed\n");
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

TEST(scenario_words, quoted_text_is_one_word_and_comments_end_the_line) {
    // The words are expect, text, /A and the quoted text, which makes four. The last keeps its
    // quotes and backslashes until unquote, and that is how is_quoted can still tell it from a
    // bare word.
    auto w = headless::split_words(R"(expect text /A "two words \"q\"" # comment)");
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(headless::unquote(w[3]), "two words \"q\"");
    EXPECT_TRUE(headless::is_quoted(w[3]));
    EXPECT_FALSE(headless::is_quoted(w[2]));
    EXPECT_THROW(headless::split_words("expect text /A \"open"), headless::scenario_error);
    EXPECT_TRUE(headless::split_words("   # only a comment").empty());
}

}  // namespace

// The reading of a line that the runner (and the fuzzer) does before anything runs.
TEST(scenario_words, a_line_is_read_into_its_command_and_checked_arguments) {
    struct row {
        std::string_view line;
        const char* command;  // nullptr: a blank line; "!": refused
        std::size_t args;
    };
    const row rows[] = {
        {"", nullptr, 0},
        {"   # just a note", nullptr, 0},
        {"press /Canvas/Play", "press", 1},
        {"press", "!", 0},                      // too few arguments
        {"press /A /B", "!", 0},                // too many
        {"start \"main menu\"", "start", 1},
        {"no_such_command 1", "!", 0},
        {"\"press\" /A", "!", 0},               // a quoted word is text, never a command
        {"press \"/A", "!", 0},                 // unterminated quote
        {std::string_view("press \0/A", 9), "press", 1},  // a stray NUL is part of a word
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.line));
        std::vector<std::string> args;
        if (r.command && std::string(r.command) == "!") {
            EXPECT_THROW(headless::parse_line(r.line, args), headless::scenario_error);
            continue;
        }
        // There are three outcomes: the command's entry, null for a blank or comment line, and an
        // exception for a refused line, which is handled above.
        const headless::command_spec* c = headless::parse_line(r.line, args);
        if (!r.command) {
            EXPECT_EQ(c, nullptr);
            EXPECT_TRUE(args.empty());
        } else {
            // This one must stop the test, because the next line reads through the pointer.
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->name, r.command);
            EXPECT_EQ(args.size(), r.args);
        }
    }
}
