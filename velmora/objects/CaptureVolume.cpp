// The capture volume's rules: its tick (closing, capture, ticket drain, look and sound), the lock,
// the award and the minimap icon.
#include "velmora/objects/CaptureVolume.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/Textures.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetSessionFace.h"
#include "engine/render/Materials.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/MapIcon.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerStatistics.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// Runs a point that ships capture by staying inside it, and that can be locked and then closed
// against them. Each tick first settles a finished closing countdown, then either poses the lock
// arms or counts the ships inside and moves the captured fraction; tickets, icon colour, materials
// and sound follow from that result. The owner in mFaction is set as soon as a capture starts,
// while mUnderFactionControl waits for a full capture and lasts until the fraction is back at
// zero. Host and client run the same tick, but kills and capture awards need authority, and
// replicated values are checked before use.
ZREFL_DEFINE_CLASS(ZECaptureVolume, ZECAPTUREVOLUME_MEMBERS)

namespace
{
// Minimap colours by faction: white, blue, green.
const ZCByteColor kCaptureMapColors[3] = {
    ZCByteColor(255, 255, 255, 255), ZCByteColor(0, 0, 255, 255), ZCByteColor(0, 255, 0, 255)};

// The weights need not add up to one, and nothing is clamped: the caller decides how strong the
// result is, alpha included.
ZCFloatColor CaptureColorMix(const ZCFloatColor& inA, float inWeightA, const ZCFloatColor& inB, float inWeightB)
{
  return ZCFloatColor(inA.mR * inWeightA + inB.mR * inWeightB, inA.mG * inWeightA + inB.mG * inWeightB,
                      inA.mB * inWeightA + inB.mB * inWeightB, inA.mA * inWeightA + inB.mA * inWeightB);
}

// Reads the ship's avatar without a test, so pass a ship that AsCapturingShip accepted. Ships
// without a local human brain get no message.
void SetCaptureMessage(SkirmishShip* inShip, int32 inCode)
{
  if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(inShip->mAvatar))
    brain->SetPlayerMessage(inCode);
}

// A client refuses a replicated value it cannot use: counted as a bad packet.
void CountBadCaptureValue()
{
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->CountBadPacket(u"capture volume value out of range");
}

void ShowDonk(ZOVisibleDonk* inDonk, bool inShow)
{
  if (inDonk)
    inDonk->SetInvisible(inShow ? 0 : 1);
}
}  // namespace

// The one test of who counts for a capture. A non-null answer guarantees an avatar with a non-zero
// faction, which callers read without testing again, and which lets UpdateCapture use faction 0
// for "nobody yet".
SkirmishShip* ZECaptureVolume::AsCapturingShip(ZEEntity* inEntity)
{
  if (!inEntity || !SkirmishShip::sClass || !inEntity->IsOfClass(SkirmishShip::sClass))
    return nullptr;
  if (EscapePod::sClass && inEntity->IsOfClass(EscapePod::sClass))
    return nullptr;
  SkirmishShip* ship = static_cast<SkirmishShip*>(inEntity);
  // The negated comparison also turns away a health that is not a number.
  if (ship->mIsInDeathSequence || !(ship->mHealth > 0.0f) || !ship->mAvatar || ship->mAvatar->mFaction == 0)
    return nullptr;
  return ship;
}

// The elapsed share of the closing countdown: with a delay of 10 and a closing time of 110, game
// time 104 gives 1 - 6 / 10 = 0.4. Once the closing time is reset to 0 the result is 1 or more, so
// callers limit it themselves.
float ZECaptureVolume::GetCloseProgress() const
{
  // A delay of 0 or less would divide by itself: the point reads as closed at once.
  if (!(mSecondsUntilLockedPointCloses > 0.0f))
    return 1.0f;
  return 1.0f - (mTimeWhenLockedCaptureCloses - gGameTime) / mSecondsUntilLockedPointCloses;
}

