// The flagship: its automatic Vexbeams, which lock onto the nearest enemies every frame and
// damage what they touch at a fixed interval, and the tail of its movement message, which
// carries the point its gun aims at. The beams run on every machine from replicated positions;
// only their damage is dealt on the authority.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
// A half turn is 32768 units, so a signed 16-bit value covers the full circle and one unit is
// about 0.0055 degrees.
constexpr double kAimTailUnitsPerRadian = 32768.0 / 3.14159265358979323846;
// The distance travels in quarter units in one byte, so the cap must stay below 64: 60 * 4 = 240
// fits, 64 * 4 = 256 would not.
constexpr float kAimTailMaxDistance = 60.0f;
}  // namespace

// Only X and Y are sent; height is dropped. Both values are cut toward zero. A delta of (3, 4, 0)
// has an angle of about 0.9273 radians and a distance of 5, which gives 9672 and 20; a point 75
// away is sent as 60, byte 240.
void SkirmishFlagShip::EncodeAimTail(const ZCVector3& inDelta, int16& outAngle, uint8& outDistance)
{
  const double dx = inDelta.mX;
  const double dy = inDelta.mY;
  double radians = std::atan2(dy, dx);
  double distance = std::sqrt(dx * dx + dy * dy);
  // An aim point that is not a number travels as the ship's own place.
  if (!std::isfinite(radians) || !std::isfinite(distance))
  {
    radians = 0.0;
    distance = 0.0;
  }
  // A half turn (32768) does not fit a signed field; wrapped it is -32768, the same direction.
  outAngle = static_cast<int16>(static_cast<uint16>(static_cast<int32>(radians * kAimTailUnitsPerRadian)));
  outDistance = static_cast<uint8>((distance < kAimTailMaxDistance ? distance : kAimTailMaxDistance) * 4.0);
}

// Inverse of EncodeAimTail, up to its rounding: byte 41 gives 10.25 for any distance from 10.25 to
// just under 10.5. Z comes back as zero, so the aim point lies at the height of the location it is
// added to.
ZCVector3 SkirmishFlagShip::DecodeAimTail(int16 inAngle, uint8 inDistance)
{
  const double radians = static_cast<double>(inAngle) / kAimTailUnitsPerRadian;
  // The encoder never writes past the cap (byte 240); a peer's larger byte means the cap.
  const float distance = std::min(static_cast<float>(inDistance) / 4.0f, kAimTailMaxDistance);
  return ZCVector3(static_cast<float>(std::cos(radians)) * distance, static_cast<float>(std::sin(radians)) * distance,
                   0.0f);
}

// The order and widths, 16 bits of angle and then one byte of distance, must match
// ReadPeriodicExtra, or the rest of the message is read out of step.
void SkirmishFlagShip::WritePeriodicExtra(ZUPacketOutputStream& ioStream)
{
  int16 angle = 0;
  uint8 distance = 0;
  EncodeAimTail(mAimedAtLocation - mLocation, angle, distance);
  uint16 bits = static_cast<uint16>(angle);
  ioStream.Serialize16Bits(bits);
  ioStream.SerializeByte(distance);
}

void SkirmishFlagShip::ReadPeriodicExtra(ZUBasePacketInputStream& inStream)
{
  uint16 bits = 0;
  uint8 distance = 0;
  inStream.Serialize16Bits(bits).SerializeByte(distance);
  // The sender measured the offset from its own location, so it is added to the last replicated
  // one; mLocation on this machine may differ from that.
  mAimedAtLocation = mInterpolationState.mLastReplicatedLocation + DecodeAimTail(static_cast<int16>(bits), distance);
}

// ---- Vexbeams ----

namespace
{
// The beam sweep's query flags.
constexpr uint32 kVexbeamQueryFlags = 33;

// Gives null for a missing donk or one of another class, so callers can pass a muzzle's flash donk
// unchecked and skip the muzzle on null.
ZOParticleSystemDonk* AsParticleDonk(ZOVisibleDonk* inDonk)
{
  if (!inDonk || !inDonk->IsOfClass(ZOParticleSystemDonk::sClass))
    return nullptr;
  return static_cast<ZOParticleSystemDonk*>(inDonk);
}

ZCVector4 AsPoint4(const ZCVector3& inPoint)
{
  return ZCVector4(inPoint.mX, inPoint.mY, inPoint.mZ, 0.0f);
}

bool IsLive(ZEEntity* inEntity)
{
  return inEntity && !inEntity->IsAnyFlags(EOF_IsDestroyed);
}

// An impact effect's effect entity fades out and goes; its sound is released.
void RemoveImpactEffect(FlagshipVexbeamImpactedEffect& ioEffect)
{
  if (ZEEntity* effect = ioEffect.mVexbeamParticleSystem)
  {
    if (ZOParticleSystemDonk* donk = AsParticleDonk(effect->mMainDonk))
    {
      donk->mSelfDestructWhenEmpty = 1;
      donk->SetIsSpawning(0);
    }
    if (!effect->IsAnyFlags(EOF_IsDestroyed))
      effect->Destroy();
    // Both pointers are cleared once handled, so a second removal of the same entry does nothing
    // and cannot release the sound twice.
    ioEffect.mVexbeamParticleSystem = nullptr;
  }
  if (ioEffect.mVexbeamSoundEffect)
  {
    if (gAudioDriver)
      gAudioDriver->DestroySource(static_cast<ZUAudioSource*>(ioEffect.mVexbeamSoundEffect));
    ioEffect.mVexbeamSoundEffect = nullptr;
  }
}
}  // namespace

