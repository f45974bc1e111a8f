// The options menu's answers and key rebinding, shared by the human pilot's brain (a match) and
// the active controller's profile (the front end, where no pilot exists): the same texts, steps
// and profile settings either way.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

struct SkirmishKeymapping;

// The three volume scalers the options show.
struct ZCPilotVolumes
{
  float mSFX;
  float mSPMusic;
  float mMPMusic;
};

// The options' texts by name (the volumes in percent, the resolution, anti-aliasing,
// post-processing, the physics engine, full screen); false for any other name.
bool ZFGetOptionText(const ZUString& inName, const ZCPilotVolumes& inVolumes, ZUString& outText);
// The key an action's text name (mUp, mWeapon …) is bound to; false for any other name.
bool ZFGetKeyMappingText(const SkirmishKeymapping& inKeys, const ZUString& inTextName, ZUString& outText);
// Binds inCode to the action, taking it from the action that held it; Tab, Escape, the console
// key and the pad's codes are refused. An unknown action binds nothing.
void ZFRebindKey(SkirmishKeymapping& ioKeys, int32 inCode, const ZUString& inActionName);
// Frees inCode from the first action holding it (Tab, Escape and the console key never are).
void ZFUnbindKey(SkirmishKeymapping& ioKeys, int32 inCode);
// A mapping of nothing but zeros (never saved) becomes the defaults.
void ZFDefaultEmptyKeymap(SkirmishKeymapping& ioKeys);
// The mapping to (Save) or from (Load, the defaults while none is saved) the controller's
// profile settings.
void ZFSaveKeymap(int32 inController, const SkirmishKeymapping& inKeys);
void ZFLoadKeymap(int32 inController, SkirmishKeymapping& outKeys);

// The named-object registry's answer while no "Player" is registered: "Player.mBrain.<option>"
// from the options controller's profile.
bool ZFGetProfileOptionText(const ZUString& inRoot, const ZChar* inMemberPath, ZUString& outText);
// A key for an action awaiting one: the controller's pilot; while no pilot plays at all, the
// options controller's profile. False (the window keeps waiting) otherwise.
bool ZFBindKeyToPilotOrProfile(int32 inController, int32 inCode, const ZUString& inActionName);
// Routes the registry's and the window's questions above through these.
void ZFInstallProfileOptions();