void ZECaptureVolume::PostLoad()
{
  ZERigidMeshEntity::PostLoad();
  // The loaded flag alone changes nothing in the level. Passing it through SetLocked applies
  // blocking, arms and countdown; since the value is unchanged, nothing is replicated.
  if (!IsAnyFlags(EOF_IsTemplate) && ZFHasEngineObject())
    SetLocked(mIsLocked != 0);
}

void ZECaptureVolume::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sFaction(u"mFaction", 1);
  static const ZUID sPercent(u"mPercentCaptured", 1);
  static const ZUID sLocked(u"mIsLocked", 1);
  // The faction later indexes the colour table, so its valid range is the table's length, not a
  // fixed number of factions.
  if (inMemberID == sFaction && (mFaction < 0 || mFaction >= mFactionCaptureColors.GetLength()))
  {
    mFaction = 0;
    CountBadCaptureValue();
  }
  else if (inMemberID == sPercent && !std::isfinite(mPercentCaptured))
  {
    mPercentCaptured = 0.0f;
    CountBadCaptureValue();
  }
  else if (inMemberID == sLocked && mLockedPointMeshDonk && !IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed))
  {
    // The new value is already in mIsLocked, so SetLocked sees no change of the flag and just
    // applies its effects, including the start of the countdown.
    SetLocked(mIsLocked != 0);
  }
  ZERigidMeshEntity::OnMemberVarReplicated(inMemberID);
}

void ZECaptureVolume::GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                      ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  if (mInvisible || !mMiniMapIcon || !ioIcons)
    return;
  // The owner's colour appears only at a full capture. A volume at 0.99 still shows white, even
  // though mFaction already names the side taking it.
  const int32 shown = mPercentCaptured >= 1.0f ? mFaction : 0;
  const ZCByteColor color = shown >= 0 && shown < 3 ? kCaptureMapColors[shown] : kCaptureMapColors[0];
  const auto iconAt = [&](ZOTexture* inTexture, float inHalfWidth, float inHalfHeight, const ZCByteColor& inColor) {
    return ZCUniverseMapIconDonk(ZUString(), inColor, inTexture, inColor,
                                 ZCRect(inMapPosition.mX - inHalfWidth, inMapPosition.mY - inHalfHeight,
                                        inMapPosition.mX + inHalfWidth, inMapPosition.mY + inHalfHeight),
                                 ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), 2, inAlpha, mRotation.mYaw, true);
  };
  ioIcons->Append(iconAt(mMiniMapIcon, mMiniMapHalfWidth, mMiniMapHalfHeight, color));
  // Appended after the volume's own icon, so that it is drawn on top of it.
  if (mIsLocked && mMiniMapLockIcon)
    ioIcons->Append(iconAt(mMiniMapLockIcon, mMiniMapLockHalfWidth, mMiniMapLockHalfHeight, kCaptureMapColors[0]));
}

