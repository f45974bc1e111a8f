/*
 * Answers the options menu's questions as text and edits the nine-slot key mapping kept in a
 * controller's profile. A question comes in through the registry hook, loses its prefix, and is
 * tried as a general option and then as a key name. A key press comes in through the window hook
 * and goes to the local pilot's brain first; with no pilot in play the profile's mapping is
 * loaded, changed and saved. The name tables, the defaults and the profile settings share one slot
 * order, 0 to 8. ZFInstallProfileOptions has to run before either hook leads here.
 */
#include "velmora/pilots/PilotOptions.h"

#include "engine/core/ScoreBoardRouting.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerStatistics.h"

namespace
{
// Rebinding looks actions up by these names, the menu by those in kTextNames. UP and mUp both sit
// at index 2; a change to one table alone would pair a name with another action's key.
const ZChar* const kActionNames[9] = {u"WEAPON", u"SPECIAL", u"UP", u"LEFT", u"RIGHT", u"DOWN", u"BOOST", u"EJECT", u"MAP"};
const ZChar* const kTextNames[9] = {u"mWeapon", u"mSpecial", u"mUp", u"mLeft", u"mRight", u"mDown", u"mBoost", u"mEject", u"mMap"};

// Tab, Escape and the console key keep their own jobs.
bool IsReservedKey(int32 inCode)
{
  return inCode == 9 || inCode == 27 || inCode == 192;
}
}  // namespace

bool ZFGetOptionText(const ZUString& inName, const ZCPilotVolumes& inVolumes, ZUString& outText)
{
  const struct
  {
    const ZChar* mName;
    float mScaler;
  } volumes[] = {{u"mSPMusicVolumePercent", inVolumes.mSPMusic},
                 {u"mMPMusicVolumePercent", inVolumes.mMPMusic},
                 {u"mSFXVolumePercent", inVolumes.mSFX}};
  for (const auto& volume : volumes)
  {
    if (inName == ZUString(volume.mName))
    {
      // The cast drops the fraction instead of rounding: a scaler of 0.5 gives "50", and 0.756
      // gives "75".
      outText = ZUString::Format(u"%d", static_cast<int32>(volume.mScaler * 100.0f));
      return true;
    }
  }
  if (inName == ZUString(u"mPCRez"))
  {
    // The main window's own size wins; the global screen size stands in while there is no window
    // manager or no main window.
    ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
    const int32 width = window ? static_cast<int32>(window->mWidth) : gScreenWidth;
    const int32 height = window ? static_cast<int32>(window->mHeight) : gScreenHeight;
    outText = ZUString::Format(u"%d x %d", width, height);
    return true;
  }
  if (inName == ZUString(u"mPCAntiAlias"))
  {
    static const ZChar* const kLevels[5] = {u"None", u"2x", u"4x", u"8x", u"16x"};
    // gMSAALevel is an index, not a sample count: 3 gives "8x". The range check keeps a level
    // outside 0 to 4 from reading past the table.
    outText = gIniCache.GetLocalizedString(gMSAALevel >= 0 && gMSAALevel <= 4 ? kLevels[gMSAALevel] : u"INVALID");
    return true;
  }
  const struct
  {
    const ZChar* mName;
    // Without a gZarnith object post-processing reads as off, and the null test keeps the flag
    // from being read through a null pointer.
    bool mOn;
  } switches[] = {{u"mPostProcess", gZarnith && gZarnith->mUsePostProcessing != 0},
                  {u"mPCPhysX", gUseExternalPhysicsEngine != 0},
                  {u"mPCFullScreen", gFullscreen != 0}};
  for (const auto& option : switches)
  {
    if (inName == ZUString(option.mName))
    {
      outText = gIniCache.GetLocalizedString(option.mOn ? u"On" : u"Off");
      return true;
    }
  }
  return false;
}

bool ZFGetKeyMappingText(const SkirmishKeymapping& inKeys, const ZUString& inTextName, ZUString& outText)
{
  for (int32 i = 0; i < 9; ++i)
  {
    if (inTextName == ZUString(kTextNames[i]))
    {
      const int32 code = inKeys.At(i);
      switch (code)
      {
        case 2001: outText = u"[LeftMB]"; break;
        case 2002: outText = u"[RightMB]"; break;
        case 2003: outText = u"[MiddleMB]"; break;
        case 32: outText = u"[Space]"; break;
        case 16: outText = u"[Shift]"; break;
        default:
        {
          // Codes 33 to 126 show as their own character, so 65 gives "A". Others, including the 0
          // of an unbound action, give "?".
          const ZChar one[2] = {static_cast<ZChar>(code >= 33 && code <= 126 ? code : u'?'), 0};
          outText = ZUString(one);
          break;
        }
      }
      return true;
    }
  }
  return false;
}

