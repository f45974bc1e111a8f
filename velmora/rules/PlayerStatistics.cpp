// A local pilot's lifetime statistics: the setting-id table, loading and saving, the texts of
// the UI's "Stats" names, and the brain's counting at captures and at the ends of lives and games.
#include "velmora/rules/PlayerStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// Keeps a pilot's lifetime counters in one record and moves them to and from a profile's numbered
// settings. A table built once from a sample record pairs setting ids with byte offsets, and
// loading, saving and id lookups walk that table. A second pair of tables, generated from the
// member lists, finds fields by name for the UI texts. The local human brain feeds the record:
// ship counters are folded in first, then the game's totals, and only then is the record written
// to the settings and saved, so that order must hold.
constexpr int32 kShipKinds = 6;
// The slot of escape pods in mKillsOf and mDeathsBy; it matches the position of "EscapePod" in
// kKindWords.
constexpr int32 kEscapePodIndex = 3;

// Offsets are taken from a live record so that nothing depends on the layout rules of offsetof.
const PerProfileStats& Probe()
{
  static const PerProfileStats sProbe;
  return sProbe;
}

// inField must point into the Probe() record, since the offset is a plain distance from its start;
// a field of another record would give a meaningless number.
uint32 OffsetOf(const void* inField)
{
  return static_cast<uint32>(static_cast<const char*>(inField) - reinterpret_cast<const char*>(&Probe()));
}

