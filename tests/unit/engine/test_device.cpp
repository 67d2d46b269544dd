// Device services: the 12-hour cab clock in several locales, the pinned clock of headless
// runs, which web addresses may be opened and how they are handed to the browser, and the
// small counters the scenarios check.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "engine/diagnostic_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class scoped_env {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~scoped_env() {
        for (auto& [name, old] : saved_) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class device : public ::testing::Test {
protected:
    device() : dev_(log_) {
        log_.set_echo(false);
        dev_.set_launch_urls(false);
    }
    std::vector<std::string> refusals() const {
        std::vector<std::string> out;
        for (auto& l : log_.lines())
            if (l.rfind("refused to open ", 0) == 0) out.push_back(l);
        return out;
    }

    engine::diagnostic_log log_;
    engine::device dev_;
};

std::string show(engine::time_of_day t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

TEST_F(device, twelve_hour_format) {
    struct format_case {
        const char* locale;
        engine::time_of_day t;
        const char* want;
    };
    const std::vector<format_case> cases = {
        {"en_US", {0, 0, 0}, "12:00:00 AM"},
        {"en_US", {0, 59, 59}, "12:59:59 AM"},
        {"en_US", {1, 0, 0}, "01:00:00 AM"},
        {"en_US", {11, 59, 59}, "11:59:59 AM"},
        {"en_US", {12, 0, 0}, "12:00:00 PM"},
        {"en_US", {12, 30, 5}, "12:30:05 PM"},
        {"en_US", {13, 5, 9}, "01:05:09 PM"},
        {"en_US", {23, 59, 59}, "11:59:59 PM"},
        {"en_GB.UTF-8", {22, 0, 0}, "10:00:00 PM"},
        {"de_DE.UTF-8", {13, 5, 9}, "01:05:09 PM"},
        {"fr_FR", {9, 1, 2}, "09:01:02 AM"},
        {"es_ES", {9, 30, 0}, "09:30:00 a. m."},
        {"es-MX", {21, 30, 0}, "09:30:00 p. m."},
        {"ja_JP.UTF-8", {0, 0, 0}, "12:00:00 午前"},
        {"ja", {15, 4, 5}, "03:04:05 午後"},
        {"zh_CN", {8, 0, 0}, "08:00:00 上午"},
        {"zh_TW@stroke", {18, 0, 0}, "06:00:00 下午"},
        {"ko_KR", {12, 0, 1}, "12:00:01 오후"},
        {"KO_kr", {0, 0, 1}, "12:00:01 오전"},
        {"pt_BR", {14, 0, 0}, "02:00:00 PM"},
        {"", {14, 0, 0}, "02:00:00 PM"},
    };
    for (auto& c : cases) {
        dev_.set_locale(c.locale);
        EXPECT_EQ(dev_.format_12h(c.t), c.want) << c.locale << " " << show(c.t);
    }
}

TEST_F(device, locale_comes_from_the_environment) {
    struct env_case {
        const char* lc_all;
        const char* lc_time;
        const char* lang;
        const char* want;
    };
    const std::vector<env_case> cases = {
        {nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
        {nullptr, "de_DE.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8"},
        {"ko_KR.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8"},
        {"", "", "zh_CN.UTF-8", "zh_CN.UTF-8"},
        {nullptr, nullptr, "C", "en_US"},
        {"C.UTF-8", nullptr, "ja_JP.UTF-8", "en_US"},
        {"POSIX", nullptr, nullptr, "en_US"},
    };
    for (auto& c : cases) {
        scoped_env env;
        env.set("LC_ALL", c.lc_all);
        env.set("LC_TIME", c.lc_time);
        env.set("LANG", c.lang);
        engine::device d(log_);
        EXPECT_EQ(d.locale(), c.want) << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_time ? c.lc_time : "-") << " "
                                      << (c.lang ? c.lang : "-");
    }
}

TEST_F(device, pinned_clock_runs_on_and_wraps_past_midnight) {
    dev_.set_clock({23, 59, 58});
    EXPECT_EQ(show(dev_.local_time()), "23:59:58");
    for (int frame = 0; frame < 59; ++frame) dev_.advance(1.0 / 60);
    EXPECT_EQ(show(dev_.local_time()), "23:59:58") << "not a full second yet";
    dev_.advance(1.0 / 60);
    EXPECT_EQ(show(dev_.local_time()), "23:59:59") << "sixty frames of 1/60 make a second";
    for (int frame = 0; frame < 60; ++frame) dev_.advance(1.0 / 60);
    EXPECT_EQ(show(dev_.local_time()), "00:00:00");
    dev_.advance(2 * 86400 + 3661.5);
    EXPECT_EQ(show(dev_.local_time()), "01:01:01");
    dev_.advance(0.5);
    EXPECT_EQ(show(dev_.local_time()), "01:01:02");
    dev_.advance(-30);
    EXPECT_EQ(show(dev_.local_time()), "01:01:02") << "time never runs back";

    dev_.set_clock({12, 0, 0});
    EXPECT_EQ(show(dev_.local_time()), "12:00:00") << "pinning again drops the pending fraction";
    dev_.advance(0.9);
    EXPECT_EQ(show(dev_.local_time()), "12:00:00");
}

TEST_F(device, unpinned_clock_is_the_local_clock) {
    auto seconds_now = [] {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    };
    int before = seconds_now();
    dev_.advance(5000);
    auto t = dev_.local_time();
    int after = seconds_now();
    if (after < before) GTEST_SKIP() << "midnight passed during the test";
    int got = t.hour * 3600 + t.minute * 60 + t.second;
    EXPECT_GE(got, before);
    EXPECT_LE(got, after);
}

TEST_F(device, only_absolute_web_addresses_are_opened) {
    struct url_case {
        std::string url;
        bool accepted;
    };
    const std::vector<url_case> cases = {
        {"http://example.com", true},
        {"https://example.com/privacy-policy.html", true},
        {"HTTPS://EXAMPLE.COM/APP", true},
        {"hTtP://example.com:8080/", true},
        {"https://user@example.com/#top", true},
        {"https://example.com/store?id=com.example.bus&hl=en;rm%20-rf&x=$(reboot)`id`|a>b'\"", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0Aalert(1)", false},
        {"mailto:someone@example.com", false},
        {"httpx://example.com", false},
        {"example.com", false},
        {"//example.com", false},
        {"http:example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"", false},
        {"https://exa mple.com", false},
        {" https://example.com", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\nhttps://evil.example", false},
        {"https://example.com/\r", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\x1b[2J", false},
    };
    std::string last;
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto before = refusals().size();
        EXPECT_EQ(dev_.open_url(c.url), c.accepted);
        if (c.accepted) last = c.url;
        EXPECT_EQ(dev_.last_url(), last);
        EXPECT_EQ(refusals().size(), before + (c.accepted ? 0 : 1));
    }
    for (auto& line : refusals()) {
        EXPECT_EQ(line.find_first_of(std::string("\n\r\t\x1b\x7f\0", 6)), std::string::npos) << line;
        EXPECT_NE(line.find(": "), std::string::npos) << line;
    }
    EXPECT_TRUE(log_.contains("refused to open ftp://example.com/file: only http and https addresses are opened"));
}

// A stand-in xdg-open on PATH records what it was given, showing that the address reaches
// it as one argument that no shell has looked at, and that it is not left as our child.
class device_launch : public device {
protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        env_.set("PATH", (bin_.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
    }

    void install_fake_opener() {
        const fs::path script = bin_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s\\n%s' \"$PPID\" \"$#\" \"$1\" > '"
                              << (bin_ / "got.tmp").string() << "'\nmv '" << (bin_ / "got.tmp").string() << "' '"
                              << (bin_ / "got").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    std::string wait_for_record() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(bin_ / "got") && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(bin_ / "got");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    scoped_env env_;
    support::temp_folder temp_{"hr-device"};
    fs::path bin_ = temp_.path();
};

TEST_F(device_launch, address_is_handed_over_as_one_argument_without_a_shell) {
    install_fake_opener();
    dev_.set_launch_urls(true);
    const std::string url = "https://example.com/a?b=1;touch%20x&c=$(touch${IFS}" + (bin_ / "ran").string() + ")`id`";
    EXPECT_TRUE(dev_.open_url(url));
    const std::string record = wait_for_record();
    ASSERT_FALSE(record.empty()) << "the stand-in opener never ran";
    std::istringstream lines(record);
    std::string ppid, argc, arg;
    std::getline(lines, ppid);
    std::getline(lines, argc);
    std::getline(lines, arg);
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(arg, url);
    EXPECT_NE(ppid, std::to_string(getpid())) << "the opener would become our zombie";
    EXPECT_FALSE(fs::exists(bin_ / "ran"));
    EXPECT_EQ(dev_.last_url(), url);
}

TEST_F(device_launch, missing_opener_is_logged_not_fatal) {
    env_.set("PATH", bin_.c_str());
    dev_.set_launch_urls(true);
    EXPECT_FALSE(dev_.open_url("https://example.com"));
    EXPECT_EQ(dev_.last_url(), "https://example.com");
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].rfind("could not open https://example.com: ", 0), 0u) << log_.lines()[0];
}

TEST_F(device_launch, headless_runs_only_record) {
    install_fake_opener();
    EXPECT_TRUE(dev_.open_url("https://example.com/store"));
    EXPECT_EQ(dev_.last_url(), "https://example.com/store");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(bin_ / "got"));
}

TEST_F(device, counters_and_requests) {
    EXPECT_EQ(dev_.vibrations(), 0);
    for (int i = 0; i < 3; ++i) dev_.vibrate();
    EXPECT_EQ(dev_.vibrations(), 3);

    EXPECT_EQ(dev_.internet_reachability(), 2);
    dev_.set_internet_reachable(false);
    EXPECT_EQ(dev_.internet_reachability(), 0);
    dev_.set_internet_reachable(true);
    EXPECT_EQ(dev_.internet_reachability(), 2);

    EXPECT_FALSE(dev_.quit_requested());
    dev_.quit();
    EXPECT_TRUE(dev_.quit_requested());
    EXPECT_EQ(&dev_.log(), &log_);
}

}  // namespace
