/*
 * Turns nodes of an AI visual script into calls on the bot's spotter. A running operation starts
 * from its script environment, climbs to the AI controller, and gets the avatar and components
 * from there; when a link or component is missing it returns without moving the bot. The steering
 * operations read entity pins, work out one direction and a speed from 0.0 to 1.0, and pass both
 * to the spotter's MoveInDirection. Other operations read or write spotter fields directly, so a
 * setting changed by one script node is seen by whatever uses the same spotter. Wander also keeps
 * its drifting point in the state machine component between runs.
 */
#include "engine/ai/AIStrudelOperations.h"

#include <cmath>

#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

// The second argument is the member list macro that the header also uses to declare the class's
// fields, so a field added to that list reaches both places. A new reflected class in the header
// needs its own line here.
ZREFL_DEFINE_CLASS(ZOSAIGotAttacked, ZOSAIGOTATTACKED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTAIEnterAttackState, ZOSTAIENTERATTACKSTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTAIEnterDefendState, ZOSTAIENTERDEFENDSTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTAIEnterRoamState, ZOSTAIENTERROAMSTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIGetSpottedEntity, ZOSAIGETSPOTTEDENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIMoveToEntity, ZOSAIMOVETOENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIMoveToEntityPredictive, ZOSAIMOVETOENTITYPREDICTIVE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIMoveAwayFromEntity, ZOSAIMOVEAWAYFROMENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIDefendTargetEntity, ZOSAIDEFENDTARGETENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIWanderTargetEntity, ZOSAIWANDERTARGETENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIWander, ZOSAIWANDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainSetSpottedObstaclesInterval, ZOSAIBRAINSETSPOTTEDOBSTACLESINTERVAL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainSetSpottedEnemiesInterval, ZOSAIBRAINSETSPOTTEDENEMIESINTERVAL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainSetVisibilityRadius, ZOSAIBRAINSETVISIBILITYRADIUS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainSetSpotAttackerRadius, ZOSAIBRAINSETSPOTATTACKERRADIUS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainSetFOVHalfAngle, ZOSAIBRAINSETFOVHALFANGLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIDetermineBestTarget, ZOSAIDETERMINEBESTTARGET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainUpdateSpottedObstacles, ZOSAIBRAINUPDATESPOTTEDOBSTACLES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainUpdateSpottedEnemies, ZOSAIBRAINUPDATESPOTTEDENEMIES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainGetVisibilityRadius, ZOSAIBRAINGETVISIBILITYRADIUS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIBrainGetFOVHalfAngle, ZOSAIBRAINGETFOVHALFANGLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIGetLastAttacker, ZOSAIGETLASTATTACKER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSAIGetMainEntity, ZOSAIGETMAINENTITY_MEMBERS)