// The rows' order is the order of saving, and the ids run from 1 to 135 with 67 to 69 unused. The
// escape pod kind (3) gets no block, so the counters in its own record are not stored.
std::vector<ZCStatSetting> BuildStatSettings()
{
  const PerProfileStats& r = Probe();
  std::vector<ZCStatSetting> table;
  // By default a row is an integer that is saved; floats and the key mapping pass their own flags.
  auto add = [&table](int32 inId, const void* inField, bool inIsFloat = false, bool inSaved = true) {
    table.push_back({inId, OffsetOf(inField), inIsFloat, inSaved});
  };
  // A kind's block of 14 after its base.
  auto block = [&](int32 inKind, int32 inBase) {
    // Ids are inBase + 1 to inBase + 14, so block(1, 14) fills 15 to 28. Slots 4 and 5 of the two
    // arrays get their ids from pairs() instead, and mDeathsBy[3] has none.
    const PerShipStats& s = r.mPerShipStats[inKind];
    add(inBase + 1, &s.mDeathsBy[0]);
    add(inBase + 2, &s.mDeathsBy[1]);
    add(inBase + 3, &s.mDeathsBy[2]);
    add(inBase + 4, &s.mSecondsIn);
    add(inBase + 5, &s.mKillsOf[0]);
    add(inBase + 6, &s.mKillsOf[1]);
    add(inBase + 7, &s.mKillsOf[2]);
    add(inBase + 8, &s.mKillsOf[3]);
    add(inBase + 9, &s.mShotsFired);
    add(inBase + 10, &s.mTurretsDestroyed);
    add(inBase + 11, &s.mCommonPickupsCollected);
    add(inBase + 12, &s.mCapturePointsCaptured);
    add(inBase + 13, &s.mKMTravelled);
    add(inBase + 14, &s.mWormholesEntered);
  };
  // (mDeathsBy, mKillsOf) of one victim/killer kind for the kinds 0, 1, 2, 4, 5.
  auto pairs = [&](int32 inFirstId, int32 inOtherKind) {
    // Two ids per kind, deaths first: pairs(70, 4) gives 70 to kind 0's mDeathsBy[4], 71 to its
    // mKillsOf[4], and ends with 79 for kind 5's mKillsOf[4].
    int32 id = inFirstId;
    for (int32 kind : {0, 1, 2, 4, 5})
    {
      add(id++, &r.mPerShipStats[kind].mDeathsBy[inOtherKind]);
      add(id++, &r.mPerShipStats[kind].mKillsOf[inOtherKind]);
    }
  };

  block(0, 0);
  block(1, 14);
  block(2, 28);
  // The position here decides the id: the 18 entries take 43 to 60. Inserting or reordering one
  // shifts the ids after it, and existing profiles would then load into the wrong counters.
  const ZPUInt* counters[] = {&r.mDeathsByBot,          &r.mKillsOfBot,         &r.mAstralBlastCount,
                              &r.mQuantumTorpeodCount,  &r.mWingmanCount,       &r.mCloakCount,
                              &r.mInvincibilityCount,   &r.mCoopGameCount,      &r.mConquestCount,
                              &r.mDeathmatchCount,      &r.mAssaultCount,       &r.mConquestWins,
                              &r.mDeathmatchWins,       &r.mAssaultWins,        &r.mLongestKillStreakInMP,
                              &r.mMostKillsInMatch,     &r.mMostDeathsInMatch,  &r.mMostCapturesInMatch};
  int32 id = 43;
  for (const ZPUInt* counter : counters)
    add(id++, counter);
  // These three are floats, and the flag sends them through the float setting; without it their
  // bits would be stored as an integer.
  add(61, &r.mFastestAssaultCompletionSeconds, true);
  add(62, &r.mSecondsWithoutDyingInMP, true);
  add(63, &r.mLongestTimeInCoop, true);
  add(64, &r.mConquestCaptures);
  add(65, &r.mDeathmatchKills);
  add(66, &r.mEscapePodRespawnStreak);
  // 103 stands alone just below kind 5's block, whose base is 103 and whose first id is therefore
  // 104.
  add(103, &r.mHasDiedFromALockingCapturePoint);
  add(134, &r.mHasSupportShipEverHealedUs);
  add(135, &r.mHasEverPickedUpAScorePickup);
  pairs(70, 4);
  block(4, 79);
  pairs(118, 5);
  block(5, 103);
  add(128, &r.mPerShipStats[0].mSurvivalScore);
  add(129, &r.mPerShipStats[1].mSurvivalScore);
  add(130, &r.mPerShipStats[2].mSurvivalScore);
  add(131, &r.mPerShipStats[5].mSurvivalScore);
  add(132, &r.mRecentSurvivalScore);
  add(133, &r.mRecentSurvivalShipIndex);
  // The key mapping's codes, in the ids' order.
  static const int32 kKeymapEntries[9] = {2, 3, 4, 5, 0, 1, 6, 7, 8};
  // Treats the key mapping as a run of integers: id 94 reads element 2, id 98 element 0 and id 102
  // element 8. The last argument keeps the rows out of ZFWriteStats, while LoadStats still fills
  // them.
  for (int32 i = 0; i < 9; ++i)
    add(94 + i, reinterpret_cast<const ZPInt*>(&r.mKeymap) + kKeymapEntries[i], false, false);
  return table;
}

const std::vector<ZCStatSetting>& StatSettings()
{
  // Built on the first call and not changed afterwards, so pointers into it stay valid for callers
  // of ZFGetStatSettings.
  static const std::vector<ZCStatSetting> sTable = BuildStatSettings();
  return sTable;
}

// A save registers the settings first (the first load does it; a save may come first); a read
// only finds what the profile holds.
ZUSettingMap* SettingsOf(int32 inController, bool inForWriting)
{
  // A missing manager or an index outside the controllers gives null, which callers take as "no
  // profile" and do nothing.
  if (!gProfileManager || inController < 0 || inController >= ZUPlatformProfileSettingsManager::kControllerCount)
    return nullptr;
  ZUPlatformProfileSettingsManager* settings = gProfileManager->GetSettingsManager();
  if (!settings)
    return nullptr;
  if (inForWriting)
    settings->RegisterSettingsFromKeySources();
  return &settings->GetMap(inController);
}

bool IsExactly(ZOObject* inObject, ZOClass* inClass)
{
  // Compares the class itself rather than asking IsOfClass, so an object of a derived class does
  // not match.
  return inObject && inClass && inObject->mClass == inClass;
}

