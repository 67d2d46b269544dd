// The scenario runner: reading files, running their lines (tables written out by
// scenario_script), and the runs of the program they drive.
//
// Index of this file:
// [SECTION] Command table
// [SECTION] Words and values: splitting a line, parsing and showing values
// [SECTION] Runs: the context of one run, its start, frames and targets
// [SECTION] Files: what is accepted as a scenario file, the line loop, the closing count
#include "app/headless/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/headless/scenario_script.h"
#include "app/headless/scratch_folder.h"
#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "engine/settings_store.h"
#include "game/front_end.h"

namespace headless {

// [SECTION] Command table

command_table& command_table::instance() {
    // Built on the first call rather than at program start, because command_registrar objects in
    // other source files call this from their static initialisers, whose order across files is not
    // fixed.
    static command_table t;
    return t;
}

// Names are not compared here: of two specs with the same name, find() returns the one added
// first. Adding may move the vector's storage, so a pointer obtained from find() must not be kept
// across a later add().
void command_table::add(command_spec c) { commands_.push_back(std::move(c)); }

const command_spec* command_table::find(const std::vector<std::string>& words, std::size_t& used) const {
    // Two-word commands ("expect scene") win over one-word ones.
    if (words.size() >= 2) {
        const std::string two = words[0] + " " + words[1];
        for (auto& c : commands_)
            if (c.name == two) {
                // `used` is how many words parse_line() drops before the arguments: for `expect
                // scene X` it is 2 and the arguments are just X. It is left untouched when nothing
                // matches.
                used = 2;
                return &c;
            }
    }
    for (auto& c : commands_)
        if (!words.empty() && c.name == words[0]) {
            used = 1;
            return &c;
        }
    return nullptr;
}

// [SECTION] Words and values: splitting a line, parsing and showing values

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // A '#' starts a comment only where a word would start: `a #b` gives the one word `a`,
        // while `a#b` stays a single word.
        if (line[i] == '#') break;
        std::string w;
        // A quote opens quoted text only at the start of a word; inside an unquoted word it is an
        // ordinary character, so `a"b c"` splits into `a"b` and `c"`.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char ch = line[i++];
                // The character after a backslash is taken as it stands, whatever it is, so `\n`
                // gives the letter n and not a line break.
                if (ch == '\\' && i < line.size()) {
                    w += line[i++];
                } else if (ch == '"') {
                    closed = true;
                    break;
                } else {
                    w += ch;
                }
            }
            if (!closed) throw scenario_error("unterminated quoted text");
            // Mark quoted words so that "true" in quotes stays text: a leading NUL.
            w.insert(w.begin(), '\0');
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        out.push_back(std::move(w));
    }
    return out;
}

// Takes off the marker that split_words() puts before quoted text and returns other words
// unchanged, so it can be applied to a word without asking is_quoted() first.
std::string unquote(const std::string& w) { return !w.empty() && w[0] == '\0' ? w.substr(1) : w; }
bool is_quoted(const std::string& w) { return !w.empty() && w[0] == '\0'; }

nlohmann::json scenario_context::parse_value(const std::string& v) {
    // Must come first: the quoted word "12" becomes a JSON string here and never reaches the
    // number parsing below.
    if (is_quoted(v)) return unquote(v);
    if (v == "true") return true;
    if (v == "false") return false;
    if (v == "null") return nullptr;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good integer look out of range.
    errno = 0;
    long long i = std::strtoll(v.c_str(), &end, 10);
    // Integers are tried before doubles, so `5` is kept as an integer and `5.0` becomes a double.
    // An integer too large for long long falls through: 9223372036854775808 is read as a double
    // instead.
    if (!v.empty() && *end == '\0' && errno == 0) return i;
    double d = std::strtod(v.c_str(), &end);
    // strtod also accepts words such as `inf` and `nan`, and turns 1e999 into infinity; the finite
    // check refuses them all.
    if (!v.empty() && *end == '\0' && std::isfinite(d)) return d;
    throw scenario_error("'" + v + "' is not a number, true or false");
}

bool scenario_context::parse_bool(const std::string& v) {
    // The comparison is with the raw word, marker included, so a quoted "true" is refused here.
    if (v == "true" || v == "on") return true;
    if (v == "false" || v == "off") return false;
    throw scenario_error("expected true or false, got '" + unquote(v) + "'");
}

