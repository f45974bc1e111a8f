// The wormhole trigger's cycle on the authority, its reaction to a new state on every machine
// (wormhole animation, script triggers, pilots' prompts) and the touch prompts.
#include "velmora/rules/WormholeTrigger.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// Runs a timed cycle on the authority and mirrors its effects on each machine with a local player.
// Open picks a wormhole and stamps the deadlines; Tick compares them with gGameTime and calls the
// step that is due. Every step goes through SetTriggerState, which stores, replicates and then
// calls OnTriggerStateChanged; a client reaches that same reaction from OnMemberVarReplicated
// after a range check. Touches run beside the cycle: HandleImpact and OnCollisionEnded maintain
// the ship's mCurrentCollidingWormhole, which BeginClosing expects to be set when it pulls ships
// in.
ZREFL_DEFINE_CLASS(WormholeTrigger, WORMHOLETRIGGER_MEMBERS)

namespace
{
// Stored as the active wormhole's location by the closed and closing states.
const ZCVector3 kZeroVector(0.0f, 0.0f, 0.0f);

void CountBadTriggerValue()
{
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->CountBadPacket(u"wormhole trigger value out of range");
}

// A null gZarnith fails the check too, so the steps of the cycle also assert when no engine object
// exists.
void AssertAuthority()
{
  if (!gZarnith || !gZarnith->IsAuthority())
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
}

// Null, destroyed entities and entities of other classes all come back as null, so callers need a
// single test before using the ship.
SkirmishShip* AsShip(ZEEntity* inEntity)
{
  return inEntity && !inEntity->IsAnyFlags(EOF_IsDestroyed) && ZFIsOfClass(inEntity, SkirmishShip::sClass)
             ? static_cast<SkirmishShip*>(inEntity)
             : nullptr;
}

bool IsEscapePod(const SkirmishShip* inShip) { return ZFIsOfClass(inShip, EscapePod::sClass); }

SkirmishPlayerBrain* PlayerBrainOf(ZOAvatar* inAvatar)
{
  ZOLocalBrain* brain = inAvatar ? inAvatar->GetLocalBrain() : nullptr;
  return brain && ZFIsOfClass(brain, SkirmishPlayerBrain::sClass) ? static_cast<SkirmishPlayerBrain*>(brain) : nullptr;
}

SkirmishShip* ShipOf(ZOAvatar* inAvatar) { return inAvatar ? AsShip(inAvatar->mMainEntity) : nullptr; }
}  // namespace

bool ZFIsLocalShipInsideSkirmhole(const ZEEntity* inSkirmhole)
{
  if (!inSkirmhole || !gUniverse)
    return false;
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
  {
    // A slot may hold no avatar, and an avatar may have no live ship; ShipOf turns both into null.
    SkirmishShip* ship = ShipOf(avatar);
    if (ship && ship->mSkirmhole == inSkirmhole)
      return true;
  }
  return false;
}

void WormholeTrigger::PostLoad()
{
  // The member is written directly instead of through SetTriggerState, so loading an always-open
  // trigger fires no script trigger and sets no prompt.
  if (mAlwaysOpen)
    mTriggerState = EWTS_Open;
  ZEEntity::PostLoad();
}

void WormholeTrigger::Tick()
{
  if (ZFIsAuthority())
  {
    // The chain runs at most one step per tick, and a step is due once the clock is strictly past
    // its deadline. A closing deadline of 0 means none was stamped, so a trigger that Open has not
    // touched does not close by itself.
    if (mTriggerState == EWTS_Opening && mTimeToFinishOpening < gGameTime)
      FinishOpening();
    else if (mTriggerState == EWTS_Open && gGameTime > mTimeToBeginClosing && mTimeToBeginClosing > 0.0f &&
             !mAlwaysOpen)
      BeginClosing();
    else if (mTriggerState == EWTS_Closing && gGameTime > mTimeToFinishClosing && mTimeToFinishClosing > 0.0f)
      FinishClosing();
  }
  ZEEntity::Tick();
}