void ZECaptureVolume::Tick()
{
  ZERigidMeshEntity::Tick();
  if (IsAnyFlags(EOF_IsDestroyed))
    return;

  // A closing time of 0 means no countdown is running. The block resets it to 0 at its end, so the
  // closing and its damage happen once per countdown. A client changes the look, the blocking and
  // the navigation face but leaves the damage to the authority.
  if (mTimeWhenLockedCaptureCloses != 0.0f && mTimeWhenLockedCaptureCloses < gGameTime)
  {
    ShowDonk(mLockedPointMeshDonk, true);
    if (ZFIsAuthority())
    {
      // The damage may end contacts: walk a copy.
      ZUArray<ZEEntity*> inside = mCollidingEntities;
      for (ZEEntity* entity : inside)
      {
        // This asks only for the ship class, not for AsCapturingShip: a ship without an avatar or
        // faction is caught by the closing as well.
        if (!entity || !SkirmishShip::sClass || !entity->IsOfClass(SkirmishShip::sClass) ||
            entity->IsAnyFlags(EOF_IsDestroyed))
          continue;
        SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
        // Both flags must be set before the hit, as they would come too late for damage already
        // dealt.
        ship->mIsDamageable = 1;
        ship->mCanEject = 0;
        ship->TakeDamage(10000.0f, nullptr);
        if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar))
          brain->WasKilledByCaptureVolume();
      }
    }
    if (mMainDonk)
      mMainDonk->mIsMovementBlocking = 1;
    mCanBlock = 1;
    mNavMeshTracker.SetCurrentFaceActive(false);
    mTimeWhenLockedCaptureCloses = 0.0f;
  }

  if (mIsLocked)
    LockedTick();
  else
    UpdateCapture();

  // Tickets drain from the side opposing the owner for as long as control lasts. Control survives
  // an enemy's partial drain, so a volume pushed down to 0.2 still costs the other side tickets.
  // At 0.5 tickets per second, a frame of 0.02 seconds takes 0.01.
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (logic && SkirmishTicketedCapturePointGameLogic::sClass &&
      logic->IsOfClass(SkirmishTicketedCapturePointGameLogic::sClass) && logic->mIsTimeRunning &&
      mUnderFactionControl)
  {
    // A missing team (a level with one team, a mode without teams) has no tickets to lose.
    if (ZOTeam* team = logic->FindTeamByFaction(ZFOtherFaction(mFaction)))
      team->mScore -= mTicketsPerSecond * gFrameDeltaTime;
  }

  UpdateIconColor();
  UpdateMaterials();
  mPercentCaptured = std::clamp(mPercentCaptured, 0.0f, 1.0f);

  // Loudness moves by one per second in both fades, so a full fade takes a second. The sound is
  // switched off only once it is silent, which avoids a hard cut.
  const auto fadeOut = [](ZOAmbientSoundDonk* inSound) {
    if (!inSound || !inSound->mIsActive)
      return;
    const float loudness = std::max(0.0f, inSound->mLoudness - gFrameDeltaTime);
    inSound->SetLoudness(loudness);
    if (loudness <= 0.0f)
      inSound->SetActive(0);
  };
  const auto fadeIn = [](ZOAmbientSoundDonk* inSound, float inPitch) {
    if (!inSound)
      return;
    if (!inSound->mIsActive)
    {
      inSound->SetLoudness(0.0f);
      inSound->SetActive(1);
    }
    inSound->SetLoudness(std::min(1.0f, inSound->mLoudness + gFrameDeltaTime));
    inSound->SetPitch(inPitch);
  };
  // The exact comparisons work because capture, decay and the clamp above store exactly 0 or 1 at
  // the ends. The lock needs its own test: UpdateCapture does not run while locked, so
  // mCapturingFaction keeps its last value.
  if (mPercentCaptured == 0.0f || mPercentCaptured == 1.0f || mIsLocked || mCapturingFaction == 0)
  {
    fadeOut(mArvenianCaptureSound);
    fadeOut(mKethrinCaptureSound);
  }
  else if (mFaction == 1)
  {
    // The sound follows the owner, not the side inside, so an enemy draining the volume is heard
    // as the owner's sound with falling pitch. Pitch runs from 1 when empty to 2 when full.
    fadeIn(mArvenianCaptureSound, 1.0f + mPercentCaptured);
    fadeOut(mKethrinCaptureSound);
  }
  else if (mFaction == 2)
  {
    fadeIn(mKethrinCaptureSound, 1.0f + mPercentCaptured);
    fadeOut(mArvenianCaptureSound);
  }
}

void ZECaptureVolume::OnCollisionEnded(ZEEntity* inOther)
{
  if (!inOther || !inOther->mAvatar)
    return;
  if (SkirmishShip* ship = AsCapturingShip(inOther))
    SetCaptureMessage(ship, -1);
}

