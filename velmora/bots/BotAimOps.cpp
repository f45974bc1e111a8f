/*
 * Decides, for ships flown by bots, what to aim at and whether to shoot, one operation class for
 * each ship role. The fighter, flagship and frigate gather pickup holders, assault targets and
 * spotted enemies into a list of scored candidates, and the lowest score wins. The bomber's
 * operations instead project where a target will be when a mine goes off, and the support ship
 * counts what lies in its lock sphere. Results leave through output pins, named outputs or fields
 * written straight on the ship. The fighter, flagship and bomber also share burst timing kept in
 * the brain, so the window test has to come before the burst test, which needs a brain.
 */
#include "velmora/bots/BotAimOps.h"

#include <algorithm>
#include <cmath>

#include "engine/ai/Spotter.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_CLASS(ZOSOBomberDoesTargetBlockProjectedTarget, ZOSOBOMBERDOESTARGETBLOCKPROJECTEDTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOBomberFollowTarget, ZOSOBOMBERFOLLOWTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOBomberReturnProjectedTarget, ZOSOBOMBERRETURNPROJECTEDTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShouldBomberFire, ZOSOSHOULDBOMBERFIRE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishFighterUpdateDesiredAimedAtLocation,
                   ZOSOSKIRMISHFIGHTERUPDATEDESIREDAIMEDATLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishFlagShipUpdateAimedAtLocation,
                   ZOSOSKIRMISHFLAGSHIPUPDATEAIMEDATLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishFrigateUpdateAimedAtLocation, ZOSOSKIRMISHFRIGATEUPDATEAIMEDATLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSupportShipShouldFire, ZOSOSKIRMISHSUPPORTSHIPSHOULDFIRE_MEMBERS)

namespace
{
// Has to stay below kBotNoScore, or a holder could never be chosen. Since the lowest score wins, a
// holder loses to an enemy scored by ordinary health.
constexpr float kPickupScore = 1e36f;
constexpr uint32 kLineOfFireFlags = 33;
constexpr uint32 kLockQueryFlags = 32;
constexpr int32 kDecoyState = 5;
// The distance at which a flagship's new target takes the full acquisition time.
constexpr float kFullAcquireDistance = 39.621197f;
// Also the wait used when the computed one is not a number.
constexpr float kMaxAcquireSeconds = 1.5f;

// Without a running game logic the difficulty counts as 0.
int32 BotDifficulty()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic ? logic->mBotDifficulty : 0;
}

// A level table's entry, or null past either end.
template <class T>
T* LevelAt(ZUArray<T>& inTable, int32 inIndex)
{
  return inIndex >= 0 && inIndex < inTable.GetLength() ? &inTable[inIndex] : nullptr;
}

// Lives for one run of an operation only. mPoint is either a world point or an offset from the
// ship, as the gatherers' inRelative says, so one list must be filled with the same choice
// throughout.
struct Candidate
{
  ZEEntity* mEntity;
  float mScore;
  ZCVector3 mPoint;
};

// Open after the interval scaled by the brain's delay for the difficulty; shut without a brain.
bool IsWindowOpen(SkirmishLocalAIBrain* inBrain, float inInterval, float inLastShot)
{
  if (!inBrain)
    return false;
  const float delay = ZFBotDifficultyEntry(inBrain->mDelayBetweenShotsByDifficulty, 1.0f);
  // With an interval of 2, a delay entry of 1.5 and a last shot at 10, the window opens just after
  // 13. An empty table leaves the interval unscaled.
  return gGameTime > inInterval * delay + inLastShot;
}

// Whether a burst runs or may start.
bool BurstAllowsLook(SkirmishLocalAIBrain* inBrain)
{
  // A stamp of 0 means no burst is running. A burst stamped at 20 with a duration of 3 allows
  // looking until 23. The brain is not tested here, so callers must have found the window open
  // first, which a null brain never gives.
  return inBrain->mTimeOfShotCommand == 0.0f ||
         gGameTime < inBrain->mTimeOfShotCommand + inBrain->mDurationOfFire;
}

// Only the first shot of a burst is stamped, so later shots do not lengthen it. A null brain is
// accepted because the fighter and flagship can lock a pickup holder or assault target while the
// window is shut.
void BurstFired(SkirmishLocalAIBrain* inBrain)
{
  if (inBrain && inBrain->mTimeOfShotCommand == 0.0f)
    inBrain->mTimeOfShotCommand = gGameTime;
}

// An open window with nothing fired: the cooldown runs from the first empty run.
void BurstEmpty(SkirmishLocalAIBrain* inBrain)
{
  if (!inBrain)
    return;
  if (inBrain->mTimeOfStopShotCommand == 0.0f)
    inBrain->mTimeOfStopShotCommand = gGameTime;
  // If the first empty run was at 23 and the cooldown is 2, the first empty run after 25 clears
  // both stamps, and the next look may start a new burst.
  if (gGameTime > inBrain->mTimeOfStopShotCommand + inBrain->mCooldownOfFire)
  {
    inBrain->mTimeOfShotCommand = 0.0f;
    inBrain->mTimeOfStopShotCommand = 0.0f;
  }
}