void WormholeTrigger::Open()
{
  // This must come before the index is chosen: with an empty array the modulo below would divide
  // by zero.
  if (mSkirmhole.IsEmpty())
  {
    const ZUString text = ZUString::Format(u"Wormhole trigger %ls is trying to open, but it has no skirmholes in its array!",
                                           GetFullPath().GetCString());
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
    return;
  }
  if (!gZarnith || !gZarnith->IsAuthority())
    ZFAssertFailed("gZarnith->IsAuthority() && mSkirmhole.GetLength() > 0", __FILE__, __LINE__);
  const int32 count = mSkirmhole.GetLength();
  // A random pick may repeat the last wormhole. Otherwise the index walks the array and wraps:
  // with 3 wormholes 0, 1, 2 is followed by 0, and a negative index restarts at 0.
  if (mUseSkirmholesRandomly)
    mIndexToUse = ZFRand() % count;
  else
    mIndexToUse = mIndexToUse + 1 >= count || mIndexToUse < 0 ? 0 : mIndexToUse + 1;
  // Opened at 100 with durations 5, 30 and 35, the trigger is due to be open after 105, to begin
  // closing after 130 and to be closed after 135.
  mTimeBeganOpening = gGameTime;
  mTimeToFinishOpening = mTimeBeganOpening + mOpeningDuration;
  // Every duration counts from the start of the opening.
  mTimeToBeginClosing = mTimeBeganOpening + mOpenDuration;
  mTimeToFinishClosing = mTimeBeganOpening + mClosingDuration;
  // The index is settled and sent before the state, because the reaction to EWTS_Opening looks up
  // the wormhole through it.
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIndexToUse", 1), true);
  SetTriggerState(EWTS_Opening);
  // Without a duration the trigger passes through both states in this one call, so the opening
  // reaction still runs before the open one.
  if (mOpeningDuration <= 0.0f)
    FinishOpening();
}

void WormholeTrigger::FinishOpening()
{
  AssertAuthority();
  SetTriggerState(EWTS_Open);
}

void WormholeTrigger::BeginClosing()
{
  AssertAuthority();
  // Ships are pulled in before the state changes, since CanShipEnter refuses every state but
  // EWTS_Open.
  if (mShouldSuckInTouchingShipsWhenClosing)
  {
    // Entering may end contacts: walk a copy.
    const ZUArray<ZEEntity*> touching = mCollidingEntities;
    for (ZEEntity* entity : touching)
    {
      SkirmishShip* ship = AsShip(entity);
      // Pods, ships without a pilot and ships already travelling in a wormhole are left alone.
      if (!ship || IsEscapePod(ship) || !ship->mAvatar || ship->mSkirmhole)
        continue;
      // HandleImpact records the trigger on each ship that may use it, so a touching ship without
      // a record means the contact bookkeeping has broken.
      if (!ship->mCurrentCollidingWormhole)
        ZFAssertFailed("ship->mCurrentCollidingWormhole", __FILE__, __LINE__);
      ZOAvatar* avatar = ship->mAvatar;
      if (ZFIsOfClass(avatar, SkirmishAvatar::sClass))
        if (SkirmishAvatarLogicInterface* logic = static_cast<SkirmishAvatar*>(avatar)->mSkirmishAvatarLogic)
          logic->TryToEnterWormhole();
    }
  }
  SetTriggerState(EWTS_Closing);
  if (mClosingDuration <= 0.0f)
    FinishClosing();
}

void WormholeTrigger::FinishClosing()
{
  AssertAuthority();
  SetTriggerState(EWTS_Closed);
}

void WormholeTrigger::SetTriggerState(int32 inState)
{
  if (mTriggerState == inState)
    return;
  // Stored first because the reaction switches on the member and takes no argument.
  mTriggerState = inState;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mTriggerState", 1), true);
  OnTriggerStateChanged();
}

