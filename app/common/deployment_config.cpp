// Reading and checking the deployment settings.
#include "app/common/deployment_config.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/diagnostic_log.h"
#include "engine/runtime.h"

namespace app {

namespace {

using json = nlohmann::json;

// Loads up to two JSON files into key-to-value layers and answers typed lookups over them. The
// constructor does the file work: read_layer checks each file's size, syntax and shape, then
// passes its entries through good_key and value_fault, so lookups see only entries that passed.
// text, number and flag all go through find, which tries the override layer before the shipped one
// and logs a value of the wrong kind.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Keys are short identifiers; anything else is not one of ours and would only make the
// log lines that name it unreadable.
bool good_key(std::string_view k) {
    if (k.empty() || k.size() > 64) return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can hold.
    for (unsigned char c : k)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// The characters of a store or policy page's address. Others are either not part of a
// web address at all (quotes, backslashes, braces) or mean something to a shell ('$',
// ';', brackets, backticks): the address is handed to xdg-open, a shell script that
// may hand it on to a browser command of the user's, and has no need of them.
bool address_char(unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("-._~:/?#[]@&+,=%!").find(static_cast<char>(c)) != std::string_view::npos;
}

bool hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string web_address_fault(std::string_view url) {
    // Running over the whole address first means that the character quoted in a later message is
    // printable ASCII and fit for a log line.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return "has a space, control or non-ASCII character";
    auto colon = url.find(':');
    std::string scheme;
    if (colon != std::string_view::npos)
        for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "is not an http or https address";
    auto rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest.find_first_of("/?#", 2) == 2) return "has no host";
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!address_char(static_cast<unsigned char>(url[i])))
            return std::string("has the character '") + url[i] + "', which the game does not open in a web address";
        if (url[i] == '%' && (i + 2 >= url.size() || !hex_digit(url[i + 1]) || !hex_digit(url[i + 2])))
            return "has a '%' without two hex digits after it";
    }
    return "";
}

std::string value_fault(std::string_view key, const json& v) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s.size() > deployment_config::max_value_bytes) return "is too long";
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7f) return "has a control character";
        // An empty address is accepted, which lets an override blank out a shipped page: find
        // returns the empty text without going on to the shipped layer.
        if (ends_with(key, "_url") && !s.empty()) return web_address_fault(s);
        return "";
    }
    // Numbers and booleans are refused under these keys here, before the general checks below
    // would accept them.
    if (ends_with(key, "_url")) return "is not a text";
    if (v.is_boolean()) return "";
    if (v.is_number()) return std::isfinite(v.get<double>()) ? "" : "is not a finite number";
    return "is not a text, number or true/false";
}

}  // namespace

deployment_config::deployment_config(const std::filesystem::path& shipped, const std::filesystem::path& override_file,
                                     engine::diagnostic_log& log)
    : log_(&log), shipped_name_(shipped.string()), override_name_(override_file.string()) {
    // The layers are filled in the body because read_layer logs through log_, which is declared
    // after them and would not be set yet in their own initialisers.
    shipped_ = read_layer(shipped, true);
    if (!override_file.empty()) override_ = read_layer(override_file, false);
}