double scenario_context::parse_number(const std::string& v) {
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The parse must reach the end of the word: `3x` stops at the x and is refused instead of
    // being read as 3.
    if (v.empty() || *end != '\0' || !std::isfinite(d)) throw scenario_error("'" + unquote(v) + "' is not a number");
    return d;
}

std::string scenario_context::show(const nlohmann::json& j) {
    if (j.is_string()) return "\"" + j.get<std::string>() + "\"";
    // The stream's default of six significant digits keeps messages short: 0.1 + 0.2 shows as 0.3,
    // where dump() would print all the digits needed to read the same double back.
    if (j.is_number_float()) {
        std::ostringstream os;
        os << j.get<double>();
        return os.str();
    }
    return j.dump();
}

bool scenario_context::same_value(const nlohmann::json& want, const nlohmann::json& got) {
    // The tolerance is absolute, not relative, and lets an integer match a double: 0.3333 written
    // in a scenario matches a computed 1/3, since they differ by about 0.00003. Everything that is
    // not a pair of numbers must be equal exactly, so the string "5" does not match the number 5.
    if (want.is_number() && got.is_number()) return std::fabs(want.get<double>() - got.get<double>()) <= 1e-4;
    return want == got;
}

void scenario_context::fail_expect(const std::string& want, const std::string& got) {
    // Thrown as scenario_failure, not scenario_error, so that run_file() reports an expectation
    // that did not hold without the "error:" it puts before a line that could not be run.
    throw scenario_failure("expected " + want + ", got " + got);
}

const command_spec* parse_line(std::string_view line, std::vector<std::string>& args) {
    args.clear();
    auto words = split_words(line);
    if (words.empty()) return nullptr;
    std::size_t used = 0;
    const command_spec* c = command_table::instance().find(words, used);
    if (!c) throw scenario_error("unknown command '" + unquote(words[0]) + "'");
    // The arguments keep the marker of quoted words, so a command still has to pass them through
    // unquote() or a function that does. The limits checked next are inclusive and count only what
    // follows the command's name.
    args.assign(words.begin() + static_cast<long>(used), words.end());
    if (args.size() < c->min_args || args.size() > c->max_args)
        throw scenario_error("usage: " + c->name + (c->usage.empty() ? "" : " " + c->usage));
    return c;
}

// [SECTION] Runs: the context of one run, its start, frames and targets

scenario_context::scenario_context(std::filesystem::path assets_dir, std::filesystem::path data_dir, std::string file,
                                   run_hook on_run)
    : assets_dir_(std::move(assets_dir)),
      data_dir_(std::move(data_dir)),
      file_(std::move(file)),
      on_run_(std::move(on_run)) {
    // The log comes before the device, which is built on it. The path is read from the member
    // data_dir_ because the parameter has already been moved from.
    log_ = std::make_unique<engine::diagnostic_log>();
    log_->set_echo(false);
    log_->open_file(data_dir_ / "heavyroute.log");
    dev_ = std::make_unique<engine::device>(*log_);
    dev_->set_launch_urls(false);
    dev_->set_locale("en_US");
}

// Members would be destroyed in a suitable order without this, but the component statics would not
// be reset; end_run() does both while the log and the device still exist.
scenario_context::~scenario_context() { end_run(); }

engine::runtime& scenario_context::rt() {
    if (!rt_) throw scenario_error("the program is not running (no `start` yet)");
    return *rt_;
}

void scenario_context::start_run(const std::string& scene) {
    engine::runtime_config cfg;
    cfg.assets_dir = assets_dir_;
    cfg.data_dir = data_dir_;
    cfg.headless = true;
    // rt_ is set before the hook and the boot, so the hook gets a runtime that has not booted yet,
    // and started() is true even when the boot below throws.
    rt_ = app::make_run(cfg, *dev_, *log_, packages_);
    if (on_run_) on_run_(*rt_);
    if (!rt_->boot()) throw scenario_error("the start-up scene does not load: " + rt_->last_error());
    if (!scene.empty()) rt_->load_scene(scene);
    // A requested scene is checked only after a frame has run, by comparing active_scene() with
    // the name asked for. A start with a scene therefore advances two frames, and one without
    // advances one.
    advance_frames(1);
    if (!scene.empty()) {
        if (rt_->active_scene() != scene) throw scenario_error("scene '" + scene + "' did not load");
        advance_frames(1);
    }
}