bool WormholeTrigger::CanShipEnter(SkirmishShip* inShip)
{
  if (mSkirmhole.IsEmpty() || mTriggerState != EWTS_Open || !inShip)
    return false;
  return !inShip->mOwnedFlagTemplate && !inShip->mIsInDeathSequence && !IsEscapePod(inShip);
}

void WormholeTrigger::OnMemberVarReplicated(const ZUID& inMemberID)
{
  // The IDs have to be built from the same name and number as in the ReplicateMemberVar calls, or
  // the checks below would not match.
  static const ZUID sState(u"mTriggerState", 1);
  static const ZUID sIndex(u"mIndexToUse", 1);
  if (inMemberID == sState)
  {
    if (mTriggerState < EWTS_Closed || mTriggerState > EWTS_Closing)
    {
      mTriggerState = EWTS_Closed;
      CountBadTriggerValue();
    }
    else if (!IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed))
    {
      // An object on its way out keeps the new value but does not act on it.
      OnTriggerStateChanged();
    }
  }
  else if (inMemberID == sIndex && (mIndexToUse < 0 || mIndexToUse >= mSkirmhole.GetLength()))
  {
    // With an empty array even 0 is out of range, so this branch is taken for any index; the
    // opening reaction therefore tests the index again before using it.
    mIndexToUse = 0;
    CountBadTriggerValue();
  }
  // The base class is told last, after a bad value has been replaced.
  ZEEntity::OnMemberVarReplicated(inMemberID);
}

void WormholeTrigger::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  (void)inHit;
  SkirmishShip* ship = AsShip(inOther);
  if (mSkirmhole.IsEmpty() || !ship || ship->mSkirmhole || IsEscapePod(ship))
    return;
  // Recorded in every state, closed included, and before the brain check, so ships of remote
  // pilots are tracked as well.
  ship->mCurrentCollidingWormhole = this;
  SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar);
  if (!brain)
    return;
  if (mTriggerState == EWTS_Opening)
    brain->mPlayerMessage = gIniCache.GetLocalizedString(u"WormholeWarming");
  else if (mTriggerState == EWTS_Open)
    brain->mPlayerMessage = gIniCache.GetLocalizedString(u"EnterWormhole");
}

void WormholeTrigger::OnCollisionEnded(ZEEntity* inOther)
{
  SkirmishShip* ship = AsShip(inOther);
  // A ship that touches a second trigger before leaving the first now points to the second; ending
  // the first contact must then leave that record and its prompt alone.
  if (!ship || ship->mCurrentCollidingWormhole != this || mSkirmhole.IsEmpty())
    return;
  ship->mCurrentCollidingWormhole = nullptr;
  // In the closing state the pilot may be reading the closing message, which leaving the volume
  // does not wipe.
  if (mTriggerState != EWTS_Opening && mTriggerState != EWTS_Open)
    return;
  if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar))
    brain->mPlayerMessage = ZUString();
}