// This only empties the arrays. The sound sources in the impact effects are not released by it;
// Delete and ClearVexbeamImpactEffects do that.
SkirmishFlagShip::~SkirmishFlagShip()
{
  mVexbeamImpactEffects.Clear();
  mRecentVexbeamHits.Clear();
  mVexbeams.Clear();
  mEntitiesTrackedByVexbeam.Clear();
  mVexbeamOffsets.Clear();
  mVexbeamMuzzles.Clear();
}

// Releases the sounds the impact effects still hold before the base class deletes the ship. The
// effect entities are left alone here, unlike in RemoveImpactEffect.
void SkirmishFlagShip::Delete()
{
  for (int32 i = 0; i < mVexbeamImpactEffects.GetLength(); ++i)
  {
    FlagshipVexbeamImpactedEffect& effect = mVexbeamImpactEffects[i];
    if (effect.mVexbeamSoundEffect && gAudioDriver)
      gAudioDriver->DestroySource(static_cast<ZUAudioSource*>(effect.mVexbeamSoundEffect));
    effect.mVexbeamSoundEffect = nullptr;
  }
  SkirmishShip::Delete();
}

void SkirmishFlagShip::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sIsShooting(u"mIsShooting", 1);
  static const ZUID sInVexbeamMode(u"mInVexbeamMode", 1);
  // The two flags arrive separately and in either order, so each arrival evaluates both: shooting
  // without beam mode stays silent until the mode arrives as well. A destroyed or garbage ship
  // must not start its sound again.
  if ((inMemberID == sIsShooting || inMemberID == sInVexbeamMode) && !IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed))
    ZFSwitchShipSound(mVexbeamSoundDonk, mIsShooting && mInVexbeamMode);
  SkirmishShip::OnMemberVarReplicated(inMemberID);
}

void SkirmishFlagShip::Tick()
{
  // Targets must be found before the beams are updated, since the update walks that list. Tracing
  // runs every tick, while damage waits for the interval: with 0.25 and a last time of 10.0, a
  // tick at 10.2 only collects hits and one at 10.3 deals them.
  if (mUseAutoVexbeams && mHealth > 0.0f && !mIsCloaked && GetVexbeamLevel())
  {
    FindVexbeamTargets();
    UpdateVexbeams();
    if (gGameTime > mLastVexbeamDamageReplication + mTimeBetweenVexbeamDamageReplication)
    {
      ApplyVexbeamDamage();
      mLastVexbeamDamageReplication = gGameTime;
    }
  }
  else
  {
    StopVexbeams();
  }
  SkirmishShip::Tick();
}

void SkirmishFlagShip::OnSpawned()
{
  SkirmishShip::OnSpawned();
  // Beams start dark; AssignVexbeamMuzzles lights them once there are targets.
  for (int32 i = 0; i < mVexbeamMuzzles.GetLength(); ++i)
    if (ZOParticleSystemDonk* beam = AsParticleDonk(mVexbeamMuzzles[i].mFlashDonk))
      beam->SetIsSpawning(0);
  if (!mAvatar || !mAvatar->IsHumanControlled())
    mInVexbeamMode = 0;
  // Aiming at its own place makes the first movement message carry a zero offset instead of a
  // stale point.
  mAimedAtLocation = mLocation;
}

void SkirmishFlagShip::OnDestroyed()
{
  SkirmishShip::OnDestroyed();
  ClearVexbeamImpactEffects();
}