// The miss rule for one spotted enemy: ioHealthTerm carries over from the previous enemy when
// this one is no ship. Answers whether the shot misses (ioAim then moved).
bool ApplyMiss(SkirmishShip* inShip, ZEEntity* inEnemy, float inHealthModifier, float inTimeToLive,
               float inRadiusFactor, float& ioHealthTerm, ZCVector3& ioAim)
{
  // A ship at half health with a modifier of 0.4 gives a term of 0.2. A ship without a maximum
  // health gives 0, which avoids the division.
  if (SkirmishShip* enemyShip = ZFBotAs<SkirmishShip>(inEnemy))
    ioHealthTerm = enemyShip->mMaxHealth > 0.0f
                       ? (1.0f - enemyShip->mHealth / enemyShip->mMaxHealth) * inHealthModifier
                       : 0.0f;
  // A higher mAimModifier means fewer misses. With 0.7 and a term of 0.2, a roll above 0.5 misses.
  // A modifier that is not a number counts as a hit.
  if (!(inShip->mAimModifier < ZFRandomUnitFloat() + ioHealthTerm))
    return false;
  // A miss first shifts the aim a whole projectile lifetime ahead of or behind the enemy along its
  // velocity, then scatters it. An enemy standing still is missed by the scatter alone.
  const float sign = ZFRandomInt(2) == 0 ? -1.0f : 1.0f;
  ioAim += inEnemy->mVelocity * (sign * inTimeToLive);
  // A bounding radius of 10, a factor of 0.5 and a miss area of 2 scatter up to 10 units either
  // way in X and Y; Z is left as it is.
  const float spread = ZFBotBoundingRadius(inEnemy) * inRadiusFactor * inShip->mMissArea;
  ioAim.mX += ZFRandomFloat(-spread, spread);
  ioAim.mY += ZFRandomFloat(-spread, spread);
  return true;
}

// The line of fire is clear when nothing is hit or what is hit is something worth shooting.
bool IsLineOfFireClear(SkirmishShip* inShip, const ZCVector3& inAim, float inRadius)
{
  // Without an octree there is nothing to sweep against, so the line counts as clear.
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!root)
    return true;
  // A radius from data that is no size at all sweeps a line.
  const float radius = std::isfinite(inRadius) && inRadius > 0.0f ? inRadius : 0.0f;
  // Starts as no hit, so a null mHitDonk after the sweep means nothing was struck. The sweep takes
  // a displacement from the ship, not an end point.
  ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
  root->SweepSphere(inShip->mMainDonk, inShip->mLocation, radius, inAim - inShip->mLocation, kLineOfFireFlags,
                    hit);
  if (!hit.mHitDonk)
    return true;
  ZEEntity* owner = hit.mHitDonk->mOwner;
  // Something was hit but its owner is gone, so the shot counts as blocked.
  if (ZFIsGoneEntity(owner))
    return false;
  return owner->IsOfClass(SkirmishShip::sClass) || owner->IsOfClass(SkirmishAssaultTargetEntity::sClass) ||
         owner->IsOfClass(SkirmishTurret::sClass);
}

// Pickup holders within reach (squared), last to first, pruning null and destroyed entries.
void GatherPickupHolders(SkirmishShip* inShip, float inReachSquared, bool inRelative,
                         ZUArray<Candidate>& ioList)
{
  if (!gUniverse)
    return;
  ZUArray<ZOObject*>& holders = gUniverse->mObjectsWithSpawnablePickups;
  // Walking backwards lets RemoveAt take an entry out without disturbing the indexes still to be
  // visited.
  for (int32 i = holders.GetLength() - 1; i >= 0; --i)
  {
    if (ZFIsGoneEntity(holders[i]))
    {
      holders.RemoveAt(i);
      continue;
    }
    ZEEntity* holder = ZFBotAs<ZEEntity>(holders[i]);
    // The negated comparison also drops a holder whose distance is not a number.
    if (!holder || !((holder->mLocation - inShip->mLocation).GetLengthSquared() < inReachSquared))
      continue;
    SkirmishTurret* turret = ZFBotAs<SkirmishTurret>(holder);
    // Turrets of the ship's own side are left alone even when they hold a pickup. No other kind of
    // holder has its faction compared.
    if (turret && turret->mFaction == inShip->mFaction)
      continue;
    const ZCVector3 point = inRelative ? holder->mLocation - inShip->mLocation : holder->mLocation;
    if (ZFIsFiniteVector(point))
      ioList.Append(Candidate{holder, kPickupScore, point});
  }
}

// Stops the program for an assault target the bots cannot judge; answers false then.
bool CheckAssaultRadius(SkirmishAssaultTargetEntity* inTarget)
{
  // A radius that is not a number fails this test as well.
  if (inTarget->mRadiusOfTargetForBots > 0.0f)
    return true;
  const ZChar* text = u"%ls needs a radius set in the SkirmishAssaultTargetEntity...";
  // The name is kept in a local so that the character pointer stays valid through both calls.
  const ZUString name = inTarget->GetName();
  ZFShowMessage(text, name.GetCString());
  ZFFatalError(text, name.GetCString());
  return false;
}

// Enemy assault targets within their radius plus inReach, last to first, pruning null and
// destroyed entries; false after a designer stop.
bool GatherAssaultTargets(SkirmishShip* inShip, float inReach, float inMaxGoalValue, float inMaxValue,
                          bool inRelative, ZUArray<Candidate>& ioList)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  // No skirmish logic means no assault targets, which is not a failure, so the caller carries on.
  if (!logic)
    return true;
  ZUArray<ZEEntity*>& targets = logic->mAssaultTargetsInLevel;
  for (int32 i = targets.GetLength() - 1; i >= 0; --i)
  {
    if (ZFIsGoneEntity(targets[i]))
    {
      targets.RemoveAt(i);
      continue;
    }
    SkirmishAssaultTargetEntity* target = ZFBotAs<SkirmishAssaultTargetEntity>(targets[i]);
    if (!target)
      continue;
    // Comes before the faction test, so a target of the ship's own side without a radius stops the
    // run too. Callers return at once on false without firing an output.
    if (!CheckAssaultRadius(target))
      return false;
    if (target->mFaction == inShip->mFaction)
      continue;
    // A target radius of 30 and a reach of 20 accept a target closer than 50.
    const float reach = target->mRadiusOfTargetForBots + inReach;
    if (!((target->mLocation - inShip->mLocation).GetLengthSquared() < reach * reach))
      continue;
    // The score is rolled anew on each run, so the pick among several targets varies. It competes
    // with enemy health where that is the score: a maximum of 50 keeps a target ahead of an enemy
    // with 80 health. Lowering a maximum therefore makes that kind of target more likely to be
    // chosen.
    const float score =
        target->mIsGoal ? ZFRandomFloat(0.0f, inMaxGoalValue) : ZFRandomFloat(0.0f, inMaxValue);
    const ZCVector3 point = inRelative ? target->mLocation - inShip->mLocation : target->mLocation;
    if (ZFIsFiniteVector(point) && !std::isnan(score))
      ioList.Append(Candidate{target, score, point});
  }
  return true;
}

