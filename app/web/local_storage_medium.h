// The settings store's text in the browser's local storage, under one key
// ("heavyroute/store.json"). A save is one setItem, which the browser writes whole or not
// at all; unreadable text is kept aside under "heavyroute/store.json.corrupt-<time>", as
// the desktop keeps an unreadable file beside it.
#pragma once

#include <string>

#include "engine/store_medium.h"

namespace web {

class local_storage_medium : public engine::store_medium {
public:
    explicit local_storage_medium(std::string key = "store.json") : key_(std::move(key)) {}

    reading read(std::size_t max_bytes) override;
    bool keep_aside(std::string& where, std::string& error) override;
    bool replace(const std::string& text, std::string& error) override;
    std::string name() const override { return "local storage " + key_; }

private:
    std::string key_;
};

}  // namespace web
