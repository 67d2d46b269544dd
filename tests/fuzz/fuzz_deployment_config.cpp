// Feeds bytes to the deployment settings reader, both as the shipped file and as an
// operator's override over the real shipped file. It must never fail, and a web address
// it hands out is http or https, without characters a shell or a URL opener would act on.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/common/deployment_config.h"
#include "engine/diagnostic_log.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check(const app::deployment_config& c) {
    for (auto key : {"store_page_url", "privacy_policy_url", "GameID", "rewarded_Ad_ID", "ad_fill", "ad_latency",
                     "ad_auto_action", "ad_auto_after"}) {
        const std::string u = c.url(key);
        // Schemes are case-insensitive ("HTTPS://" is a web address too).
        std::string head = u.substr(0, 8);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (std::string_view(key).ends_with("_url") && !u.empty() && head.rfind("http://", 0) != 0 &&
            head.rfind("https://", 0) != 0)
            std::abort();
        // Nothing a shell acts on and nothing a web address never holds gets through.
        if (std::string_view(key).ends_with("_url") && std::any_of(u.begin(), u.end(), [](unsigned char ch) {
                return ch <= 0x20 || ch >= 0x7f ||
                       std::string_view("$;'\"`\\(){}<>|^*").find(char(ch)) != std::string_view::npos;
            }))
            std::abort();
        if (u.size() > app::deployment_config::max_value_bytes) std::abort();
        (void)c.number(key, 1.5);
        (void)c.flag(key, true);
        (void)c.has(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratch_dir() / "deployment.json";
    fuzz::write_file(file, data, size);
    engine::diagnostic_log log;
    log.set_echo(false);
    check(app::deployment_config(file, {}, log));
    check(app::deployment_config(std::filesystem::path(HR_SOURCE_ASSETS) / "config" / "deployment.json", file, log));
    return 0;
}
