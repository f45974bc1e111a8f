/*
 * Tells a bot's script which powerups are in sight or held, and decides when the held one goes
 * off. The use-if-able operation picks a rule by the powerup's class or name; most rules then walk
 * the spotter's enemies, measure squared distances and, for torpedoes, sweep the line of fire.
 * Whatever the rule, the use itself runs through one helper that reaches the avatar logic. Spotted
 * entities, held item and difficulty are read afresh on each run, so a rule that does not fire now
 * can simply be tried again later.
 */
#include "velmora/bots/BotPowerupOps.h"

#include "engine/ai/Spotter.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/GameLogic.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_CLASS(ZOSOSkirmishShipGetSpottedPowerup, ZOSOSKIRMISHSHIPGETSPOTTEDPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipHasPowerup, ZOSOSKIRMISHSHIPHASPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipUsePowerupIfAble, ZOSOSKIRMISHSHIPUSEPOWERUPIFABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUseCurrentPowerup, ZOSOUSECURRENTPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVGetCurrentPowerupName, ZOSVGETCURRENTPOWERUPNAME_MEMBERS)

namespace
{
constexpr int32 kHeldPowerupSlot = 3;
// The sweep toward a torpedo's target stops at what blocks ships' movement.
constexpr uint32 kTorpedoSweepFlags = 0x21;

// Through the avatar logic, which takes the item out and applies it; a client's proxy does nothing.
void UseHeldPowerupOf(ZOAvatar* inAvatar)
{
  SkirmishAvatar* avatar = DynamicCast<SkirmishAvatar>(inAvatar);
  SkirmishAvatarLogicInterface* face = avatar ? avatar->mSkirmishAvatarLogic : nullptr;
  // The member is an interface, so the cast has to start from the object that owns it. An avatar
  // without logic, or with an owner of another class, ends here without effect.
  if (SkirmishAvatarLogic* logic = face ? DynamicCast<SkirmishAvatarLogic>(face->GetInterfaceOwner()) : nullptr)
    logic->UseCurrentPowerup();
}

// A spotted enemy worth aiming at: alive, and not a cloaked ship.
bool IsEnemyInSightForPowerup(ZEEntity* inEntity)
{
  if (!inEntity || ZFIsGoneEntity(inEntity))
    return false;
  // Entities that are not ships, such as turrets, cannot be cloaked and count as in sight.
  SkirmishShip* ship = DynamicCast<SkirmishShip>(inEntity);
  return !ship || !ship->mIsCloaked;
}

// Whether inDistanceSquared lies strictly within inRange; no distance lies within a range that is
// not positive (or not a number).
bool IsStrictlyWithinRange(float inDistanceSquared, float inRange)
{
  // Squaring would lose the sign: a range of -5 would become 25 and let a squared distance of 9
  // pass, hence the first test. At range 20 an enemy at distance 19 is within (361 < 400), one at
  // exactly 20 is not.
  return inRange > 0.0f && inDistanceSquared < inRange * inRange;
}

int32 CurrentBotDifficultyForPowerups()
{
  // Without a game logic the difficulty is 0, which gives the longest ranges below.
  ZOGameLogic* logic = DynamicCast<ZOGameLogic>(ZFGetGameLogic());
  return logic ? logic->mBotDifficulty : 0;
}

// The torpedo's reach: its template's speed times its life, shortened by the difficulty; the
// first enemy in reach with a clear line (or a line blocked only by something worth hitting) gets
// the torpedoes.
void UseTorpedoIfClearShot(FlarionTorpedoPowerup* inPowerup, SkirmishShip* inShip, ZOAICSpotter* inSpotter,
                           int32 inDifficulty)
{
  FlarionTorpedoBullet* torpedo = inPowerup->mTorpedoTemplate;
  if (!torpedo || !inSpotter)
    return;
  // A higher difficulty holds fire until the enemy is nearer. With a speed of 100 and a life of 5,
  // the full 500 shrinks to a reach of 200 at difficulty 0, 150 at 1 and 100 at any other value.
  const float fraction = inDifficulty == 0 ? 0.4f : inDifficulty == 1 ? 0.3f : 0.2f;
  const float reach = torpedo->mSpeed * torpedo->mTimeToLive * fraction;
  float radius = torpedo->mMainDonk ? torpedo->mMainDonk->GetBoundingSphereRadius() : 0.0f;
  // Written as a negated range so that NaN, which fails both comparisons, also falls back to 0
  // along with negative and huge radii.
  if (!(radius >= 0.0f && radius < 1e30f))
    radius = 0.0f;
  // Enemies are tried in the spotter's order, not by distance; one that is out of reach or covered
  // just passes the turn to the next.
  for (ZEEntity* enemy : inSpotter->mSpottedEnemies)
  {
    if (!IsEnemyInSightForPowerup(enemy) || !IsStrictlyWithinRange(inShip->GetDistanceSquaredTo(enemy->mLocation), reach))
      continue;
    // Starting from the no-hit record means that without an octree nothing can block and the shot
    // counts as clear.
    ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
    if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
      root->SweepSphere(inShip->mMainDonk, inShip->mLocation, radius, enemy->mLocation - inShip->mLocation,
                        kTorpedoSweepFlags, hit);
    ZEEntity* blocker = hit.mHitDonk ? hit.mHitDonk->mOwner : nullptr;
    // The sweep runs all the way to the enemy's location and so may well hit the enemy itself;
    // that must not count as blocked. A hit donk without an owner does block.
    const bool clear = !hit.mHitDonk ||
                       (blocker && (blocker->IsOfClass(SkirmishShip::sClass) ||
                                    blocker->IsOfClass(SkirmishAssaultTargetEntity::sClass) ||
                                    blocker->IsOfClass(SkirmishTurret::sClass)));
    if (clear)
    {
      // One use per run: without the return a second enemy in reach would trigger another use.
      UseHeldPowerupOf(inShip->mAvatar);
      return;
    }
  }
}
} // namespace