// The kind a ship flies as, or -1 outside the six.
int32 KindOf(SkirmishShip* inShip)
{
  const int32 kind = inShip ? inShip->GetShipType() : -1;
  return kind >= 0 && kind < kShipKinds ? kind : -1;
}

// Seconds and distances that are negative or not numbers add nothing (they would wrap).
uint32 WholeNonNegative(float inValue)
{
  // Values from 0 up to 1 would truncate to 0 anyway, so one test covers them together with the
  // negatives. 95.7 becomes 95.
  if (!std::isfinite(inValue) || inValue < 1.0f)
    return 0;
  // Converting a float beyond the range of uint32 is undefined, so large values stop at the
  // maximum.
  if (inValue >= 4294967295.0f)
    return 0xFFFFFFFFu;
  return static_cast<uint32>(inValue);
}

// ---- Text lookup ----

enum EStatType
{
  EST_UInt,
  EST_SInt,
  EST_Real,
  // Marks a type with no text form; FindMember passes over such members, so their names count as
  // unknown.
  EST_Other
};

// One row of the name lookup: the offset is from the start of the record the member belongs to,
// and mCount is 1 for a plain field or the number of elements for an array.
struct StatMember
{
  const char16_t* mName;
  uint32 mOffset;
  int32 mCount;
  EStatType mType;
};

template <class T>
constexpr EStatType TypeOf()
{
  if constexpr (std::is_same_v<T, ZPUInt>)
    return EST_UInt;
  else if constexpr (std::is_same_v<T, ZPInt>)
    return EST_SInt;
  else if constexpr (std::is_same_v<T, ZPFloat>)
    return EST_Real;
  else
    return EST_Other;
}

template <class Record, class Field>
StatMember MakeMember(const char16_t* inName, const Record& inBase, const Field& inField)
{
  using Element = std::remove_all_extents_t<Field>;
  // Taking the field by reference keeps its array type, so the count comes from the sizes: six
  // elements of four bytes give 24 / 4 = 6.
  const uint32 offset =
      static_cast<uint32>(reinterpret_cast<const char*>(&inField) - reinterpret_cast<const char*>(&inBase));
  return {inName, offset, static_cast<int32>(sizeof(Field) / sizeof(Element)), TypeOf<Element>()};
}

// Expands one row of a member list into a MakeMember call, with the name serving both as text and
// as field. It expects a record called sBase in scope, and a member added to the list becomes
// readable by name without further work.
#define ZSTAT_MEMBER_ROW(Kind, Type, Name, Refl, Flags) MakeMember(u"" #Name, sBase, sBase.Name),

const std::vector<StatMember>& ShipMembers()
{
  // Must come before sMembers, whose initializer measures offsets inside this record.
  static const PerShipStats sBase;
  static const std::vector<StatMember> sMembers = {PERSHIPSTATS_MEMBERS(ZSTAT_MEMBER_ROW)};
  return sMembers;
}

const std::vector<StatMember>& ProfileMembers()
{
  static const PerProfileStats sBase;
  static const std::vector<StatMember> sMembers = {PERPROFILESTATS_MEMBERS(ZSTAT_MEMBER_ROW)};
  return sMembers;
}

#undef ZSTAT_MEMBER_ROW

const StatMember* FindMember(const std::vector<StatMember>& inMembers, const std::u16string& inName)
{
  for (const StatMember& member : inMembers)
    if (inName == member.mName && member.mType != EST_Other)
      return &member;
  return nullptr;
}