// A fault in the file as a whole gives an empty layer, so lookups simply fall through to the other
// layer or to the caller's fallback.
deployment_config::layer deployment_config::read_layer(const std::filesystem::path& file, bool missing_is_fault) {
    layer out;
    const std::string name = file.string();
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(file, ec)) {
        if (missing_is_fault) log_->write("deployment settings " + name + " are missing");
        return out;
    }
    // Tested before opening, since opening a named pipe could wait for a writer and hold up the
    // start.
    if (!std::filesystem::is_regular_file(file, ec)) {
        log_->write("deployment settings " + name + " are not a file; ignored");
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        // One byte more than allowed tells an over-long file without reading it all.
        text.resize(max_file_bytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer ends with both the fail and end-of-file bits set, which is
    // the normal case. Failure without end-of-file means that the file did not open or that
    // reading broke off.
    if (!in && !in.eof()) {
        log_->write("deployment settings " + name + " cannot be read; ignored");
        return out;
    }
    // A file of exactly 65536 bytes passes; the buffer's one extra byte is filled only by a longer
    // one.
    if (text.size() > max_file_bytes) {
        log_->write("deployment settings " + name + " are larger than " + std::to_string(max_file_bytes) +
                    " bytes; ignored");
        return out;
    }
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // The parser's words say where and what ("number overflow parsing '1e400'"); it
        // may quote bytes of the file, which the log line must not carry as they are.
        std::string why = e.what();
        // Drops the library's bracketed exception name, so that the 200 characters kept below go
        // to the explanation.
        if (auto at = why.find("] "); at != std::string::npos) why.erase(0, at + 2);
        if (why.size() > 200) why = why.substr(0, 200) + "...";
        for (auto& c : why)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        log_->write("deployment settings " + name + " are not valid JSON (" + why + "); ignored");
        return out;
    }
    if (!j.is_object()) {
        log_->write("deployment settings " + name + " are not a JSON object; ignored");
        return out;
    }
    for (auto& [k, v] : j.items()) {
        // The key itself is left out of this message because it may hold any bytes; the message
        // for a bad value can quote its key, which has passed this test.
        if (!good_key(k)) {
            log_->write("deployment settings " + name + ": a key that is not a short name; ignored");
            continue;
        }
        if (auto fault = value_fault(k, v); !fault.empty()) {
            log_->write("deployment settings " + name + ": '" + k + "' " + fault + "; ignored");
            continue;
        }
        out[k] = v;
    }
    return out;
}

const nlohmann::json* deployment_config::find(std::string_view key, json::value_t type) const {
    // Numbers match across their JSON kinds: 5 is parsed as an unsigned integer and 5.0 as a
    // float, yet number() accepts both and converts to double.
    auto same = [&](const json& v) {
        return v.type() == type ||
               (v.is_number() && (type == json::value_t::number_float || type == json::value_t::number_integer));
    };
    // An override of the wrong kind falls through to the shipped value instead of ending the
    // search. The log line is written at each such lookup, since nothing remembers the outcome.
    if (auto it = override_.find(key); it != override_.end()) {
        if (same(it->second)) return &it->second;
        if (log_)
            log_->write("deployment settings " + override_name_ + ": '" + std::string(key) +
                        "' has the wrong kind of value; the shipped one is used");
    }
    if (auto it = shipped_.find(key); it != shipped_.end()) {
        if (same(it->second)) return &it->second;
        if (log_)
            log_->write("deployment settings " + shipped_name_ + ": '" + std::string(key) +
                        "' has the wrong kind of value; ignored");
    }
    return nullptr;
}

std::string deployment_config::text(std::string_view key) const {
    // The pointer from find refers into a layer of this object, so the value is copied out before
    // returning.
    const json* v = find(key, json::value_t::string);
    return v ? v->get<std::string>() : std::string();
}

double deployment_config::number(std::string_view key, double fallback) const {
    const json* v = find(key, json::value_t::number_float);
    return v ? v->get<double>() : fallback;
}

bool deployment_config::flag(std::string_view key, bool fallback) const {
    const json* v = find(key, json::value_t::boolean);
    return v ? v->get<bool>() : fallback;
}

// Tests presence only, not kind: a number under a key counts as present although text() gives ""
// for it.
bool deployment_config::has(std::string_view key) const {
    return override_.find(key) != override_.end() || shipped_.find(key) != shipped_.end();
}

std::filesystem::path deployment_config::default_override_path() {
    // A relative value is passed over in favour of HOME, so the result does not depend on the
    // working directory.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "heavyroute" / "deployment.json";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".config" / "heavyroute" / "deployment.json";
    // The constructor takes an empty path as no override, the same value that headless runs pass.
    return {};
}

deployment_config read_deployment_config(engine::runtime& rt) {
    const auto shipped = rt.config().assets_dir / "config" / "deployment.json";
    const auto override_file =
        rt.config().headless ? std::filesystem::path() : deployment_config::default_override_path();
    return deployment_config(shipped, override_file, rt.log());
}

}  // namespace app