namespace
{
// The assertions name the header the lookups were first written in.
const char* const kAssertSource = "EngineHeaders";

// Climbs from the script environment to the controller, testing one link at a time so that the
// assertion names the link that broke. Each failure also returns null, so callers have to test the
// result even though the problem has already been reported.
ZCAIComponentController* GetController(ZCStrudelEnvironment* inEnvironment)
{
  // A null environment takes the same path as an environment without a state machine, so both
  // report "ownerStateMachine".
  ZCStateMachineInstance* ownerStateMachine = inEnvironment ? inEnvironment->mOwner.GetStateMachine() : nullptr;
  if (!ownerStateMachine)
  {
    ZFAssertFailed("ownerStateMachine", kAssertSource, __LINE__);
    return nullptr;
  }
  ZOObject* stateMachineComp = ownerStateMachine->mOwner;
  // A state machine instance can belong to an object that is not an AI component. The cast then
  // gives null, and the AI operation stops here instead of reading a controller from the wrong
  // type.
  ZOAICStateMachine* component = DynamicCast<ZOAICStateMachine>(stateMachineComp);
  if (!component)
  {
    ZFAssertFailed("DynamicCast< class ZOAICStateMachine >( stateMachineComp )", kAssertSource, __LINE__);
    return nullptr;
  }
  if (!component->mOwnerController)
  {
    ZFAssertFailed("controller", kAssertSource, __LINE__);
    return nullptr;
  }
  return component->mOwnerController;
}

// Logs the missing spotter under the name of the calling operation unless inLog is false.
// GetSteeringContext passes false because it writes its own log lines, and the spotter would
// otherwise be reported twice.
ZOAICSpotter* GetSpotter(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, bool inLog = true)
{
  ZOAICSpotter* spotter = nullptr;
  ZFGetStateMachineComponent<ZOAICSpotter>(inEnvironment, ZOAICSpotter::sClass, spotter);
  if (!spotter && inLog)
    ZFLogMissingAIComponent(inOperation, u"ZOAICSpotter");
  return spotter;
}

// Passes a null avatar through as a null entity, so the result of ZFGetAIAvatar can be handed in
// without a test in between.
ZEEntity* MainEntityOf(ZOAvatar* inAvatar) { return inAvatar ? inAvatar->mMainEntity : nullptr; }

// The lookups of the operations that steer around a target: avatar, spotter, state machine;
// either component missing logs both names and stops the operation.
bool GetSteeringContext(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, ZOAvatar*& outAvatar,
                        ZOAICSpotter*& outSpotter, ZOAICStateMachine*& outStateMachine)
{
  // The avatar comes first because its lookup asserts on failure. Returning at once keeps that
  // error from also being logged as two missing components.
  outAvatar = ZFGetAIAvatar(inEnvironment);
  if (!outAvatar)
    return false;
  outSpotter = GetSpotter(inOperation, inEnvironment, false);
  outStateMachine = ZFGetAIStateMachine(inEnvironment);
  if (outSpotter && outStateMachine)
    return true;
  ZFLogMissingAIComponent(inOperation, u"ZOAICSpotter");
  ZFLogMissingAIComponent(inOperation, u"ZOAICStateMachine");
  return false;
}

// Inside 0.0 to 1.0; a value that is not a number is outside.
bool IsWanderSpeedValid(float inSpeed) { return inSpeed >= 0.0f && inSpeed <= 1.0f; }

// Works on a copy because NormalizeIfNonZero changes its object in place. A zero vector, as when
// the bot and its target share a location, comes back as zero instead of being divided by its zero
// length.
ZCVector3 NormalizedOrZero(const ZCVector3& inVector)
{
  ZCVector3 result = inVector;
  result.NormalizeIfNonZero();
  return result;
}
} // namespace

void ZFLogMissingAIComponent(const ZOObject* inOperation, const ZChar* inComponentName)
{
  // The class is read from the operation object itself, so shared helpers such as GetSpotter and
  // GetSteeringContext still name the node that ran them.
  const ZUString where = inOperation->mClass->mID.ToString() + ZUString(u"::DoTheStrudel()");
  ZFPrintf(gTextWriter, u"ERROR: %ls tried to get an AI component that didn't exist (%ls)", where.GetCString(),
           inComponentName);
}

// An unlinked pin is treated like one that does not exist, so callers need a single null test and
// can skip work whose result nobody would receive.
ZCEditNetworkVariableIO* ZFGetLinkedPin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  ZCEditNetworkVariableIO* pin = inOperation->FindVariableIO(ZUID(inName, 1));
  return pin && !pin->mConnections.IsEmpty() ? pin : nullptr;
}

ZEEntity* ZFReadEntityPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  // Starts as null so that a missing or unlinked pin gives a null entity without a separate
  // branch.
  ZOObject* object = nullptr;
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(inOperation, inName))
    pin->GetObject(inEnvironment, object);
  return object ? object->AsEntity() : nullptr;
}