// A null class means no class is preferred, and ChooseCandidate then skips its first pass.
ZOClass* PriorityClass(int32 inPriority)
{
  switch (inPriority)
  {
    case 0:
      return SkirmishShip::sClass;
    case 1:
      return SkirmishSinglePlayerHub::sClass;
    case 2:
      return SkirmishTurret::sClass;
    default:
      return nullptr;
  }
}

// The lowest score wins, the first of equals; the priority class is looked at first. With
// inHealedOnlyFirst a ship a support ship heals may only be the first choice.
int32 ChooseCandidate(const ZUArray<Candidate>& inList, ZOClass* inPriority, bool inHealedOnlyFirst)
{
  // Stays -1 for an empty list, and callers must test for it before indexing. Among scores 80, 30
  // and 30 index 1 wins, as only a strictly lower score replaces the best. With a priority class,
  // a member scoring 80 still beats an outsider scoring 10.
  int32 best = -1;
  float bestScore = kBotNoScore;
  if (inPriority)
    for (int32 i = 0; i < inList.GetLength(); ++i)
      if (inList[i].mEntity->IsOfClass(inPriority) && inList[i].mScore < bestScore)
      {
        best = i;
        bestScore = inList[i].mScore;
      }
  if (best != -1)
    return best;
  for (int32 i = 0; i < inList.GetLength(); ++i)
  {
    SkirmishShip* ship = ZFBotAs<SkirmishShip>(inList[i].mEntity);
    // A healed ship is still accepted while nothing else has been picked, so it is not lost when
    // it is the only candidate. List order matters: pickup holders and assault targets are
    // gathered before enemies, so one of those picked earlier shuts healed ships out. The priority
    // pass above does not apply this rule.
    if (inHealedOnlyFirst && best != -1 && ship && ship->mSupportShipHealingUs)
      continue;
    if (inList[i].mScore < bestScore)
    {
      best = i;
      bestScore = inList[i].mScore;
    }
  }
  return best;
}

// The yaw toward a horizontal offset, in the coarse steps the ship's aim takes.
int32 AimYaw(const ZCVector3& inOffset)
{
  // Clearing the low eight bits leaves 256 headings, so 0x1234 becomes 0x1200. The offset must be
  // relative to the ship, not a world point.
  return ZFRadianToShort(std::atan2(-inOffset.mY, inOffset.mX)) & 0xFF00;
}

// The spotter's enemies; none without a spotter.
ZUArray<ZEEntity*>* SpottedEnemies(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment)
{
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(inOperation, inEnvironment, false);
  // Hands out the spotter's own list rather than a copy.
  return spotter ? &spotter->mSpottedEnemies : nullptr;
}

// The mine the bomber's gun lays now, or null (no mine gun, a strength outside the table).
SkirmishBullet* CurrentMine(SkirmishShip* inShip)
{
  SkirmishMineGun* gun = ZFBotAs<SkirmishMineGun>(inShip->GetPrimaryGun());
  if (!gun)
    return nullptr;
  // The gun's own strength picks the mine, which is read here only for its settings, such as its
  // lifetime.
  ZEEntity** mine = LevelAt(gun->mMines, gun->mStrength);
  return mine ? ZFBotAs<SkirmishBullet>(*mine) : nullptr;
}

// Where inTarget will be when a mine laid now goes off (lead 0 without a mine).
ZCVector3 ProjectedPoint(SkirmishShip* inBomber, ZEEntity* inTarget)
{
  // The target is taken to keep its present velocity. At x 100, moving 20 a second, with a mine
  // that lives 3 seconds, it is expected at x 160.
  SkirmishBullet* mine = CurrentMine(inBomber);
  const float lead = mine ? mine->mTimeToLive : 0.0f;
  return inTarget->mLocation + inTarget->mVelocity * lead;
}

// The bomber operations' common start: the spotter (logged when missing), a living target
// and the ship.
bool FindBomberPieces(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                      ZOAICSpotter*& outSpotter, ZEEntity*& outTarget, SkirmishShip*& outShip)
{
  // On false the later out parameters may not have been set, so callers give them null first and
  // return without using them.
  outSpotter = ZFGetBotComponent<ZOAICSpotter>(inOperation, inEnvironment);
  if (!outSpotter)
    return false;
  outTarget = ZFReadEntityPin(inOperation, inEnvironment, u"Target");
  if (ZFIsGoneEntity(outTarget))
    return false;
  outShip = ZFGetSkirmishShip(inEnvironment);
  return outShip != nullptr;
}

