// The player's key bindings and their file.
#include "app/desktop/input_bindings.h"

#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The check of key names handed to from_text() and load(). SDL gives SDLK_UNKNOWN for a name it
// does not know.
bool sdl_key(const std::string& k) { return SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN; }

TEST(input_bindings, DefaultsUseRealKeysAndBindEveryAction) {
    desktop::input_bindings b;
    for (auto& a : desktop::all_actions()) {
        EXPECT_FALSE(b.keys(a.id).empty()) << a.name;
        for (auto& k : b.keys(a.id)) EXPECT_TRUE(sdl_key(k)) << a.name << ": " << k;
    }
    // No key does two things by default, except what the player cannot mix up.
    std::map<std::string, std::string> seen;
    // emplace leaves the map alone when the key is already there, so seen[k] in the message still
    // names the first action that took it. An action that lists one key twice fails here too.
    for (auto& a : desktop::all_actions())
        for (auto& k : b.keys(a.id)) EXPECT_TRUE(seen.emplace(k, a.name).second) << k << " bound to " << seen[k] << " and " << a.name;
}

TEST(input_bindings, TextRoundTrips) {
    struct change {
        desktop::action a;
        std::vector<std::string> keys;
    };
    // Between them the cases cover untouched defaults, one key, several keys, names with a space
    // in them and an action with no key, which must come back empty and not as its default.
    const std::vector<std::vector<change>> cases = {
        {},
        {{desktop::action::horn, {"J"}}},
        {{desktop::action::steer_left, {"Keypad 4", "Left"}}, {desktop::action::steer_right, {"Keypad 6"}}},
        {{desktop::action::pause, {}}},  // unbound
        {{desktop::action::camera, {"Tab"}}, {desktop::action::screenshot, {"PrintScreen"}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        desktop::input_bindings b;
        for (auto& c : cases[i]) b.set(c.a, c.keys);
        desktop::input_bindings read;
        // In the cases that leave the horn alone, Q has to give way to the default, so a reader
        // that merged the text into the old bindings would fail.
        read.set(desktop::action::horn, {"Q"});  // what was there before is replaced
        std::string err;
        ASSERT_TRUE(read.from_text(b.to_text(), sdl_key, err)) << "case " << i << ": " << err;
        EXPECT_TRUE(read == b) << "case " << i << "\n" << b.to_text() << "\nread back as\n" << read.to_text();
    }
}

TEST(input_bindings, KeysMatchWithoutCaseAndCommentsAreSkipped) {
    desktop::input_bindings b;
    std::string err;
    // One text for the loose forms: a comment line, an empty line, spaces before the action, a
    // comment after the keys, and "=" and "," without spaces around them.
    ASSERT_TRUE(b.from_text("# mine\n\n  horn = space   # loud\nsteer_left=a,LEFT\n", sdl_key, err)) << err;
    // keys() gives the name as the file spells it, while actions_for() below finds it under
    // another case.
    EXPECT_EQ(b.keys(desktop::action::horn), std::vector<std::string>{"space"});
    EXPECT_EQ(b.actions_for("Space"), std::vector<desktop::action>{desktop::action::horn});
    EXPECT_EQ(b.actions_for("Left"), std::vector<desktop::action>{desktop::action::steer_left});
    // Actions the file leaves out keep their defaults.
    EXPECT_EQ(b.keys(desktop::action::pause), desktop::info(desktop::action::pause).defaults);
}

TEST(input_bindings, BadTextGivesTheLineAndTheDefaults) {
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
        // Differs from the default, so the comparison at the end shows that a failed read also
        // drops what was bound before.
        b.set(desktop::action::horn, {"Z"});
        std::string err;
        EXPECT_FALSE(b.from_text(c.text, sdl_key, err)) << c.text;
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(b == desktop::input_bindings()) << "a bad file must leave the defaults";
    }
}

TEST(input_bindings, FileIsWrittenWhenMissingAndABadOneIsNamed) {
    // mkdtemp writes the unique name over the X's, so this has to be an array of its own and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/hr-bindings-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto file = desktop::input_bindings::file_in(dir);
    desktop::input_bindings b;
    std::string err;
    // Loading a missing file succeeds and writes it. The second load then reads that file, which
    // shows that the written text parses and gives the defaults.
    ASSERT_TRUE(b.load(file, sdl_key, err)) << err;
    ASSERT_TRUE(std::filesystem::exists(file));
    desktop::input_bindings again;
    ASSERT_TRUE(again.load(file, sdl_key, err)) << err;
    EXPECT_TRUE(again == desktop::input_bindings());

    std::ofstream(file) << "horn = H\nbrake = \xff\n";
    EXPECT_FALSE(again.load(file, sdl_key, err));
    // The message has to tell the player which file, which line and that the default keys are in
    // use; the exact wording is left open.
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("default keys"), std::string::npos) << err;
    EXPECT_TRUE(again == desktop::input_bindings());
    std::filesystem::remove_all(dir);
}

}  // namespace
