// What a donk and the octree know of the entity that owns a donk. Entities live on a higher floor
// (engine/world), which defines these functions; below it an owner is only ever a pointer.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

struct ZCMatrix;
struct ZCBox3;
class ZEEntity;
class ZUID;
class ZOObject;
class ZOLightDonk;
class ZO2DBillboardSpriteDonk;
class ZOVisibleDonk;
template <class T>
class ZUArray;

// The owner as the reflected object it is.
ZOObject* ZFGetDonkOwnerAsObject(ZEEntity* inOwner);
// The owner's object-to-world transform, which its donks' world transforms start from.
const ZCMatrix& ZFGetDonkOwnerObjectToWorld(const ZEEntity* inOwner);
// The owner's part of a donk's skip flags: its GetDonkSkipFlags, | EDSF_EditorInvisible when it is
// editor-invisible, | EDSF_Invisible when it is invisible.
uint32 ZFGetDonkOwnerSkipFlags(ZEEntity* inOwner);
// The owner's mCanBlock: its donks block movement even when they do not themselves.
bool ZFCanDonkOwnerBlock(const ZEEntity* inOwner);
// The owner's ShouldBlock for one of its donks: it may still let a blocking donk's hit through.
bool ZFShouldDonkOwnerBlock(ZEEntity* inOwner, ZOVisibleDonk* inDonk);
// The owner's ShouldCollideWith: whether queries with the collision filter may report inDonk.
bool ZFDonkOwnerShouldCollideWith(ZEEntity* inOwner, ZOVisibleDonk* inDonk, uint32 inFlags);
// The owner's mVelocity, mScale, mRotation and main donk, as the queries read them.
ZCVector3 ZFGetDonkOwnerVelocity(const ZEEntity* inOwner);
// The owner's mDesiredVelocity, which animation blends read the owner's intended movement from.
ZCVector3 ZFGetDonkOwnerDesiredVelocity(const ZEEntity* inOwner);
const ZCVector3& ZFGetDonkOwnerScale(const ZEEntity* inOwner);
const ZCEulerRot& ZFGetDonkOwnerRotation(const ZEEntity* inOwner);
ZOVisibleDonk* ZFGetDonkOwnerMainDonk(const ZEEntity* inOwner);
// The owner's object flags (0x40: selected in the editor).
uint32 ZFGetDonkOwnerObjectFlags(const ZEEntity* inOwner);
// The owner's editor sprite when it is a light entity; else null.
ZO2DBillboardSpriteDonk* ZFGetDonkOwnerLightSprite(ZEEntity* inOwner);

// What lights and gathering ask of the world.
// The universe's lights; null without a universe.
ZUArray<ZOLightDonk*>* ZFGetWorldLights();
// Appends every visible donk of every live entity of every sector, in sector and entity order.
void ZFCollectWorldEntityDonks(ZUArray<ZOVisibleDonk*>& outDonks);
// The same for a view's gathering without the octree: entities invisible (in the editor:
// editor-invisible) and invisible donks are left out.
void ZFCollectWorldDonksForView(bool inEditor, ZUArray<ZOVisibleDonk*>& outDonks);
// A sound donk's loudness shown on its owner: when the owner is a ZESound, its sound sprite takes
// inColor; any other owner (or none) ignores it.
void ZFSetDonkOwnerSoundSpriteColor(ZEEntity* inOwner, const ZCFloatColor& inColor);
// What a rigid mesh donk asks of its owner: whether it is invisible, ever moves, how it ambulates
// and blocks; and the move to a pose the physics runtime computed.
bool ZFIsDonkOwnerInvisible(const ZEEntity* inOwner);
bool ZFDoesDonkOwnerEverMove(const ZEEntity* inOwner);
int32 ZFGetDonkOwnerAmbulationType(const ZEEntity* inOwner);
// The owner's mMovementType (1: moved by its physics actor).
int32 ZFGetDonkOwnerMovementType(const ZEEntity* inOwner);
// The owner's collision sphere radius and world box, both at its own location, for the sweeps
// against an ambulating owner; and whether it turns (a non-zero mRotationVelocity).
float ZFGetDonkOwnerCollisionRadius(ZEEntity* inOwner);
ZCBox3 ZFGetDonkOwnerWorldBoundingBox(ZEEntity* inOwner);
bool ZFIsDonkOwnerRotating(const ZEEntity* inOwner);
void ZFSetDonkOwnerLocationAndRotation(ZEEntity* inOwner, const ZCVector3& inLocation, const ZCEulerRot& inRotation);
// What a skinned mesh donk asks of its owner: its mLocation, the move that hands it root motion
// back (swept), an animation event for its HandleAnimationEvent, its visible donks
// (ZFGetDonkOwnerVisibleDonks below), and a donk joining them (and the world, unless the owner
// is a template).
const ZCVector3& ZFGetDonkOwnerLocation(const ZEEntity* inOwner);
void ZFSweepDonkOwnerTo(ZEEntity* inOwner, const ZCVector3& inLocation);
void ZFSendAnimEventToDonkOwner(ZEEntity* inOwner, const ZUID& inEventID);
void ZFAddVisibleDonkToOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk);
// What a skinned mesh donk asks of a vehicle owner (engine/world/VehicleEntity.cpp): whether the
// owner is a VehicleEntity (its donk makes only the chassis actor), and the world pose of its
// wheel inWheel's visible mesh (false for any other owner, before its vehicle exists, or without
// that wheel).
bool ZFIsDonkOwnerVehicle(const ZEEntity* inOwner);
bool ZFGetDonkOwnerWheelPose(ZEEntity* inOwner, int32 inWheel, ZCMatrix& outPose);
// The universe's physics scene, or null.
void* ZFGetWorldPhysicsEnvironment();
// Whether a universe exists (a donk deleted without one has no world to leave).
bool ZFDoesUniverseExist();
// The main window redraws at its next chance (an edited donk changed what it shows).
void ZFResetMainWindowRenderTime();
// The owner's donk list (null without an owner), which decals and skinned donks read.
ZUArray<ZOVisibleDonk*>* ZFGetDonkOwnerVisibleDonks(ZEEntity* inOwner);
// Takes inDonk out of the owner's donk list, and clears the owner's main donk when it is inDonk.
void ZFDetachDonkFromOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk);
// The eye that picks terrain levels: the main window's first camera view, its fourth when it
// has four; null without a main window or views.
class ZUCameraView;
ZUCameraView* ZFGetMainWindowEyeView();