// The spotted enemies inShip's gun reaches (strictly inside inRange), each with its health as the
// score and its intercept point (relative to the ship when inRelative). A shot that will miss (the
// odds of ApplyMiss) needs no clear line of fire; one that will hit does. h, the health term,
// carries from one enemy to the next as the misses' rule says.
void AppendReachableEnemies(ZUArray<ZEEntity*>* inEnemies, SkirmishShip* inShip, float inHealthModifier,
                            float inTimeToLive, float inSpeed, float inRange, float inLineOfFireRadius,
                            bool inRelative, ZUArray<Candidate>& ioCandidates)
{
  if (!inEnemies)
    return;
  // Lives for the whole pass, so the order of the spotted list affects the odds for entries that
  // are not ships.
  float healthTerm = 0.0f;
  for (ZEEntity* enemy : *inEnemies)
  {
    // Skipped before the miss roll, so a hidden ship does not alter the health term carried to the
    // next enemy.
    if (ZFIsGoneEntity(enemy) || ZFIsCloakedShip(enemy))
      continue;
    ZCVector3 aim = enemy->mLocation;
    // Has to come before the range test, which uses the moved aim: a miss can carry the point into
    // or out of range.
    const bool miss = ApplyMiss(inShip, enemy, inHealthModifier, inTimeToLive, 1.0f, healthTerm, aim);
    const ZCVector3 offset = aim - inShip->mLocation;
    if (!(offset.GetLengthSquared() < inRange * inRange))
      continue;
    const float t = ZFBotInterceptTime(offset, enemy->mVelocity, inSpeed, inTimeToLive);
    // The modifier scales the lead. With an intercept time of 2 and a modifier of 0.5 the point
    // lies one second ahead; 0 aims at where the enemy is now and 1 leads it fully.
    const ZCVector3 point = aim + enemy->mVelocity * (t * inShip->mAimModifier);
    if (!ZFIsFiniteVector(point) || std::isnan(enemy->mHealth))
      continue;
    if (!miss && !IsLineOfFireClear(inShip, point, inLineOfFireRadius))
      continue;
    // With health as the score, the enemy with the least health left is preferred.
    ioCandidates.Append(Candidate{enemy, enemy->mHealth, inRelative ? point - inShip->mLocation : point});
  }
}

void StartBoostWhenCharged(SkirmishShip* inShip)
{
  // The bomber starts boosting above 95 percent energy and ZOSOShouldBomberFire stops it below 55
  // percent. The gap keeps the boost from flickering on and off around one value.
  if (inShip->mEnergy > 0.95f * inShip->mMaxEnergy && !inShip->mCurrentlyEnergyBoosting)
    inShip->SetCurrentlyEnergyBoosting(1);
}
}  // namespace

// Solves for the time at which a shot from the origin covers the distance to the moving target.
// For an offset of 100 along X, a velocity of 10 the same way and a speed of 60: a is -3500, b is
// 2000 and c is 10000, the root is 12000, and the time is 2. The target is then at 120, as is the
// shot.
float ZFBotInterceptTime(const ZCVector3& inOffset, const ZCVector3& inVelocity, float inSpeed,
                         float inTimeToLive)
{
  // A target as fast as the shot may never be caught. Leaving here also keeps a below zero, so the
  // division is defined and the root taken below is the one that is not negative.
  if (inVelocity.GetLength() >= inSpeed)
    return inTimeToLive;
  const float a = inVelocity.Dot(inVelocity) - inSpeed * inSpeed;
  const float b = 2.0f * inOffset.Dot(inVelocity);
  const float c = inOffset.Dot(inOffset);
  return (-b - std::sqrt(b * b - 4.0f * a * c)) / (2.0f * a);
}

float ZFBotBoundingRadius(ZEEntity* inEntity)
{
  if (!inEntity || !inEntity->mMainDonk)
    return 0.0f;
  const ZCVector3& scale = inEntity->mScale;
  // The largest axis scale is used so the sphere still encloses a mesh stretched unevenly: radius
  // 4 at scale 1, 2, 1 gives 8.
  return inEntity->mMainDonk->GetBoundingSphereRadius() * std::max(scale.mX, std::max(scale.mY, scale.mZ));
}

float ZFBotDifficultyEntry(const ZUArray<ZPFloat>& inTable, float inEmpty)
{
  const int32 count = inTable.GetLength();
  if (count == 0)
    return inEmpty;
  // Unlike LevelAt, this clamps to the table: difficulty 3 with two entries uses the second, and a
  // negative difficulty uses the first.
  const int32 index = std::min(std::max(BotDifficulty(), 0), count - 1);
  return inTable[index];
}

// ---- Bomber ----

void ZOSOBomberReturnProjectedTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                   ZUArray<int32>*)
{
  ZOAICSpotter* spotter = nullptr;
  ZEEntity* target = nullptr;
  SkirmishShip* ship = nullptr;
  if (!FindBomberPieces(this, ioEnvironment, spotter, target, ship))
    return;
  const ZCVector3 point = ProjectedPoint(ship, target);
  // The pin keeps its earlier value when the run ends here or when a piece is not found.
  if (!ZFIsFiniteVector(point))
    return;
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"ProjectedLocation"))
    pin->SetVector3(ioEnvironment, point);
}

void ZOSOBomberFollowTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = nullptr;
  ZEEntity* target = nullptr;
  SkirmishShip* ship = nullptr;
  if (!FindBomberPieces(this, ioEnvironment, spotter, target, ship))
    return;
  // Works out the projected point itself instead of reading it from a pin, so it does not depend
  // on ZOSOBomberReturnProjectedTarget having run.
  const ZCVector3 direction = (ProjectedPoint(ship, target) - ship->mLocation).GetNormalized();
  if (ZFIsFiniteVector(direction))
    spotter->MoveInDirection(direction, false, 1.0f);
}