// The member name and kind index a name without a dot stands for.
void ResolveStatName(const std::u16string& inName, std::u16string& outMember, int32& outKind)
{
  // The marker may sit anywhere in the name: "mKillsOfFighter" becomes member mKillsOf with kind
  // 1. Other names stay whole.
  if (inName.find(u"mKillsOf") != std::u16string::npos)
    outMember = u"mKillsOf";
  else if (inName.find(u"mDeathsBy") != std::u16string::npos)
    outMember = u"mDeathsBy";
  else
    outMember = inName;
  static const char16_t* const kKindWords[kShipKinds] = {u"Bomber", u"Fighter", u"Flagship",
                                                         u"EscapePod", u"Support", u"Corvette"};
  outKind = 0;
  // The first kind word found decides, and a name without one keeps kind 0. A plain field such as
  // mEscapePodRespawnStreak also yields a kind, which does no harm because ElementOf ignores it
  // for single values.
  for (int32 kind = 0; kind < kShipKinds; ++kind)
  {
    if (inName.find(kKindWords[kind]) != std::u16string::npos)
    {
      outKind = kind;
      return;
    }
  }
}

const void* ElementOf(const void* inBase, const StatMember& inMember, int32 inKind)
{
  // The kind selects an element only in an array member; it must be below mCount, as nothing here
  // checks it.
  const int32 index = inMember.mCount > 1 ? inKind : 0;
  const uint32 size = inMember.mType == EST_Real ? sizeof(ZPFloat) : sizeof(ZPUInt);
  return static_cast<const char*>(inBase) + inMember.mOffset + size * static_cast<uint32>(index);
}

ZUString ValueText(const void* inValue, EStatType inType)
{
  switch (inType)
  {
  case EST_UInt:
    return ZUString::Format(u"%u", *static_cast<const ZPUInt*>(inValue));
  case EST_SInt:
    return ZUString::Format(u"%d", *static_cast<const ZPInt*>(inValue));
  case EST_Real:
    return ZUString::Format(u"%f", static_cast<double>(*static_cast<const ZPFloat*>(inValue)));
  default:
    return ZUString();
  }
}
} // namespace

// ---- The id table ----

const ZCStatSetting* ZFGetStatSettings(int32& outCount)
{
  const std::vector<ZCStatSetting>& table = StatSettings();
  outCount = static_cast<int32>(table.size());
  return table.data();
}

void* ZFGetStatSettingField(PerProfileStats& inRecord, int32 inId)
{
  // The caller gets an untyped pointer and has to pick float or integer by the row's mIsFloat.
  for (const ZCStatSetting& setting : StatSettings())
    if (setting.mId == inId)
      return reinterpret_cast<char*>(&inRecord) + setting.mOffset;
  return nullptr;
}

int32 ZFGetStatSettingId(const PerProfileStats& inRecord, const void* inField)
{
  const char* field = static_cast<const char*>(inField);
  const char* base = reinterpret_cast<const char*>(&inRecord);
  // Pointers outside the record are turned away before the subtraction, whose result would
  // otherwise be cut to 32 bits and could match a row by chance.
  if (field < base || field >= base + sizeof(PerProfileStats))
    return -1;
  for (const ZCStatSetting& setting : StatSettings())
    if (setting.mOffset == static_cast<uint32>(field - base))
      return setting.mId;
  return -1;
}

void ZFWriteStats(const PerProfileStats& inRecord, const ZCStatWriter& inWriter)
{
  const char* base = reinterpret_cast<const char*>(&inRecord);
  // Fields are copied as raw bytes, so an unsigned counter keeps its bits on the way: 4294967295
  // is handed over as -1, and LoadStats copies it back to the same counter.
  for (const ZCStatSetting& setting : StatSettings())
  {
    if (!setting.mSaved)
      continue;
    if (setting.mIsFloat)
    {
      float value;
      std::memcpy(&value, base + setting.mOffset, sizeof(value));
      inWriter.mFloat(setting.mId, value);
    }
    else
    {
      int32 value;
      std::memcpy(&value, base + setting.mOffset, sizeof(value));
      inWriter.mInt(setting.mId, value);
    }
  }
}

bool GetProfileSettingInt(int32 inController, int32 inId, int32& outValue)
{
  ZUSettingMap* map = SettingsOf(inController, false);
  return map && map->GetInt(inId, outValue);
}

bool SetProfileSettingInt(int32 inController, int32 inId, int32 inValue)
{
  ZUSettingMap* map = SettingsOf(inController, true);
  return map && map->SetInt(inId, inValue);
}

