// The game's inventory-object depots: the bot filter, the random and the planned depot.
#include "velmora/rules/GameDepots.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/world/MovementEncoding.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"

// Hands pickups to ships that touch a depot. Both depots run the base impact handling, then share
// the same helpers: DepotToucher decides whether the touch counts, DepotReceiver may redirect a
// decoy's pickup to its pilot's ship, and FinishHandOver closes or ends the depot. The random
// depot gathers candidates, filters them for bots and closes only once the receiver has accepted
// an object. The planned depot heals and closes first, then looks up its object by the receiver's
// pickup count. It also sends its position and velocity in a packet whose writer and reader must
// keep the same field order.
ZREFL_DEFINE_RECORD(ZCInventoryObjectsAllowedByDifficulty, ZCINVENTORYOBJECTSALLOWEDBYDIFFICULTY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishRandomInventoryObjectDepot, SKIRMISHRANDOMINVENTORYOBJECTDEPOT_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishPlannedInventoryObjectDepot, SKIRMISHPLANNEDINVENTORYOBJECTDEPOT_MEMBERS)

void ZFFilterCandidatesForBot(ZUArray<ZOInventoryObject*>& ioCandidates,
                              const ZUArray<ZCInventoryObjectsAllowedByDifficulty>& inApproved, int32 inDifficulty)
{
  if (!inApproved.IsValidIndex(inDifficulty))
    return;
  const ZUArray<ZOInventoryObject*>& acceptable = inApproved[inDifficulty].mAcceptablePowerups;
  // Walking from the end means a removal can only move entries that were already tested, so no
  // candidate is skipped.
  for (int32 i = ioCandidates.GetLength() - 1; i >= 0; --i)
  {
    if (!acceptable.Contains(ioCandidates[i]))
      ioCandidates.RemoveAt(i);
  }
}

namespace
{
constexpr int32 kSpecialPowerupSlot = 3;

// Common steps 1 and 2: the toucher, when this machine decides, the depot is active and the
// toucher is a living ship (no escape pod) allowed to grab pickups; else null.
SkirmishShip* DepotToucher(ZEBaseInventoryObjectDepot* inDepot, ZEEntity* inOther)
{
  if (!ZFIsAuthority() || !inDepot->mIsActive || inDepot->IsAnyFlags(EOF_IsDestroyed))
    return nullptr;
  SkirmishShip* ship = ZFPowerupShip(inOther);
  // The negated greater-than also refuses a ship whose health is NaN, which a plain "<= 0" test
  // would let through.
  if (!ship || !(ship->mHealth > 0.0f) || !ship->mCanGrabPickups)
    return nullptr;
  if (EscapePod::sClass && ship->IsOfClass(EscapePod::sClass))
    return nullptr;
  return ship;
}

// Common step 3: who gets the object. A decoy collects for the pilot who launched it while that
// pilot's ship lives (not a pod, allowed to grab, and for the planned depot not destroyed).
SkirmishShip* DepotReceiver(SkirmishShip* inToucher, bool inOwnerMustStand)
{
  // A toucher without an AI brain, or with one that is no decoy, leaves owner null, and that null
  // carries through to the first test below, so the toucher keeps the object.
  const SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(inToucher->mAvatar);
  ZOAvatar* owner = brain && brain->IsDecoy() ? brain->mAvatarWhoSpawnedUsIfDecoy : nullptr;
  SkirmishShip* ownerShip = owner ? ZFPowerupShip(owner->mMainEntity) : nullptr;
  if (!ownerShip || !(ownerShip->mHealth > 0.0f) || !ownerShip->mCanGrabPickups)
    return inToucher;
  if (EscapePod::sClass && ownerShip->IsOfClass(EscapePod::sClass))
    return inToucher;
  if (inOwnerMustStand && ownerShip->IsAnyFlags(EOF_IsDestroyed))
    return inToucher;
  return ownerShip;
}

// The depots' lists name ship templates, not live ships, so a ship is matched through its
// template. A ship without one yields null, and both depots then find no object for it.
ZEEntity* ShipTemplateOf(ZEEntity* inShip)
{
  return inShip->mTemplate ? inShip->mTemplate->AsEntity() : nullptr;
}

// Common step 4: used now; the last allowed use ends the depot on the next frame.
void FinishHandOver(ZEBaseInventoryObjectDepot* inDepot)
{
  inDepot->mLastTimeUsed = gGameTime;
  inDepot->Deactivate();
  // The counter is tested before it is raised. With mEverRespawns set and mMaxRespawnCount 2, a
  // depot starting at 0 goes to 1 and then 2 on its first two uses, and the third use sets the
  // short time to live. A maximum of 0 or less means no limit.
  if (!inDepot->mEverRespawns || (inDepot->mMaxRespawnCount > 0 && inDepot->mCurRespawnCount >= inDepot->mMaxRespawnCount))
    inDepot->mTimeToLive = 0.001f;
  else
    ++inDepot->mCurRespawnCount;
}

// Invisible and untouchable while inactive; the base then plays the pickup effect.
void ShowGameDepotState(ZEBaseInventoryObjectDepot* inDepot)
{
  inDepot->SetInvisible(inDepot->mIsActive ? 0 : 1);
  if (inDepot->mMainDonk)
    inDepot->mMainDonk->mIsMovementColliding = inDepot->mIsActive ? 1 : 0;
}

// A copy for the formation's leader (unless that is the receiver) and for every other wingman.
void ShareWithFormation(SkirmishShip* inReceiver, ZOInventoryObject* inObject)
{
  // The results of AddItem are ignored here: the receiver already has its object, so a formation
  // member who cannot take a copy does not undo the hand-over.
  SkirmishFormation* formation = inReceiver->mOurCurrentFormation;
  if (!formation)
    return;
  if (formation->mLeader && formation->mLeader != inReceiver)
    formation->mLeader->mInventory.AddItem(inObject, 1);
  for (SkirmishShip* wingman : formation->mWingmen)
    if (wingman && wingman != inReceiver)
      wingman->mInventory.AddItem(inObject, 1);
}
}  // namespace