void ZOSOBomberDoesTargetBlockProjectedTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                            ZUArray<int32>* ioOutputs)
{
  ZOAICSpotter* spotter = nullptr;
  ZEEntity* target = nullptr;
  SkirmishShip* bomber = nullptr;
  if (!FindBomberPieces(this, ioEnvironment, spotter, target, bomber))
    return;
  // Without a linked pin the projected point stays at the world origin.
  ZCVector3 projected(0.0f, 0.0f, 0.0f);
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"ProjectedLocation"))
    pin->GetVector3(ioEnvironment, projected);
  ZOAICSkirmishShipNavMeshInteractor* interactor =
      ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(this, ioEnvironment, false);

  // Handed on unchanged unless the target is a slow ship. A target that is no ship goes out as
  // NotBlocking and leaves the boost alone.
  ZCVector3 point = projected;
  const ZChar* output = u"NotBlocking";
  SkirmishShip* targetShip = ZFBotAs<SkirmishShip>(target);
  // Fast means above half the bomber's air speed: with an air speed of 400, a target ship moving
  // at more than 200.
  if (targetShip && targetShip->mVelocity.GetLength() > 0.5f * bomber->mAirSpeed)
  {
    // A positive dot product means the two headings differ by less than 90 degrees, so the ship
    // ahead is travelling the bomber's way and the boost is dropped. Otherwise the bomber may
    // speed up.
    if (targetShip->mVelocity.Dot(bomber->mVelocity) > 0.0f)
    {
      if (bomber->mCurrentlyEnergyBoosting)
        bomber->SetCurrentlyEnergyBoosting(0);
      output = u"Blocking";
    }
    else
    {
      StartBoostWhenCharged(bomber);
    }
  }
  else if (targetShip)
  {
    // A slow target: pass beside it, to the left of the line of approach.
    const ZCVector3 approach = (projected - bomber->mLocation).GetNormalized();
    // An approach along +X gives a left of +Y. The zero Z keeps the sidestep level.
    const ZCVector3 left(-approach.mY, approach.mX, 0.0f);
    // Radii of 10 and 20 put the point 33 units from the target's centre, which is the sum of both
    // plus a tenth for clearance.
    point = target->mLocation + left * ((ZFBotBoundingRadius(bomber) + ZFBotBoundingRadius(target)) * 1.1f);
    if (!ZFIsFiniteVector(point))
      return;
    StartBoostWhenCharged(bomber);
    output = u"NotBlockingNewLoc";
  }
  if (!ZFIsFiniteVector(point))
    return;
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"NewProjectedLocation"))
    pin->SetVector3(ioEnvironment, point);
  // The interactor is optional and gets the same point as the pin, even when no pin is linked.
  if (interactor)
    interactor->mFollowTargetLocation = point;
  ZFFireOutput(this, output, ioOutputs);
}

void ZOSOShouldBomberFire::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishShip* bomber = ZFGetSkirmishShip(ioEnvironment);
  if (!bomber)
    return;
  // Written as a negated range so that a modifier that is not a number stops here too.
  if (!(bomber->mAimModifier >= 0.0f && bomber->mAimModifier <= 1.0f))
  {
    ZFStopWithDesignerText(u"The mAimModifier for a bomber is not set between 0 to 1 correctly");
    return;
  }
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  // The boost is kept while the brain is in kDecoyState, however low the energy, and also when
  // there is no brain.
  if (bomber->mCurrentlyEnergyBoosting && bomber->mEnergy < 0.55f * bomber->mMaxEnergy && brain &&
      brain->mCurrentState != kDecoyState)
    bomber->SetCurrentlyEnergyBoosting(0);

  SkirmishGun* gun = bomber->GetPrimaryGun();
  // CurrentMine answers a bullet; the narrower class is needed for mDamageRadius.
  SkirmishMine* mine = ZFBotAs<SkirmishMine>(CurrentMine(bomber));
  // A shut window answers NoFire without BurstEmpty, so merely waiting between shots does not
  // start the cooldown.
  if (!gun || !mine || !IsWindowOpen(brain, gun->mTimeBetweenShots, gun->mTimeOfLastShot))
  {
    ZFFireOutput(this, u"NoFire", ioOutputs);
    return;
  }
  bool fire = false;
  // Once the burst's time is up nothing is looked at, fire stays false and the run ends in
  // BurstEmpty, which is how a burst leads into its cooldown.
  if (BurstAllowsLook(brain))
  {
    const float radius = mine->mDamageRadius;
    const float lead = mine->mTimeToLive;
    const float healthModifier = ZFBotDifficultyEntry(mDifficultyOnHealthModifier, 0.0f);
    float healthTerm = 0.0f;
    if (ZUArray<ZEEntity*>* enemies = SpottedEnemies(this, ioEnvironment))
      for (int32 i = 0; i < enemies->GetLength() && !fire; ++i)
      {
        ZEEntity* enemy = (*enemies)[i];
        if (ZFIsGoneEntity(enemy) || ZFIsCloakedShip(enemy))
          continue;
        ZCVector3 aim = enemy->mLocation + enemy->mVelocity * (lead * bomber->mAimModifier);
        // The answer is not needed: a missed aim only moves the point, and the mine is still laid
        // if that point falls within reach.
        ApplyMiss(bomber, enemy, healthModifier, lead, 0.5f, healthTerm, aim);
        // A damage radius of 50 and an enemy bounding radius of 20 give a reach of 60.
        const float reach = radius + 0.5f * ZFBotBoundingRadius(enemy);
        // The reach must be positive because squaring would turn a negative one into a distance
        // that could pass.
        fire = ZFIsFiniteVector(aim) && reach > 0.0f && (aim - bomber->mLocation).GetLengthSquared() < reach * reach;
      }
    // Holders and then assault targets are tried only when nothing before them gave a reason to
    // fire. Both are measured from where they stand now, with no lead and no miss roll.
    if (!fire && gUniverse)
    {
      ZUArray<ZOObject*>& holders = gUniverse->mObjectsWithSpawnablePickups;
      for (int32 i = holders.GetLength() - 1; i >= 0 && !fire; --i)
      {
        if (ZFIsGoneEntity(holders[i]))
        {
          holders.RemoveAt(i);
          continue;
        }
        ZEEntity* holder = ZFBotAs<ZEEntity>(holders[i]);
        SkirmishTurret* turret = ZFBotAs<SkirmishTurret>(holder);
        fire = holder && (holder->mLocation - bomber->mLocation).GetLengthSquared() < radius * radius &&
               !(turret && turret->mFaction == bomber->mFaction);
      }
    }
    if (!fire)
      if (SkirmishGameLogic* logic = ZFGetSkirmishGameLogic())
      {
        ZUArray<ZEEntity*>& targets = logic->mAssaultTargetsInLevel;
        for (int32 i = targets.GetLength() - 1; i >= 0 && !fire; --i)
        {
          if (ZFIsGoneEntity(targets[i]))
          {
            targets.RemoveAt(i);
            continue;
          }
          SkirmishAssaultTargetEntity* target = ZFBotAs<SkirmishAssaultTargetEntity>(targets[i]);
          if (!target)
            continue;
          if (!CheckAssaultRadius(target))
            return;
          // Only half the damage radius counts here: 50 with a target radius of 30 gives a reach
          // of 55.
          const float reach = radius / 2.0f + target->mRadiusOfTargetForBots;
          fire = reach > 0.0f && (target->mLocation - bomber->mLocation).GetLengthSquared() < reach * reach &&
                 target->mFaction != bomber->mFaction;
        }
      }
  }
  if (fire)
  {
    BurstFired(brain);
    ZFFireOutput(this, u"Fire", ioOutputs);
    return;
  }
  BurstEmpty(brain);
  ZFFireOutput(this, u"NoFire", ioOutputs);
}