// Shows the box before raising the fatal error, so the designer can read the text first. Callers
// still return afterwards and do not rely on this call to end the operation.
void ZFStopWithDesignerText(const ZChar* inText)
{
  ZFShowMessageBox(inText, u"", 0);
  ZFFatalError(u"%ls", inText);
}

ZOAvatar* ZFGetAIAvatar(ZCStrudelEnvironment* inEnvironment)
{
  ZCAIComponentController* controller = GetController(inEnvironment);
  if (!controller)
    return nullptr;
  // Unlike a missing component, a controller without an avatar counts as a code error, so it is
  // asserted here and callers only need to leave.
  ZOAvatar* outAvatar = controller->mAvatar;
  if (!outAvatar)
    ZFAssertFailed("outAvatar", kAssertSource, __LINE__);
  return outAvatar;
}

// Null has two meanings here: the controller was not found, which has been asserted already, or it
// has no such component, which is silent. Reporting the second case is left to the caller.
ZOAIComponent* ZFGetAIComponent(ZCStrudelEnvironment* inEnvironment, ZOClass* inClass)
{
  ZCAIComponentController* controller = GetController(inEnvironment);
  return controller ? controller->GetComponentOfClass(inClass) : nullptr;
}

// Asks the controller for its first state machine component. It does not hand back the component
// that GetController passed on its way up.
ZOAICStateMachine* ZFGetAIStateMachine(ZCStrudelEnvironment* inEnvironment)
{
  ZOAICStateMachine* stateMachine = nullptr;
  return ZFGetStateMachineComponent<ZOAICStateMachine>(inEnvironment, ZOAICStateMachine::sClass, stateMachine);
}

// ---- Spotted entities ----

bool ZOSAIGetSpottedEntity::PassesFilter(ZEEntity* inOwnEntity, ZEEntity* inCandidate)
{
  if (mEntityClass && !inCandidate->IsOfClass(mEntityClass))
    return false;
  if (!mEntityTemplates.IsEmpty() && !mEntityTemplates.Contains(inCandidate->mTemplate))
    return false;
  ZOAvatar* candidateAvatar = inCandidate->mAvatar;
  if (mEntityFactionFlags != 0)
  {
    // The faction becomes a shift count in the next test, and shifting a 32-bit value by a
    // negative amount or by 32 or more is undefined in C++. Such factions, and entities without an
    // avatar, are refused first.
    if (!candidateAvatar || candidateAvatar->mFaction < 0 || candidateAvatar->mFaction >= 32)
      return false;
    // Faction 3 gives 1 << 3 = 8, so flags of 10 (8 + 2) accept factions 1 and 3 and refuse
    // faction 2.
    if (!(mEntityFactionFlags & (1u << candidateAvatar->mFaction)))
      return false;
  }
  // The relation is judged from the bot's own avatar. Without one, relations 1 and 2 refuse every
  // candidate, while relation 0 does not need it.
  ZOAvatar* ownAvatar = inOwnEntity ? inOwnEntity->mAvatar : nullptr;
  switch (mEntityFactionRelation)
  {
    case 0:
      return true;
    case 1:
      return ownAvatar && ownAvatar->IsFriendly(candidateAvatar);
    case 2:
      return ownAvatar && ownAvatar->IsEnemy(candidateAvatar);
    default:
      return false;
  }
}

