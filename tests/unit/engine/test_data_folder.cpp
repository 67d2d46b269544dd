// The data folder under hostile conditions: a second game on the same folder (a real
// second process), a folder someone else could plant files in, a link at the lock's name,
// and where the folder is when HOME is not set.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/headless/paths.h"
#include "engine/data_folder.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every entry below a folder with its bytes, for "nothing was touched".
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        out[e.path().lexically_relative(dir).string()] = e.is_regular_file() ? slurp(e.path()) : "(not a file)";
    return out;
}

class data_folder : public ::testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, ec);
    }
    support::temp_folder temp_{"hr-data-folder"};
    fs::path root_ = temp_.path();
};

TEST_F(data_folder, a_new_folder_and_its_missing_parents_are_made_private) {
    const fs::path dir = root_ / "home" / ".local" / "share" / "heavyroute";
    fs::create_directories(root_ / "home");
    engine::data_folder::refusal why{};
    std::string error;
    auto f = engine::data_folder::claim(dir, why, error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(why, engine::data_folder::refusal::none);
    for (const fs::path& p : {root_ / "home" / ".local", root_ / "home" / ".local" / "share", dir})
        EXPECT_EQ(mode_of(p) & 0077, 0u) << p;
    EXPECT_EQ(slurp(dir / engine::data_folder::lock_name), std::to_string(getpid()) + "\n");
}

TEST_F(data_folder, a_folder_others_could_plant_files_in_is_refused) {
    const struct {
        const char* what;
        std::function<bool(const fs::path&)> make;  // false: cannot be set up here
        const char* error;
    } cases[] = {
        {"a file, not a folder", [](const fs::path& d) { return bool(std::ofstream(d) << "x"); }, "is not a folder"},
        {"writable by everyone",
         [](const fs::path& d) { return fs::create_directory(d) && ::chmod(d.c_str(), 0777) == 0; },
         "can be written by other users (mode 0777)"},
        {"writable by everyone, sticky like /tmp",
         [](const fs::path& d) { return fs::create_directory(d) && ::chmod(d.c_str(), 01777) == 0; },
         "can be written by other users (mode 1777)"},
        {"another user's",
         [](const fs::path& d) {
             return getuid() == 0 && fs::create_directory(d) && ::chown(d.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user (uid 65534)"},
        {"a link at the lock file's name",
         [](const fs::path& d) {
             fs::create_directory(d);
             std::ofstream(d.parent_path() / "victim") << "kept";
             fs::create_symlink(d.parent_path() / "victim", d / engine::data_folder::lock_name);
             return true;
         },
         "it is a symbolic link"},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root_ / ("case" + std::to_string(n++)) / "data";
        fs::create_directories(dir.parent_path());
        if (!c.make(dir)) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        const auto before = snapshot(dir.parent_path());
        engine::data_folder::refusal why{};
        std::string error;
        EXPECT_FALSE(engine::data_folder::claim(dir, why, error));
        EXPECT_EQ(why, engine::data_folder::refusal::unsafe);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(snapshot(dir.parent_path()), before);
    }
}

// A holder process claims the folder through the same code as the game and keeps it until
// told to let go.
class holder {
public:
    explicit holder(const fs::path& dir) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            engine::data_folder::refusal why{};
            std::string error;
            auto f = engine::data_folder::claim(dir, why, error);
            char c = f ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1 && c == 1;
        close(ready[0]);
    }
    ~holder() { release(); }
    holder(const holder&) = delete;
    holder& operator=(const holder&) = delete;
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    void release() {
        if (pid_ <= 0) return;
        close(go_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

TEST_F(data_folder, a_second_game_on_the_folder_stops_without_touching_it) {
    const fs::path dir = root_ / "data";
    holder first(dir);
    ASSERT_TRUE(first.held());
    std::ofstream(dir / "store.json") << "{\n  \"coins\": 5000\n}\n";
    std::ofstream(dir / "heavyroute.log") << "the first game's log\n";
    const auto before = snapshot(dir);
    const std::string expected = "heavyroute: the game is already running with the data folder " + dir.string() +
                                 " (process " + std::to_string(first.pid()) +
                                 "); close that game first, or give another folder with --data-dir DIR\n";

    engine::data_folder::refusal why{};
    std::string error;
    EXPECT_FALSE(engine::data_folder::claim(dir, why, error));
    EXPECT_EQ(why, engine::data_folder::refusal::in_use);

    // No display for the message box to wait on: it returns at once.
    const std::map<std::string, const char*> no_display = {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--frames", "1"},
                                                 {"--monkey", "5"},
                                                 {"--autoplay", "pick", "1"},
                                                 {"--bench-frames", "10"}}) {
        std::vector<std::string> full = {"--assets", HR_SOURCE_ASSETS, "--data-dir", dir.string()};
        full.insert(full.end(), args.begin(), args.end());
        SCOPED_TRACE(args[0]);
        const auto r = program::run(full, program::options().with_env(no_display));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, expected);
        EXPECT_EQ(snapshot(dir), before);
    }

    first.release();
    auto again = engine::data_folder::claim(dir, why, error);
    EXPECT_TRUE(again) << "the lock goes with the process that held it: " << error;
}

TEST_F(data_folder, autoplay_and_monkey_play_on_a_given_folder_and_leave_it) {
    const fs::path dir = root_ / "data";
    const auto r = program::run({"--assets", HR_SOURCE_ASSETS, "--data-dir", dir.string(), "--autoplay", "pick", "2"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::ifstream store(dir / "store.json");
    ASSERT_TRUE(store) << "the run played on the given folder";
    const std::string text = slurp(dir / "store.json");
    EXPECT_NE(text.find("\"levels\": 3"), std::string::npos) << text;
    EXPECT_EQ(mode_of(dir), 0700u);

    const auto m = program::run({"--assets", HR_SOURCE_ASSETS, "--data-dir", dir.string(), "--monkey", "20"});
    EXPECT_EQ(m.exit_code, 0) << m.output;
    EXPECT_NE(slurp(dir / "store.json").find("\"levels\": 3"), std::string::npos) << "progress only grows";
}

TEST(data_folder_place, home_comes_from_the_user_database_when_unset_and_never_from_tmp) {
    const struct {
        const char *xdg, *home, *database;
        const char* want;
    } cases[] = {
        {"/x", "/h", "/db", "/x/heavyroute"},
        {nullptr, "/h", "/db", "/h/.local/share/heavyroute"},
        {"", "/h", nullptr, "/h/.local/share/heavyroute"},
        {"relative", "/h", nullptr, "/h/.local/share/heavyroute"},
        {nullptr, nullptr, "/db", "/db/.local/share/heavyroute"},
        {nullptr, "", "/db", "/db/.local/share/heavyroute"},
        {nullptr, "relative", "/db", "/db/.local/share/heavyroute"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, "", "", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(headless::data_dir_from(c.xdg, c.home, c.database).string(), c.want)
            << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-") << " " << (c.database ? c.database : "-");

    const passwd* pw = getpwuid(geteuid());
    ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir == '/');
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const fs::path got = headless::default_data_dir();
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    if (!xdg.empty()) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(got, fs::path(pw->pw_dir) / ".local" / "share" / "heavyroute");
}

}  // namespace