// ---- Fighter ----

void ZOSOSkirmishFighterUpdateDesiredAimedAtLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                   ZUArray<int32>* ioOutputs)
{
  SkirmishAvatar* avatar = ZFGetSkirmishAvatar(ioEnvironment);
  ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
  if (!entity)
    return;
  SkirmishShip* fighter = ZFBotAs<SkirmishShip>(entity);
  if (!fighter)
  {
    ZFAssertFailed("fighter", __FILE__, __LINE__);
    return;
  }
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  SkirmishFighterGun* gun = ZFBotAs<SkirmishFighterGun>(fighter->GetPrimaryGun());
  // The ship's mGunStrength picks the style, and that style's first bullet alone supplies the
  // speed and lifetime used below.
  FighterGunStyle* style = gun ? LevelAt(gun->mStyleLevels, fighter->mGunStrength) : nullptr;
  SkirmishBullet* bullet =
      style && style->mBulletsToUse.GetLength() > 0 ? ZFBotAs<SkirmishBullet>(style->mBulletsToUse[0]) : nullptr;
  // Past this point the gun is known to be non-null as well, since a bullet can only come from it.
  // The window test below relies on that.
  if (!bullet)
  {
    ZFFireOutput(this, u"NoLock", ioOutputs);
    return;
  }

  ZUArray<Candidate> candidates;
  // The reach is squared, so 256 means 16 units. Points are gathered relative to the fighter
  // because AimYaw needs an offset.
  GatherPickupHolders(fighter, 256.0f, true, candidates);
  if (!GatherAssaultTargets(fighter, 20.0f, mMaxGoalValue, mMaxValue, true, candidates))
    return;
  // Either the missile interval or the shot interval is enough to open the window.
  const bool window = IsWindowOpen(brain, gun->mTimeBetweenMissileFires, gun->mTimeOfLastMissileFire) ||
                      IsWindowOpen(brain, gun->mTimeBetweenShots, gun->mTimeOfLastShot);
  // Only enemies depend on the window and the burst; holders and assault targets already in the
  // list can be locked without them.
  if (window && BurstAllowsLook(brain))
  {
    const float lifetime = bullet->mTimeToLive;
    const float speed = bullet->mSpeed;
    // A speed of 100 and a lifetime of 2 reach 200 units, or 100 while cloaked.
    const float range = speed * lifetime * (fighter->mIsCloaked ? 0.5f : 1.0f);
    const float healthModifier = ZFBotDifficultyEntry(mDifficultyOnHealthModifier, 0.0f);
    AppendReachableEnemies(SpottedEnemies(this, ioEnvironment), fighter, healthModifier, lifetime, speed, range,
                           0.1f, true, candidates);
  }
  // The rule about healed ships applies only at difficulty 2.
  const int32 chosen = ChooseCandidate(candidates, PriorityClass(mAttackPriority), BotDifficulty() == 2);
  if (chosen == -1 || !ZFIsFiniteVector(candidates[chosen].mPoint))
  {
    // With the window shut, finding nothing is no empty run and must not start the cooldown.
    if (window)
      BurstEmpty(brain);
    ZFFireOutput(this, u"NoLock", ioOutputs);
    return;
  }
  fighter->mDesiredAimRotation.mYaw = AimYaw(candidates[chosen].mPoint);
  BurstFired(brain);
  ZFFireOutput(this, u"TargetLocked", ioOutputs);
}

// ---- Flagship ----

