// Ties both banners and an interstitial to the visibility of the object it sits on:
// showing the object brings fresh banners and an interstitial, hiding it hides the
// banners. Every showing asks the network anew, so it belongs only on objects that
// appear at a natural break in play.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"

class AdOnOff : public engine::component {
public:
    static void describe(engine::type_builder<AdOnOff>& t);

protected:
    void on_enable() override;
    void on_disable() override;
    void start() override;
};
