// Keeps an object turning about one of its own axes: wind wheels, signs, the garage
// turntable. The turn is a fixed amount per drawn frame.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"

class roratee : public engine::component {
public:
    float rotateSpeed = 2.0f;  // degrees per frame
    bool rotateX = false;
    bool rotateY = false;
    bool rotateZ = false;

    static void describe(engine::type_builder<roratee>& t);

protected:
    void update() override;

private:
    void rotateMethod();
};
