// A local pilot's lifetime statistics: where each counter of the record lives among the
// profile's numbered settings, loading and saving them, the texts the UI reads by name, and the
// counting done at captures and at the end of a ship's life or of a game (the brain's side is
// in PlayerStatistics.cpp too).
#pragma once

#include <functional>

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

struct PerProfileStats;
class ZOAvatar;
class SkirmishLocalHumanBrain;

// One stored field: its setting id and where it sits in the record. Floats go through the
// profile's float setting, everything else (signed or not) through its integer setting.
struct ZCStatSetting
{
  int32 mId;
  uint32 mOffset;
  bool mIsFloat;
  // False for the key mapping: read with the statistics, written by the brain's key save.
  bool mSaved;
};

// Every stored field, the saved ones in the order they are written, then the key mapping.
const ZCStatSetting* ZFGetStatSettings(int32& outCount);
// The field a setting id holds, or null for an id the statistics do not use.
void* ZFGetStatSettingField(PerProfileStats& inRecord, int32 inId);
// The setting id of a field of the record, or -1 for a field that is never stored.
int32 ZFGetStatSettingId(const PerProfileStats& inRecord, const void* inField);

// The stored fields, in save order, handed to a writer (SaveStats sends them to the profile).
struct ZCStatWriter
{
  std::function<void(int32 inId, int32 inValue)> mInt;
  std::function<void(int32 inId, float inValue)> mFloat;
};
void ZFWriteStats(const PerProfileStats& inRecord, const ZCStatWriter& inWriter);

// The controller's integer setting (0 to 3; false without a profile or for a missing id).
bool GetProfileSettingInt(int32 inController, int32 inId, int32& outValue);
bool SetProfileSettingInt(int32 inController, int32 inId, int32 inValue);

// The local human brain behind an avatar, or null.
SkirmishLocalHumanBrain* ZFGetLocalHumanBrainOf(ZOAvatar* inAvatar);
// The avatar's mPointsCaptured when it is a skirmish avatar, else 0.
int32 GetPointsCaptured(ZOAvatar* inAvatar);
