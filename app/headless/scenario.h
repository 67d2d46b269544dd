// The headless scenario runner: runs scenario files against the real game, without a
// window, deterministically (60 frames per second of real time, physics at 0.02 s of game
// time). One command a line; docs/scenarios.md is the language. Commands live in a table
// (command_table) so that each package adds its own from its own file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/compose.h"
#include "engine/runtime.h"
#include "engine/type_registry.h"

namespace engine {
class device;
class diagnostic_log;
}  // namespace engine

namespace headless {

// An expectation that did not hold: "expected …, got …".
struct scenario_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A line that cannot be run as written (unknown command, bad arguments, bad target).
struct scenario_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a TARGET names: an object, a component on it, or an asset.
struct target {
    engine::object* obj = nullptr;
    engine::component* comp = nullptr;
    engine::asset* res = nullptr;
    std::string text;  // the target as written, for messages
    template <class T>
    T* find() const {  // the component of type T named or carried by the target
        if (auto* t = dynamic_cast<T*>(comp)) return t;
        return obj ? obj->get_component<T>() : nullptr;
    }
};

class scenario_context;

using command_fn = std::function<void(scenario_context&, const std::vector<std::string>& args)>;

struct command_spec {
    std::string name;   // one or two words: "press", "expect scene"
    std::string usage;  // the arguments, for messages: "TARGET"
    std::size_t min_args = 0;
    std::size_t max_args = 0;
    bool needs_run = true;  // false: may come before `start`
    command_fn run;
};

class command_table {
public:
    static command_table& instance();
    void add(command_spec c);
    // The command named by the first one or two words; `used` tells how many.
    const command_spec* find(const std::vector<std::string>& words, std::size_t& used) const;

private:
    std::vector<command_spec> commands_;
};

// Registers commands from a file's static initialiser.
struct command_registrar {
    explicit command_registrar(std::vector<command_spec> cs) {
        for (auto& c : cs) command_table::instance().add(std::move(c));
    }
};

// What a front end does to each run a scenario file starts, after its packages are
// installed and before it boots (the desktop client draws every frame of it).
using run_hook = std::function<void(engine::runtime&)>;

class scenario_context {
public:
    scenario_context(std::filesystem::path assets_dir, std::filesystem::path data_dir, std::string file,
                     run_hook on_run = {});
    ~scenario_context();

    // ---- the run of the program --------------------------------------------------------
    bool started() const { return rt_ != nullptr; }
    engine::runtime& rt();
    engine::device& dev() { return *dev_; }
    engine::diagnostic_log& log() { return *log_; }
    void start_run(const std::string& scene);
    // The packages of every run this file starts; `ads fill` and `ads latency` change
    // its advert settings, for the running run too.
    app::run_packages& packages() { return packages_; }
    void end_run();
    void advance_frames(std::uint64_t n);
    void advance_until_steps(std::uint64_t n);
    static constexpr double frame_dt = 1.0 / 60.0;

    // ---- targets -----------------------------------------------------------------------
    target resolve(const std::string& text);
    engine::component& single_instance(const std::string& type_name);
    // The player's vehicle: the object that carries the level controller, or else the
    // first active object tagged "Player".
    engine::object& player();
    engine::object* find_player();

    // ---- values --------------------------------------------------------------------------
    static nlohmann::json parse_value(const std::string& v);
    static bool parse_bool(const std::string& v);
    static double parse_number(const std::string& v);
    static std::string show(const nlohmann::json& j);
    static bool same_value(const nlohmann::json& want, const nlohmann::json& got);
    [[noreturn]] static void fail_expect(const std::string& want, const std::string& got);

    const std::string& file() const { return file_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    const std::filesystem::path& assets_dir() const { return assets_dir_; }
    int line = 0;

private:
    std::filesystem::path assets_dir_;
    std::filesystem::path data_dir_;
    std::string file_;
    run_hook on_run_;
    app::run_packages packages_;
    std::unique_ptr<engine::diagnostic_log> log_;
    std::unique_ptr<engine::device> dev_;
    std::unique_ptr<engine::runtime> rt_;
};

// Runs scenario files and prints "N passed, M failed"; returns the process exit code.
// `on_run` is called for every run the files start.
int run_scenarios(const std::vector<std::string>& files, const std::filesystem::path& assets_dir, bool verbose,
                  const run_hook& on_run = {});

// Splits a line into words; "quoted text" is one word (with \" and \\ escapes). A
// quoted word keeps a marker so that "true" in quotes stays text: read words through
// unquote().
std::vector<std::string> split_words(std::string_view line);
std::string unquote(const std::string& word);
bool is_quoted(const std::string& word);

// Reads one line as a command of the table: the command and its arguments, or nullptr for a
// blank or comment line. An unknown command or a wrong number of arguments throws
// scenario_error; nothing runs.
const command_spec* parse_line(std::string_view line, std::vector<std::string>& args);

}  // namespace headless
