// The player's key bindings and their file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/desktop/input_bindings.h"
#include "support/temp_folder.h"

namespace {

// The key-name check that the tests hand to from_text and load. SDL_GetKeyFromName gives
// SDLK_UNKNOWN for a name it does not know, so a key counts as valid here just when SDL can name
// it.
bool sdl_key(const std::string& k) { return SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN; }

// Walks all_actions(), so an action added without a default key, or with a misspelt one, fails
// here by name.
TEST(input_bindings, defaults_use_real_keys_and_bind_every_action) {
    desktop::input_bindings b;
    for (auto& a : desktop::all_actions()) {
        EXPECT_FALSE(b.keys(a.id).empty()) << a.name;
        for (auto& k : b.keys(a.id)) EXPECT_TRUE(sdl_key(k)) << a.name << ": " << k;
    }
    // No key does two things by default, except what the player cannot mix up.
    std::map<std::string, std::string> seen;
    // emplace leaves an existing entry alone, so on a clash seen[k] still holds the first action
    // and the message names both. Keys are compared as exact strings: two defaults differing just
    // in case would pass.
    for (auto& a : desktop::all_actions())
        for (auto& k : b.keys(a.id))
            EXPECT_TRUE(seen.emplace(k, a.name).second) << k << " bound to " << seen[k] << " and " << a.name;
}

TEST(input_bindings, text_round_trips) {
    // One call to set made before writing. An empty key list means unbound, which the text has to
    // state: an action left out of it reads back with its defaults, and the comparison would fail.
    struct change {
        desktop::action a;
        std::vector<std::string> keys;
    };
    const std::vector<std::vector<change>> cases = {
        {},
        {{desktop::action::horn, {"J"}}},
        {{desktop::action::steer_left, {"Keypad 4", "Left"}}, {desktop::action::steer_right, {"Keypad 6"}}},
        {{desktop::action::pause, {}}},  // unbound
        {{desktop::action::camera, {"Tab"}}, {desktop::action::screenshot, {"PrintScreen"}}},
    };
    // The first case changes nothing, so it checks the defaults alone. "Keypad 4" with "Left"
    // checks that a space inside a key name survives next to the comma between keys.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        desktop::input_bindings b;
        for (auto& c : cases[i]) b.set(c.a, c.keys);
        desktop::input_bindings read;
        read.set(desktop::action::horn, {"Q"});  // what was there before is replaced
        std::string err;
        ASSERT_TRUE(read.from_text(b.to_text(), sdl_key, err)) << "case " << i << ": " << err;
        EXPECT_TRUE(read == b) << "case " << i << "\n" << b.to_text() << "\nread back as\n" << read.to_text();
    }
}

TEST(input_bindings, keys_match_without_case_and_comments_are_skipped) {
    desktop::input_bindings b;
    std::string err;
    // One text mixes a comment line, a blank line, an indent, a trailing comment, and separators
    // with and without spaces around them.
    ASSERT_TRUE(b.from_text("# mine\n\n  horn = space   # loud\nsteer_left=a,LEFT\n", sdl_key, err)) << err;
    // The key keeps the spelling of the file, "space"; case is ignored in the lookup by
    // actions_for, which finds it as "Space".
    EXPECT_EQ(b.keys(desktop::action::horn), std::vector<std::string>{"space"});
    EXPECT_EQ(b.actions_for("Space"), std::vector<desktop::action>{desktop::action::horn});
    EXPECT_EQ(b.actions_for("Left"), std::vector<desktop::action>{desktop::action::steer_left});
    // Actions the file leaves out keep their defaults.
    EXPECT_EQ(b.keys(desktop::action::pause), desktop::info(desktop::action::pause).defaults);
}

TEST(input_bindings, bad_text_gives_the_line_and_the_defaults) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"horn = H\nhonk = J\n", "line 2: unknown action 'honk'"},
        {"horn J\n", "line 1: expected 'action = key, key', got 'horn J'"},
        {"\n\nsteer_left = Left, NoSuchKey\n", "line 3: unknown key 'NoSuchKey' for steer_left"},
    };
    for (auto& c : cases) {
        desktop::input_bindings b;
        // Z is no default of the horn, so the comparison below tells a reset to the defaults from
        // bindings merely left as they were.
        b.set(desktop::action::horn, {"Z"});
        std::string err;
        EXPECT_FALSE(b.from_text(c.text, sdl_key, err)) << c.text;
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(b == desktop::input_bindings()) << "a bad file must leave the defaults";
    }
}

