// The settings store in local storage.
#include "app/web/local_storage_medium.h"

#include <ctime>

#include "app/web/page.h"

namespace web {
namespace {

// UTC stamps of fixed width sort by time as plain text, whatever the player's time zone.
std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

engine::store_medium::reading local_storage_medium::read(std::size_t max_bytes) {
    reading r;
    auto text = storage_get(key_);
    if (!text) return r;  // nothing saved yet
    // The limit is shifted down by 20 bits for the message: 8388608 bytes reads as 8 MB.
    if (text->size() > max_bytes) {
        r.what = found::unreadable;
        r.reason = "larger than " + std::to_string(max_bytes >> 20) + " MB";
        return r;
    }
    r.what = found::text;
    r.text = std::move(*text);
    return r;
}

bool local_storage_medium::keep_aside(std::string& where, std::string& error) {
    auto text = storage_get(key_);
    const std::string base = key_ + ".corrupt-" + utc_stamp();
    where = base;
    // Two copies within one second would share a name, so -1, -2 and so on are tried until a free
    // one is found.
    for (int n = 1; storage_get(where); ++n) where = base + "-" + std::to_string(n);
    // The original goes once its copy is stored; a refused copy leaves it in place.
    if (text && !storage_set(where, *text)) {
        error = "the browser's storage refused the copy (full or switched off)";
        return false;
    }
    storage_remove(key_);
    return true;
}

bool local_storage_medium::replace(const std::string& text, std::string& error) {
    if (storage_set(key_, text)) return true;
    error = "the browser's storage refused it (full or switched off)";
    return false;
}

}  // namespace web