// Applies the whole locked or unlocked state, even when the flag already has that value; PostLoad
// and replication rely on this. Locking a visible volume again therefore restarts its countdown.
void ZECaptureVolume::SetLocked(bool inLocked)
{
  if (mLockedPointMeshDonk && !inLocked)
    ShowDonk(mLockedPointMeshDonk, false);
  const int32 locked = inLocked ? 1 : 0;
  // Replication goes out only on a real change and only from the host.
  if (mIsLocked != locked)
  {
    mIsLocked = locked;
    if (ZFIsHost())
      ReplicateMemberVar(ZUID(u"mIsLocked", 1), true);
  }
  if (!inLocked)
  {
    for (ZORigidMeshDonk* arm : mLockArmDonks)
      ShowDonk(arm, false);
    mTimeWhenLockedCaptureCloses = 0.0f;
    if (mMainDonk)
      mMainDonk->mIsMovementBlocking = 0;
    mCanBlock = 0;
    mNavMeshTracker.SetCurrentFaceActive(true);
    return;
  }
  if (mInvisible)
  {
    // A hidden volume never closes.
    mTimeWhenLockedCaptureCloses = 0.0f;
    if (mMainDonk)
      mMainDonk->mIsMovementBlocking = 0;
    mCanBlock = 0;
    mNavMeshTracker.SetCurrentFaceActive(true);
  }
  else
  {
    // Locking does not block the way yet. Ships can still leave until Tick finds this time passed
    // and closes the volume.
    mTimeWhenLockedCaptureCloses = gGameTime + mSecondsUntilLockedPointCloses;
    for (ZORigidMeshDonk* arm : mLockArmDonks)
      ShowDonk(arm, true);
    PoseLockArms();
  }
  // UpdateCapture stops running once the volume is locked, so a message it set would otherwise
  // stay on the pilot's screen.
  for (ZEEntity* entity : mCollidingEntities)
    if (SkirmishShip* ship = AsCapturingShip(entity))
      if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar))
        brain->ClearPlayerMessage();
}

void ZECaptureVolume::LockedTick()
{
  if (mFactionThatCanCaptureWhenLocked != 0 && !ZFIsAuthority())
  {
    // A client's level is the host's (its files were checked): a value here came from the host.
    mFactionThatCanCaptureWhenLocked = 0;
    CountBadCaptureValue();
  }
  if (mFactionThatCanCaptureWhenLocked != 0)
  {
    const ZChar* text = u"LockedTick() is being called with mFactionThatCanCaptureWhenLocked != 0, not cool.";
    ZFShowMessageBox(text, nullptr, 0);
    ZFFatalError(u"%ls", text);
    return;
  }
  // Once the countdown has ended the arms are no longer turned and keep their last pose.
  if (mTimeWhenLockedCaptureCloses != 0.0f)
    PoseLockArms();
}

// Decides who captures, who contests and who owns the volume, in that order, then sends the
// messages and moves the progress. Contact order matters just for a neutral volume, where the
// first ship's side is the capturing one.
void ZECaptureVolume::UpdateCapture()
{
  mContestingFaction = 0;
  int32 capturing = 0;
  int32 numberOfCapturingShips = 0;
  for (ZEEntity* entity : mCollidingEntities)
  {
    SkirmishShip* ship = AsCapturingShip(entity);
    if (!ship)
      continue;
    const int32 faction = ship->mAvatar->mFaction;
    if (capturing == 0)
    {
      capturing = faction;
      numberOfCapturingShips = 1;
    }
    else if (faction == capturing)
    {
      ++numberOfCapturingShips;
    }
    else
    {
      // An owned volume is contested by the side that does not own it.
      mContestingFaction = mFaction != 0 && mFaction != capturing ? capturing : faction;
      numberOfCapturingShips = 0;
      // One ship of a second side is enough: a contested volume makes no progress, so the ship
      // count is no longer needed.
      break;
    }
  }
  // A side that may not capture must not become the owner below. If only 2 may capture a neutral
  // volume and a ship of 1 is met first, then one of 2, the swap makes 2 the capturing side and 1
  // the contesting one. Without a contest nobody captures.
  if (mOnlyFactionThatCanCapture != 0 && capturing != 0 && capturing != mOnlyFactionThatCanCapture)
  {
    if (mContestingFaction != 0)
      std::swap(capturing, mContestingFaction);
    else
      capturing = 0;
  }
  // A neutral volume gets its owner at once, with the fraction still at 0. AddProgress depends on
  // this: it adds for the owner and drains for anyone else.
  if (mFaction == 0)
    mFaction = capturing;
  mCapturingFaction = capturing;

  for (ZEEntity* entity : mCollidingEntities)
  {
    SkirmishShip* ship = AsCapturingShip(entity);
    if (!ship || !ZFGetSkirmishLocalHumanBrain(ship->mAvatar))
      continue;
    int32 message = 1;
    // Contest comes first, so it is shown even to a side that may not capture. Code -1, also sent
    // when a ship leaves, is for pilots with nothing to gain here: the wrong side, or an owner
    // whose volume is full.
    if (mContestingFaction != 0)
      message = 0;
    else if ((mOnlyFactionThatCanCapture > 0 && mOnlyFactionThatCanCapture != ship->mAvatar->mFaction) ||
             (mFaction == capturing && mPercentCaptured == 1.0f))
      message = -1;
    SetCaptureMessage(ship, message);
  }

  // A contest freezes the fraction: neither progress nor decay runs.
  if (mContestingFaction != 0)
    return;
  if (capturing != 0)
  {
    ZFAssert(numberOfCapturingShips > 0);
    AddProgress(capturing, numberOfCapturingShips);
  }
  else if (mFaction != 0 && mPercentCaptured < 1.0f && !mNeverDecay)
  {
    Decay();
  }
}

