#include "velmora/bots/BotPodOps.h"

#include "engine/ai/Spotter.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/ships/ShipVariants.h"

ZREFL_DEFINE_CLASS(ZOSOEscapePodNearestEnemy, ZOSOESCAPEPODNEARESTENEMY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEscapePodFindFaceToFlee, ZOSOESCAPEPODFINDFACETOFLEE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsEscapePodDieing, ZOSOISESCAPEPODDIEING_MEMBERS)

namespace
{
// Squared distance below which the enemy counts as in range (a distance of 40).
constexpr float kPodInRangeSquared = 1600.0f;
constexpr int32 kFleeTries = 4;
// Draws of a face per try: a small mesh may keep answering the pod's own face.
constexpr int32 kFaceDrawsPerTry = 8;

EscapePod* FlownPod(ZCStrudelEnvironment* inEnvironment)
{
  ZOAvatar* avatar = ZFGetAIAvatar(inEnvironment);
  return avatar ? DynamicCast<EscapePod>(avatar->mMainEntity) : nullptr;
}
} // namespace

void ZOSOEscapePodNearestEnemy::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  EscapePod* pod = FlownPod(ioEnvironment);
  if (!pod)
    return;
  // A NaN recalc time never compares below the clock: the pod then never searches.
  if (!(pod->mNextRecalcTime < gGameTime))
    return;
  pod->mNextRecalcTime = gGameTime + 1.0f;
  ZOAICSpotter* spotter = ZFGetBotComponent<ZOAICSpotter>(this, ioEnvironment, false);
  if (!spotter)
    return;

  ZEEntity* nearest = nullptr;
  float best = 1e37f;
  for (ZEEntity* enemy : spotter->mSpottedEnemies)
  {
    if (!enemy || ZFIsGoneEntity(enemy))
      continue;
    const float distance = pod->GetDistanceSquaredTo(enemy->mLocation);
    if (distance < best)
    {
      best = distance;
      nearest = enemy;
    }
  }
  ZFWriteObjectPin(this, ioEnvironment, u"Nearest", nearest);
  ZFFireOutput(this, nearest && best < kPodInRangeSquared ? u"InRange" : u"NotInRange", ioOutputs);
}

void ZOSOEscapePodFindFaceToFlee::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAICSkirmishShipNavMeshInteractor* interactor =
      ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(this, ioEnvironment, false);
  ZEEntity* nearest = ZFReadPinAs<ZEEntity>(this, ioEnvironment, u"Nearest");
  EscapePod* pod = FlownPod(ioEnvironment);
  if (!interactor || !pod)
    return;
  // An enemy gone since the search leaves nothing to flee from.
  if (nearest && ZFIsGoneEntity(nearest))
    nearest = nullptr;
  const int32 faceCount = interactor->mNavMesh ? interactor->mNavMesh->mNavMesh.GetFaceCount() : 0;
  // With fewer than two faces there may be no face but the pod's own to flee to.
  if (faceCount < 2)
    return;

  for (int32 attempt = 0; attempt < kFleeTries; ++attempt)
  {
    const int32 podFace = pod->mNavMeshTracker.mCurrentFace;
    int32 face = podFace;
    for (int32 draw = 0; draw < kFaceDrawsPerTry && face == podFace; ++draw)
      face = ZFRandomInt(faceCount);
    if (face == podFace)
      continue;
    interactor->PathToFace(face);
    if (!nearest)
    {
      pod->SetCurrentlyEnergyBoosting(1);
      return;
    }
    if (interactor->mPath.IsEmpty())
      continue;
    const ZCVector3 toEnemy = (nearest->mLocation - pod->mLocation).GetNormalized();
    const ZCVector3 firstLeg = (interactor->mPath[interactor->mPath.GetLength() - 1] - pod->mLocation).GetNormalized();
    if (toEnemy.Dot(firstLeg) < 0.0f)
    {
      pod->SetCurrentlyEnergyBoosting(1);
      return;
    }
  }
}

void ZOSOIsEscapePodDieing::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  const bool dying = ship->IsOfClass(EscapePod::sClass) && ship->mHealth <= 0.0f;
  ZFFireOutput(this, dying ? u"Dieing" : u"Alive", ioOutputs);
}
