// The physics runtime's actor entries; the rest of the adapter is in AgeiaPhysXStuff.h.
#pragma once

// ---- Actors ----
// The runtime's actor entries. Each asserts "gUseExternalPhysicsEngine" and forwards to the
// actor table, which the runtime fills when it starts (and tests fill with a recorder); an
// empty entry does nothing and creates nothing.
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"

struct ZCCollisionShapeDescription;
class ZODonk;

struct ZCPhysicsActorTable
{
  void* (*mCreateActorFromShapes)(void* inEnvironment, ZCCollisionShapeDescription* inShapes, ZODonk* inDonk,
                                  const ZCMatrix& inPose, int32 inSubIndex, int32 inIsStatic,
                                  const ZCVector3& inScaleOverride);
  void (*mReleaseActor)(void* inActor);
  void (*mGetActorGlobalPose)(void* inActor, ZCMatrix& outPose);
  void (*mSetActorGlobalPose)(void* inActor, const ZCMatrix& inPose);
  void (*mMoveActorGlobalPose)(void* inActor, const ZCMatrix& inPose);
  void (*mSetActorKinematic)(void* inActor, int32 inKinematic);
  void (*mAddActorImpulse)(void* inActor, const ZCVector3& inVector);
  void (*mAddActorForce)(void* inActor, const ZCVector3& inVector);
  void (*mAddActorTorqueImpulse)(void* inActor, const ZCVector3& inVector);
};
extern ZCPhysicsActorTable gPhysicsActorTable;

// A negative sub-index stops with "inSubIndex >= 0".
void* ZPhCreateActorFromShapes(void* inEnvironment, ZCCollisionShapeDescription* inShapes, ZODonk* inDonk,
                               const ZCMatrix& inPose, int32 inSubIndex, int32 inIsStatic,
                               const ZCVector3& inScaleOverride);
void ZPhReleaseActor(void* inActor);
void ZPhGetActorGlobalPose(void* inActor, ZCMatrix& outPose);
void ZPhSetActorGlobalPose(void* inActor, const ZCMatrix& inPose);
void ZPhMoveActorGlobalPose(void* inActor, const ZCMatrix& inPose);
void ZPhSetActorKinematic(void* inActor, int32 inKinematic);
void ZPhAddActorImpulse(void* inActor, const ZCVector3& inVector);
void ZPhAddActorForce(void* inActor, const ZCVector3& inVector);
void ZPhAddActorTorqueImpulse(void* inActor, const ZCVector3& inVector);
