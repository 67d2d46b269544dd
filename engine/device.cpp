// Device services on a Linux desktop. Web pages open through xdg-open, started with an
// argument vector and never through a shell, so nothing in an address is interpreted.
#include "engine/device.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "engine/diagnostic_log.h"

namespace engine {

namespace {

constexpr int seconds_per_day = 24 * 60 * 60;

struct designators {
    const char* language;
    const char* am;
    const char* pm;
};

// Matched on the language part of the locale name; any other language shows AM/PM.
constexpr designators designator_table[] = {
    {"en", "AM", "PM"},     {"de", "AM", "PM"},     {"fr", "AM", "PM"},     {"es", "a. m.", "p. m."},
    {"ja", "午前", "午後"}, {"zh", "上午", "下午"}, {"ko", "오전", "오후"},
};

const designators& designators_for(const std::string& locale) {
    std::string language;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (auto& d : designator_table)
        if (language == d.language) return d;
    return designator_table[0];
}

std::string locale_from_environment() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string name = v;
        if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) break;
        return name;
    }
    return "en_US";
}

int wrap_day(long long seconds) {
    return static_cast<int>(((seconds % seconds_per_day) + seconds_per_day) % seconds_per_day);
}

time_of_day from_seconds(int s) { return {s / 3600, s / 60 % 60, s % 60}; }

// Empty when the address may be opened, else why not.
std::string refusal_reason(std::string_view url) {
    if (url.empty()) return "empty address";
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return "control character in the address";
        if (c == ' ') return "whitespace in the address";
        if (c >= 0x80) return "non-ASCII character in the address (percent-encode it)";
    }
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return "not an absolute address";
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "only http and https addresses are opened";
    auto rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "not an absolute address";
    auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (authority.empty()) return "no host in the address";
    return {};
}

// The browser is not ours to wait for, and a child left unreaped would stay a zombie for
// the rest of the run. An intermediate process starts xdg-open and exits at once, so the
// launched process is adopted and reaped by init. The intermediate one reports a failed
// start through its exit status (the errno value).
bool launch_browser(const std::string& url, std::string& error) {
#ifdef __EMSCRIPTEN__
    // No processes in a browser; the web front end sets its own opener.
    (void)url;
    error = "no desktop browser to start";
    return false;
#else
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t middle = ::fork();
    if (middle < 0) {
        error = "fork: " + std::generic_category().message(errno);
        return false;
    }
    if (middle == 0) {
        pid_t browser = 0;
        int rc = ::posix_spawnp(&browser, argv[0], nullptr, nullptr, argv, environ);
        ::_exit(rc & 0xff);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "waitpid: " + std::generic_category().message(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) ? "xdg-open: " + std::generic_category().message(WEXITSTATUS(status))
                              : "the launching process died";
    return false;
#endif
}

}  // namespace

device::device(diagnostic_log& log) : log_(log), locale_(locale_from_environment()) {}

time_of_day device::local_time() const {
    if (pinned_) return from_seconds(pinned_seconds_);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // A leap second shows as :59 rather than an impossible :60.
    return {tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

void device::set_clock(time_of_day t) {
    pinned_ = true;
    pinned_seconds_ = wrap_day(static_cast<long long>(t.hour) * 3600 + t.minute * 60 + t.second);
    pinned_fraction_ = 0;
}

void device::advance(double real_seconds) {
    if (!pinned_ || !(real_seconds > 0) || !std::isfinite(real_seconds)) return;
    // Whole seconds and the fraction are kept apart so that many small frame times add
    // up exactly, and the clock ticks on the frame where the second is complete.
    // The small tolerance absorbs the rounding of sums such as sixty times 1/60.
    double total = pinned_fraction_ + real_seconds;
    double whole = std::floor(total + 1e-9);
    pinned_fraction_ = std::max(0.0, total - whole);
    pinned_seconds_ = wrap_day(pinned_seconds_ + static_cast<long long>(std::fmod(whole, seconds_per_day)));
}

void device::set_locale(std::string name) { locale_ = std::move(name); }

std::string device::am_designator() const { return designators_for(locale_).am; }
std::string device::pm_designator() const { return designators_for(locale_).pm; }

std::string device::format_12h(time_of_day t) const {
    auto n = from_seconds(wrap_day(static_cast<long long>(t.hour) * 3600 + t.minute * 60 + t.second));
    int hour12 = n.hour % 12 == 0 ? 12 : n.hour % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d ", hour12, n.minute, n.second);
    return buf + (n.hour < 12 ? am_designator() : pm_designator());
}

bool device::open_url(std::string_view url) {
    auto reason = refusal_reason(url);
    if (!reason.empty()) {
        log_.write("refused to open " + one_line(url) + ": " + reason);
        return false;
    }
    last_url_ = std::string(url);
    if (!launch_urls_) return true;
    std::string error;
    if (!(opener_ ? opener_(last_url_, error) : launch_browser(last_url_, error))) {
        log_.write("could not open " + last_url_ + ": " + error);
        return false;
    }
    return true;
}

}  // namespace engine
