// The capture volume: the point the capture-point, ticketed and assault modes fight over. A
// faction alone inside fills its progress; a second faction inside freezes it (contested); an
// empty volume drifts back unless it never decays. Full progress makes the volume the faction's:
// its ships inside are credited (after a loss only, so holding a volume awards it once), the game
// logic is told and the volume's triggers fire. A script may lock it: locked, it neither fills nor
// decays and, when visible, closes after a delay, destroying the ships inside.
//
// It ticks on every machine so clients see smooth progress; awards and kills happen on the
// authority, whose mPercentCaptured, mFaction and mIsLocked replicate (flag 0x10; 0x8 makes a
// client react). A client replaces a replicated faction outside the colour table or a progress
// that is not finite by 0 and counts the packet as bad: the fatal colour check is for authored
// data only. So it does, at its tick, with an owning or contesting faction that reached it
// through its players' factions and with a locked capture faction other than 0: on a client
// they came from the host.
#pragma once

#include "engine/world/StockEntities.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOAmbientSoundDonk;
class ZODerivedMaterial;
class ZORigidMesh;
class ZORigidMeshDonk;
class ZOTexture;
class ZOVisibleDonk;
class SkirmishShip;

#define ZECAPTUREVOLUME_MEMBERS(X)                                                                \
  X(Member, ZUArray<ZORigidMeshDonk*>, mLockArmDonks, ZREFL_CLASS(ZORigidMeshDonk), 0x0)          \
  X(Member, ZPFloat, mMaxLockArmRotation, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat, mLockArmSpeedModifier, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZOVisibleDonk*, mLockedPointMeshDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                \
  X(Member, ZPFloat, mTicketsPerSecond, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPInt, mOnlyFactionThatCanCapture, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPBool, mNeverDecay, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPInt, mFactionThatCanCaptureWhenLocked, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPFloat, mTimeToCapture, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mMultiplierPerExtraShip, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mPercentCaptured, ZREFL_PRIM(Float), 0x18)                                   \
  X(Member, ZPFloat, mPointsPerSecond, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mCaptureDecayPerSecond, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPBool, mUnderFactionControl, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZPBool, mIsLocked, ZREFL_PRIM(Bool), 0x18)                                            \
  X(Member, ZPFloat, mBaseFlashDuration, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZOTexture*, mLockIconTexture, ZREFL_CLASS(ZOTexture), 0x0)                            \
  X(Member, ZORigidMesh*, mLockArmMesh, ZREFL_CLASS(ZORigidMesh), 0x0)                            \
  X(Member, ZPFloat, mSecondsUntilLockedPointCloses, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPBool, mHasLostControlSinceLastCaptureAwarded, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x18)                                               \
  X(Member, ZPInt, mPreviousFaction, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPInt, mContestingFaction, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZUArray<ZCFloatColor>, mFactionCaptureColors, ZREFL_RECORD(ZCFloatColor), 0x0)        \
  X(Member, ZPInt, mCapturingFaction, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZUString, mContestedString, ZREFL_PRIM(String), 0x0)                                  \
  X(Member, ZOAmbientSoundDonk*, mArvenianCaptureSound, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)     \
  X(Member, ZOAmbientSoundDonk*, mKethrinCaptureSound, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)      \
  X(Member, ZPFloat, mTimeWhenLockedCaptureCloses, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mCapturingSoundVolume, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZUArray<ZODerivedMaterial*>, mLockArmDerivedMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0) \
  X(Member, ZUArray<ZODerivedMaterial*>, mDerivedMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0)  \
  X(Member, ZPFloat, mCurIconFlashTime, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPBool, mReverseFlashDir, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZCFloatColor, mCurIconColor, ZREFL_RECORD(ZCFloatColor), 0x0)                         \
  X(Member, ZOTexture*, mMiniMapIcon, ZREFL_CLASS(ZOTexture), 0x0)                                \
  X(Member, ZPFloat, mMiniMapHalfWidth, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mMiniMapHalfHeight, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZOTexture*, mMiniMapLockIcon, ZREFL_CLASS(ZOTexture), 0x0)                            \
  X(Member, ZPFloat, mMiniMapLockHalfWidth, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mMiniMapLockHalfHeight, ZREFL_PRIM(Float), 0x0)

class ZECaptureVolume : public ZERigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECAPTUREVOLUME_MEMBERS)

  ZECaptureVolume() = default;

  // The base, then (an instance while the engine exists) SetLocked(mIsLocked).
  void PostLoad() override;
  // A client's check of the replicated faction and progress; "mIsLocked" with a closed-point
  // mesh applies the lock; then the base.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // The volume follows its nav-mesh face from sector load and has map icons.
  bool ShouldTrackOnNavMesh() override { return true; }
  // The volume's icon (the owner's colour once full, else neutral) and, while locked, the lock icon.
  void GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons) override;
  bool HasMapIcons() override { return true; }
  // Closing, capture or the locked wait, ticket drain, icon, materials, clamp, sounds.
  void Tick() override;
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override
  {
    (void)inOther;
    (void)inHit;
  }
  // A local human pilot leaving the volume has its capture message cleared.
  void OnCollisionEnded(ZEEntity* inOther) override;

  // Locked: frozen; visible, it closes after mSecondsUntilLockedPointCloses. Unlocked: open again.
  void SetLocked(bool inLocked);

  void LockedTick();
  void UpdateCapture();
  void AddProgress(int32 inFaction, int32 inShips);
  void Decay();
  void AwardCapture();
  void UpdateIconColor();
  void UpdateMaterials();
  void PoseLockArms();

  // A ship that can capture: a live skirmish ship (not an escape pod, not dying) whose avatar
  // has a faction. Null otherwise.
  static SkirmishShip* AsCapturingShip(ZEEntity* inEntity);
  // How far the close has come, 0..1; a delay of 0 or less reads as closed.
  float GetCloseProgress() const;

  ZREFL_REFLECTED_CLASS(ZECaptureVolume)
};

// The other faction of inFaction: 2 for 1, else 1.
inline int32 ZFOtherFaction(int32 inFaction) { return inFaction == 1 ? 2 : 1; }