// The operations below that look at the held item all come through here, so the slot is chosen in
// one place.
SkirmishGambitPowerup* ZFGetHeldPowerup(SkirmishShip* inShip)
{
  ZOInventoryObject* item = inShip ? inShip->GetInventory()->GetActiveItem(kHeldPowerupSlot) : nullptr;
  return DynamicCast<SkirmishGambitPowerup>(item);
}

void ZOSOSkirmishShipGetSpottedPowerup::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment);
  if (!spotter)
    return;
  ZUString name;
  if (ZCEditNetworkVariableIO* namePin = ZFGetLinkedPin(this, u"PowerUpToCheckStr"))
    namePin->GetString(ioEnvironment, name);
  // With nowhere to write the result, the search is skipped.
  if (!ZFGetLinkedPin(this, u"SpottedPowerUpObj"))
    return;
  // An empty name accepts any depot, even one whose mDispensedObject is null; a name needs a
  // dispensed object to compare with.
  const bool anyItem = name.GetStringLength() == 0;
  for (ZEEntity* entity : spotter->mSpottedEOI)
  {
    // A destroyed depot hands nothing out any more.
    ZEInventoryObjectDepot* depot = entity && !ZFIsGoneEntity(entity) ? DynamicCast<ZEInventoryObjectDepot>(entity) : nullptr;
    if (!depot)
      continue;
    if (anyItem || (depot->mDispensedObject && depot->mDispensedObject->mName == name))
    {
      ZFWriteObjectPin(this, ioEnvironment, u"SpottedPowerUpObj", depot);
      return;
    }
  }
  // Overwrites a depot left on the pin by an earlier run.
  ZFWriteIntPin(this, ioEnvironment, u"SpottedPowerUpObj", 0);
}

void ZOSOSkirmishShipHasPowerup::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // No ship fires neither output, unlike a ship with an empty slot, which fires "FALSE".
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  SkirmishGambitPowerup* powerup = ZFGetHeldPowerup(ship);
  if (!powerup)
  {
    ZFFireOutput(this, u"FALSE", ioOutputs);
    return;
  }
  ZUString name;
  // The connection test guards the next line, which uses the linked pin without a null check.
  if (IsVariableConnected(u"PowerupName"))
    ZFGetLinkedPin(this, u"PowerupName")->GetString(ioEnvironment, name);
  const bool matches = name.GetStringLength() == 0 || name == powerup->mName;
  ZFFireOutput(this, matches ? u"TRUE" : u"FALSE", ioOutputs);
}