// ---- The record ----

void PerProfileStats::SaveStats(int32 inController) const
{
  // Fills the controller's setting map only; SaveStatsToProfile asks the manager to save it
  // afterwards.
  ZUSettingMap* map = SettingsOf(inController, true);
  if (!map)
    return;
  ZCStatWriter writer;
  writer.mInt = [inController](int32 inId, int32 inValue) { SetProfileSettingInt(inController, inId, inValue); };
  writer.mFloat = [map](int32 inId, float inValue) { map->SetFloat(inId, inValue); };
  ZFWriteStats(*this, writer);
}

void PerProfileStats::LoadStats(int32 inController)
{
  ZUSettingMap* map = SettingsOf(inController, false);
  if (!map)
    return;
  char* base = reinterpret_cast<char*>(this);
  // Walks the key mapping rows too. An id the profile does not hold leaves its field as it was, so
  // the record should carry its defaults before loading.
  for (const ZCStatSetting& setting : StatSettings())
  {
    if (setting.mIsFloat)
    {
      float value = 0.0f;
      // A non-finite value from the store would poison every later comparison.
      if (map->GetFloat(setting.mId, value) && std::isfinite(value))
        std::memcpy(base + setting.mOffset, &value, sizeof(value));
    }
    else
    {
      int32 value = 0;
      if (GetProfileSettingInt(inController, setting.mId, value))
        std::memcpy(base + setting.mOffset, &value, sizeof(value));
    }
  }
}

// Reads two forms of name. "mKillsOfFighter" adds up mKillsOf[1] over the ship records, while
// "Bomber.mKillsOfFighter" reads that element from the Bomber record alone. Unknown names return
// false and leave outText untouched.
bool PerProfileStats::GetStatText(const ZUString& inName, ZUString& outText) const
{
  // A string cannot be built from a null pointer, so a null name is treated as an empty one.
  const std::u16string name = inName.GetCString() ? std::u16string(inName.GetCString()) : std::u16string();
  const size_t dot = name.find(u'.');
  std::u16string member;
  int32 kind = 0;
  if (dot == std::u16string::npos)
  {
    ResolveStatName(name, member, kind);
    // Ship members are tried before the profile's own, so a name present in both lists would give
    // the sum over ships.
    if (const StatMember* shipMember = FindMember(ShipMembers(), member))
    {
      uint32 sum = 0;
      for (const PerShipStats& ship : mPerShipStats)
        sum += *static_cast<const ZPUInt*>(ElementOf(&ship, *shipMember, kind));
      outText = ZUString::Format(u"%d", static_cast<int32>(sum));
      return true;
    }
    // Looks up the full name, not the shortened member that ResolveStatName produced for the ship
    // arrays.
    if (const StatMember* profileMember = FindMember(ProfileMembers(), name))
    {
      outText = ValueText(ElementOf(this, *profileMember, kind), profileMember->mType);
      return true;
    }
    // Not a stored field: the sum of three modes' counts, with mCoopGameCount left out.
    if (name == u"mGameCount")
    {
      outText = ZUString::Format(u"%d", static_cast<int32>(mConquestCount + mDeathmatchCount + mAssaultCount));
      return true;
    }
    return false;
  }

  // The part before the dot picks the record. "Corvette" and "Missile" both lead to kind 5.
  static const struct
  {
    const char16_t* mPrefix;
    int32 mKind;
  } kPrefixes[] = {{u"Bomber", 0},   {u"Fighter", 1},  {u"Flagship", 2}, {u"Support", 4},
                   {u"Corvette", 5}, {u"Missile", 5}, {u"EscapePod", 3}};
  const std::u16string prefix = name.substr(0, dot);
  const std::u16string rest = name.substr(dot + 1);
  int32 recordKind = -1;
  // Needs the whole prefix to match, unlike the search for kind words inside a member name.
  for (const auto& entry : kPrefixes)
    if (prefix == entry.mPrefix)
      recordKind = entry.mKind;
  // A second dot is refused, so "Bomber.mKillsOf.Fighter" has no text.
  if (recordKind < 0 || rest.find(u'.') != std::u16string::npos)
    return false;
  // Here kind is the other ship in the pairing, taken from the part after the dot; recordKind
  // still says whose record is read.
  ResolveStatName(rest, member, kind);
  const StatMember* shipMember = FindMember(ShipMembers(), member);
  if (!shipMember)
    return false;
  outText = ValueText(ElementOf(&mPerShipStats[recordKind], *shipMember, kind), shipMember->mType);
  return true;
}