// Whatever the file holds, the message quotes it on one short line: no control
// characters for the terminal or the help overlay, no bytes that are not text.
TEST(input_bindings, hostile_text_is_quoted_on_one_short_line) {
    // Bytes outside printable ASCII appear as \x and two capital hex digits, so the two bytes of
    // an accented letter give two escapes. Quoted text is cut after 60 characters and "..." added,
    // be it a whole line or one key name. A carriage return inside a line stays part of the key.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"horn = H\x1b[2J\n", "line 1: unknown key 'H\\x1B[2J' for horn"},
        {"\xff\xfe = H\n", "line 1: unknown action '\\xFF\\xFE'"},
        {"horn = caf\xc3\xa9\n", "line 1: unknown key 'caf\\xC3\\xA9' for horn"},
        {"horn = H\rbrake\n", "line 1: unknown key 'H\\x0Dbrake' for horn"},
        {std::string(100000, 'x') + "\n",
         "line 1: expected 'action = key, key', got '" + std::string(60, 'x') + "...'"},
        {"horn = " + std::string(5000, 'K') + "\n", "line 1: unknown key '" + std::string(60, 'K') + "...' for horn"},
    };
    for (auto& c : cases) {
        desktop::input_bindings b;
        std::string err;
        EXPECT_FALSE(b.from_text(c.text, sdl_key, err)) << c.message;
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(b == desktop::input_bindings());
    }
    // Line ends of a file saved on another system are not part of the keys.
    desktop::input_bindings b;
    std::string err;
    // If the carriage return before each newline were kept, the key would be "J\r", which SDL does
    // not know, and the text would be refused.
    ASSERT_TRUE(b.from_text("horn = J\r\nbrake = Down, S\r\n", sdl_key, err)) << err;
    EXPECT_EQ(b.keys(desktop::action::horn), std::vector<std::string>{"J"});
}

// In place of the file: a folder, a device or a pipe that would be read without end, a
// file far too large, a link to nothing. None is read as keys, and none is replaced.
TEST(input_bindings, something_that_is_not_a_bindings_file_is_named_and_left_alone) {
    const support::temp_folder dir_temp{"hr-bindings"};
    const std::filesystem::path dir = dir_temp.path();
    const auto file = desktop::input_bindings::file_in(dir);
    // The cases share one path, so each make runs inside the loop, just before its load, and not
    // while the table is built. The message is a fragment expected right after the path.
    const struct {
        const char* what;
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {"folder", [&] { std::filesystem::create_directory(file); }, "not a file"},
        {"device", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "not a file"},
        {"pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "not a file"},
        {"huge file",
         [&] {
             // The first line is a valid binding and the file is then stretched to 64 MiB (64 <<
             // 20 bytes), so the refusal has to come from the size.
             std::ofstream(file) << "horn = H\n";
             std::filesystem::resize_file(file, std::uintmax_t(64) << 20);
         },
         "larger than"},
        {"link to nothing", [&] { std::filesystem::create_symlink(dir / "gone" / "controls.txt", file); },
         "a link to a file that is not there"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case put at the path. remove_all deletes a link itself, not its
        // target, and accepts a path where nothing exists.
        std::filesystem::remove_all(file);
        // A failed ASSERT_EQ inside the pipe's make leaves just that lambda; the loop body goes
        // on.
        c.make();
        // symlink_status does not follow links, so the device case records a link and not a
        // device. The same call after load then shows whether the link itself was replaced.
        const auto kind = std::filesystem::symlink_status(file).type();
        desktop::input_bindings b;
        b.set(desktop::action::horn, {"Z"});
        std::string err;
        // Opening a pipe that has no writer blocks, and /dev/zero never ends, so load must judge
        // the kind of file before reading; otherwise this test hangs.
        EXPECT_FALSE(b.load(file, sdl_key, err));
        EXPECT_NE(err.find(file.string() + ": " + c.message), std::string::npos) << err;
        EXPECT_NE(err.find("default keys"), std::string::npos) << err;
        EXPECT_TRUE(b == desktop::input_bindings());
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), kind);
        // Following the dangling link to write a default file would first need this folder, so its
        // absence shows that load created nothing there.
        EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    }
}

TEST(input_bindings, file_is_written_when_missing_and_a_bad_one_is_named) {
    const support::temp_folder dir_temp{"hr-bindings"};
    const std::filesystem::path dir = dir_temp.path();
    const auto file = desktop::input_bindings::file_in(dir);
    desktop::input_bindings b;
    std::string err;
    // With nothing at the path, load succeeds and writes a file; the second object then proves
    // that this file parses back to the defaults.
    ASSERT_TRUE(b.load(file, sdl_key, err)) << err;
    ASSERT_TRUE(std::filesystem::exists(file));
    desktop::input_bindings again;
    ASSERT_TRUE(again.load(file, sdl_key, err)) << err;
    EXPECT_TRUE(again == desktop::input_bindings());

    std::ofstream(file) << "horn = H\nbrake = \xff\n";
    EXPECT_FALSE(again.load(file, sdl_key, err));
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("default keys"), std::string::npos) << err;
    EXPECT_TRUE(again == desktop::input_bindings());
}

}  // namespace
