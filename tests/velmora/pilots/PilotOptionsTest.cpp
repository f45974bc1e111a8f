// The options menu without a pilot (the front end): its texts come from the active controller's
// profile exactly as the pilot's brain gives them from the same settings, and a key for a key
// button rebinds in that profile as the pilot would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ScoreBoardRouting.h"
#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/LocalBrain.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/pilots/PilotOptions.h"

namespace
{
class PilotOptionsTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFInstallProfileOptions();
  }

  void TearDown() override
  {
    gNamedObjectRegistry.mUnregisteredRootText = nullptr;
    gNamedObjectRegistry.Register(u"Player", nullptr);
    gWindowInputHooks = kDefaultWindowInputHooks;
    gZarnith->mActionForWhichAwaitingKey = ZUString();
    ZTPilotTest::TearDown();
  }

  ZUSettingMap& Profile() { return gProfileManager->GetSettingsManager()->GetMap(0); }

  static std::u16string Text(const ZChar* inPath)
  {
    ZUString text;
    gNamedObjectRegistry.GetValueAsString(inPath, text);
    return text.GetCString() ? std::u16string(text.GetCString()) : std::u16string();
  }

  // The front end: no local player and no "Player" registered.
  void LeaveNoPilot()
  {
    mUniverse->mLocalPlayerAvatars[0] = nullptr;
    gNamedObjectRegistry.Register(u"Player", nullptr);
  }

  std::vector<int32> SavedKeys()
  {
    std::vector<int32> codes;
    for (int32 setting : kKeymapSettings)
    {
      int32 value = -1;
      codes.push_back(Profile().GetInt(setting, value) ? value : -1);
    }
    return codes;
  }
};

TEST_F(PilotOptionsTest, WithoutAPilotTheTextsAreThePilotsFromTheProfile)
{
  gProfileManager->EnsureSettingsLoaded(0);
  Profile().SetFloat(kSettingSPMusicVolume, 0.3f);
  Profile().SetFloat(kSettingSFXVolume, 0.5f);
  SkirmishKeymapping keys;
  ZFDefaultEmptyKeymap(keys);
  keys.mUp = 73;
  ZFSaveKeymap(0, keys);

  const struct
  {
    const ZChar* path;
    std::u16string text;  // empty: whatever the pilot shows
  } cases[] = {
      {u"Player.mBrain.mSPMusicVolumePercent", u"30"},
      {u"Player.mBrain.mSFXVolumePercent", u"50"},
      {u"Player.mBrain.mMPMusicVolumePercent", u"100"},
      {u"Player.mBrain.mUp", u"I"},
      {u"Player.mBrain.mWeapon", u"[LeftMB]"},
      {u"Player.mBrain.mBoost", u"[Shift]"},
      {u"Player.mBrain.mPCAntiAlias", u""},
      {u"Player.mBrain.mPCPhysX", u""},
      {u"Player.mBrain.mPCRez", u""},
  };
  mBrain->LoadProfileSettings();
  gNamedObjectRegistry.Register(u"Player", mAvatar);
  std::vector<std::u16string> pilot;
  for (const auto& c : cases)
    pilot.push_back(Text(c.path));

  LeaveNoPilot();
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    SCOPED_TRACE(
        std::string(cases[i].path, cases[i].path + std::char_traits<char16_t>::length(cases[i].path)));
    EXPECT_FALSE(pilot[i].empty());
    EXPECT_EQ(Text(cases[i].path), pilot[i]);
    if (!cases[i].text.empty())
    {
      EXPECT_EQ(pilot[i], cases[i].text);
    }
  }

  // What is not an option stays the path, as for any root nobody registered.
  for (const ZChar* path : {u"Player.mBrain.mNoSuchOption", u"Player.mScore", u"Team.mBrain.mUp", u"mBrain"})
    EXPECT_EQ(Text(path), std::u16string(path));
}

// A key button's press rebinds in the profile while no pilot plays; a pilot on another controller
// still keeps the press from being taken as an options change.
TEST_F(PilotOptionsTest, WithoutAPilotAKeyForAKeyButtonRebindsInTheProfile)
{
  gProfileManager->EnsureSettingsLoaded(0);
  const std::vector<int32> defaults(kDefaultKeymap, kDefaultKeymap + 9);
  const struct
  {
    const char* name;
    bool pilot;
    int32 controller;
    int32 kind;
    int32 code;
    std::u16string waitingAfter;
    std::vector<int32> saved;  // the profile's nine key settings (0: unbound)
  } cases[] = {
      {"another controller's pilot", true, 2, EIET_Press, 65, u"UP", std::vector<int32>(9, 0)},
      {"a release", false, 0, EIET_Release, 65, u"UP", std::vector<int32>(9, 0)},
      // A refused key is taken (the wait ends) but binds nothing; the mapping is saved whole.
      {"Escape", false, 0, EIET_Press, 27, u"", defaults},
      // A taken key moves: LEFT loses A.
      {"the press", false, 0, EIET_Press, 65, u"", {2001, 2002, 65, 0, 68, 83, 16, 32, 69}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (!c.pilot)
      LeaveNoPilot();
    gZarnith->mActionForWhichAwaitingKey = ZUString(u"UP");
    gWindowManager->mMainWindow->HandleInput(c.controller, c.code, c.kind, 1.0f);
    EXPECT_EQ(std::u16string(gZarnith->mActionForWhichAwaitingKey.GetCString()), c.waitingAfter);
    EXPECT_EQ(SavedKeys(), c.saved);
  }
  EXPECT_EQ(Text(u"Player.mBrain.mUp"), u"A");
  EXPECT_EQ(Text(u"Player.mBrain.mLeft"), u"?");
}
}  // namespace