void scenario_context::end_run() {
    // The runtime goes first, so that whatever its destruction does to the statics is wiped by the
    // reset. The type registry is shared by the whole process, and without the reset one run's
    // statics would carry over into the next. Calling this with no run is harmless to rt_, which
    // is then already null.
    rt_.reset();
    engine::type_registry::instance().reset_statics();
}

void scenario_context::advance_frames(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        // Going through rt() gives the "not running" error when there is no run. The runtime's
        // frame comes before the device's clock moves, so the frame sees the device time from
        // before this step.
        rt().frame(frame_dt);
        dev_->advance(frame_dt);
        if (!rt_->last_error().empty()) throw scenario_error("scene load failed: " + rt_->last_error());
        // A quit request ends the loop early, so a caller cannot count on all n frames having run.
        if (dev_->quit_requested()) return;
    }
}

void scenario_context::advance_until_steps(std::uint64_t n) {
    // The goal is counted from the steps already taken. Frames and physics steps do not match one
    // to one: at 0.02 s a step and time scale 1, 50 steps take about 60 frames.
    const std::uint64_t goal = rt().steps() + n;
    std::uint64_t guard = 0;
    while (rt().steps() < goal) {
        // Checked on each pass because a frame can change the time scale, for instance by pausing
        // the game.
        if (rt().time_scale() <= 0) throw scenario_error("the time scale is 0: no physics step will run");
        advance_frames(1);
        // Ends a wait that would otherwise go on for ever: for n = 50 up to 600 frames are
        // allowed, about ten times what normal speed needs.
        if (++guard > n * 10 + 100) throw scenario_error("physics steps do not advance");
    }
}

engine::component& scenario_context::single_instance(const std::string& type_name) {
    const auto* t = engine::type_registry::instance().find(type_name);
    if (!t) throw scenario_error("unknown component type '" + type_name + "'");
    engine::component* found = nullptr;
    int count = 0;
    // The type must be exactly the one named; a component of a derived type is not counted. The
    // loop goes on after the first match so that the message can give the full count.
    for (auto* c : rt().live_components())
        if (c->type() == t && !c->destroyed()) {
            found = c;
            ++count;
        }
    if (count == 0) throw scenario_error("no live " + type_name + " in the scene");
    if (count > 1)
        throw scenario_error(std::to_string(count) + " live instances of " + type_name + ": name one by path");
    return *found;
}

namespace {
// The first object active in hierarchy with this tag, in scene order (scene roots, then
// the objects kept across loads).
engine::object* first_active_tagged(const engine::runtime& rt, const std::string& tag) {
    // A std::function, because the lambda calls itself. The walk visits a parent before its
    // children and skips everything below a destroyed object.
    std::function<engine::object*(engine::object&)> walk = [&](engine::object& o) -> engine::object* {
        if (o.destroyed()) return nullptr;
        if (o.active_in_hierarchy() && o.compare_tag(tag)) return &o;
        for (auto& ch : o.children())
            if (auto* f = walk(*ch)) return f;
        return nullptr;
    };
    for (auto* r : rt.roots())
        if (auto* f = walk(*r)) return f;
    return nullptr;
}
}  // namespace

engine::object* scenario_context::find_player() {
    // With no run this returns null where player() throws, so it suits callers for which a missing
    // player is not an error.
    if (!rt_) return nullptr;
    if (auto* p = front_end::player(*rt_)) return p;
    return first_active_tagged(*rt_, front_end::player_tag);
}

engine::object& scenario_context::player() {
    auto* p = find_player();
    if (!p) throw scenario_error("there is no player's vehicle in the scene");
    return *p;
}

