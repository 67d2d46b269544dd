// The deployment settings: the override wins key by key, and a broken or hostile file
// costs its values and a log line, never the shipped values or the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/common/deployment_config.h"
#include "engine/diagnostic_log.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

// Checks app::deployment_config against real files in a temporary folder. The fixture writes a
// good shipped file before each test; read() then puts the override text under test beside it and
// builds the settings from the pair. Tests ask the result for texts, numbers, flags and addresses
// and search the diagnostic log for the reason a value was refused. Two tests stand outside the
// fixture: one starts the whole game on bad files and searches its output and log file, the other
// changes the environment to check where the override is looked for.
const char* const shipped_json = R"({
  "store_page_url": "https://heavyroute.example/store",
  "privacy_policy_url": "https://heavyroute.example/privacy",
  "GameID": "shipped-app",
  "ad_fill": true,
  "ad_latency": 0.5
})";

// Shares its name with the class under test, so the tests must write app::deployment_config in
// full; the bare name means this fixture.
class deployment_config : public ::testing::Test {
protected:
    void SetUp() override {
        write("shipped.json", shipped_json);
        log_.set_echo(false);
    }
    void write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // constructor reads it. Opening it also empties an older file, which lets loops reuse
        // override.json for case after case.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    app::deployment_config read(const std::string& override_text) { return read(override_text, log_); }
    // Tables pass a fresh log here. With log_ shared by all cases, a line from an earlier case
    // could satisfy the check of a later one.
    app::deployment_config read(const std::string& override_text, engine::diagnostic_log& log) {
        write("override.json", override_text);
        return app::deployment_config(dir_ / "shipped.json", dir_ / "override.json", log);
    }
    // A plain substring search over all lines, so the tests fix parts of the wording of the log
    // messages.
    static bool logged_about(const engine::diagnostic_log& log, const std::string& part) {
        for (auto& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    bool logged_about(const std::string& part) const { return logged_about(log_, part); }

    support::temp_folder temp_{"hr-deployment-test"};
    // Initialised from temp_, so it must stay declared after it.
    std::filesystem::path dir_ = temp_.path();
    engine::diagnostic_log log_;
};

TEST_F(deployment_config, override_wins_key_by_key_and_shipped_values_fill_the_rest) {
    auto cfg = read(R"({"GameID": "operator-app", "ad_latency": 2, "ad_fill": false})");
    EXPECT_EQ(cfg.text("GameID"), "operator-app");
    // The fallback -1 is in neither file, so 2.0 can only come from the override; the shipped file
    // would give 0.5. In the same way a lost "ad_fill" would show as true, both shipped and
    // fallback.
    EXPECT_DOUBLE_EQ(cfg.number("ad_latency", -1), 2.0);
    EXPECT_FALSE(cfg.flag("ad_fill", true));
    EXPECT_EQ(cfg.url("store_page_url"), "https://heavyroute.example/store");
    // A key in neither file gives an empty text or the caller's own number, and neither is worth a
    // log line, as the check of the empty log shows.
    EXPECT_EQ(cfg.text("no_such_key"), "");
    EXPECT_DOUBLE_EQ(cfg.number("no_such_key", 7.5), 7.5);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(deployment_config, a_missing_override_is_normal_and_a_missing_shipped_file_is_logged) {
    app::deployment_config only_shipped(dir_ / "shipped.json", dir_ / "absent.json", log_);
    EXPECT_EQ(only_shipped.text("GameID"), "shipped-app");
    EXPECT_TRUE(log_.lines().empty());
    // The same absent name, now in the shipped file's place. The log was still empty just above,
    // so the line found below comes from this construction.
    app::deployment_config none(dir_ / "absent.json", {}, log_);
    EXPECT_FALSE(none.has("GameID"));
    EXPECT_TRUE(logged_about("absent.json are missing"));
}

// Whole files that cannot be used: every shipped value stays.
TEST_F(deployment_config, an_unusable_override_file_leaves_the_shipped_values) {
    struct file_case {
        const char* what;
        std::string text;
        const char* logged;
    };
    // Several cases hold a usable-looking GameID "x" that must be lost with its file: 1e400 is
    // past a double's range of about 1.8e308, and that one number costs the whole override. The
    // too large text is well-formed JSON of max_file_bytes + 14 bytes, so only its size can rule
    // it out. The nested one has 30000 matching brackets, so it parses, and is refused as a value
    // and not as a file.
    const file_case cases[] = {
        {"broken JSON", R"({"GameID": "x",)", "not valid JSON"},
        {"not an object", R"(["GameID", "x"])", "not a JSON object"},
        {"empty", "", "not valid JSON"},
        {"invalid UTF-8", "{\"GameID\": \"\xff\xfe\"}", "not valid JSON"},
        {"truncated in a string", R"({"GameID": "operator-ap)", "not valid JSON"},
        {"number beyond a double", R"({"GameID": "x", "ad_latency": 1e400})", "number overflow parsing '1e400'"},
        {"too large", "{\"GameID\": \"" + std::string(app::deployment_config::max_file_bytes, 'a') + "\"}",
         "larger than"},
        {"deeply nested", "{\"GameID\": " + std::string(30000, '[') + std::string(30000, ']') + "}",
         "'GameID' is not a text, number or true/false"},
    };
    for (const auto& c : cases) {
        engine::diagnostic_log log;
        log.set_echo(false);
        auto cfg = read(c.text, log);
        EXPECT_EQ(cfg.text("GameID"), "shipped-app") << c.what;
        EXPECT_EQ(cfg.url("privacy_policy_url"), "https://heavyroute.example/privacy") << c.what;
        EXPECT_TRUE(logged_about(log, c.logged)) << c.what;
    }
}

// Single values that cannot be used: that value falls back, the file's others count.
TEST_F(deployment_config, an_unusable_value_falls_back_to_the_shipped_one) {
    struct value_case {
        const char* key;
        const char* json;
    };
    const value_case cases[] = {
        {"store_page_url", R"j("javascript:alert(1)")j"},
        {"store_page_url", R"j("file:///etc/passwd")j"},
        {"store_page_url", R"j("https://")j"},
        {"store_page_url", R"j("https:///no-host")j"},
        {"store_page_url", R"j("https://host.example/a b")j"},
        {"store_page_url", R"j("https://host.example/\u0007")j"},
        {"store_page_url", R"j("data:text/html,<script>alert(1)</script>")j"},
        {"store_page_url", R"j("JavaScript://host.example/%0Aalert(1)")j"},
        {"store_page_url", R"j("-https://host.example/")j"},
        {"store_page_url", R"j("--help")j"},
        {"store_page_url", R"j("https:javascript:alert(1)")j"},
        {"store_page_url", R"j("https://host.example/a\nb")j"},
        {"store_page_url", R"j("https://host.example/caf\u00e9")j"},
        {"store_page_url", R"j("https://host.example/$(reboot)")j"},
        {"store_page_url", R"j("https://host.example/`id`")j"},
        {"store_page_url", R"j("https://host.example/a;reboot")j"},
        {"store_page_url", R"j("https://host.example/'quoted'")j"},
        {"store_page_url", R"j("https://host.example/\"quoted\"")j"},
        {"store_page_url", R"j("https://host.example\\evil.example")j"},
        {"store_page_url", R"j("https://host.example/a|b")j"},
        {"store_page_url", R"j("https://host.example/%zz")j"},
        {"store_page_url", R"j("https://host.example/a%2")j"},
        {"store_page_url", R"j(42)j"},
        {"GameID", R"j("line\nbreak")j"},
        {"GameID", R"j({"nested": "object"})j"},
        {"GameID", R"j(null)j"},
        {"privacy_policy_url", nullptr},  // an address longer than any page's: filled in below
    };
    // Built with no override, this supplies the expected answer for whichever key a case names.
    app::deployment_config shipped_only(dir_ / "shipped.json", {}, log_);
    // The 21 characters before the run of 'a' put the address over max_value_bytes, whatever that
    // limit is set to.
    const std::string long_address =
        "\"https://host.example/" + std::string(app::deployment_config::max_value_bytes, 'a') + "\"";
    for (const auto& c : cases) {
        engine::diagnostic_log log;
        log.set_echo(false);
        const std::string value = c.json ? c.json : long_address;
        // A good value goes in front of the bad one. Reading back 3, not the shipped 0.5 or the
        // fallback 0, proves that the override was used and lost just the one key.
        auto cfg = read(std::string("{\"ad_latency\": 3, \"") + c.key + "\": " + value + "}", log);
        const std::string shown = value.substr(0, 80);
        EXPECT_EQ(cfg.text(c.key), shipped_only.text(c.key)) << c.key << " = " << shown;
        EXPECT_DOUBLE_EQ(cfg.number("ad_latency", 0), 3.0) << shown;
        EXPECT_TRUE(logged_about(log, std::string("'") + c.key + "'")) << shown;
        // The log line names the file, and stays one short line.
        ASSERT_EQ(log.lines().size(), 1u) << shown;
        // Indexing is sound only after the ASSERT above, which leaves the test when there is no
        // line.
        EXPECT_NE(log.lines()[0].find("override.json"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << shown;
        EXPECT_LT(log.lines()[0].size(), 300u) << shown;
    }
}

TEST_F(deployment_config, http_and_https_addresses_of_any_case_are_kept) {
    // These go into the JSON unescaped, so an entry must not hold a double quote or a backslash.
    // Each must come back unchanged, capitals in the scheme and host included.
    const char* const kept[] = {
        "HTTP://Host.example/page?x=1",
        "https://h.example",
        "https://h.example:8443/store/apps/details?id=com.heavyroute&hl=en_GB#reviews",
        "https://user@h.example/a%20b/~c/[1]/+,=!",
    };
    for (const char* url : kept) {
        auto cfg = read(std::string(R"({"store_page_url": ")") + url + "\"}");
        EXPECT_EQ(cfg.url("store_page_url"), url);
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log_.lines().empty()) << log_.lines().front();
}

// A folder, a device or a pipe in the override's place is not read (a device or pipe
// would never end); the shipped values stand.
TEST_F(deployment_config, an_override_that_is_not_a_file_is_not_read) {
    std::filesystem::create_directory(dir_ / "folder.json");
    std::filesystem::create_symlink("/dev/zero", dir_ / "zero.json");
    // With no writer, opening this pipe for reading would block. The assertion matters because a
    // pipe that was not created would be just an absent override, which logs nothing.
    ASSERT_EQ(mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
    for (const char* name : {"folder.json", "zero.json", "pipe.json"}) {
        engine::diagnostic_log log;
        log.set_echo(false);
        app::deployment_config cfg(dir_ / "shipped.json", dir_ / name, log);
        EXPECT_EQ(cfg.text("GameID"), "shipped-app") << name;
        EXPECT_TRUE(logged_about(log, std::string(name) + " are not a file")) << name;
    }
}

TEST_F(deployment_config, a_value_of_the_wrong_kind_in_the_override_gives_the_shipped_one_at_reading) {
    // Text and number are both kinds the file may hold, so the mismatch shows only against the
    // getter used. Hence the log is checked after the calls, and the result is the shipped 0.5,
    // not the fallback -1.
    auto cfg = read(R"({"ad_latency": "slow", "GameID": 5})");
    EXPECT_DOUBLE_EQ(cfg.number("ad_latency", -1), 0.5);
    EXPECT_EQ(cfg.text("GameID"), "shipped-app");
    EXPECT_TRUE(logged_about("'ad_latency' has the wrong kind of value"));
}

TEST_F(deployment_config, odd_keys_are_dropped_without_naming_them) {
    // The doubled backslash leaves \n for the JSON parser, so the key itself holds a line break
    // that would split a log line if it were quoted there.
    auto cfg = read("{\"bad key\\n\": \"x\", \"GameID\": \"ok\"}");
    EXPECT_EQ(cfg.text("GameID"), "ok");
    EXPECT_TRUE(logged_about("a key that is not a short name"));
    for (auto& l : log_.lines()) EXPECT_EQ(l.find('\n'), std::string::npos);
}

// The desktop game, started with a hostile file in each place it reads at start: the
// operator's deployment override, the key bindings (a pipe that would block the start)
// and the saved game. It must start, run and say what it did not use and why.
TEST(deployment_config_in_the_game, the_game_starts_with_hostile_files_where_it_reads_them) {
    const support::temp_folder dir_temp{"hr-hostile-start"};
    const std::filesystem::path dir = dir_temp.path();
    std::filesystem::create_directories(dir / "conf" / "heavyroute");
    std::filesystem::create_directories(dir / "data");
    // "ad_latency" is a text here, a kind that loading accepts, so the list of expected log lines
    // below has none for it.
    std::ofstream(dir / "conf" / "heavyroute" / "deployment.json")
        << R"j({"store_page_url": "https://x.example/$(reboot)", "privacy_policy_url": "javascript:alert(1)",)j"
        << R"j( "GameID": {"a": 1}, "ad_latency": "slow"})j";
    ASSERT_EQ(mkfifo((dir / "data" / "controls.txt").c_str(), 0600), 0);
    std::ofstream(dir / "data" / "store.json") << "{\"coins\": 1e400}";

    const std::string conf = (dir / "conf").string();
    // The offscreen video driver needs no display, and the time limit keeps a start blocked on the
    // pipe from holding up the test run.
    const auto r = program::run({"--assets", HR_SOURCE_ASSETS, "--data-dir", (dir / "data").string(), "--frames", "30",
                                 "--no-sound", "--size", "320x180"},
                                program::options()
                                    .with_env({{"SDL_VIDEODRIVER", "offscreen"}, {"XDG_CONFIG_HOME", conf.c_str()}})
                                    .in(dir)
                                    .limit(std::chrono::seconds(120)));
    const std::string& out = r.output;
    EXPECT_EQ(r.exit_code, 0) << out;
    EXPECT_NE(out.find((dir / "data" / "controls.txt").string() + ": not a file; using the default keys"),
              std::string::npos)
        << out;

    // Read once the game has ended. If the file is missing the text stays empty, and each expected
    // line below is then reported as not found.
    std::ifstream log_file(dir / "data" / "heavyroute.log");
    std::stringstream log;
    log << log_file.rdbuf();
    const std::string override_name = (dir / "conf" / "heavyroute" / "deployment.json").string();
    for (const std::string& line : {
             "deployment settings " + override_name + ": 'store_page_url' has the character '$'",
             "deployment settings " + override_name + ": 'privacy_policy_url' is not an http or https address",
             "deployment settings " + override_name + ": 'GameID' is not a text, number or true/false",
             "settings store: " + (dir / "data" / "store.json").string() + " could not be read (not valid JSON",
         })
        EXPECT_NE(log.str().find(line), std::string::npos) << line << "\nin the log:\n" << log.str();
}

TEST(deployment_config_path, override_lives_under_the_xdg_config_home_or_dot_config) {
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate what getenv returned; afterwards old_xdg serves only to
    // tell whether the variable was set.
    const std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
    EXPECT_EQ(app::deployment_config::default_override_path(), "/srv/conf/heavyroute/deployment.json");
    // A relative path is passed over and the folder under HOME is used instead. That half is
    // skipped when HOME is unset or empty.
    setenv("XDG_CONFIG_HOME", "relative/conf", 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(app::deployment_config::default_override_path(),
                  std::filesystem::path(home) / ".config" / "heavyroute" / "deployment.json");
    }
    // The checks above are EXPECTs, which do not leave the test, so the environment is put back
    // even after a failure. A variable that was set but empty returns as empty, not unset.
    if (old_xdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