void ZOSOSkirmishFlagShipUpdateAimedAtLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                             ZUArray<int32>* ioOutputs)
{
  SkirmishAvatar* avatar = ZFGetSkirmishAvatar(ioEnvironment);
  ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
  if (!entity)
    return;
  SkirmishFlagShip* flagShip = ZFBotAs<SkirmishFlagShip>(entity);
  SkirmishGun* fg = flagShip ? flagShip->GetPrimaryGun() : nullptr;
  if (!(flagShip && fg))
  {
    ZFAssertFailed("flagShip && fg", __FILE__, __LINE__);
    return;
  }
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  // The ship's mGunStrength is the index here, while the frigate and support ship use the gun's
  // own mStrength.
  ZEEntity** slot = LevelAt(fg->mBullets, flagShip->mGunStrength);
  SkirmishMissleCommandProjectile* projectile = slot ? ZFBotAs<SkirmishMissleCommandProjectile>(*slot) : nullptr;
  if (!projectile)
  {
    ZFFireOutput(this, u"NoLock", ioOutputs);
    return;
  }

  // Squared for the holders, but added unsquared to each assault target's own radius. Points stay
  // in world space because mAimedAtLocation takes one.
  const float reach = mSimulatedReticleRange;
  ZUArray<Candidate> candidates;
  GatherPickupHolders(flagShip, reach * reach, false, candidates);
  if (!GatherAssaultTargets(flagShip, reach, mMaxGoalValue, mMaxValue, false, candidates))
    return;
  const bool window = IsWindowOpen(brain, fg->mTimeBetweenShots, fg->mTimeOfLastShot);
  if (window)
  {
    if (!(flagShip->mAimModifier >= 0.0f && flagShip->mAimModifier <= 1.0f))
    {
      ZFStopWithDesignerText(u"The mAimModifier for a flagship is not set between 0 to 1 correctly");
      return;
    }
    if (BurstAllowsLook(brain))
    {
      // A projectile without a lifetime is given 0.6 seconds, as the range would otherwise be zero
      // and no enemy could be reached.
      const float lifetime = projectile->mTimeToLive == 0.0f ? 0.6f : projectile->mTimeToLive;
      const float speed = projectile->mSpeed;
      const float range =
          speed * lifetime *
          (flagShip->mIsCloaked ? mShootDistanceModifierWhileCloaked : mShootDistanceModifier);
      const float healthModifier = ZFBotDifficultyEntry(mDifficultyOnHealthModifier, 0.0f);
      AppendReachableEnemies(SpottedEnemies(this, ioEnvironment), flagShip, healthModifier, lifetime, speed, range,
                             projectile->mSmallerExplosionRadius, false, candidates);
    }
  }
  const int32 chosen = ChooseCandidate(candidates, PriorityClass(mAttackPriority), BotDifficulty() == 2);
  if (chosen != -1)
  {
    const Candidate& choice = candidates[chosen];
    // Only a change of target starts the acquisition wait, which grows with the distance between
    // the old and new aim points: about 19.81 units gives 0.75 seconds. Keeping the same target
    // leaves the timer and mPreviousAimedAt alone, even as that target moves.
    if (choice.mEntity != flagShip->mPreviousTarget)
    {
      flagShip->mPreviousTarget = choice.mEntity;
      const float wait =
          (flagShip->mPreviousAimedAt - choice.mPoint).GetLength() / kFullAcquireDistance * 1.5f;
      flagShip->mTimeToFire =
          gGameTime + (std::isnan(wait) ? kMaxAcquireSeconds : std::min(wait, kMaxAcquireSeconds));
      flagShip->mPreviousAimedAt = choice.mPoint;
    }
    // Strictly later, so a newly chosen target is never locked in the run that picked it, even
    // with a wait of zero.
    if (gGameTime > flagShip->mTimeToFire)
    {
      flagShip->mAimedAtLocation = choice.mPoint;
      BurstFired(brain);
      ZFFireOutput(this, u"TargetLocked", ioOutputs);
      return;
    }
  }
  // Also reached while a target is still being acquired, so waiting with the window open counts as
  // an empty run.
  if (window)
    BurstEmpty(brain);
  ZFFireOutput(this, u"NoLock", ioOutputs);
}

// ---- Missile frigate ----

void ZOSOSkirmishFrigateUpdateAimedAtLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                            ZUArray<int32>*)
{
  SkirmishMissileFrigate* frigate = ZFBotAs<SkirmishMissileFrigate>(ZFGetSkirmishShip(ioEnvironment));
  if (!frigate)
    return;
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  SkirmishMissileFrigateGun* gun = ZFBotAs<SkirmishMissileFrigateGun>(frigate->GetPrimaryGun());
  ZEEntity** slot = gun ? LevelAt(gun->mMissiles, gun->mStrength) : nullptr;
  SkirmishBullet* missile = slot ? ZFBotAs<SkirmishBullet>(*slot) : nullptr;
  // This operation fires no outputs. It acts directly on the frigate, and without a missile it
  // leaves the ship as it was.
  if (!missile)
    return;

  const float lifetime = missile->mTimeToLive;
  const float speed = missile->mSpeed;
  const float reach = lifetime * speed;
  const float range =
      reach * (frigate->mIsCloaked ? mShootDistanceModifierWhileCloaked : mShootDistanceModifier);
  ZUArray<Candidate> candidates;
  // The reach is squared, so 400 means 20 units.
  GatherPickupHolders(frigate, 400.0f, false, candidates);
  if (!GatherAssaultTargets(frigate, reach, mMaxGoalValue, mMaxValue, false, candidates))
    return;
  const bool window = IsWindowOpen(brain, gun->mTimeBetweenShots, gun->mTimeOfLastShot);
  int32 chosen = -1;
  // Unlike on the fighter and flagship, holders and assault targets count only while the window is
  // open. The brain supplies just the delay here; its burst stamps are neither read nor changed.
  if (window)
  {
    const float healthModifier = ZFBotDifficultyEntry(mDifficultyOnHealthModifier, 0.0f);
    float healthTerm = 0.0f;
    if (ZUArray<ZEEntity*>* enemies = SpottedEnemies(this, ioEnvironment))
      for (ZEEntity* enemy : *enemies)
      {
        if (ZFIsGoneEntity(enemy) || ZFIsCloakedShip(enemy))
          continue;
        SkirmishShip* enemyShip = ZFBotAs<SkirmishShip>(enemy);
        if (enemyShip && enemyShip->mIsInDeathSequence)
          continue;
        ZCVector3 aim = enemy->mLocation;
        const bool miss = ApplyMiss(frigate, enemy, healthModifier, lifetime, 1.0f, healthTerm, aim);
        const ZCVector3 offset = aim - frigate->mLocation;
        if (!(offset.GetLengthSquared() < range * range))
          continue;
        const float t = ZFBotInterceptTime(offset, enemy->mVelocity, speed, lifetime);
        const ZCVector3 point = enemy->mLocation + enemy->mVelocity * t;
        // Low health and closeness both lower the score. With a range of 200 and 100 health, an
        // enemy 50 away scores about 0.67 and one 190 away about 9.9. The added 0.1 keeps the
        // divisor from reaching zero at the edge of the range.
        const float score = enemy->mHealth / (range - offset.GetLength() + 0.1f);
        if (!ZFIsFiniteVector(point) || std::isnan(score))
          continue;
        if (!miss && !IsLineOfFireClear(frigate, point, 0.1f))
          continue;
        candidates.Append(Candidate{enemy, score, point});
      }
    chosen = ChooseCandidate(candidates, nullptr, BotDifficulty() == 2);
  }
  if (chosen != -1)
  {
    // The candidates hold world points here, so the ship's location is taken off before the yaw is
    // worked out.
    frigate->mDesiredAimRotation.mYaw = AimYaw(candidates[chosen].mPoint - frigate->mLocation);
    frigate->mIsShooting = 1;
    frigate->StopCharging();
    return;
  }
  // Reached with the window shut too, so the shooting flag drops between shots. Charging starts
  // only if it is not already running and the energy share is above the threshold; without a
  // maximum energy the share is 0.
  frigate->mIsShooting = 0;
  const float energyShare = frigate->mMaxEnergy > 0.0f ? frigate->mEnergy / frigate->mMaxEnergy : 0.0f;
  if (!frigate->mIsCharging && mChargeThreshold < energyShare)
    frigate->StartCharging();
}