target scenario_context::resolve(const std::string& raw) {
    target t;
    t.text = unquote(raw);
    const std::string& s = t.text;
    if (s.empty()) throw scenario_error("empty target");
    // Paths are recognised first, so a dot in an object's name is not taken for the one between a
    // type and its field.
    if (s[0] == '/') {
        t.obj = rt().find_object(s);
        if (!t.obj) throw scenario_error("no object at " + s);
        return t;
    }
    if (s.rfind("tag:", 0) == 0) {
        const std::string tag = s.substr(4);
        if ((t.obj = first_active_tagged(rt(), tag))) return t;
        throw scenario_error("no active object tagged \"" + tag + "\"");
    }
    const auto dot = s.find('.');
    if (dot == std::string::npos) {
        t.comp = &single_instance(s);
        // The owner is filled in too, so that target::find() can reach the other components on the
        // same object.
        t.obj = &t.comp->owner();
        return t;
    }
    engine::component& c = single_instance(s.substr(0, dot));
    std::string field = s.substr(dot + 1);
    // -1 means that no index was written; a negative index in the text is refused below, so the
    // two cannot be confused.
    long index = -1;
    if (auto br = field.find('['); br != std::string::npos) {
        if (field.back() != ']') throw scenario_error("bad index in " + s);
        char* end = nullptr;
        index = std::strtol(field.c_str() + br + 1, &end, 10);
        // The number must end exactly at the closing bracket: `wheels[2]` gives 2, and
        // `wheels[2x]` is refused.
        if (end != field.c_str() + field.size() - 1 || index < 0) throw scenario_error("bad index in " + s);
        field = field.substr(0, br);
    }
    const auto* fd = c.type()->field(field);
    if (!fd) throw scenario_error(c.type()->name + " has no field '" + field + "'");
    if (!fd->links) throw scenario_error(s + " is a value, not a link");
    auto links = fd->links(c);
    if (index >= 0) {
        if (!fd->is_list) throw scenario_error(c.type()->name + "." + field + " is not a list");
        if (static_cast<std::size_t>(index) >= links.size())
            throw scenario_error(s + ": the list has " + std::to_string(links.size()) + " entries");
        // Cut down to the chosen entry, so that the code below reads front() for a list entry and
        // a single link alike.
        links = {links[index]};
    } else if (fd->is_list) {
        throw scenario_error(s + " is a list: name an entry with [i]");
    }
    const auto& l = links.front();
    if (l.empty()) throw scenario_error(s + " is an empty link");
    // Which of the three are set depends on what the link holds, so a target that names an asset
    // may have no object.
    t.obj = l.obj;
    t.comp = l.comp;
    t.res = l.res;
    return t;
}

// [SECTION] Files: what is accepted as a scenario file, the line loop, the closing count

namespace {

struct file_result {
    bool passed = true;
    std::string message;
};

// What a scenario file may be: a regular file, read line by line, no line longer than
// this. Anything else would be "passed" without a line of it run, or read without end.
constexpr std::size_t max_line_bytes = 16384;

std::string kind_of(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISFIFO(m)) return "a pipe";
    if (S_ISSOCK(m)) return "a socket";
    return "not a file";
}

// The lines of an opened scenario file; a line over the limit or a read error ends it
// with `error` set.
class line_reader {
public:
    explicit line_reader(std::FILE* f) : f_(f) {}
    bool next(std::string& line) {
        line.clear();
        int c = 0;
        while ((c = std::getc(f_)) != EOF && c != '\n') {
            // Tested before the character is added: a line of exactly 16384 bytes is accepted, and
            // one more byte is an error.
            if (line.size() == max_line_bytes) {
                error = "line longer than " + std::to_string(max_line_bytes) + " bytes";
                return false;
            }
            line += static_cast<char>(c);
        }
        // getc returns EOF both at the end and on a read error; ferror tells them apart, so a file
        // cut short by an error is not taken for a complete one.
        if (c == EOF && std::ferror(f_)) {
            error = std::string("read error: ") + std::strerror(errno);
            return false;
        }
        // A last line without a newline still counts as a line, but the nothing after a final
        // newline does not.
        return c != EOF || !line.empty();
    }
    std::string error;

private:
    std::FILE* f_;
};