void ZFRebindKey(SkirmishKeymapping& ioKeys, int32 inCode, const ZUString& inActionName)
{
  if (IsReservedKey(inCode) || (inCode >= 1000 && inCode <= 1029))
    return;
  // Freeing the key before storing it keeps one key from driving two actions. Moving 87 from LEFT
  // to UP leaves LEFT at 0 and overwrites UP's former key.
  ZFUnbindKey(ioKeys, inCode);
  for (int32 i = 0; i < 9; ++i)
  {
    if (inActionName == ZUString(kActionNames[i]))
    {
      ioKeys.At(i) = inCode;
      return;
    }
  }
}

void ZFUnbindKey(SkirmishKeymapping& ioKeys, int32 inCode)
{
  if (IsReservedKey(inCode))
    return;
  for (int32 i = 0; i < 9; ++i)
  {
    if (ioKeys.At(i) == inCode)
    {
      ioKeys.At(i) = 0;
      return;
    }
  }
}

void ZFDefaultEmptyKeymap(SkirmishKeymapping& ioKeys)
{
  // One bound slot is enough to keep the mapping, so actions the player left unbound stay at 0.
  for (int32 i = 0; i < 9; ++i)
    if (ioKeys.At(i) != 0)
      return;
  for (int32 i = 0; i < 9; ++i)
    ioKeys.At(i) = kDefaultKeymap[i];
}

void ZFSaveKeymap(int32 inController, const SkirmishKeymapping& inKeys)
{
  // Unbound slots are written as 0 too, so a key that was taken away does not come back from an
  // older saved value.
  for (int32 i = 0; i < 9; ++i)
    SetProfileSettingInt(inController, kKeymapSettings[i], inKeys.At(i));
}

void ZFLoadKeymap(int32 inController, SkirmishKeymapping& outKeys)
{
  outKeys = SkirmishKeymapping();
  for (int32 i = 0; i < 9; ++i)
  {
    int32 code = 0;
    // A setting that cannot be read leaves its slot as the fresh mapping had it. The defaults are
    // considered only after all nine reads.
    if (GetProfileSettingInt(inController, kKeymapSettings[i], code))
      outKeys.At(i) = code;
  }
  ZFDefaultEmptyKeymap(outKeys);
}

bool ZFGetProfileOptionText(const ZUString& inRoot, const ZChar* inMemberPath, ZUString& outText)
{
  static const ZChar kBrain[] = u"mBrain.";
  const int32 brainLength = ZFStrLen(kBrain);
  // The prefix must match before the pointer is moved past it: "mBrain.mUp" becomes "mUp".
  if (!(inRoot == ZUString(u"Player")) || !inMemberPath || ZFStrNCmp(inMemberPath, kBrain, brainLength) != 0)
    return false;
  const int32 controller = ZFGetOptionsController();
  if (controller < 0)
    return false;
  const ZUString name(inMemberPath + brainLength);
  // The initialisers follow the field order of ZCPilotVolumes, effects first, then single-player
  // and multiplayer music. All are floats, so a swap would compile unnoticed.
  const ZCPilotVolumes volumes = {ZFGetProfileVolume(controller, kSettingSFXVolume),
                                  ZFGetProfileVolume(controller, kSettingSPMusicVolume),
                                  ZFGetProfileVolume(controller, kSettingMPMusicVolume)};
  if (ZFGetOptionText(name, volumes, outText))
    return true;
  SkirmishKeymapping keys;
  ZFLoadKeymap(controller, keys);
  return ZFGetKeyMappingText(keys, name, outText);
}

bool ZFBindKeyToPilotOrProfile(int32 inController, int32 inCode, const ZUString& inActionName)
{
  if (ZFBindKeyToLocalBrain(inController, inCode, inActionName))
    return true;
  // Another controller's pilot plays: this press is not an options change.
  if (gUniverse && gUniverse->GetFirstLocalPlayerAvatar())
    return false;
  // The profile changed is the options controller's, which need not be the inController that
  // pressed the key.
  const int32 controller = ZFGetOptionsController();
  if (controller < 0)
    return false;
  SkirmishKeymapping keys;
  ZFLoadKeymap(controller, keys);
  ZFRebindKey(keys, inCode, inActionName);
  ZFSaveKeymap(controller, keys);
  return true;
}

void ZFInstallProfileOptions()
{
  gNamedObjectRegistry.mUnregisteredRootText = ZFGetProfileOptionText;
  gWindowInputHooks.mBindKeyToAction = ZFBindKeyToPilotOrProfile;
}