// ---- Support ship ----

void ZOSOSkirmishSupportShipShouldFire::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                     ZUArray<int32>* ioOutputs)
{
  SkirmishSupportShip* ship = ZFBotAs<SkirmishSupportShip>(ZFGetSkirmishShip(ioEnvironment));
  if (!ship)
    return;
  SkirmishSupportBeamGun* gun = ZFBotAs<SkirmishSupportBeamGun>(ship->GetPrimaryGun());
  BeamGunLevel* level = gun ? LevelAt(gun->mBeams, gun->mStrength) : nullptr;
  if (!level)
  {
    ZFFireOutput(this, u"NoFire", ioOutputs);
    return;
  }
  const int32 targets = gun->mTargetedEntities.GetLength();
  // A lock start of 0 skips the sphere check, and having any targeted entity is enough to fire.
  if (gun->mStartOfLock == 0.0f)
  {
    ZFFireOutput(this, targets > 0 ? u"Fire" : u"NoFire", ioOutputs);
    return;
  }
  if (ship->mIsInDeathSequence)
  {
    ZFFireOutput(this, u"NoFire", ioOutputs);
    return;
  }
  const float radius = level->mRadiusOfLock;
  ZUArray<ZCHitRecord> hits;
  if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree; root && radius > 0.0f)
    root->CheckSphereOverlap(ship, ship->mLocation, radius, kLockQueryFlags, hits);
  // The pilot's side takes precedence over the ship's own when there is a pilot.
  const int32 ownFaction = ship->mAvatar ? ship->mAvatar->mFaction : ship->mFaction;
  // Each entity counts once, however many of its donks touch the sphere.
  ZUArray<ZEEntity*> counted;
  for (const ZCHitRecord& hit : hits)
  {
    ZEEntity* owner = hit.mHitDonk ? hit.mHitDonk->mOwner : nullptr;
    if (ZFIsGoneEntity(owner) || owner == ship || owner->mInvisible || counted.Contains(owner))
      continue;
    // A large entity can touch the sphere while its centre lies outside, so the centre is tested
    // again.
    if (!((owner->mLocation - ship->mLocation).GetLengthSquared() < radius * radius))
      continue;
    bool valid = false;
    // Ships of both sides pass here, unless another support ship already heals them; the pilot
    // test further down settles the side.
    if (SkirmishShip* other = ZFBotAs<SkirmishShip>(owner))
      valid = !other->mIsInDeathSequence && !other->mIsCloaked &&
              (!other->mSupportShipHealingUs || other->mSupportShipHealingUs == ship);
    // Destructibles and mines count only when they belong to another side.
    if (!valid)
      if (ZEDestructibleRigidMeshEntity* destructible = ZFBotAs<ZEDestructibleRigidMeshEntity>(owner))
        valid = destructible->mFaction != ownFaction;
    if (!valid)
      if (SkirmishMine* mine = ZFBotAs<SkirmishMine>(owner))
        valid = mine->mFaction != ownFaction;
    if (!valid)
      continue;
    if (ZOAvatar* pilot = owner->mAvatar)
    {
      const bool pod = owner->IsOfClass(EscapePod::sClass);
      // For a piloted entity the side decides: ships must share the support ship's faction, while
      // an escape pod counts only if its pilot belongs to another. Entities without a pilot skip
      // this test.
      if (pod ? pilot->mFaction == ownFaction : pilot->mFaction != ownFaction)
        continue;
    }
    counted.Append(owner);
  }
  // Numbers are compared, not identities. With 2 targeted and a maximum of 4, counting 3 answers
  // NoFire and counting 2 answers Fire. Once the maximum is targeted, a different count no longer
  // matters.
  if (counted.GetLength() != targets && targets < level->mMaxTargets)
  {
    ZFFireOutput(this, u"NoFire", ioOutputs);
    return;
  }
  ZFFireOutput(this, u"Fire", ioOutputs);
}
