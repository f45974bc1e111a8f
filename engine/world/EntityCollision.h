// The engine's own collision response between entities, used without the physics runtime.
#pragma once

#include "foundation/math/ZarnithMath.h"

class ZODonk;

// Speed cap of the velocities a blocked move leaves behind.
constexpr float kBlockedMoveMaxSpeed = 200.0f;

// New velocities of the owners of inDonkA and inDonkB (either donk or owner may be absent)
// colliding along inNormal: restitution, movability, inverse masses from mAmbulationMass, the
// no-slide direction, then the cap (inMaxSpeed 0: none).
void ZFResolveCollisionVelocities(ZODonk* inDonkA, ZODonk* inDonkB, const ZCVector3& inVelocityA,
                                  const ZCVector3& inVelocityB, const ZCVector3& inNormal,
                                  ZCVector3& outVelocityA, ZCVector3& outVelocityB, float inMaxSpeed);
