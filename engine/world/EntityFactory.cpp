/*
 * Brings entities into the world at random and keeps count of them. A factory's tick checks its
 * switch, the room left and a countdown, then has a template drawn by weight and gives the new
 * entity a random place, rotation, motion and lifetime. The list of active entities ties this
 * together: its length holds spawning back, so an entity that goes has to be taken out of it.
 * Script toggles reach factories and player generators through the same helpers, and switching a
 * generator off recounts the enabled ones per faction. The blocking volume at the end chooses whom
 * it stops by the avatar's faction.
 */
#include "engine/world/EntityFactory.h"

#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/script/Strudel.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"

// The spawner kinds below are defined from the same list that declares their classes in the
// header, so a kind added there needs no line here.
ZREFL_DEFINE_RECORD(ZCSpawnableEntityTemplate, ZCSPAWNABLEENTITYTEMPLATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZEEntityFactory, ZEENTITYFACTORY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOEntitySpawner, ZOENTITYSPAWNER_MEMBERS)
#define ZDEFINE_ENTITY_SPAWNER(Name) ZREFL_DEFINE_CLASS(Name, ZNO_MEMBERS)
#define ZNO_MEMBERS(X)
ZFOR_EACH_ENTITY_SPAWNER(ZDEFINE_ENTITY_SPAWNER)
#undef ZNO_MEMBERS
#undef ZDEFINE_ENTITY_SPAWNER
ZREFL_DEFINE_CLASS(ZEPlayerGenerator, ZEPLAYERGENERATOR_MEMBERS)
ZREFL_DEFINE_CLASS(ZEFactionSpecificBlockingVolume, ZEFACTIONSPECIFICBLOCKINGVOLUME_MEMBERS)

namespace
{
int32 FactoryRandomAngle(int32 inMin, int32 inMax)
{
  // Wide enough for any pair of bounds.
  const int64 range = static_cast<int64>(inMax) - static_cast<int64>(inMin);
  // Equal or reversed bounds give the minimum without drawing a random number, which also keeps
  // the modulo from dividing by zero. The maximum itself is excluded: 10 to 20 yields 10 to 19.
  if (range <= 0)
    return inMin;
  return static_cast<int32>(static_cast<int64>(inMin) + static_cast<int64>(ZFRand()) % range);
}

// A toggle operation's new value of a switch: kind 0 on, 1 off, 2 the opposite; another kind
// leaves it.
ZPBool FactoryToggledValue(ZPBool inValue, int32 inKind)
{
  switch (inKind)
  {
    case ETEK_On:
      return 1;
    case ETEK_Off:
      return 0;
    case ETEK_Toggle:
      return inValue ? 0 : 1;
    default:
      return inValue;
  }
}

// A null operation is no toggle either, so callers pass it on to the entity's own handler.
bool IsFactoryToggle(ZOStrudelOperation* inOperation)
{
  return inOperation && inOperation->IsOfClass(ZOSOToggleEntity::sClass);
}

void StopWithSpawnerMessage(const ZUString& inText)
{
  ZFShowMessageBox(inText.GetCString(), nullptr, 0);
  // The text goes in as an argument, not as the format, so a percent sign in it is not
  // interpreted.
  ZFFatalError(u"%ls", inText.GetCString());
}
}  // namespace

ZCEulerRot ZFRandomEulerRot(const ZCEulerRot& inMin, const ZCEulerRot& inMax)
{
  ZCEulerRot rotation;
  // The order of the draws decides which random number each angle gets; reordering them changes
  // the outcome of a given random sequence.
  rotation.mPitch = FactoryRandomAngle(inMin.mPitch, inMax.mPitch);
  rotation.mRoll = FactoryRandomAngle(inMin.mRoll, inMax.mRoll);
  rotation.mYaw = FactoryRandomAngle(inMin.mYaw, inMax.mYaw);
  return rotation;
}

ZEEntity* ZFSpawnEntityFromTemplate(ZEEntity* inTemplate, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                    ZOAvatar* inAvatar)
{
  ZFAssert(inTemplate);
  // Callers have to expect null, for a missing template as well as when no universe exists.
  if (!inTemplate || !gUniverse)
    return nullptr;
  return gUniverse->SpawnEntity(inTemplate->mClass, inLocation, inRotation, inAvatar, inTemplate);
}

// ---- Entity factory ----