// Moves the fraction toward the owner's full capture, or toward zero when another side is inside.
// Taking an enemy volume thus needs two passes: drain it to neutral, then fill it after
// UpdateCapture has named the new owner on a later tick.
void ZECaptureVolume::AddProgress(int32 inFaction, int32 inShips)
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (logic && logic->mGameStage == 2)
    return;
  float step = 1.0f;
  // A capture time of 0 or less fills or drains at once (the division would give no number).
  if (mTimeToCapture > 0.0f)
  {
    // Extra ships add to a base speed of 1. With a multiplier of 0.5, two ships, a capture time of
    // 10 and a frame of 0.02, the step is 1.5 * 0.02 / 10 = 0.003. The lower limit keeps a
    // negative multiplier from reversing the direction.
    step = std::max(0.0f, ((inShips - 1) * mMultiplierPerExtraShip + 1.0f) * gFrameDeltaTime / mTimeToCapture);
    if (!std::isfinite(step))
      step = 1.0f;
  }
  if (inFaction != mFaction)
  {
    mPercentCaptured -= step;
    if (mPercentCaptured <= 0.0f)
    {
      mUnderFactionControl = 0;
      mPercentCaptured = 0.0f;
      mPreviousFaction = mFaction;
      // The triggers fire before mFaction is cleared, so whatever they start can still read the
      // losing owner. Without authority they fire only when the logic is exactly this class; a
      // derived logic does not count.
      if (ZFIsAuthority() || (logic && SkirmishCapturePointGameLogic::sClass &&
                              logic->mClass == SkirmishCapturePointGameLogic::sClass))
        ZFFireGameTriggers(mStrudelTriggers, ZOSTPointLost::sClass, this, this);
      mFaction = 0;
      mHasLostControlSinceLastCaptureAwarded = 1;
    }
    return;
  }
  if (mPercentCaptured >= 1.0f)
    return;
  mPercentCaptured += step;
  if (mPercentCaptured < 1.0f)
    return;
  mPercentCaptured = 1.0f;
  mUnderFactionControl = 1;
  // An owner who refills a volume that was drained but never reached zero gets no second award and
  // fires no trigger. Only a drain to zero arms the next award.
  if (!mHasLostControlSinceLastCaptureAwarded)
    return;
  mHasLostControlSinceLastCaptureAwarded = 0;
  if (ZFIsAuthority())
    AwardCapture();
  ZFFireGameTriggers(mStrudelTriggers, ZOSTPointCaptured::sClass, this, this);
}