void SkirmishFlagShip::SetTeamColor(uint32 inPackedColor)
{
  // The base call comes first because mTeamColor is read right after it.
  SkirmishShip::SetTeamColor(inPackedColor);
  static const ZUID sTeamColor(u"teamColor", 1);
  const ZCVector4 color(mTeamColor.mR, mTeamColor.mG, mTeamColor.mB, mTeamColor.mA);
  for (int32 i = 0; i < mVexbeamMuzzles.GetLength(); ++i)
  {
    ZOParticleSystemDonk* beam = AsParticleDonk(mVexbeamMuzzles[i].mFlashDonk);
    if (!beam)
      continue;
    beam->SetUserFunctionParam(sTeamColor, color);
    beam->Restart();
    // A restarted beam is left dark whatever its state was; if it belongs to a current target,
    // AssignVexbeamMuzzles lights it again on the next update.
    beam->SetIsSpawning(0);
  }
}

// Null means the primary gun is missing or is not a flagship gun. Tick takes that as the order to
// stop the beams, so callers must check the result.
VexbeamLevel* SkirmishFlagShip::GetVexbeamLevel()
{
  SkirmishGun* gun = GetPrimaryGun();
  if (!gun || !gun->IsOfClass(SkirmishFlagShipGun::sClass))
    return nullptr;
  return static_cast<SkirmishFlagShipGun*>(gun)->GetVexbeamLevel();
}

void SkirmishFlagShip::FindVexbeamTargets()
{
  VexbeamLevel* level = GetVexbeamLevel();
  if (!level)
  {
    mEntitiesTrackedByVexbeam.Clear();
    return;
  }
  // The search gets the opposite faction: 1 asks for 2, and any other faction, or a ship without
  // an avatar, asks for 1.
  const int32 faction = (mAvatar && mAvatar->mFaction == 1) ? 2 : 1;
  SkirmishGameLogic::FindNearestShips(true, mLocation, level->mRadiusToAutoFire, faction,
                                      level->mNumberOfVexbeamsToFire, mEntitiesTrackedByVexbeam);
}

// The order matters: tracing writes end points through mVexbeams, which the muzzle step fills, and
// the impact effects follow the hits that tracing returns.
void SkirmishFlagShip::UpdateVexbeams()
{
  AssignVexbeamMuzzles();
  ZUArray<ZCHitRecord> hits;
  TraceVexbeams(hits);
  UpdateVexbeamImpactEffects(hits);
}

// Greedy, in list order: each target takes the nearest offset still free. If targets 0 and 1 are
// both nearest to offset A, target 0 gets A and target 1 gets the next best. The particle system
// goes by target index, not by offset, and is moved to the chosen offset.
void SkirmishFlagShip::AssignVexbeamMuzzles()
{
  std::vector<bool> used(static_cast<size_t>(mVexbeamOffsets.GetLength()), false);
  for (int32 i = 0; i < mEntitiesTrackedByVexbeam.GetLength(); ++i)
  {
    ZEEntity* target = mEntitiesTrackedByVexbeam[i];
    int32 muzzleToUse = -1;
    float best = 1e37f;
    for (int32 o = 0; o < mVexbeamOffsets.GetLength(); ++o)
    {
      if (used[static_cast<size_t>(o)])
        continue;
      const float distance = (mObjectToWorld.TransformPoint(mVexbeamOffsets[o]) - target->mLocation).GetLengthSquared();
      // The first free offset is accepted whatever its distance, even one that is not a number, so
      // muzzleToUse stays -1 only when no offset is free.
      if (muzzleToUse < 0 || distance < best)
      {
        best = distance;
        muzzleToUse = o;
      }
    }
    // Data must give an offset and a muzzle for every beam of its largest level; a target
    // beyond them gets no beam.
    if (muzzleToUse < 0)
    {
      ZFAssertFailed("muzzleToUse >= 0", __FILE__, __LINE__);
      mEntitiesTrackedByVexbeam.SetLength(i);
      break;
    }
    if (i >= mVexbeamMuzzles.GetLength())
    {
      ZFAssertFailed("i < mVexbeamMuzzles.GetLength()", __FILE__, __LINE__);
      mEntitiesTrackedByVexbeam.SetLength(i);
      break;
    }
    used[static_cast<size_t>(muzzleToUse)] = true;
    ZOParticleSystemDonk* beam = AsParticleDonk(mVexbeamMuzzles[i].mFlashDonk);
    if (beam)
      beam->SetLocation(mVexbeamOffsets[muzzleToUse]);
    // A null beam is stored too, which keeps entry i paired with target i; SetVexbeamEndPoint and
    // StopVexbeams skip such entries.
    if (i < mVexbeams.GetLength())
      mVexbeams[i] = beam;
    else
      mVexbeams.Append(beam);
  }
  if (mEntitiesTrackedByVexbeam.IsEmpty())
  {
    mRecentVexbeamHits.Clear();
    mVexbeams.Clear();
  }
  for (int32 m = 0; m < mVexbeamMuzzles.GetLength(); ++m)
  {
    ZOParticleSystemDonk* beam = AsParticleDonk(mVexbeamMuzzles[m].mFlashDonk);
    if (!beam)
      continue;
    const bool lit = mVexbeams.Find(beam) != -1;
    if (beam->IsSpawning() && !lit)
      beam->SetIsSpawning(0);
    else if (lit && !beam->IsSpawning())
      beam->SetIsSpawning(1);
  }
}

