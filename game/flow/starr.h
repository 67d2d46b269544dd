// The start picture of the start-up scene: shown for the first two seconds of a run.
#pragma once

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class starr : public engine::component {
public:
    engine::object* start_pic = nullptr;

    static void describe(engine::type_builder<starr>& t);

protected:
    void start() override;

private:
    engine::sequence loadstart();
};