file_result run_file(const std::string& file, const std::filesystem::path& assets_dir, bool verbose,
                     const run_hook& on_run) {
    file_result r;
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {false, file + ": cannot be opened: " + std::strerror(errno)};
    struct stat st {};
    // The check is made on the open descriptor, not on the path, so it is about the very file that
    // is then read. If fstat itself fails, the zeroed mode makes kind_of() answer "not a file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {false, file + ": not a regular file (" + kind_of(st.st_mode) + ")"};
    }
    // On success the stream owns the descriptor and closes it on every way out; if fdopen fails,
    // the descriptor is still ours to close.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(::fdopen(fd, "r"), &std::fclose);
    if (!in) {
        ::close(fd);
        return {false, file + ": cannot be read: " + std::strerror(errno)};
    }
    line_reader lines(in.get());
    std::vector<std::string> text;
    for (std::string line; lines.next(line);) text.push_back(std::move(line));
    // The lines before a broken one run first, as they would if read one by one.
    const std::string read_error =
        lines.error.empty() ? "" : file + ":" + std::to_string(text.size() + 1) + ": error: " + lines.error;
    std::vector<script_line> script;
    try {
        script = read_script(text);
    } catch (const script_error& e) {
        // A read error is named first, since a table may lack its `end` only because the reading
        // stopped. Either way no command of the file has run.
        return {false, !read_error.empty() ? read_error : file + ":" + std::to_string(e.line) + ": error: " + e.what()};
    }
    int commands = 0;
    {
        // Declared before the context so that it outlives it: the context's log file and saved
        // data are in this folder.
        auto scratch = std::make_unique<scratch_folder>("scenario");
        auto ctx = std::make_unique<scenario_context>(assets_dir, scratch->path(), file, on_run);
        if (verbose) ctx->log().set_echo(true);
        // A row of a table that runs alone starts over: a new context on a new data folder.
        bool new_run = false;
        for (const auto& l : script) {
            if (l.new_run) {
                // Only a flag is set here; the restart waits for the next real command. Three rows
                // under `each run` at the top of a file restart twice: nothing has run before the
                // first row, and the marker after the last one has no effect unless a command
                // follows.
                new_run = commands > 0;
                continue;
            }
            const std::string row = l.row_line ? " (row at line " + std::to_string(l.row_line) + ")" : "";
            ctx->line = l.line;
            try {
                std::vector<std::string> args;
                const command_spec* c = parse_line(l.text, args);
                // Blank and comment lines leave before the restart and the count, so they neither
                // start a new context nor make a file count as tested.
                if (!c) continue;
                if (new_run) {
                    // The old context must be gone before its folder is replaced and before the
                    // new context exists, because its destructor resets the statics that all runs
                    // share.
                    ctx.reset();
                    scratch = std::make_unique<scratch_folder>("scenario");
                    ctx = std::make_unique<scenario_context>(assets_dir, scratch->path(), file, on_run);
                    if (verbose) ctx->log().set_echo(true);
                    ctx->line = l.line;
                    new_run = false;
                }
                ++commands;
                if (c->needs_run && !ctx->started())
                    throw scenario_error("`" + c->name + "` needs a running program: `start` first");
                c->run(*ctx, args);
            } catch (const scenario_failure& f) {
                r = {false, file + ":" + std::to_string(l.line) + ": " + f.what() + row};
                // The first line that fails ends the file, since later lines would run on a state
                // the scenario did not intend.
                break;
            } catch (const scenario_error& e) {
                r = {false, file + ":" + std::to_string(l.line) + ": error: " + e.what() + row};
                break;
            }
        }
        ctx.reset();
    }
    // Reported only when the lines before the break passed; an earlier failure is the one shown.
    if (r.passed && !read_error.empty()) r = {false, read_error};
    if (r.passed && commands == 0) r = {false, file + ": no command in the file, so nothing was tested"};
    return r;
}

}  // namespace

int run_scenarios(const std::vector<std::string>& files, const std::filesystem::path& assets_dir, bool verbose,
                  const run_hook& on_run) {
    int passed = 0, failed = 0;
    for (auto& f : files) {
        auto r = run_file(f, assets_dir, verbose, on_run);
        if (r.passed) {
            ++passed;
        } else {
            ++failed;
            // One file's failure does not stop the next: each failed file prints its message in
            // the order given, and the counts follow at the end.
            std::cout << r.message << "\n";
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace headless