// Each sweep starts at the ship's centre, not at the muzzle, and the beam ends at whatever blocks
// it, which need not be the target. With no hit the beam is drawn to the target but nothing is
// recorded for damage.
void SkirmishFlagShip::TraceVexbeams(ZUArray<ZCHitRecord>& outHits)
{
  for (int32 i = 0; i < mEntitiesTrackedByVexbeam.GetLength(); ++i)
  {
    ZEEntity* target = mEntitiesTrackedByVexbeam[i];
    ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
    ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
    if (root)
      root->SweepSphere(mMainDonk, mLocation, mVexbeamBeamHalfWidth, target->mLocation - mLocation,
                        kVexbeamQueryFlags, hit);
    if (hit.mHitDonk)
    {
      SetVexbeamEndPoint(i, hit.mLocation);
      outHits.Append(hit);
    }
    else
    {
      SetVexbeamEndPoint(i, target->mLocation);
    }
  }
  for (int32 h = 0; h < outHits.GetLength(); ++h)
  {
    ZEEntity* entity = outHits[h].mHitDonk->mOwner;
    if (!entity)
      continue;
    // An entity is listed once until ApplyVexbeamDamage empties the list, and its first hit record
    // is kept. Three beams on one ship over ten ticks therefore make one damage event.
    bool known = false;
    for (int32 e = 0; e < mRecentVexbeamHits.GetLength() && !known; ++e)
      known = mRecentVexbeamHits[e].mEntity == entity;
    if (known)
      continue;
    VexbeamDamageEvent event;
    event.mEntity = entity;
    event.mHitRecord = outHits[h];
    mRecentVexbeamHits.Append(event);
  }
}

void SkirmishFlagShip::SetVexbeamEndPoint(int32 inBeam, const ZCVector3& inPoint)
{
  if (inBeam < 0 || inBeam >= mVexbeams.GetLength() || !mVexbeams[inBeam])
    return;
  static const ZUID sPointA(u"PointA", 1);
  static const ZUID sPointB(u"PointB", 1);
  static const ZUID sEndPoint(u"endPoint", 1);
  ZOParticleSystemDonk* beam = mVexbeams[inBeam];
  // PointA and PointB are in world space, while endPoint is the same end in the beam's own frame,
  // so the beam must already sit at its muzzle offset.
  beam->SetUserFunctionParam(sPointA, AsPoint4(beam->mObjectToWorld.GetTranslation()));
  beam->SetUserFunctionParam(sPointB, AsPoint4(inPoint));
  beam->SetUserFunctionParam(sEndPoint, AsPoint4(beam->mWorldToObject.TransformPoint(inPoint)));
}