// ---- Random depot ----

void SkirmishRandomInventoryObjectDepot::CollectCandidates(ZEEntity* inShipTemplate, SkirmishShip* inReceiver,
                                                           ZUArray<ZOInventoryObject*>& outCandidates) const
{
  if (!inShipTemplate || !inReceiver)
    return;
  // Read once up front, since collecting only builds a list and leaves the inventory as it is.
  const bool specialSlotFree = inReceiver->mInventory.GetActiveItem(kSpecialPowerupSlot) == nullptr;
  for (const ObjectsUsedForShips& entry : mShipsForObjects)
  {
    if (!entry.mTemplatesWhoUseTheseObjects.Contains(inShipTemplate))
      continue;
    for (ZOInventoryObject* object : entry.mDispensedObjects)
    {
      if (!object)
        continue;
      // Special powerups are limited by their single slot, other objects by their stack. With
      // mMaxStackSize 3, a receiver holding 2 still qualifies and one holding 3 does not.
      const bool isSpecial = SkirmishGambitPowerup::sClass && object->IsOfClass(SkirmishGambitPowerup::sClass);
      const bool fits = isSpecial ? specialSlotFree
                                  : inReceiver->mInventory.CountItemsByName(object->mName) < object->mMaxStackSize;
      if (fits)
        outCandidates.Append(object);
    }
  }
}

void SkirmishRandomInventoryObjectDepot::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEBaseInventoryObjectDepot::HandleImpact(inOther, inHit);
  SkirmishShip* toucher = DepotToucher(this, inOther);
  if (!toucher)
    return;
  SkirmishShip* receiver = DepotReceiver(toucher, false);
  ZUArray<ZOInventoryObject*> candidates;
  // The toucher's template picks the lists, but the receiver's inventory decides what still fits.
  // The two differ when a decoy collects for its pilot.
  CollectCandidates(ShipTemplateOf(toucher), receiver, candidates);
  // A bot (not a decoy) is handed only what its brain approves at the game's difficulty.
  const SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(toucher->mAvatar);
  if (bot && !bot->IsDecoy())
    if (const ZOGameLogic* logic = ZFGetCurrentGameLogic())
      ZFFilterCandidatesForBot(candidates, bot->mApprovedPowerupsByDifficulty, logic->mBotDifficulty);
  if (candidates.GetLength() == 0)
    return;
  // The empty check above keeps the modulo from dividing by zero. Repeated listings raise the
  // odds: with candidates A, A, B, object A holds two of the three places.
  ZOInventoryObject* chosen = candidates[ZFRand() % candidates.GetLength()];
  // Sharing and closing wait for this to succeed, so a refused object leaves the depot active for
  // the next touch.
  if (!receiver->mInventory.AddItem(chosen, 1))
    return;
  ShareWithFormation(receiver, chosen);
  FinishHandOver(this);
}

void SkirmishRandomInventoryObjectDepot::ShowState()
{
  ShowGameDepotState(this);
  ZEBaseInventoryObjectDepot::ShowState();
}

