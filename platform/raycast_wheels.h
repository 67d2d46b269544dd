// The wheels of a heavy raycast vehicle, shared by the vehicle controller and the physics
// benchmark's bare-Bullet world so that both drive the same vehicle: the wheel rays, which
// hit solid things only (never the vehicle's own chassis, never trigger volumes: a wheel
// does not stand on a stop zone), and the suspension tuning.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform {

class solid_ray_caster : public btVehicleRaycaster {
public:
    solid_ray_caster(btDynamicsWorld& w, const btCollisionObject& self) : world_(w), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
};

btRaycastVehicle::btVehicleTuning heavy_wheel_tuning();

}  // namespace platform
