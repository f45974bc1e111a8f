/*
 * Script operations for the survival level, each run through DoTheStrudel. They hold only
 * designer-set values and write nothing back to themselves; the results go to the survival logic,
 * an "Index" pin, the ship's mDivingInfo or the entities of the spawn sector. The logic, ship or
 * sector is looked up afresh on each run, and without it the operation changes nothing. The two
 * dives share one mDivingInfo on the ship, so each starts its dive first and then fills in the
 * fields it needs.
 */
#include "velmora/rules/SurvivalOperations.h"

#include "engine/script/StrudelPins.h"
#include "engine/world/Avatar.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOSOStartScoreTally, ZOSOSTARTSCORETALLY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFlashScores, ZOSOFLASHSCORES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitchScores, ZOSOSWITCHSCORES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetPlayerShipIndex, ZOSOGETPLAYERSHIPINDEX_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetPlayerRankIndex, ZOSOGETPLAYERRANKINDEX_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMakeShipDiveIn, ZOSOMAKESHIPDIVEIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMakeShipDiveOut, ZOSOMAKESHIPDIVEOUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOKillPickups, ZOSOKILLPICKUPS_MEMBERS)

namespace
{
// The survival logic, or the designer's message that the index operations need one.
SkirmishSurvivalGameLogic* SurvivalLogicForIndex()
{
  // A missing logic is reported here, while the tally operations below pass over it in silence.
  // The caller still gets null and must then leave its pin unwritten.
  SkirmishSurvivalGameLogic* logic = ZFGetSurvivalGameLogic();
  if (!logic)
    ZFShowMessageBox(u"You're using a ZOSOGetPlayerShipNumber strudel op but you're not in a survival game!",
                     nullptr, EMBS_OK);
  return logic;
}

// Reads the "Ship" pin and tests the class before the cast, because a pin can hold an object of
// another kind. An empty pin or a wrong class gives null, and both dive operations then stop
// before they touch mDivingInfo.
SkirmishShip* DiveShip(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment)
{
  ZOObject* object = ZStrudelPins::ReadObject(inOperation, inEnvironment, u"Ship");
  return object && SkirmishShip::sClass && object->IsOfClass(SkirmishShip::sClass) ? static_cast<SkirmishShip*>(object)
                                                                                    : nullptr;
}
}  // namespace

void ZOSOStartScoreTally::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (SkirmishSurvivalGameLogic* logic = ZFGetSurvivalGameLogic())
    logic->StartScoreTally();
}

void ZOSOFlashScores::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (SkirmishSurvivalGameLogic* logic = ZFGetSurvivalGameLogic())
    logic->FlashBestScore();
}

void ZOSOSwitchScores::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (SkirmishSurvivalGameLogic* logic = ZFGetSurvivalGameLogic())
    logic->SwitchScores();
}

void ZOSOGetPlayerShipIndex::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishSurvivalGameLogic* logic = SurvivalLogicForIndex();
  if (!logic)
    return;
  int32 index = logic->mPlayerShipIndex;
  if (mGetPreviousShipInsteadOfCurrent)
  {
    ZOAvatar* player = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
    ZOLocalBrain* brain = player ? player->GetLocalBrain() : nullptr;
    // Without a local human there is no previous game to read: "Index" stays.
    if (!brain || !SkirmishLocalHumanBrain::sClass || !brain->IsOfClass(SkirmishLocalHumanBrain::sClass))
      return;
    // The cast relies on the class test just above. This index comes from the player's own stats,
    // but a survival logic must still exist for the operation to get this far.
    index = static_cast<SkirmishLocalHumanBrain*>(brain)->mPermaStats.mRecentSurvivalShipIndex;
  }
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Index", index);
}

void ZOSOGetPlayerRankIndex::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (SkirmishSurvivalGameLogic* logic = SurvivalLogicForIndex())
    ZStrudelPins::WriteInt(this, ioEnvironment, u"Index", logic->mLastRankIndex);
}

void ZOSOMakeShipDiveIn::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = DiveShip(this, ioEnvironment);
  if (!ship)
    return;
  // The start call goes first, so whatever it leaves in mDivingInfo, the values written below are
  // the ones that stay.
  ship->StartDiveIn();
  ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
  mDesiredDirectionToFace.GetEulerRot(dive.mDesiredAngle);
  dive.mDiveTransitionDuration = mTransitionTime;
  dive.mIsThisDiveOut = 0;
  dive.mIsMovingToDesiredLocation = mAlsoMoveShipToDesiredLocation;
  dive.mDesiredLocation = mDesiredLocation;
  dive.mIsZoomingCamera = mCameraAlsoZoomIn;
  // Without a pilot brain to look from, the camera starts where the ship's own view puts it.
  ZOLocalBrain* brain = ship->mAvatar ? ship->mAvatar->GetLocalBrain() : nullptr;
  // Both forms are signed heights along Z. A look location at Z -900 over a ship at Z 100 gives
  // -1000, and without a brain a mCameraZOffset of 1000 gives the same -1000.
  dive.mCameraStartingDistance =
      brain ? brain->mLookLocation.mZ - ship->mLocation.mZ : -ship->mCameraZOffset;
  dive.mCameraDesiredDistance = mCameraDesiredDistanceFromShip;
  dive.mCameraTransitionDuration = mCameraTransitionTime;
  dive.mShouldUseBoosting = mShouldUseBoosting;
}

void ZOSOMakeShipDiveOut::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = DiveShip(this, ioEnvironment);
  if (!ship)
    return;
  ship->StartDiveOut();
  ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
  dive.mDiveTransitionDuration = mTransitionTime;
  dive.mIsThisDiveOut = 1;
  // The start time is taken after StartDiveOut, so the transition counts from this call.
  dive.mDiveStartTime = gGameTime;
  // An earlier dive in may have set this flag in the same struct; left set, its move would carry
  // over into the dive out.
  dive.mIsMovingToDesiredLocation = 0;
  dive.mCameraTransitionDuration = mCameraTransitionTime;
  dive.mCameraStartingDistance = -ship->mCameraZOffset;
}

void ZOSOKillPickups::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOSector* sector = gUniverse ? gUniverse->mSpawnSector : nullptr;
  if (!sector || !ZEBaseInventoryObjectDepot::sClass)
    return;
  // Shortening the life instead of destroying the depot here leaves mEntities unchanged while the
  // loop walks it. Depots in other sectors are not touched.
  for (ZEEntity* entity : sector->mEntities)
    if (entity && entity->IsOfClass(ZEBaseInventoryObjectDepot::sClass))
      entity->mTimeToLive = 0.0001f;
}