// Runs when no side is capturing. Control decides the direction: a fully captured volume climbs
// back to 1, while an unfinished capture sinks to 0 and turns neutral. mNeverDecay stops both.
void ZECaptureVolume::Decay()
{
  const float step = mCaptureDecayPerSecond * gFrameDeltaTime;
  if (mUnderFactionControl)
  {
    // The owner regains a drained volume.
    mPercentCaptured = std::min(1.0f, mPercentCaptured + step);
    return;
  }
  mPercentCaptured -= step;
  if (mPercentCaptured <= 0.0f)
  {
    mPercentCaptured = 0.0f;
    mPreviousFaction = mFaction;
    mFaction = 0;
  }
}

void ZECaptureVolume::AwardCapture()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // Scoring may end the game and change contacts: walk a copy.
  ZUArray<ZEEntity*> inside = mCollidingEntities;
  for (ZEEntity* entity : inside)
  {
    SkirmishShip* ship = AsCapturingShip(entity);
    // Only the new owner's ships still inside are rewarded; having helped earlier does not count.
    if (!ship || ship->mAvatar->mFaction != mFaction)
      continue;
    ZOAvatar* avatar = ship->mAvatar;
    if (SkirmishAvatar::sClass && avatar->IsOfClass(SkirmishAvatar::sClass))
    {
      static_cast<SkirmishAvatar*>(avatar)->mPointsCaptured += 1;
      if (ZFIsHost())
        avatar->ReplicateMemberVar(ZUID(u"mPointsCaptured", 1), true);
    }
    if (SkirmishLocalHumanBrain* pilot = ZFGetLocalHumanBrainOf(avatar))
      pilot->CountCapture();
    if (logic && avatar->mAvatarLogic)
    {
      ZOObject* owner = avatar->mAvatarLogic->GetInterfaceOwner();
      if (owner && owner->IsOfClass(ZOAvatarLogic::sClass))
        static_cast<ZOAvatarLogic*>(owner)->AddScore(logic->mPointsPerPointCaptured);
    }
  }
  // The game logic hears of the capture after the pilots have their points, so an end of the game
  // started here finds the scores complete.
  if (logic)
    logic->HandlePointCaptured(this);
}

void ZECaptureVolume::UpdateIconColor()
{
  const int32 colors = mFactionCaptureColors.GetLength();
  if (!ZFIsAuthority())
  {
    // On a client both factions come from the host, the owner's directly and both through the
    // factions of the players inside: one the table cannot show reads as neutral. The stop
    // below is for the level's own data, which the host checks too.
    for (ZPInt* faction : {&mFaction, &mContestingFaction})
      if ((*faction < 0 || *faction >= colors) && colors > 0)
      {
        *faction = 0;
        CountBadCaptureValue();
      }
  }
  // Both factions index the colour table below, so a level whose table is too short stops with an
  // error before it is read.
  const auto check = [&](int32 inFaction, const ZChar* inFormat) {
    if (inFaction >= 0 && inFaction < colors)
      return true;
    const ZUString text = ZUString::Format(inFormat, inFaction, GetFullPath().GetCString());
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
    ZFFatalError(u"%ls", text.GetCString());
    return false;
  };
  if (!check(mFaction, u"The controlling faction is %d but %ls\ndoesn't have enough faction colors!") ||
      !check(mContestingFaction, u"The contesting faction is %d but %ls\ndoesn't have enough faction colors!"))
    return;
  if (mContestingFaction == 0 && (mPercentCaptured <= 0.0f || mPercentCaptured >= 1.0f))
  {
    mCurIconColor = mFactionCaptureColors[mFaction];
    return;
  }
  mCurIconFlashTime += gFrameDeltaTime;
  // During a capture the flash quickens as the fraction grows: with a base of 2 seconds, a
  // fraction of 0.75 gives 0.5 seconds. A contest keeps the full base period.
  const float period =
      mContestingFaction != 0 ? mBaseFlashDuration : (1.0f - mPercentCaptured) * mBaseFlashDuration;
  const float s = period <= mCurIconFlashTime ? 1.0f : mCurIconFlashTime / period;
  // The direction flips after each period, so the colour swings back and forth instead of jumping
  // to its start.
  const float u = mReverseFlashDir ? 1.0f - s : s;
  if (s >= 1.0f)
  {
    mCurIconFlashTime = 0.0f;
    mReverseFlashDir = mReverseFlashDir ? 0 : 1;
  }
  if (mContestingFaction != 0)
    mCurIconColor = CaptureColorMix(mFactionCaptureColors[mContestingFaction], 1.0f - u, mFactionCaptureColors[mFaction], u);
  else
    mCurIconColor = CaptureColorMix(mFactionCaptureColors[0], 1.0f - u, mFactionCaptureColors[mFaction], 0.9f * u);
}

