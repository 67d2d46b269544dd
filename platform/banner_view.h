// A banner view of the advertising network: a strip in a top corner of the screen that shows
// itself once its advert has loaded. A hidden view never comes back; showing banners again
// takes new views. Made by ad_network::create_banner.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ad_network;
struct ad_request;
enum class banner_corner;

class banner_view : public std::enable_shared_from_this<banner_view> {
public:
    enum class state { none, loading, shown, hidden, failed, destroyed };

    // Raised on the network's worker thread at a pump; may be set any time before that.
    std::function<void()> on_loaded;
    std::function<void()> on_failed_to_load;

    banner_view(const banner_view&) = delete;
    banner_view& operator=(const banner_view&) = delete;

    void load(const ad_request& request);
    void hide();
    // Takes the view off the screen for good; it raises nothing more.
    void destroy();

    state status() const;
    const std::string& unit() const { return unit_; }
    int width() const { return width_; }
    int height() const { return height_; }
    banner_corner corner() const { return corner_; }

private:
    friend class ad_network;
    banner_view(ad_network* network, std::string unit, int width, int height, banner_corner corner);

    void finish_load_locked(bool filled);
    void raise_locked(std::function<void()> banner_view::*slot);

    ad_network* network_;  // null once the network is gone
    std::string unit_;
    int width_;
    int height_;
    banner_corner corner_;
    state state_ = state::none;
    bool load_in_flight_ = false;
};

std::string_view state_name(banner_view::state s);

}  // namespace platform