void WormholeTrigger::OnTriggerStateChanged()
{
  // The universe keeps a slot per controller: a machine without local players has only empty ones.
  if (!gUniverse)
    return;
  bool hasLocalPlayer = false;
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
    hasLocalPlayer = hasLocalPlayer || avatar;
  if (!hasLocalPlayer)
    return;
  // The touching pilots: local human pilots of the ships on the trigger, escape pods aside.
  ZUArray<SkirmishLocalHumanBrain*> touching;
  for (ZEEntity* entity : mCollidingEntities)
  {
    SkirmishShip* ship = AsShip(entity);
    if (!ship || IsEscapePod(ship))
      continue;
    if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar))
      touching.Append(brain);
  }
  const auto setTouching = [&](const ZUString& inText) {
    for (SkirmishLocalHumanBrain* brain : touching)
      brain->mPlayerMessage = inText;
  };
  const auto setLocation = [&](const ZCVector3& inLocation) {
    for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      if (SkirmishPlayerBrain* brain = PlayerBrainOf(avatar))
        brain->mLocationOfActiveWormhole = inLocation;
  };
  // The local human pilots with their ships.
  const auto forEachHuman = [&](auto inAction) {
    // The ship handed over may be null, so an action that uses it has to check.
    for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(avatar))
        inAction(brain, ShipOf(avatar));
  };

  switch (mTriggerState)
  {
    case EWTS_Closed:
    {
      ZFFireGameTriggers(mStrudelTriggers, ZOSTWormholeClosed::sClass, this, this);
      setTouching(ZUString());
      setLocation(kZeroVector);
      forEachHuman([](SkirmishLocalHumanBrain* inBrain, SkirmishShip*) {
        if (inBrain->mPlayerMessage == u"Wormhole Closing!")
          inBrain->mPlayerMessage = ZUString();
      });
      break;
    }
    case EWTS_Opening:
    {
      // A replicated index is checked on arrival; an authority's own one is in range by Open.
      mCurrentOpenSkirmhole =
          mIndexToUse >= 0 && mIndexToUse < mSkirmhole.GetLength() ? mSkirmhole[mIndexToUse] : nullptr;
      // Three outcomes: a free wormhole plays its sound and animation; one that a local ship is
      // travelling in skips the whole reaction, triggers and prompts included; a null entry skips
      // the animation but still fires the triggers and sets the prompts.
      if (mCurrentOpenSkirmhole && !ZFIsLocalShipInsideSkirmhole(mCurrentOpenSkirmhole))
      {
        if (gAudioDriver && mWormholeSpawnSound)
          gAudioDriver->PlaySound(mWormholeSpawnSound, 1.0f, 1.0f, 1);
        mCurrentOpenSkirmhole->SetAnimationState(EWS_Opening, this, true, mOpeningDuration);
      }
      else if (mCurrentOpenSkirmhole)
      {
        break;
      }
      ZFFireGameTriggers(mStrudelTriggers, ZOSTWormholeWarmingUp::sClass, this, this);
      setTouching(ZUString(u"Wormhole Opening"));
      setLocation(mLocation);
      const ZUString opening = gIniCache.GetLocalizedString(u"WormholeOpening");
      forEachHuman([&](SkirmishLocalHumanBrain* inBrain, SkirmishShip*) { inBrain->mPlayerMessage = opening; });
      break;
    }
    case EWTS_Open:
    {
      ZFFireGameTriggers(mStrudelTriggers, ZOSTWormholeOpened::sClass, this, this);
      setTouching(ZUString(u"Press A to enter WORMHOLE"));
      setLocation(mLocation);
      const ZUString opening = gIniCache.GetLocalizedString(u"WormholeOpening");
      // Touching pilots have just received the enter prompt, so they no longer match, and only
      // pilots still reading the opening message are cleared.
      forEachHuman([&](SkirmishLocalHumanBrain* inBrain, SkirmishShip*) {
        if (inBrain->mPlayerMessage == opening)
          inBrain->mPlayerMessage = ZUString();
      });
      break;
    }
    case EWTS_Closing:
    {
      // The animation starts only if no local ship is inside and the wormhole has no closing delay
      // of its own after a ship exits.
      if (mCurrentOpenSkirmhole && !ZFIsLocalShipInsideSkirmhole(mCurrentOpenSkirmhole) &&
          mCurrentOpenSkirmhole->mTimeToCloseAfterShipExits == 0.0f)
      {
        mCurrentOpenSkirmhole->SetAnimationState(EWS_Closing, this, true, mClosingDuration);
        setTouching(ZUString());
        setLocation(mLocation);
      }
      setLocation(kZeroVector);
      const ZUString closing = gIniCache.GetLocalizedString(u"WormholeClosing");
      // Pilots travelling inside a wormhole keep their message; those without a ship are told as
      // well.
      forEachHuman([&](SkirmishLocalHumanBrain* inBrain, SkirmishShip* inShip) {
        if (!inShip || !inShip->mSkirmhole)
          inBrain->mPlayerMessage = closing;
      });
      break;
    }
    // SetTriggerState accepts any int32, so a value outside the four states is stored but has no
    // effect here.
    default:
      break;
  }
}
