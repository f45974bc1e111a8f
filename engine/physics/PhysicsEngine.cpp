// The physics runtime's actor entries (see PhysicsEngine.h).
#include "engine/physics/PhysicsEngine.h"

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/core/GlobalFunctions.h"

// Routes actor calls through one shared table of function pointers, each wrapper first asserting
// the engine flag and then testing its own slot. The flag and the table are separate state, so a
// set flag doesn't prove that a slot is filled. Zero initialisation makes each slot null until
// something assigns it.
ZCPhysicsActorTable gPhysicsActorTable = {};

void* ZPhCreateActorFromShapes(void* inEnvironment, ZCCollisionShapeDescription* inShapes, ZODonk* inDonk,
                               const ZCMatrix& inPose, int32 inSubIndex, int32 inIsStatic,
                               const ZCVector3& inScaleOverride)
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZFAssert(inSubIndex >= 0);
  // Callers must be ready for a null actor, since an empty slot is not an assertion failure.
  if (!gPhysicsActorTable.mCreateActorFromShapes)
    return nullptr;
  return gPhysicsActorTable.mCreateActorFromShapes(inEnvironment, inShapes, inDonk, inPose, inSubIndex, inIsStatic,
                                                   inScaleOverride);
}

// Expands to two statements with its own final semicolon, so it needs a braced body. Handles are
// passed on without a null check.
#define ZPH_FORWARD(Entry, ...)        \
  ZFAssert(gUseExternalPhysicsEngine); \
  if (gPhysicsActorTable.Entry)        \
    gPhysicsActorTable.Entry(__VA_ARGS__);

void ZPhReleaseActor(void* inActor) { ZPH_FORWARD(mReleaseActor, inActor) }
// With an empty slot outPose is left untouched, so initialise it before the call.
void ZPhGetActorGlobalPose(void* inActor, ZCMatrix& outPose) { ZPH_FORWARD(mGetActorGlobalPose, inActor, outPose) }
void ZPhSetActorGlobalPose(void* inActor, const ZCMatrix& inPose) { ZPH_FORWARD(mSetActorGlobalPose, inActor, inPose) }
void ZPhMoveActorGlobalPose(void* inActor, const ZCMatrix& inPose) { ZPH_FORWARD(mMoveActorGlobalPose, inActor, inPose) }
void ZPhSetActorKinematic(void* inActor, int32 inKinematic) { ZPH_FORWARD(mSetActorKinematic, inActor, inKinematic) }
void ZPhAddActorImpulse(void* inActor, const ZCVector3& inVector) { ZPH_FORWARD(mAddActorImpulse, inActor, inVector) }
void ZPhAddActorForce(void* inActor, const ZCVector3& inVector) { ZPH_FORWARD(mAddActorForce, inActor, inVector) }
void ZPhAddActorTorqueImpulse(void* inActor, const ZCVector3& inVector)
{
  ZPH_FORWARD(mAddActorTorqueImpulse, inActor, inVector)
}
#undef ZPH_FORWARD