// Serves two pins independently: the count is written first, and the entity search runs only if
// its own pin is linked. When no entry matches, the entity pin is not written.
void ZOSAIGetSpottedEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAvatar* avatar = ZFGetAIAvatar(ioEnvironment);
  if (!avatar)
    return;
  ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment);
  if (!spotter)
    return;
  const bool withEnemies = mAlsoQueryEnemies != 0;
  if (ZCEditNetworkVariableIO* countPin = ZFGetLinkedPin(this, u"SpottedEntityCount"))
  {
    // Every entry counts, whether the filter would take it or not.
    const int32 count = spotter->mSpottedEOI.GetLength() + (withEnemies ? spotter->mSpottedEnemies.GetLength() : 0);
    countPin->SetInt(ioEnvironment, count);
  }
  ZCEditNetworkVariableIO* entityPin = ZFGetLinkedPin(this, u"SpottedEntity");
  if (!entityPin)
    return;
  ZEEntity* ownEntity = avatar->mMainEntity;
  // Counts down over matching entries only, so the index is a position among those that pass the
  // filter and can run out well before SpottedEntityCount does. A negative index acts like 0.
  int32 k = mIndexWeWantToGet;
  // The lists are searched in this order with one shared countdown. If two entries of mSpottedEOI
  // pass, index 2 means the first passing entry of mSpottedEnemies. A null second slot leaves the
  // enemies out.
  const ZUArray<ZEEntity*>* lists[2] = {&spotter->mSpottedEOI, withEnemies ? &spotter->mSpottedEnemies : nullptr};
  for (const ZUArray<ZEEntity*>* list : lists)
  {
    if (!list)
      continue;
    for (int32 i = 0; i < list->GetLength(); ++i)
    {
      ZEEntity* entry = (*list)[i];
      // The lists can hold empty slots and destroyed entities, so both are skipped before the
      // filter reads the entry. Any mQueryMethod other than 0 matches nothing.
      if (!entry || (entry->mFlags & EOF_IsDestroyed) || mQueryMethod != 0 || !PassesFilter(ownEntity, entry))
        continue;
      // With index 1, the first match lowers k to 0 and the search goes on; the second lowers it
      // to -1 and is returned.
      if (--k < 0)
      {
        entityPin->SetObject(ioEnvironment, entry);
        return;
      }
    }
  }
}

void ZOSAIDetermineBestTarget::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment);
  if (!spotter)
    return;
  // The choice has to come before mCurrentTarget is read, or the pin would receive the previous
  // target. It also runs when the pin is unlinked, so the node can be used just to refresh the
  // spotter's target.
  spotter->ChooseTarget();
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"BestTargetObject"))
    pin->SetObject(ioEnvironment, spotter->mCurrentTarget);
}

// ---- Moving towards, away from and around entities ----

namespace
{
// Selects how MoveRelativeToEntity builds its direction; the three move operations differ in
// nothing else.
enum class EMoveKind
{
  To,
  Away,
  ToPredicted,
};

// Shared body of the three move operations, which run at full speed, 1.0. A missing bot entity or
// an unlinked or empty "Entity" pin ends the run before the spotter is told to move.
void MoveRelativeToEntity(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* ioEnvironment, EMoveKind inKind,
                          ZPBool inShouldAvoidObstacles)
{
  ZOAICSpotter* spotter = GetSpotter(inOperation, ioEnvironment);
  if (!spotter)
    return;
  ZEEntity* own = MainEntityOf(ZFGetAIAvatar(ioEnvironment));
  ZEEntity* target = ZFReadEntityPin(inOperation, ioEnvironment, u"Entity");
  if (!own || !target)
    return;
  ZCVector3 direction;
  switch (inKind)
  {
    case EMoveKind::To:
      direction = target->mLocation - own->mLocation;
      break;
    case EMoveKind::Away:
      direction = own->mLocation - target->mLocation;
      break;
    case EMoveKind::ToPredicted:
    {
      ZCVector3 predicted;
      // The prediction takes the bot's speed as a plain length but the target's velocity as a
      // vector, since the target's heading matters and the bot's is what is being decided.
      spotter->PredictTargetLocation(predicted, own->mLocation, own->mVelocity.GetLength(), target->mLocation,
                                     target->mVelocity);
      direction = predicted - own->mLocation;
      break;
    }
  }
  spotter->MoveInDirection(NormalizedOrZero(direction), inShouldAvoidObstacles != 0, 1.0f);
}
} // namespace

void ZOSAIMoveToEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  MoveRelativeToEntity(this, ioEnvironment, EMoveKind::To, mShouldAvoidObstacles);
}