ZEEntityFactory::ZEEntityFactory()
    : mMaxActiveEntities(0), mShouldSpawnOnFirstTick(0), mShouldRespawnToMaxCapacity(0), mIsActive(0),
      mSpawnTimeMin(0.0f), mSpawnTimeMax(0.0f), mOffsetMin(0.0f, 0.0f, 0.0f), mOffsetMax(0.0f, 0.0f, 0.0f),
      mVelocityMin(0.0f, 0.0f, 0.0f), mVelocityMax(0.0f, 0.0f, 0.0f), mRotationMin(0, 0, 0), mRotationMax(0, 0, 0),
      mRotationVelocityMin(0, 0, 0), mRotationVelocityMax(0, 0, 0), mTimeToLiveMin(0.0f), mTimeToLiveMax(0.0f),
      mTimeToNextSpawn(0.0f), mHasSpawnedFirstEntity(0)
{
}

void ZEEntityFactory::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  if (!IsFactoryToggle(inOperation))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  // Just the switch changes: the countdown and the first-spawn flag keep their values, so a
  // factory switched on again resumes where it stopped.
  mIsActive = FactoryToggledValue(mIsActive, inInput);
}

void ZEEntityFactory::Tick()
{
  // The countdown stands still while the factory is off or full; after an entity leaves a full
  // list, the remaining time still has to run out. A maximum of 0, the constructor's value, means
  // nothing spawns.
  if (!mIsActive || mActiveEntities.GetLength() >= mMaxActiveEntities)
    return;
  // Skips the countdown once. The flag is set before the attempt, so a failed first spawn is not
  // repeated this way.
  if (mShouldSpawnOnFirstTick && !mHasSpawnedFirstEntity)
  {
    mHasSpawnedFirstEntity = 1;
  }
  else
  {
    mTimeToNextSpawn -= gFrameDeltaTime;
    if (mTimeToNextSpawn > 0.0f)
      return;
  }
  // Fixed before the loop because each spawn lengthens the list. With a maximum of 5 and 2 alive
  // this gives 3 when refilling, otherwise 1; the test at the top keeps it above zero.
  const int32 count = mShouldRespawnToMaxCapacity ? mMaxActiveEntities - mActiveEntities.GetLength() : 1;
  for (int32 i = 0; i < count; ++i)
    SpawnEntity();
  // Drawn anew after each round, without carrying over time by which the last wait was exceeded.
  // With bounds 2 and 4, a random number of 16384 gives 3.
  mTimeToNextSpawn = mSpawnTimeMin + (mSpawnTimeMax - mSpawnTimeMin) * static_cast<float>(ZFRand()) / 32768.0f;
}

void ZEEntityFactory::SpawnEntity()
{
  const ZCEulerRot rotation = ZFRandomEulerRot(mRotationMin, mRotationMax);
  const ZCEulerRot rotationVelocity = ZFRandomEulerRot(mRotationVelocityMin, mRotationVelocityMax);
  ZCVector3 offset;
  ZFRandomVector(offset, mOffsetMin, mOffsetMax);

  float totalWeight = 0.0f;
  for (const ZCSpawnableEntityTemplate& entry : mEntityTemplates)
    totalWeight += entry.mWeight;
  // Each template owns a stretch of the total as long as its weight. With weights 1 and 3, a
  // random number of 16384 picks 2, which misses the first stretch, 0 to 1, and lands in the
  // second, 1 to 4.
  const float pick = static_cast<float>(ZFRand()) / 32768.0f * totalWeight;
  const ZCSpawnableEntityTemplate* chosen = nullptr;
  float sum = 0.0f;
  for (const ZCSpawnableEntityTemplate& entry : mEntityTemplates)
  {
    // The upper end is excluded, so a template of weight 0 has an empty stretch and cannot be
    // chosen.
    if (sum <= pick && pick < sum + entry.mWeight)
    {
      chosen = &entry;
      break;
    }
    sum += entry.mWeight;
  }
  // Reached with an empty template list or when the weights add up to 0.
  if (!chosen)
  {
    StopWithSpawnerMessage(ZUString(u"EntitySpawner failed to spawn an entity, something is probably wrong..."));
    return;
  }

  // The offset is added along the world axes and the drawn rotation is used as it is; the
  // factory's own rotation affects neither.
  ZEEntity* entity = ZFSpawnEntityFromTemplate(chosen->mTemplate, mLocation + offset, rotation, nullptr);
  // A failed spawn takes no place in the list, so the room stays open for a later tick.
  if (!entity)
    return;
  entity->mFactoryWhoCreatedMe = this;
  entity->mTimeToLive = mTimeToLiveMin + (mTimeToLiveMax - mTimeToLiveMin) * static_cast<float>(ZFRand()) / 32768.0f;
  ZFRandomVector(entity->mVelocity, mVelocityMin, mVelocityMax);
  entity->mRotationVelocity = rotationVelocity;
  mActiveEntities.Append(entity);
}

