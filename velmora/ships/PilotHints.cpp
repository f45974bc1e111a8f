// The pilot's hints: two panels of the HUD movie, one common hint and one special-weapon hint at
// a time, each open for mTimeToShowHints with a clock running down; the ship hints that alternate
// per ship type on each new ship; the once-per-profile hint of a capture volume's kill.
//
// The missile frigate's alternation flag has no member (the brain's members are fixed), so it
// lives here, one entry per brain, dropped with the brain; like the others it is not saved.
#include <map>

#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/PilotHUD.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
constexpr int32 kMissileFrigateType = 5;

std::map<const SkirmishLocalHumanBrain*, int32>& FrigateHintFlags()
{
  static std::map<const SkirmishLocalHumanBrain*, int32> sFlags;
  return sFlags;
}

bool IsEmpty(const ZUString& inText)
{
  return inText.GetStringLength() == 0;
}

// The clock's frame: the share of the hint's time still left, 0 once over (or with no time).
int32 HintClockFrame(float inElapsed, float inDuration)
{
  if (!(inDuration > 0.0f))
    return 0;
  const float used = inElapsed / inDuration * 100.0f;
  if (!(used < 100.0f))
    return 0;
  const int32 left = 100 - static_cast<int32>(used > -1.0e6f ? used : -1.0e6f);
  return left > 0 ? left : 0;
}

// One panel's tick: closed after its time once it stands still, else its clock runs down.
void UpdateHintPanel(ZUVGSpriteInstanceData* inPanel, ZPBool& ioInUse, ZUString& ioText, float inShownAt,
                     float inDuration)
{
  if (!ioInUse)
    return;
  if (gGameTime > inShownAt + inDuration && !ZFIsHUDClipPlaying(inPanel))
  {
    ioText = ZUString();
    ioInUse = 0;
    ZFPlayHUDClipFromLabel(inPanel, u"lClose");
  }
  else
    ZFShowHUDClipFrame(ZFFindHUDChildClip(inPanel, u"iHintClock"), HintClockFrame(gGameTime - inShownAt, inDuration));
}
}  // namespace

bool ZFGameSupportsHints()
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  return logic && logic->mSupportsHints;
}

void ZFForgetPilotHints(const SkirmishLocalHumanBrain* inBrain)
{
  FrigateHintFlags().erase(inBrain);
}

ZPInt SkirmishLocalHumanBrain::ShowHint(const ZUString& inText)
{
  if (!mHUDScreen || !IsEmpty(mHint) || !IsEmpty(mSpecialWeaponHint) ||
      ZFIsHUDClipOpen(ZFFindHUDClip(mHUDScreen, u"iHintCommon")) ||
      ZFIsHUDClipOpen(ZFFindHUDClip(mHUDScreen, u"iHintSpecial")))
    return 0;
  mHint = inText;
  mIsHintStringInUse = 1;
  mTimeLastHintShown = gGameTime;
  ZFPlayHUDClipFromLabel(ZFFindHUDClip(mHUDScreen, u"iHintCommon"), u"lOpen");
  return 1;
}

void SkirmishLocalHumanBrain::ShowSpecialWeaponHint()
{
  mTimeLastSpecialWeaponHintShown = gGameTime;
  mSpecialWeaponHint = gIniCache.GetLocalizedString(u"SpecialWeaponHint");
  mIsSpecialWeaponHintInUse = 1;
  ZFPlayHUDClipFromLabel(ZFFindHUDClip(mHUDScreen, u"iHintSpecial"), u"lOpen");
}

void SkirmishLocalHumanBrain::UpdateHints()
{
  if (!mHUDScreen || !ZFGameSupportsHints())
    return;
  ZUVGSpriteInstanceData* common = ZFFindHUDClip(mHUDScreen, u"iHintCommon");
  if (mShouldDisplaySpecialWeaponHintWhenNextAble && IsEmpty(mHint) && !ZFIsHUDClipOpen(common))
  {
    ShowSpecialWeaponHint();
    mShouldDisplaySpecialWeaponHintWhenNextAble = 0;
  }
  UpdateHintPanel(common, mIsHintStringInUse, mHint, mTimeLastHintShown, mTimeToShowHints);
  UpdateHintPanel(ZFFindHUDClip(mHUDScreen, u"iHintSpecial"), mIsSpecialWeaponHintInUse, mSpecialWeaponHint,
                  mTimeLastSpecialWeaponHintShown, mTimeToShowHints);
}

void SkirmishLocalHumanBrain::ShowShipHint(SkirmishShip* inShip)
{
  if (!inShip || ZFIsOfClass(inShip, EscapePod::sClass) || !ZFGameSupportsHints())
    return;
  static const ZChar* const kHints[6][2] = {{u"BomberHint1", u"BomberHint2"},     {u"FighterHint1", u"FighterHint2"},
                                            {u"FlagshipHint1", u"FlagshipHint2"}, {nullptr, nullptr},
                                            {u"SupportHint1", u"SupportHint2"},   {u"MissileHint1", u"MissileHint2"}};
  const int32 type = inShip->GetShipType();
  if (type < 0 || type > kMissileFrigateType || !kHints[type][0])
    return;
  int32& shownFirst = type == kMissileFrigateType ? FrigateHintFlags()[this] : mHasShownFirstTooltip[type];
  if (mPermaStats.mPerShipStats[type].mSecondsIn != 0 && shownFirst != 1)
    return;
  const bool second = shownFirst == 1;
  ShowHint(gIniCache.GetLocalizedString(kHints[type][second ? 1 : 0]));
  shownFirst = second ? 0 : 1;
}

void SkirmishLocalHumanBrain::ShowSupportHealedHint(SkirmishShip* inShip)
{
  SkirmishShip* healer = inShip ? inShip->mSupportShipHealingUs : nullptr;
  if (!healer || !ZFIsOfClass(healer, SkirmishSupportShip::sClass) || healer->mFaction != inShip->mFaction ||
      mPermaStats.mHasSupportShipEverHealedUs)
    return;
  if (ShowHint(gIniCache.GetLocalizedString(u"SupportHealedMeHint")))
    mPermaStats.mHasSupportShipEverHealedUs = 1;
}

ZPInt SkirmishLocalHumanBrain::WasKilledByCaptureVolume()
{
  mShouldShowEjectScreen = 0;
  ZFShowHUDClipFrame(ZFFindHUDClip(mHUDScreen, u"iEject"), 0);
  if (mPermaStats.mHasDiedFromALockingCapturePoint || !ZFGameSupportsHints() || !IsEmpty(mHint))
    return 0;
  ZUVGSpriteInstanceData* common = ZFFindHUDClip(mHUDScreen, u"iHintCommon");
  if (ZFGetHUDClipFrame(common) != 0)
    return 0;
  mHint = gIniCache.GetLocalizedString(u"KilledByCaptureVolume");
  mIsHintStringInUse = 1;
  mTimeLastHintShown = gGameTime;
  mShouldShowWeaponHintOnNextHit = 0;
  ZFPlayHUDClipFromLabel(common, u"lOpen");
  mPermaStats.mHasDiedFromALockingCapturePoint = 1;
  return 0;
}