bool PerProfileStats::HasScoredKillWithEveryShip() const
{
  // Kinds 3 and 4, the escape pod and the support ship, are not asked for. One kill of whatever
  // kind is enough for a ship to pass.
  for (int32 kind : {0, 1, 2, 5})
  {
    bool any = false;
    for (ZPUInt kills : mPerShipStats[kind].mKillsOf)
      any = any || kills != 0;
    if (!any)
      return false;
  }
  return true;
}

int32 PerProfileStats::GetTotalEscapePodKills() const
{
  uint32 total = 0;
  // Includes kills made from kinds whose record has no block in the settings, as far as this
  // record holds them.
  for (const PerShipStats& ship : mPerShipStats)
    total += ship.mKillsOf[kEscapePodIndex];
  return static_cast<int32>(total);
}

// ---- Pickups ----

void SkirmishGambitPowerupEffectGiver::AddToPickupStats(PerProfileStats* ioRecord)
{
  if (!ioRecord || !mEffectToGive)
    return;
  // Exact classes only: an effect derived from one of these two adds to neither counter.
  if (IsExactly(mEffectToGive, CloakPowerupEffect::sClass))
    ioRecord->mCloakCount += 1;
  else if (IsExactly(mEffectToGive, InvulnerabilityPowerupEffect::sClass))
    ioRecord->mInvincibilityCount += 1;
}

void DecoyPowerup::AddToPickupStats(PerProfileStats* ioRecord)
{
  if (ioRecord)
    ioRecord->mWingmanCount += 1;
}

void AstralStormPowerup::AddToPickupStats(PerProfileStats* ioRecord)
{
  if (ioRecord)
    ioRecord->mAstralBlastCount += 1;
}

void FlarionTorpedoPowerup::AddToPickupStats(PerProfileStats* ioRecord)
{
  if (ioRecord)
    ioRecord->mQuantumTorpeodCount += 1;
}

// ---- Avatars and brains ----

SkirmishLocalHumanBrain* ZFGetLocalHumanBrainOf(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mBrain || !SkirmishLocalHumanBrain::sClass)
    return nullptr;
  // mBrain is asked for the object behind it, and the class check has to pass before the cast.
  ZOObject* owner = inAvatar->mBrain->GetInterfaceOwner();
  return owner && owner->IsOfClass(SkirmishLocalHumanBrain::sClass) ? static_cast<SkirmishLocalHumanBrain*>(owner)
                                                                    : nullptr;
}

int32 GetPointsCaptured(ZOAvatar* inAvatar)
{
  return inAvatar && SkirmishAvatar::sClass && inAvatar->IsOfClass(SkirmishAvatar::sClass)
             ? static_cast<SkirmishAvatar*>(inAvatar)->mPointsCaptured
             : 0;
}

void SkirmishLocalHumanBrain::ResetProfileStatistics()
{
  // Written out at once, so the next load reads the reset values instead of the old ones.
  mPermaStats.Reset();
  SaveStatsToProfile();
}

void SkirmishLocalHumanBrain::SaveStatsToProfile()
{
  mPermaStats.SaveStats(mControllerId);
  // The map is filled before the manager saves it. A non-null result also proves that
  // gProfileManager and its settings manager exist, which the next line relies on.
  if (SettingsOf(mControllerId, true))
    gProfileManager->GetSettingsManager()->SaveSettings(mControllerId, 0);
}

