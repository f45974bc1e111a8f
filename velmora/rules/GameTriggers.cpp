// The game's triggers: the three that write a pin or filter by faction before the base Trigger,
// and the one way the game fires its triggers.
#include "velmora/rules/GameTriggers.h"

#include "engine/script/EditNetworkNode.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/ships/SkirmishShip.h"

// Registers the trigger classes with reflection and gives four of them a Trigger that does a small
// job before handing on to ZOStrudelTrigger::Trigger. The two capture triggers may stop there when
// the faction does not match; the other two fill a variable pin from the triggerer and then go on.
// ZFFireGameTriggers passes a list of script pieces and a trigger class to the script system, in
// the universe's default environment. ZFGetLastSectorScripts supplies one such list.
#define ZOSTGAMEPLAINTRIGGER_MEMBERS(X)
// The plain triggers share one empty member list; one that gains a reflected field needs a list of
// its own.
ZREFL_DEFINE_CLASS(ZOSTPlayerBoosted, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerDies, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerGetsCommonPickup, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerGotSpecialPickup, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerInBreakApartMode, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerJoinedFormation, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerLeftFormation, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerOpenedSectorMap, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerRespawnsFromEscapePod, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerShotDownShip, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerSpawn, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTShipSpawned, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTWormholeClosed, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTWormholeOpened, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTWormholeWarmingUp, ZOSTGAMEPLAINTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTFlagCaptured, ZOSTFLAGCAPTURED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerUsedSpecialPickup, ZOSTPLAYERUSEDSPECIALPICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPointCaptured, ZOSTPOINTCAPTURED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPointLost, ZOSTPOINTLOST_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTPlayerEnterExitWormhole, ZOSTPLAYERENTEREXITWORMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTShipEnteredWormhole, ZOSTSHIPENTEREDWORMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTShipExitedWormhole, ZOSTSHIPEXITEDWORMHOLE_MEMBERS)

namespace
{
// Whether a capture trigger set to inFilter lets inFaction through: 1 and 2 name the one faction
// that fires, every other value lets every faction through.
bool PassesFactionFilter(int32 inFilter, int32 inFaction)
{
  // Filter 2 with faction 1 gives false, while filter 3 with faction 1 falls through to true.
  if (inFilter == 1 || inFilter == 2)
    return inFaction == inFilter;
  return true;
}

// Null for a missing owner and for an owner of another class alike; both callers then skip their
// filter and fire.
ZECaptureVolume* AsVolume(ZOObject* inOwner)
{
  return inOwner && ZECaptureVolume::sClass && inOwner->IsOfClass(ZECaptureVolume::sClass)
             ? static_cast<ZECaptureVolume*>(inOwner)
             : nullptr;
}
}  // namespace

// Returning before the base call is what silences the trigger. The test reads mFaction at this
// moment, so the volume must already carry its new faction when this runs.
void ZOSTPointCaptured::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                                const ZUArray<int32>* inOutputs)
{
  if (ZECaptureVolume* volume = AsVolume(inOwner))
    if (mFactionsThatTrigger != 0 && !PassesFactionFilter(mFactionsThatTrigger, volume->mFaction))
      return;
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

// With a volume passing from faction 1 to 2, a trigger set to 1 fires here and one set to 2 does
// not; ZOSTPointCaptured answers the other way round. mPreviousFaction must therefore be stored
// before firing.
void ZOSTPointLost::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                            const ZUArray<int32>* inOutputs)
{
  if (ZECaptureVolume* volume = AsVolume(inOwner))
    if (mFactionsThatTrigger != 0 && !PassesFactionFilter(mFactionsThatTrigger, volume->mPreviousFaction))
      return;
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

void ZOSTPlayerUsedSpecialPickup::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner,
                                          ZOObject* inTriggerer, const ZUArray<int32>* inOutputs)
{
  // Filled before the base call, so that whatever it starts finds the pin set. A null triggerer is
  // written as it is, and a node without the pin still fires.
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"PickupUsed", 1)))
    pin->SetObject(ioEnvironment, inTriggerer);
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

void ZOSTFlagCaptured::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                               const ZUArray<int32>* inOutputs)
{
  // A triggerer that is not a skirmish ship leaves the pin untouched, but the trigger fires all
  // the same. The class test also makes the cast below valid.
  if (inTriggerer && SkirmishShip::sClass && inTriggerer->IsOfClass(SkirmishShip::sClass))
    if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"FactionScoring", 1)))
      pin->SetInt(ioEnvironment, static_cast<SkirmishShip*>(inTriggerer)->mFaction);
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

void ZFFireGameTriggers(const ZUArray<ZOStrudelPiece*>& inPieces, ZOClass* inClass, ZOObject* inOwner,
                        ZOObject* inTriggerer, bool inAllOutputs)
{
  if (!gUniverse || !inClass)
    return;
  ZUArray<int32> outputs;
  // The list holds the single output index 0; a null list in its place stands for every output.
  outputs.Append(0);
  ZCStrudelEnvironment::FireTriggersOfClass(&gUniverse->mDefaultStrudelEnvironment, inPieces, inClass, inOwner,
                                            inTriggerer, inAllOutputs ? nullptr : &outputs);
}

const ZUArray<ZOStrudelPiece*>* ZFGetLastSectorScripts()
{
  // The empty test comes first because the index below would be -1 for an empty list.
  if (!gUniverse || gUniverse->mSectors.IsEmpty())
    return nullptr;
  ZOSector* sector = gUniverse->mSectors[gUniverse->mSectors.GetLength() - 1];
  // Points into the sector's own list, not a copy, so it must not be kept beyond the sector's
  // life.
  return sector ? &sector->mStrudelPieces : nullptr;
}