void ZOSOSkirmishShipUsePowerupIfAble::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  SkirmishAvatar* avatar = ZFGetSkirmishAvatar(ioEnvironment);
  // Without a spotter no enemy is seen: only the powerups used at once still go off.
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSkirmishShipSpotter>(this, ioEnvironment, false);
  SkirmishGambitPowerup* powerup = ZFGetHeldPowerup(ship);
  if (!avatar || !powerup)
    return;
  const int32 difficulty = CurrentBotDifficultyForPowerups();
  const ZUString& name = powerup->mName;
  // Strictly below half: a share of exactly 0.5 is not wounded.
  const bool wounded = ship->GetHealthShare() < 0.5f;

  // Some kinds are told by class, others by name. One that matches no branch stays held, so a new
  // powerup needs a branch of its own here.
  if (AstralStormPowerup* storm = DynamicCast<AstralStormPowerup>(powerup))
  {
    // The storm waits until an enemy is well inside its radius. With a radius of 100, an enemy at
    // distance 45 sets it off at difficulty 1 (2025 < 2500) but not at 2 (2025 against 1600).
    const float fraction = difficulty == 0 ? 0.7f : difficulty == 1 ? 0.5f : 0.4f;
    UsePowerupIfEnemyWithin(ship, spotter, storm->mRadiusToDamage * fraction);
  }
  else if (name == u"Invincibility")
  {
    // Both conditions must hold, a wounded ship and an enemy closer than 40; otherwise the powerup
    // is kept for a later run.
    if (wounded)
      UsePowerupIfEnemyWithin(ship, spotter, 40.0f);
  }
  else if (powerup->IsOfClass(DecoyPowerup::sClass))
  {
    UsePowerupIfEnemyWithin(ship, spotter, 20.0f);
  }
  else if (FlarionTorpedoPowerup* torpedoes = DynamicCast<FlarionTorpedoPowerup>(powerup))
  {
    UseTorpedoIfClearShot(torpedoes, ship, spotter, difficulty);
  }
  else if (name == u"Cloak")
  {
    // Needs neither an enemy nor a wound, so it goes off on the first run that finds it held.
    UseHeldPowerupOf(avatar);
  }
  else if (name == u"WarpSpeed")
  {
    if (wounded)
      UsePowerupIfEnemyWithin(ship, spotter, 40.0f);
  }
  else if (name == u"EnergyFlux" || name == u"WeaponOverdrive")
  {
    UsePowerupIfEnemyWithin(ship, spotter, 20.0f);
  }
  else if (name == u"DisguisedProximityMine")
  {
    UseHeldPowerupOf(avatar);
  }
}

void ZOSOSkirmishShipUsePowerupIfAble::UsePowerupIfEnemyWithin(SkirmishShip* inShip, ZOAICSpotter* inSpotter,
                                                               float inRange)
{
  // Bots without a spotter are caught here, which spares the rules above a test of their own.
  if (!inShip || !inSpotter)
    return;
  for (ZEEntity* enemy : inSpotter->mSpottedEnemies)
  {
    // The sight test must come first: it rejects null entries before mLocation is read.
    if (IsEnemyInSightForPowerup(enemy) && IsStrictlyWithinRange(inShip->GetDistanceSquaredTo(enemy->mLocation), inRange))
    {
      UseHeldPowerupOf(inShip->mAvatar);
      return;
    }
  }
}

void ZOSOUseCurrentPowerup::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Does not look at the slot first; an empty one is left to the avatar logic.
  UseHeldPowerupOf(ZFGetSkirmishAvatar(ioEnvironment));
}

void ZOSVGetCurrentPowerupName::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  // A bot without a ship also reads as "none", since the helper accepts a null ship.
  SkirmishGambitPowerup* powerup = ZFGetHeldPowerup(ZFGetSkirmishShip(inEnvironment));
  outValue = powerup ? powerup->mName : ZUString(u"none");
}

// Appends exactly one value and keeps what the array already holds; "none" is appended like any
// other name.
void ZOSVGetCurrentPowerupName::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}
