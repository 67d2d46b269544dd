// The device services of a run: the local clock and its 12-hour cab display, the AM/PM
// words of the player's locale, vibration, internet reachability, opening a web page and
// the quit request. Headless runs pin the clock and record web pages instead of opening
// them, so scenarios behave the same on every machine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class diagnostic_log;

struct time_of_day {
    int hour, minute, second;
};

class device {
public:
    explicit device(diagnostic_log& log);

    // The real local clock unless pinned by set_clock; a pinned clock runs on with advance().
    time_of_day local_time() const;
    void set_clock(time_of_day t);
    void advance(double real_seconds);

    // The default comes from LC_ALL, LC_TIME or LANG, falling back to en_US.
    void set_locale(std::string name);
    const std::string& locale() const { return locale_; }
    // "hh:mm:ss tt": hour 01..12, then the locale's AM/PM designator.
    std::string format_12h(time_of_day t) const;
    std::string am_designator() const;
    std::string pm_designator() const;

    void vibrate() { ++vibrations_; }
    int vibrations() const { return vibrations_; }

    // 0 not reachable, 2 reachable through the local network.
    int internet_reachability() const { return reachable_ ? 2 : 0; }
    void set_internet_reachable(bool reachable) { reachable_ = reachable; }

    // Opens an absolute http:// or https:// address in the desktop's browser. Anything
    // else is refused with a log line. Returns whether the page was handed on.
    bool open_url(std::string_view url);
    const std::string& last_url() const { return last_url_; }
    void set_launch_urls(bool launch) { launch_urls_ = launch; }
    // How an allowed address is handed on (the browser build opens a tab); the default
    // starts the desktop's browser. False with a reason when it could not be.
    using url_opener = std::function<bool(const std::string& url, std::string& error)>;
    void set_url_opener(url_opener open) { opener_ = std::move(open); }

    // Only records the request; the frame loop ends the run.
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    diagnostic_log& log() { return log_; }

private:
    diagnostic_log& log_;
    bool pinned_ = false;
    int pinned_seconds_ = 0;      // seconds since midnight of the pinned clock
    double pinned_fraction_ = 0;  // the part of a second advance() has not yet added
    std::string locale_;
    int vibrations_ = 0;
    bool reachable_ = true;
    std::string last_url_;
    bool launch_urls_ = true;
    url_opener opener_;
    bool quit_requested_ = false;
};

}  // namespace engine