void ZOSAIMoveToEntityPredictive::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  MoveRelativeToEntity(this, ioEnvironment, EMoveKind::ToPredicted, mShouldAvoidObstacles);
}

void ZOSAIMoveAwayFromEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  MoveRelativeToEntity(this, ioEnvironment, EMoveKind::Away, mShouldAvoidObstacles);
}

// Steers to the defended entity, or to an attacker when both are near enough. With a tether of
// 1000, a wander radius of 300 and a wander speed of 0.5, a bot 1200 away returns at 1.0, one 600
// away also moves at 1.0, and one 200 away slows to 0.5. Inside the tether, an attack target less
// than 1000 from the bot replaces all that and is approached at 1.0.
void ZOSAIDefendTargetEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Checked before any lookup, so a bad setting is reported even when the bot or its targets are
  // missing.
  if (!IsWanderSpeedValid(mWanderSpeed))
  {
    ZFStopWithDesignerText(u"AI Strudel Error: Defend Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0");
    return;
  }
  ZOAvatar* avatar = nullptr;
  ZOAICSpotter* spotter = nullptr;
  ZOAICStateMachine* stateMachine = nullptr;
  if (!GetSteeringContext(this, ioEnvironment, avatar, spotter, stateMachine))
    return;
  ZEEntity* defendTarget = ZFReadEntityPin(this, ioEnvironment, u"DefendTarget");
  ZEEntity* attackTarget = ZFReadEntityPin(this, ioEnvironment, u"AttackTarget");
  ZEEntity* own = avatar->mMainEntity;
  // Only the defended entity is required. An empty "AttackTarget" pin just leaves the bot with its
  // defending move.
  if (!defendTarget || !own)
    return;
  const ZCVector3 toDefend = defendTarget->mLocation - own->mLocation;
  const float distance = toDefend.GetLength();
  float speed = 1.0f;
  ZCVector3 direction = toDefend;
  if (distance < mTetherFromTarget)
  {
    if (distance < mWanderRadius)
      speed = mWanderSpeed;
    if (attackTarget)
    {
      const ZCVector3 toAttack = attackTarget->mLocation - own->mLocation;
      if (toAttack.GetLength() < mTetherFromTarget)
      {
        direction = toAttack;
        // Undoes the wander speed that may have been set above, so a bot close to its charge still
        // attacks at full speed.
        speed = 1.0f;
      }
    }
  }
  spotter->MoveInDirection(NormalizedOrZero(direction), mShouldAvoidObstacles != 0, speed);
}

// Heads for the target at full speed until it is nearer than mWanderRadius, then continues at
// mWanderSpeed. Unlike the defend operation, which quietly returns, a missing target here is
// treated as a designer's error and stops the program.
void ZOSAIWanderTargetEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (!IsWanderSpeedValid(mWanderSpeed))
  {
    ZFStopWithDesignerText(u"AI Strudel Error: Wander Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0");
    return;
  }
  ZOAvatar* avatar = nullptr;
  ZOAICSpotter* spotter = nullptr;
  ZOAICStateMachine* stateMachine = nullptr;
  if (!GetSteeringContext(this, ioEnvironment, avatar, spotter, stateMachine))
    return;
  ZEEntity* target = ZFReadEntityPin(this, ioEnvironment, u"WanderTarget");
  if (!target)
  {
    ZFStopWithDesignerText(u"AI Strudel Error: Wander To Target Entity does not have a target set");
    return;
  }
  ZEEntity* own = avatar->mMainEntity;
  if (!own)
    return;
  const ZCVector3 toTarget = target->mLocation - own->mLocation;
  const float speed = toTarget.GetLength() < mWanderRadius ? mWanderSpeed : 1.0f;
  spotter->MoveInDirection(NormalizedOrZero(toTarget), mShouldAvoidObstacles != 0, speed);
}