void SkirmishFlagShip::UpdateVexbeamImpactEffects(const ZUArray<ZCHitRecord>& inHits)
{
  // Marks which effects were hit this tick. It runs parallel to mVexbeamImpactEffects, so every
  // append there needs a push_back here. Effects are matched by hit donk, so two beams on one donk
  // share a single effect.
  std::vector<bool> current(static_cast<size_t>(mVexbeamImpactEffects.GetLength()), false);
  for (int32 h = 0; h < inHits.GetLength(); ++h)
  {
    ZCHitRecord hit = inHits[h];
    int32 found = -1;
    for (int32 e = 0; e < mVexbeamImpactEffects.GetLength() && found < 0; ++e)
      if (mVexbeamImpactEffects[e].mHitDonk == hit.mHitDonk)
        found = e;
    if (found >= 0)
    {
      FlagshipVexbeamImpactedEffect& effect = mVexbeamImpactEffects[found];
      if (ZEEntity* system = effect.mVexbeamParticleSystem)
      {
        ZCEulerRot rotation(0, 0, 0);
        hit.mNormal.GetEulerRot(rotation);
        system->SetLocationAndRotation(hit.mLocation, rotation, 0);
      }
      ZUAudioSource* sound = static_cast<ZUAudioSource*>(effect.mVexbeamSoundEffect);
      if (sound && sound->IsPlaying())
        sound->SetPosition(hit.mLocation);
      current[static_cast<size_t>(found)] = true;
      continue;
    }
    ZEEntity* owner = hit.mHitDonk ? hit.mHitDonk->mOwner : nullptr;
    if (!owner || !owner->mShouldPlaySubstanceImpactEffects)
      continue;
    FlagshipVexbeamImpactedEffect added;
    added.mHitDonk = hit.mHitDonk;
    // The entry is added before the substance check, so a missing substance asserts once for this
    // donk and not on every tick it stays under a beam.
    mVexbeamImpactEffects.Append(added);
    current.push_back(true);
    if (!mVexbeamSubstance)
    {
      ZFAssertFailed("mVexbeamSubstance", __FILE__, __LINE__);
      continue;
    }
    ZEParticleSystemEntity* system = nullptr;
    ZUAudioSource* sound = nullptr;
    mVexbeamSubstance->SpawnImpactEffect(this, owner, &hit, &system, &sound);
    FlagshipVexbeamImpactedEffect& entry = mVexbeamImpactEffects[mVexbeamImpactEffects.GetLength() - 1];
    entry.mVexbeamParticleSystem = system;
    entry.mVexbeamSoundEffect = sound;
  }
  // Going backwards keeps the flags aligned: removing entry 2 shifts only later entries, so
  // current[1] and current[0] still describe theirs.
  for (int32 e = mVexbeamImpactEffects.GetLength() - 1; e >= 0; --e)
  {
    if (current[static_cast<size_t>(e)])
      continue;
    RemoveImpactEffect(mVexbeamImpactEffects[e]);
    mVexbeamImpactEffects.RemoveAt(e);
  }
}

void SkirmishFlagShip::ClearVexbeamImpactEffects()
{
  for (int32 e = 0; e < mVexbeamImpactEffects.GetLength(); ++e)
    RemoveImpactEffect(mVexbeamImpactEffects[e]);
  mVexbeamImpactEffects.Clear();
}

void SkirmishFlagShip::ApplyVexbeamDamage()
{
  VexbeamLevel* level = GetVexbeamLevel();
  if (level)
  {
    // mDamagePerVexbeam works as a rate per second: 40 with a scaler of 1 and an interval of 0.25
    // gives 10 per event.
    const float amount = level->mDamagePerVexbeam * mDamageScaler * mTimeBetweenVexbeamDamageReplication;
    ZOAvatar* attacker = mAvatar;
    for (int32 e = 0; e < mRecentVexbeamHits.GetLength(); ++e)
    {
      VexbeamDamageEvent& event = mRecentVexbeamHits[e];
      // Hits are collected over several ticks, so an entity may have been destroyed since it was
      // recorded.
      if (!IsLive(event.mEntity))
        continue;
      if (ZFIsAuthority())
        event.mEntity->TakeDamage(ScaleVexbeamDamage(amount, event.mEntity), attacker);
      // The damage may have destroyed it.
      if (IsLive(event.mEntity))
        event.mEntity->HandleHit(&event.mHitRecord, 1, attacker);
    }
  }
  // Emptied even when there is no level, so old hits are not dealt later by another gun.
  mRecentVexbeamHits.Clear();
}

// The specific classes are tested before SkirmishShip, because a flagship is also a SkirmishShip
// and would otherwise get the bomber or fighter scaler. Escape pods and entities that are not
// ships take the amount unscaled.
float SkirmishFlagShip::ScaleVexbeamDamage(float inAmount, ZEEntity* inEntity)
{
  if (!inEntity || inEntity->IsOfClass(EscapePod::sClass))
    return inAmount;
  if (inEntity->IsOfClass(SkirmishFlagShip::sClass))
    return inAmount * mVexbeamDamageToFlagShipScaler;
  if (inEntity->IsOfClass(SkirmishMissileFrigate::sClass))
    return inAmount * mVexbeamDamageToMissileFrigateScaler;
  if (inEntity->IsOfClass(SkirmishShip::sClass))
    return inAmount * (static_cast<SkirmishShip*>(inEntity)->mIsBomber ? mVexbeamDamageToBomberScaler
                                                                      : mVexbeamDamageToFighterScaler);
  return inAmount;
}

// Runs on every tick the beams are not allowed, so it must bear repeating: after the first call
// the hit and effect lists are empty. Hits still pending are dealt at once if the gun has a level,
// and dropped if not.
void SkirmishFlagShip::StopVexbeams()
{
  for (int32 i = 0; i < mVexbeams.GetLength(); ++i)
    if (mVexbeams[i])
      mVexbeams[i]->SetIsSpawning(0);
  ApplyVexbeamDamage();
  ClearVexbeamImpactEffects();
}