// Moves a ship's running counters into the record of its kind and then clears them on the ship, so
// a second call for the same life adds only what came after the first.
void SkirmishLocalHumanBrain::AccumulateShipStats(SkirmishShip* inShip)
{
  const int32 kind = KindOf(inShip);
  if (kind < 0)
    return;
  PerShipStats& record = mPermaStats.mPerShipStats[kind];
  record.mKMTravelled += WholeNonNegative(inShip->mKMTravelled);
  // Time since the spawn or since the last call. A clock that stands before the spawn time counts
  // as 0.
  float lived = gGameTime - inShip->mSpawnTime;
  if (!std::isfinite(lived) || lived < 0.0f)
    lived = 0.0f;
  record.mSecondsIn += WholeNonNegative(lived);
  record.mShotsFired += static_cast<uint32>(inShip->mShotsFired);
  // Keeps the unrounded time: a stretch of 95.7 adds 95 to mSecondsIn but competes here as 95.7.
  mPermaStats.mSecondsWithoutDyingInMP = std::max(mPermaStats.mSecondsWithoutDyingInMP, lived);
  // Without these resets, the call at the game's end would count an already counted stretch again.
  inShip->mKMTravelled = 0.0f;
  inShip->mSpawnTime = gGameTime;
  inShip->mShotsFired = 0;
}

void SkirmishLocalHumanBrain::CountFinishedGame()
{
  if (ZOGameLogic* logic = ZFGetCurrentGameLogic())
  {
    PerProfileStats& stats = mPermaStats;
    // The three records compare this game's totals with the best so far, whatever the mode.
    stats.mMostKillsInMatch = std::max(stats.mMostKillsInMatch, static_cast<ZPUInt>(mTotalKillsInGame));
    stats.mMostDeathsInMatch = std::max(stats.mMostDeathsInMatch, static_cast<ZPUInt>(mTotalDeathsInGame));
    stats.mMostCapturesInMatch = std::max(stats.mMostCapturesInMatch, static_cast<ZPUInt>(mTotalCapsInGame));
    bool won = false;
    if (mAvatar)
    {
      // Either the player's name or the team's faction matching the winner is enough; without an
      // avatar the game counts as not won.
      won = logic->mWinnerName == mAvatar->mPlayerName;
      if (mAvatar->mTeam && mAvatar->mTeam->mFaction == logic->mWinnerFaction)
        won = true;
    }
    // The modes are compared by exact class, and the survival flag is looked at only when none of
    // the three matches.
    if (IsExactly(logic, SkirmishDeathMatchGameLogic::sClass))
    {
      stats.mDeathmatchCount += 1;
      if (won)
        stats.mDeathmatchWins += 1;
    }
    else if (IsExactly(logic, SkirmishCapturePointGameLogic::sClass))
    {
      stats.mConquestCount += 1;
      if (won)
        stats.mConquestWins += 1;
    }
    else if (IsExactly(logic, SkirmishAssaultGameLogic::sClass))
    {
      // An assault game counts only while the round number is 0; other rounds change neither the
      // count nor the best time.
      if (gUniverse && gUniverse->mAssaultRoundNumber == 0)
      {
        stats.mAssaultCount += 1;
        if (won)
        {
          stats.mAssaultWins += 1;
          // 0 stands for "no time yet", and a plain minimum would stay at 0 for good. A first win
          // at 540 is stored, a later 600 leaves it, and 480 replaces it.
          stats.mFastestAssaultCompletionSeconds = stats.mFastestAssaultCompletionSeconds == 0.0f
                                                       ? logic->mGameTime
                                                       : std::min(stats.mFastestAssaultCompletionSeconds, logic->mGameTime);
        }
      }
    }
    else if (logic->mInSurvivalMode)
    {
      stats.mCoopGameCount += 1;
      stats.mLongestTimeInCoop = std::max(stats.mLongestTimeInCoop, logic->mGameTime);
    }
  }
  // Stands outside the check for a game logic and needs at least 15 kills without a death.
  if (mTotalDeathsInGame == 0 && mTotalKillsInGame >= 15)
    UnlockAchievement(9);
}