// Moves a remembered point at random over a sphere held ahead of the bot and steers towards it, so
// the heading drifts instead of jumping. The point lives in the state machine component, so all
// Wander nodes run on that component continue the same drift.
void ZOSAIWander::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAvatar* avatar = nullptr;
  ZOAICSpotter* spotter = nullptr;
  ZOAICStateMachine* stateMachine = nullptr;
  if (!GetSteeringContext(this, ioEnvironment, avatar, spotter, stateMachine))
    return;
  ZEEntity* own = avatar->mMainEntity;
  if (!own)
    return;
  // One draw per flagged axis, in x, y, z order: a seeded generator replays the same path.
  ZCVector3 wander = stateMachine->mWanderTarget;
  if (mXAxis)
    wander.mX += ZFRandomFloat(-mMaxChange, mMaxChange);
  if (mYAxis)
    wander.mY += ZFRandomFloat(-mMaxChange, mMaxChange);
  if (mZAxis)
    wander.mZ += ZFRandomFloat(-mMaxChange, mMaxChange);
  // A zero wander point stays zero: the ship then heads straight on.
  wander = NormalizedOrZero(wander) * mWanderSphereRadius;
  // Stored after being put back on the sphere, so the random steps cannot add up and carry the
  // point away over many runs.
  stateMachine->mWanderTarget = wander;
  // With radius 100, offset 300, forward (1, 0, 0) and wander (0, 100, 0), the sum (300, 100, 0)
  // normalizes to about (0.95, 0.32, 0). When the offset exceeds the radius the ratio limits the
  // turn: 100 to 300 keeps it within about 19.5 degrees of forward.
  const ZCVector3 direction = own->GetForwardDirection() * mWanderSphereOffset + wander;
  spotter->MoveInDirection(NormalizedOrZero(direction), mShouldAvoidObstacles != 0, 1.0f);
}

// ---- The spotter's settings ----

void ZOSAIBrainUpdateSpottedObstacles::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->UpdateSpottedObstacles();
}

void ZOSAIBrainUpdateSpottedEnemies::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->UpdateSpottedEntities();
}

void ZOSAIBrainSetSpottedObstaclesInterval::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->mUpdateSpottedObstaclesInterval = mInterval;
}

void ZOSAIBrainSetSpottedEnemiesInterval::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->mUpdateSpottedEntitiesInterval = mInterval;
}

void ZOSAIBrainSetVisibilityRadius::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->mVisibilityRadius = mRadius;
}

void ZOSAIBrainSetSpotAttackerRadius::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment))
    spotter->mSpotAttackersWithinRadius = mRadius;
}

void ZOSAIBrainGetVisibilityRadius::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSpotter* spotter = GetSpotter(this, ioEnvironment);
  if (!spotter)
    return;
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"VisibilityRadius"))
    pin->SetFloat(ioEnvironment, spotter->mVisibilityRadius);
}

// ---- Operations kept for old scripts that stop the program ----

void ZOSAIBrainSetFOVHalfAngle::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Neither the environment nor mHalfAngle is read, so the node stops with this text whatever its
  // settings are.
  ZFStopWithDesignerText(u"AIBrain- Set FoV Half Angle strudel is not supported");
}

void ZOSAIBrainGetFOVHalfAngle::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFStopWithDesignerText(u"AIBrain- Get FoV Half Angle strudel is not supported");
}

void ZOSAIGetLastAttacker::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFStopWithDesignerText(u"AIBrain- Get Last Attacker strudel is not used");
}

// ---- The controlled entity ----

void ZOSAIGetMainEntity::GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue)
{
  // Writes null when there is no avatar or main entity, so outValue does not keep an earlier
  // object.
  outValue = MainEntityOf(ZFGetAIAvatar(inEnvironment));
}

// Adds nothing when there is no entity, so this call does not put a null entry in the caller's
// list.
void ZOSAIGetMainEntity::AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues)
{
  if (ZEEntity* entity = MainEntityOf(ZFGetAIAvatar(inEnvironment)))
    ioValues.Append(entity);
}
