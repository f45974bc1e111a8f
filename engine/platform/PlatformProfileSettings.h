// Profile settings: the player's persistent options and records, typed values addressed by
// small integer identifiers, one map per controller (0 to 3). The set of settings comes from
// engine data (the key sources of ZOProfileSettingManagerKeySource's template); where the values
// live is the platform's choice (ZUPlatformProfileSettingsManager's LoadSettings/SaveSettings).
// A map can also pack its saved settings into a bit-packed blob and read them back.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

// Setting types as the key sources and the blob number them.
enum ESettingType
{
  EST_None = 0,
  EST_Byte = 1,
  EST_Int = 2,
  EST_Bool = 3,
  EST_Float = 4,
  EST_String = 5,
  EST_Bytes = 6,
};

// Bit 0 of a setting's flags: never saved (skipped by every save and by the blob).
constexpr int32 kSettingFlagNotSaved = 0x1;

// One setting definition of the engine data.
#define ZCKEYSOURCE_MEMBERS(X)                               \
  X(Member, int32, mKeyIndex, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)        \
  X(Member, int32, mType, ZREFL_PRIM(Int), 0x0)              \
  X(Member, int32, mFlags, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUString, mDefaultString, ZREFL_PRIM(String), 0x0) \
  X(Member, float, mDefaultFloat, ZREFL_PRIM(Float), 0x0)    \
  X(Member, int32, mDefaultBool, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, int32, mDefaultInt, ZREFL_PRIM(Int), 0x0)

struct ZCKeySource
{
  ZREFL_DECLARE_MEMBERS(ZCKEYSOURCE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCKeySource)
};

// The settings are defined in this class's object template; it has no operations of its own.
#define ZOPROFILESETTINGMANAGERKEYSOURCE_MEMBERS(X) \
  X(Member, ZUArray<ZCKeySource>, mKeySources, ZREFL_RECORD(ZCKeySource), 0x0)

class ZOProfileSettingManagerKeySource : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPROFILESETTINGMANAGERKEYSOURCE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOProfileSettingManagerKeySource)
};

// The template's key sources: the engine's volume settings and those the game module uses.
void ZFSetProfileSettingKeySourceDefaults(ZOObject* ioTemplate);

// The typed settings of one controller.
class ZUSettingMap
{
public:
  struct Entry
  {
    int32 mID = 0;
    int32 mType = EST_None;
    int32 mFlags = 0;
    ZUString mName;
    int32 mValueIndex = 0;
  };

  static constexpr int32 sInvalidSettingKey = -1;

  // The entry's type, 0 when no entry has the identifier.
  int32 GetSettingType(int32 inID) const;

  // True when the entry exists with exactly that type; otherwise the out value is untouched.
  bool GetByte(int32 inID, uint8& outValue) const;
  bool GetInt(int32 inID, int32& outValue) const;
  bool GetBool(int32 inID, int32& outValue) const;
  bool GetFloat(int32 inID, float& outValue) const;
  bool GetString(int32 inID, ZUString& outValue) const;
  bool GetBytes(int32 inID, ZUArray<uint8>& outValue) const;

  bool SetByte(int32 inID, uint8 inValue);
  bool SetInt(int32 inID, int32 inValue);
  bool SetBool(int32 inID, int32 inValue);
  bool SetFloat(int32 inID, float inValue);
  bool SetString(int32 inID, const ZChar* inValue);
  bool SetString(int32 inID, const ZUString& inValue);
  // Stops the program ("inValue.GetLength() < 32768") for a value that long.
  bool SetBytes(int32 inID, const ZUArray<uint8>& inValue);

  // A second setting with an identifier stops the program.
  void RegisterByte(int32 inID, const ZChar* inName, uint8 inDefault, int32 inFlags);
  void RegisterInt(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags);
  void RegisterBool(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags);
  void RegisterFloat(int32 inID, const ZChar* inName, float inDefault, int32 inFlags);
  void RegisterString(int32 inID, const ZChar* inName, const ZChar* inDefault, int32 inFlags);
  void RegisterBytes(int32 inID, const ZChar* inName, const ZUArray<uint8>& inDefault, int32 inFlags);

  // The saved settings as a blob: identifiers up to 69 first, then those from 70, each pass a
  // count and its records. Returns 2.
  int32 SaveToBlob(ZUArray<uint8>& outBlob) const;
  // Reads a blob back into the registered settings. A record of an unknown identifier, or one
  // that runs past the data, shows "Corrupted Profile Settings, ..." and ends the read; the
  // values read before it stay.
  void LoadFromBlob(const uint8* inData, int32 inByteCount);

  const ZUArray<Entry>& GetSettings() const { return mSettings; }
  int32 GetSettingCount() const { return mSettings.GetLength(); }

private:
  const Entry* FindEntry(int32 inID) const;
  // The same, searching from ioHint on (wrapping), which then points after the entry found.
  const Entry* FindEntryFrom(int32 inID, int32& ioHint) const;
  // Bits of the entry's value in a blob.
  int32 ValueBits(const Entry& inEntry) const;
  // Logs and stops the program when the identifier is taken.
  void CheckNotRegistered(int32 inID) const;
  void AddEntry(int32 inID, int32 inType, const ZChar* inName, int32 inFlags, int32 inValueIndex);

  ZUArray<Entry> mSettings;
  ZUArray<uint8> mByteValues;
  ZUArray<int32> mIntValues;
  ZUArray<int32> mBoolValues;
  ZUArray<float> mFloatValues;
  ZUArray<ZUString> mStringValues;
  ZUArray<ZUArray<uint8>> mByteArrayValues;
};

// Holds the four controllers' maps; each platform decides where the values live.
class ZUPlatformProfileSettingsManager
{
public:
  static constexpr int32 kControllerCount = 4;

  ZUPlatformProfileSettingsManager() = default;
  virtual ~ZUPlatformProfileSettingsManager() = default;

  virtual int32 ReservedSettingsQuery() { return 1; }
  // Reads the controller's settings from the platform's store; false when there are none.
  virtual bool LoadSettings(int32 inController) = 0;
  // Writes them; the answer is whether the store took them.
  virtual int32 SaveSettings(int32 inController, int32 inFlag) = 0;
  virtual void ReservedSettingsHook() {}

  // In all four maps, controller 0 first.
  void RegisterByte(int32 inID, const ZChar* inName, uint8 inDefault, int32 inFlags);
  void RegisterInt(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags);
  void RegisterBool(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags);
  void RegisterFloat(int32 inID, const ZChar* inName, float inDefault, int32 inFlags);
  void RegisterString(int32 inID, const ZChar* inName, const ZChar* inDefault, int32 inFlags);

  // The key sources of ZOProfileSettingManagerKeySource's template, once: nothing while
  // controller 0's map holds settings. Loads and saves run it first.
  void RegisterSettingsFromKeySources();
  // The same from a given list (what the template holds).
  void RegisterFromKeySources(const ZUArray<ZCKeySource>& inKeySources);

  // The controller's map (0 to 3).
  ZUSettingMap& GetMap(int32 inController);
  const ZUSettingMap& GetMap(int32 inController) const;

  int32 SaveToBlob(int32 inController, ZUArray<uint8>& outBlob) const
  {
    return GetMap(inController).SaveToBlob(outBlob);
  }
  void LoadFromBlob(int32 inController, const uint8* inData, int32 inByteCount)
  {
    GetMap(inController).LoadFromBlob(inData, inByteCount);
  }

  int32 mReserved = 0;
  ZUSettingMap mMaps[kControllerCount];
};