void SkirmishLocalHumanBrain::CountCapture()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // Captures count only in stage 1 and before the ending sequence, and only with an avatar to
  // credit.
  if (!logic || logic->mIsInEndingSequence || logic->mGameStage != 1 || !mAvatar)
    return;
  ZEEntity* entity = mAvatar->mMainEntity;
  // An escape pod is a SkirmishShip too, so it has to be excluded by a check of its own.
  if (!entity || !SkirmishShip::sClass || !entity->IsOfClass(SkirmishShip::sClass) ||
      (EscapePod::sClass && entity->IsOfClass(EscapePod::sClass)))
    return;
  SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
  const int32 kind = KindOf(ship);
  if (kind >= 0)
    mPermaStats.mPerShipStats[kind].mCapturePointsCaptured += 1;
  // Raised even when the ship's kind is outside the six; only the per-ship counter depends on the
  // kind.
  mTotalCapsInGame += 1;

  const bool assault = IsExactly(logic, SkirmishAssaultGameLogic::sClass);
  if (IsExactly(logic, SkirmishCapturePointGameLogic::sClass))
  {
    // Comparing before and after unlocks at the crossing: going from 24 to 25 does, going from 25
    // to 26 does not.
    const int32 before = mPermaStats.mConquestCaptures;
    mPermaStats.mConquestCaptures += 1;
    if (before < 25 && mPermaStats.mConquestCaptures >= 25)
      UnlockAchievement(3);
  }
  else if (assault && mTotalCapsInGame - 1 < 4 && mTotalCapsInGame >= 4)
  {
    // Reached when the capture total of this game goes from 3 to 4 in an assault.
    UnlockAchievement(6);
  }

  // Walk copies: unlocking may reach the platform, which must not see the lists change under it.
  const ZUArray<ZEEntity*> touching = ship->mCollidingEntities;
  for (ZEEntity* touched : touching)
  {
    if (!IsExactly(touched, ZECaptureVolume::sClass))
      continue;
    ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(touched);
    // Outside assault, and only for an avatar whose mShotOrDied is still unset.
    if (!mAvatar->mShotOrDied && !assault)
    {
      // The first two points are added at whichever volume is touched; from the third on, the
      // volume must be one that only the avatar's faction can capture.
      if (mAvatar->mPacifistCapturePoints < 2 || volume->mOnlyFactionThatCanCapture == mAvatar->mFaction)
      {
        mAvatar->mPacifistCapturePoints += 1;
        if (mAvatar->mPacifistCapturePoints == 3)
          UnlockAchievement(10);
      }
    }
    const ZUArray<ZEEntity*> inside = volume->mCollidingEntities;
    for (ZEEntity* other : inside)
    {
      if (!other || other == ship || !other->IsOfClass(SkirmishShip::sClass))
        continue;
      ZOAvatar* otherAvatar = other->mAvatar;
      // Looks for another ship in the volume that flies under the same player name but takes no
      // player slot.
      if (otherAvatar && !otherAvatar->mDoesConsumePlayerSlot && otherAvatar->mPlayerName == mAvatar->mPlayerName)
        UnlockAchievement(5);
    }
  }
}

void SkirmishLocalHumanBrain::OnGameEnded()
{
  // The ship still flying is folded in first, so that the save below includes its last stretch.
  if (mAvatar && mAvatar->mMainEntity)
  {
    ZEEntity* entity = mAvatar->mMainEntity;
    if (SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass))
      AccumulateShipStats(static_cast<SkirmishShip*>(entity));
  }
  // Has to precede the save, which writes the totals and wins counted here.
  CountFinishedGame();
  SaveStatsToProfile();
  // The base removes the HUD, and with it the minimap's element.
  mMiniMap.Shutdown();
  ZOLocalBrain::OnGameEnded();
  // The match is over: its ship selection leaves with the HUD, so the end's screen is the one
  // on top, and none opens later.
  CloseShipSelect();
}