void SkirmishRandomInventoryObjectDepot::OnDestroyed()
{
  // The sound is optional, and without gZarnith it is played with a falloff distance of 0.
  if (mDespawnSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mDespawnSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
  ZEBaseInventoryObjectDepot::OnDestroyed();
}

// ---- Planned depot ----

void SkirmishPlannedInventoryObjectDepot::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEBaseInventoryObjectDepot::HandleImpact(inOther, inHit);
  SkirmishShip* toucher = DepotToucher(this, inOther);
  if (!toucher)
    return;
  SkirmishShip* receiver = DepotReceiver(toucher, true);
  // The fraction is taken of the maximum, not of the current value, and the sum is capped. With
  // health 80 of 100 and a fraction of 0.5, 80 + 50 is cut to 100.
  receiver->mHealth = std::min(receiver->mHealth + receiver->mMaxHealth * mPercentHealthToGive, receiver->mMaxHealth);
  receiver->mEnergy = std::min(receiver->mEnergy + receiver->mMaxEnergy * mPercentEnergyToGive, receiver->mMaxEnergy);
  ZFReplicateShipMemberOnHost(receiver, u"mEnergy");
  FinishHandOver(this);

  ZOAvatar* avatar = receiver->mAvatar;
  if (!avatar || !avatar->IsOfClass(SkirmishAvatar::sClass))
    return;
  // The pickup count serves as a zero-based index into each entry's mDispensedObjects: a count of
  // 2 selects the third object, and the human brain is told step 3. Entries with no object at that
  // index are passed over.
  const int32 level = static_cast<SkirmishAvatar*>(avatar)->mPowerupCount;
  ZEEntity* shipTemplate = ShipTemplateOf(toucher);
  if (!shipTemplate || level < 0)
    return;
  for (const ObjectsUsedForShips& entry : mShipsForObjects)
  {
    if (!entry.mDispensedObjects.IsValidIndex(level) || !entry.mDispensedObjects[level])
      continue;
    ZOInventoryObject* object = entry.mDispensedObjects[level];
    for (ZEEntity* listed : entry.mTemplatesWhoUseTheseObjects)
    {
      // The search does not stop at a match, so each listing of the template, in this entry or a
      // later one, hands over its object.
      if (listed != shipTemplate)
        continue;
      receiver->mInventory.AddItem(object, 1);
      if (SkirmishLocalHumanBrainInterface* brain = ZFGetLocalHumanBrain(receiver->mAvatar))
        brain->HandleRandomPickupReceived(object, level + 1);
    }
  }
}

void SkirmishPlannedInventoryObjectDepot::ShowState()
{
  ShowGameDepotState(this);
  ZEBaseInventoryObjectDepot::ShowState();
}

void SkirmishPlannedInventoryObjectDepot::WriteDepotMovement(ZUPacketOutputStream& ioPacket)
{
  uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
  float x = mLocation.mX;
  float y = mLocation.mY;
  uint16 heading = 0;
  uint16 speed = 0;
  // Turns the velocity into the two 16-bit fields; ReadPeriodicReplicationData undoes it with
  // ZFDecodeMovementVelocity.
  ZFEncodeMovementVelocity(this, mVelocity, heading, speed);
  ioPacket.SerializeByte(kind);
  ioPacket.SerializeFloat(x).SerializeFloat(y);
  ioPacket.Serialize16Bits(heading).Serialize16Bits(speed);
}

void SkirmishPlannedInventoryObjectDepot::SendPeriodicReplicationData(ZOAvatar* inAvatar)
{
  if (mVelocity.mX == 0.0f && mVelocity.mY == 0.0f && mVelocity.mZ == 0.0f)
    return;
  // One kind byte plus 4 + 4 bytes of location and 2 + 2 bytes of heading and speed, 13 in all. A
  // new field must change the body size, the writer and the reader together.
  ZUPacketOutputStream packet(1 + kPlannedDepotMovementBodySize);
  WriteDepotMovement(packet);
  SendPacketOnChannel(inAvatar, packet);
}

void SkirmishPlannedInventoryObjectDepot::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  // Where a depot is is the host's word alone.
  if (!ZFIsClient() || !ZFIsFromHostSide(connection))
  {
    ZFRefuseMessage(connection, u"depot movement not from the host");
    return;
  }
  // Checked before the first read, so the four fields below are known to be there.
  if (!inStream.CheckRead(kPlannedDepotMovementBodySize, u"depot movement"))
  {
    ZFRefuseMessage(connection, u"short depot movement message");
    return;
  }
  float x = 0.0f;
  float y = 0.0f;
  uint16 heading = 0;
  uint16 speed = 0;
  inStream.SerializeFloat(x).SerializeFloat(y);
  inStream.Serialize16Bits(heading).Serialize16Bits(speed);
  // Values go into locals first, so a refused message leaves the depot's location and velocity
  // untouched. The z coordinate is not in the message and keeps its local value.
  if (!std::isfinite(x) || !std::isfinite(y))
  {
    ZFRefuseMessage(connection, u"depot movement to a location that is not finite");
    return;
  }
  mLocation.mX = x;
  mLocation.mY = y;
  ZFDecodeMovementVelocity(heading, speed, mVelocity);
}
