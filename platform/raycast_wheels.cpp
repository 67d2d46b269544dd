// Wheel rays on the query collision group, skipping the chassis and bodies without contact
// response; the suspension of a vehicle of about twelve tonnes.
#include "platform/raycast_wheels.h"

#include "engine/bullet_world.h"

namespace platform {

void* solid_ray_caster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct callback : btCollisionWorld::ClosestRayResultCallback {
        callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestRayResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
        }
        const btCollisionObject* self;
    };
    callback cb(from, to, &self_);
    cb.m_collisionFilterGroup = engine::bullet_world::group_query;
    cb.m_collisionFilterMask = engine::bullet_world::mask_query;
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* hit = btRigidBody::upcast(cb.m_collisionObject);
    if (!hit || !hit->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(hit);
}

btRaycastVehicle::btVehicleTuning heavy_wheel_tuning() {
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 20.0f;
    tuning.m_suspensionCompression = 2.5f;
    tuning.m_suspensionDamping = 3.5f;
    tuning.m_maxSuspensionTravelCm = 30.0f;
    tuning.m_frictionSlip = 1.6f;
    // The default limit (6000 N) cannot carry three tonnes a wheel.
    tuning.m_maxSuspensionForce = 1.0e6f;
    return tuning;
}

}  // namespace platform
