// The pilot's key mapping: the defaults, rebinding and its refusals, and the settings it is
// saved to.
#include <gtest/gtest.h>

#include "engine/core/ScoreBoardRouting.h"
#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "tests/velmora/pilots/PilotFixture.h"

namespace
{
class KeyMappingTest : public ZTPilotTest
{
public:
  std::vector<int32> Mapping()
  {
    std::vector<int32> codes;
    for (int32 i = 0; i < 9; ++i)
      codes.push_back(mBrain->mPermaStats.mKeymap.At(i));
    return codes;
  }
  // The nine saved settings in mapping order; -1 where none is stored.
  std::vector<int32> Saved()
  {
    const ZUSettingMap& map = gProfileManager->GetSettingsManager()->GetMap(0);
    std::vector<int32> codes;
    for (int32 setting : kKeymapSettings)
    {
      int32 value = -1;
      codes.push_back(map.GetInt(setting, value) ? value : -1);
    }
    return codes;
  }
};

const std::vector<int32> kDefaults = {2001, 2002, 87, 65, 68, 83, 16, 32, 69};

TEST_F(KeyMappingTest, AllZeroCodesTakeTheDefaultsWhichMapToPadCodes)
{
  mBrain->LoadProfileSettings();
  EXPECT_EQ(Mapping(), kDefaults);
  // Nothing is saved until the next save.
  EXPECT_EQ(Saved(), std::vector<int32>(9, -1));

  const struct
  {
    int32 key;
    int32 pad;
    bool mapped;
  } cases[] = {{2001, 1021, true}, {2002, 1004, true}, {16, 1020, true}, {32, 1000, true}, {69, 1003, true},
               {87, 87, true},     {66, 66, false}};
  for (const auto& c : cases)
  {
    int32 code = c.key;
    EXPECT_EQ(mBrain->MapKeyToPadCode(code), c.mapped) << c.key;
    EXPECT_EQ(code, c.pad) << c.key;
  }

  // A mapping that is not all zero is kept.
  mBrain->mPermaStats.mKeymap.At(2) = 0;
  mBrain->LoadProfileSettings();
  EXPECT_EQ(Mapping()[2], 0);
}

TEST_F(KeyMappingTest, RebindingChangesOneActionAndAlwaysSaves)
{
  const struct
  {
    int32 code;
    const ZChar* action;
    std::vector<int32> expected;
  } cases[] = {
      // A key already bound moves: WEAPON loses the left button.
      {2001, u"UP", {0, 2002, 2001, 65, 68, 83, 16, 32, 69}},
      {70, u"MAP", {2001, 2002, 87, 65, 68, 83, 16, 32, 70}},
      // Refused: Escape, Tab, the console key and the pad.
      {27, u"UP", kDefaults},
      {9, u"WEAPON", kDefaults},
      {192, u"MAP", kDefaults},
      {1000, u"EJECT", kDefaults},
      {1029, u"EJECT", kDefaults},
      // An unknown action binds nothing, but the key is still taken from its old action.
      {32, u"JUMP", {2001, 2002, 87, 65, 68, 83, 16, 0, 69}},
  };
  for (const auto& c : cases)
  {
    for (int32 i = 0; i < 9; ++i)
      mBrain->mPermaStats.mKeymap.At(i) = kDefaults[i];
    gProfileManager->GetSettingsManager()->GetMap(0).SetInt(kKeymapSettings[0], -7);
    mBrain->RebindKey(c.code, ZUString(c.action));
    EXPECT_EQ(Mapping(), c.expected) << c.code;
    EXPECT_EQ(Saved(), c.expected) << c.code;
  }
}

TEST_F(KeyMappingTest, UnbindClearsOnlyTheFirstHolder)
{
  for (int32 i = 0; i < 9; ++i)
    mBrain->mPermaStats.mKeymap.At(i) = kDefaults[i];
  mBrain->mPermaStats.mKeymap.At(5) = 87;
  mBrain->UnbindKey(87);
  EXPECT_EQ(mBrain->mPermaStats.mKeymap.mUp, 0);
  EXPECT_EQ(mBrain->mPermaStats.mKeymap.mDown, 87);
}
// An options menu's key button leaves the engine waiting for a key for its action; the next press
// on the main window reaches the pilot of its controller, which rebinds and saves. A release, or a
// controller without a pilot, binds nothing and the window keeps waiting.
TEST_F(KeyMappingTest, TheNextPressAfterAKeyButtonRebindsThroughTheWindow)
{
  ZFInstallScoreBoardRoute();
  mBrain->LoadProfileSettings();
  const struct
  {
    const char* name;
    int32 controller;
    int32 kind;
    std::u16string waitingAfter;
    std::vector<int32> mapping;
  } cases[] = {
      {"a release", 0, EIET_Release, u"UP", kDefaults},
      {"a controller without a pilot", 2, EIET_Press, u"UP", kDefaults},
      {"the pilot's press", 0, EIET_Press, u"", {2001, 2002, 73, 65, 68, 83, 16, 32, 69}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    gZarnith->mActionForWhichAwaitingKey = ZUString(u"UP");
    gWindowManager->mMainWindow->HandleInput(c.controller, 73, c.kind, 1.0f);
    EXPECT_EQ(std::u16string(gZarnith->mActionForWhichAwaitingKey.GetCString()), c.waitingAfter);
    EXPECT_EQ(Mapping(), c.mapping);
  }
  EXPECT_EQ(Saved()[2], 73);
  gZarnith->mActionForWhichAwaitingKey = ZUString();
  gWindowInputHooks = kDefaultWindowInputHooks;
}
}  // namespace