void ZEEntityFactory::DestroyActiveEntities()
{
  // Runs from the back because destroying an entity can shorten the list. The bounds test covers
  // the case where one destruction removes several entries, and entities already marked destroyed
  // are passed over.
  for (int32 i = mActiveEntities.GetLength() - 1; i >= 0; --i)
  {
    if (i >= mActiveEntities.GetLength())
      continue;
    ZEEntity* entity = mActiveEntities[i];
    if (entity && !entity->IsAnyFlags(EOF_IsDestroyed))
      entity->Destroy();
  }
}

// Leaves the entity itself alone; the shorter list is what lets Tick spawn again.
void ZEEntityFactory::RemoveActiveEntity(ZEEntity* inEntity)
{
  mActiveEntities.Remove(inEntity);
}

// ---- Player generator ----

void ZEPlayerGenerator::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  if (!IsFactoryToggle(inOperation))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  mIsEnabled = FactoryToggledValue(mIsEnabled, inInput);
  // Runs after the switch is stored, so this generator no longer counts as enabled.
  if (!mIsEnabled)
    ZFCheckEnabledPlayerGenerators();
}

void ZFCheckEnabledPlayerGenerators()
{
  ZOObject* logicObject = ZFGetGameLogic();
  // Without a game logic of this class there are no teams to check against, and the cast below
  // relies on this test.
  if (!logicObject || !logicObject->IsOfClass(ZOGameLogic::sClass))
    return;
  ZOGameLogic* logic = static_cast<ZOGameLogic*>(logicObject);
  // Teams hold factions 1 .. their count; on a client a number is the host's, and one past the
  // list's length would only size the counts below by what a peer sent.
  int32 lastFaction = 0;
  for (ZOTeam* team : logic->mTeams)
    if (team && team->mFaction > lastFaction && team->mFaction <= logic->mTeams.GetLength())
      lastFaction = team->mFaction;
  // One slot more than the highest faction, because index 0 holds the generators open to every
  // faction.
  std::vector<int32> counts(static_cast<size_t>(lastFaction) + 1, 0);
  for (ZUEntityIterator it(ZEPlayerGenerator::sClass); it.IsValid(); it.Next())
  {
    const ZEPlayerGenerator* generator = static_cast<const ZEPlayerGenerator*>(it.GetCurrent());
    // A generator of a faction no team has counts for nobody.
    if (!generator->mIsEnabled || generator->mFaction < 0 || generator->mFaction > lastFaction)
      continue;
    ++counts[static_cast<size_t>(generator->mFaction)];
  }
  for (int32 faction = 1; faction <= lastFaction; ++faction)
  {
    // Generators of faction 0 count in full for each faction and are not shared out. With counts
    // 2, 3, 1 and a maximum of 4, faction 1 has 5 and passes, while faction 2 has 3 and is
    // reported.
    const int32 available = counts[0] + counts[static_cast<size_t>(faction)];
    if (available >= logic->mMaxPlayersPerTeam)
      continue;
    StopWithSpawnerMessage(ZUString::Format(u"Faction %d does not have enough spawners enabled for the maximum possible players "
                              u"for this team. That minimum number is %d, you currently have %d active.",
                              faction, logic->mMaxPlayersPerTeam, available));
    // Only the first faction that falls short is reported.
    return;
  }
}

// ---- Faction blocking volume ----

bool ZEFactionSpecificBlockingVolume::ShouldBlock(ZOVisibleDonk* inDonk)
{
  // Tested before the donk, so a volume of faction 0 blocks even when no donk is given.
  if (mFaction == 0)
    return true;
  if (!inDonk)
    return false;
  ZEEntity* owner = inDonk->mOwner;
  // An entity without an avatar belongs to no faction here and passes through.
  return owner && owner->mAvatar && owner->mAvatar->mFaction == mFaction;
}