void ZECaptureVolume::UpdateMaterials()
{
  // The derived materials are made once and put in the mesh's slots, so later ticks only set
  // parameters on them. While the list is still empty the setup is tried again.
  if (mDerivedMaterials.IsEmpty() && mMainDonk && ZORigidMeshDonk::sClass && mMainDonk->IsOfClass(ZORigidMeshDonk::sClass))
  {
    ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(mMainDonk);
    for (int32 i = 0; i < donk->mMaterials.GetLength(); ++i)
    {
      ZODerivedMaterial* material = donk->mMaterials[i];
      if (!material)
        continue;
      ZODerivedMaterial* derived = ZODerivedMaterial::Create(material, nullptr);
      if (!derived)
        continue;
      donk->SetMaterial(i, derived);
      mDerivedMaterials.Append(derived);
    }
  }
  if (mLockArmDerivedMaterials.IsEmpty())
  {
    for (ZORigidMeshDonk* arm : mLockArmDonks)
    {
      // Only arms with exactly two materials take part, and just the second one receives the lock
      // progress.
      if (!arm || arm->mMaterials.GetLength() != 2 || !arm->mMaterials[1])
        continue;
      if (ZODerivedMaterial* derived = ZODerivedMaterial::Create(arm->mMaterials[1], nullptr))
      {
        arm->SetMaterial(1, derived);
        mLockArmDerivedMaterials.Append(derived);
      }
    }
  }
  const ZCVector4 lock(std::clamp(GetCloseProgress(), 0.0f, 1.0f), 0.0f, 0.0f, 0.0f);
  for (ZODerivedMaterial* material : mLockArmDerivedMaterials)
    if (material)
      material->SetVectorParam(u"CapturePointLock", lock);
  // The four numbers are the captured fraction, the contest flag, the owner's faction and the lock
  // flag, so the material must read them in this order.
  const ZCVector4 capture(mPercentCaptured, mContestingFaction > 0 ? 1.0f : 0.0f, static_cast<float>(mFaction),
                          mIsLocked ? 1.0f : 0.0f);
  for (ZODerivedMaterial* material : mDerivedMaterials)
    if (material)
      material->SetVectorParam(u"CapturePoint", capture);
}

void ZECaptureVolume::PoseLockArms()
{
  // A modifier above 1 finishes the turn early: at 2 the arms are fully turned halfway through the
  // countdown. The limit of 1 keeps them from turning further.
  const float t = mSecondsUntilLockedPointCloses > 0.0f ? std::min(1.0f, GetCloseProgress() * mLockArmSpeedModifier)
                                                        : 1.0f;
  const float turn = mMaxLockArmRotation * t;
  const float kUnitsPerDegree = 65536.0f / 360.0f;
  for (int32 i = 0; i < mLockArmDonks.GetLength(); ++i)
  {
    ZORigidMeshDonk* arm = mLockArmDonks[i];
    if (!arm)
      continue;
    // Arms work in pairs that share a base angle 45 degrees from the next pair and turn in
    // opposite directions. With a turn of 10, arms 2 and 3 stand at 55 and 35 degrees. A full
    // circle is 65536 units, so 45 degrees become 8192.
    const float base = static_cast<float>(i / 2) * 45.0f;
    const float degrees = i % 2 == 0 ? base + turn : base - turn;
    arm->SetRotation(ZCEulerRot(0, static_cast<int32>(degrees * kUnitsPerDegree), 0));
  }
}
