// The start-up loader: fetches the first interstitial and the run's only rewarded video
// while the start picture is up, then brings in the banners and the main menu.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class startgamee : public engine::component {
public:
    static void describe(engine::type_builder<startgamee>& t);

protected:
    void start() override;

private:
    engine::sequence loadlevel();
};
