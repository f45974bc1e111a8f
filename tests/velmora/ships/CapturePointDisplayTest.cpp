// The capture-point display on the game's HUD movie: the two fade clips by the universe map's
// state, the level's layout frame before any icon, then per volume its logo, its faction frame
// and its progress; five icons at most.
#include <gtest/gtest.h>

#include "engine/world/Sectors.h"
#include "tests/velmora/ships/PilotHUDFixture.h"
#include "velmora/objects/CaptureVolume.h"

namespace
{
// Drives UpdateCapturePointDisplay against the HUD movie and reads back the frames its clips stand
// on. AddVolume puts volumes in the skirmish's list, whose order picks the icon: the first volume
// goes to iCPFaction0, the second to iCPFaction1. The display settles in stages over several
// updates, so tests call the update more than once, with RunMovie in between, before they read an
// icon. The movie lives on through all rows of a table, so each row first resets the list and the
// clips it depends on.
class CapturePointDisplayTest : public ZTPilotHUDTest
{
protected:
  void SetUp() override
  {
    ZTPilotHUDTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this check the code
    // below would go on with a half-built world.
    if (HasFatalFailure())
      return;
    ASSERT_GE(mUniverse->mSectors.GetLength(), 2);
    mLevel = mUniverse->mSectors[1];
  }

  // inPercent is a fraction from 0 to 1, not a percentage: 0.25 ends up as icon frame 25.
  ZECaptureVolume* AddVolume(int32 inFaction, float inPercent, bool inLocked = false, bool inInvisible = false)
  {
    auto* volume = static_cast<ZECaptureVolume*>(ZFCreateObject(ZECaptureVolume::sClass, ZUID(u"Volume", 2),
                                                                mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    volume->mFaction = inFaction;
    volume->mPercentCaptured = inPercent;
    volume->mIsLocked = inLocked ? 1 : 0;
    volume->mInvisible = inInvisible ? 1 : 0;
    mSkirmish->mCaptureVolumesInLevel.Append(volume);
    return volume;
  }

  // Both fade clips hold a child of this name, so the caller says which of the two displays it
  // means.
  ZUVGSpriteInstanceData* Display(const char16_t* inFade) { return Child(inFade, u"iCPDisplay"); }
  // inIndex is the volume's place in the skirmish's list and must be 0 to 4, the size of the name
  // table.
  ZUVGSpriteInstanceData* Faction(const char16_t* inFade, int32 inIndex)
  {
    const char16_t* names[] = {u"iCPFaction0", u"iCPFaction1", u"iCPFaction2", u"iCPFaction3", u"iCPFaction4"};
    return ZFFindHUDChildClip(Display(inFade), names[inIndex]);
  }

  ZOSector* mLevel = nullptr;
};

TEST_F(CapturePointDisplayTest, TheFadesFollowTheUniverseMap)
{
  struct Case
  {
    const char* name;
    int32 volumes;
    bool mapOpen, leaving;
    const char16_t* points;  // null: left where it was
    const char16_t* sector;
  };
  // The two fades are opposites: the points open only while the map is enabled and not on its way
  // out, and the sector display opens otherwise. Without volumes only the sector display still
  // follows the map.
  const Case cases[] = {
      {"map closed", 1, false, false, u"lClose", u"lOpen"},
      {"map open", 1, true, false, u"lOpen", u"lClose"},
      {"map leaving", 1, true, true, u"lClose", u"lOpen"},
      {"no points, map open", 0, true, false, nullptr, u"lClose"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSkirmish->mCaptureVolumesInLevel.Reset();
    for (int32 i = 0; i < c.volumes; ++i)
      AddVolume(0, 0.0f);
    mBrain->mUniverseMap.mIsEnabled = c.mapOpen ? 1 : 0;
    mBrain->mUniverseMap.mShouldBeExiting = c.leaving ? 1 : 0;
    ZUVGSpriteInstanceData* points = Clip(u"iCPDisplayFade");
    // Gives each row the same start, so the row without points can expect to find frame 1 again.
    ZFPlayHUDClipFromFrame(points, 1);
    mBrain->UpdateCapturePointDisplay();
    if (c.points)
    {
      EXPECT_EQ(Frame(points), Label(points, c.points));
    }
    else
    {
      EXPECT_EQ(Frame(points), 1);
      EXPECT_FALSE(ZFIsHUDClipPlaying(points));
    }
    EXPECT_EQ(Frame(Clip(u"iSectorDisplayFade")), Label(Clip(u"iSectorDisplayFade"), c.sector));
    // Asked every frame, a label holds.
    RunMovie(3);
    mBrain->UpdateCapturePointDisplay();
    RunMovie(3);
    EXPECT_EQ(Frame(Clip(u"iSectorDisplayFade")), Label(Clip(u"iSectorDisplayFade"), c.sector));
  }
}

TEST_F(CapturePointDisplayTest, TheLayoutFrameComesBeforeAnyIcon)
{
  mLevel->mCapturePointLayoutFrameIndex = 2;
  AddVolume(1, 0.5f);
  AddVolume(2, 0.25f);
  // One update does one stage: this first call moves the display to its layout frame and leaves
  // the faction clips at 0, the second sends those to their labels, and the third sets the icons.
  mBrain->UpdateCapturePointDisplay();
  EXPECT_EQ(Frame(Display(u"iSectorDisplayFade")), 2);
  EXPECT_EQ(Frame(Faction(u"iSectorDisplayFade", 0)), 0);
  // Then each faction clip goes to its frame, and once there its icon shows the progress.
  mBrain->UpdateCapturePointDisplay();
  ZUVGSpriteInstanceData* first = Faction(u"iSectorDisplayFade", 0);
  ZUVGSpriteInstanceData* second = Faction(u"iSectorDisplayFade", 1);
  EXPECT_EQ(Frame(first), Label(first, u"lARV"));
  EXPECT_EQ(Frame(second), Label(second, u"lKET"));
  RunMovie(2);
  mBrain->UpdateCapturePointDisplay();
  // The icon's frame is the fraction times 100: 0.5 gives 50 and 0.25 gives 25.
  EXPECT_EQ(Frame(ZFFindHUDChildClip(first, u"iCPIcon")), 50);
  EXPECT_EQ(Frame(ZFFindHUDChildClip(second, u"iCPIcon")), 25);
  // The points' own display was updated the same way.
  EXPECT_EQ(Frame(Display(u"iCPDisplayFade")), 2);
}

TEST_F(CapturePointDisplayTest, EachVolumeShowsItsLogoFactionAndProgress)
{
  struct Case
  {
    const char* name;
    int32 faction;
    float percent;
    bool locked, invisible;
    const char16_t* logo;     // null: frame 0
    const char16_t* back;     // null: frame 0
    int32 icon;               // -1: not checked
  };
  // 0.339 is 33.9 hundredths and must show frame 33, so the progress is cut off, not rounded. The
  // last row is locked as well as invisible, and being invisible wins: no lLocked logo.
  const Case cases[] = {
      {"neutral, a third", 0, 0.339f, false, false, nullptr, u"lNeutral", 33},
      {"Arvenian held", 1, 1.0f, false, false, u"lARV", u"lARV", -1},
      {"Kethrin held", 2, 1.0f, false, false, u"lKET", u"lKET", -1},
      {"another faction counts as Kethrin", 7, 1.0f, false, false, u"lKET", u"lKET", -1},
      {"locked beats held", 1, 1.0f, true, false, u"lLocked", u"lARV", -1},
      // Its frame 0 is where it should be, so its progress still shows.
      {"invisible shows no back or logo", 1, 0.5f, true, true, nullptr, nullptr, 50},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSkirmish->mCaptureVolumesInLevel.Reset();
    ZECaptureVolume* volume = AddVolume(c.faction, 0.0f, c.locked, c.invisible);
    volume->mPercentCaptured = c.percent;
    ZUVGSpriteInstanceData* faction = Faction(u"iSectorDisplayFade", 0);
    // The clips still stand where the previous row left them; without this the invisible row could
    // find the old lARV back.
    ZFShowHUDClipFrame(faction, 0);
    ZFShowHUDClipFrame(ZFFindHUDChildClip(faction, u"iCPIcon"), 0);
    for (int32 i = 0; i < 3; ++i)
    {
      mBrain->UpdateCapturePointDisplay();
      RunMovie(1);
    }
    ZUVGSpriteInstanceData* logos = ZFFindHUDChildClip(faction, u"iCPLogos");
    EXPECT_EQ(Frame(logos), c.logo ? Label(logos, c.logo) : 0);
    EXPECT_EQ(Frame(faction), c.back ? Label(faction, c.back) : 0);
    // Full capture has no fixed frame to compare here, as the icon is then playing; the next test
    // follows it to its end.
    if (c.icon >= 0)
    {
      EXPECT_EQ(Frame(ZFFindHUDChildClip(faction, u"iCPIcon")), c.icon);
    }
  }
}

TEST_F(CapturePointDisplayTest, ACapturedPointsIconRunsToItsLastFrameAndHolds)
{
  AddVolume(1, 1.0f);
  ZUVGSpriteInstanceData* icon = ZFFindHUDChildClip(Faction(u"iSectorDisplayFade", 0), u"iCPIcon");
  for (int32 i = 0; i < 4; ++i)
  {
    mBrain->UpdateCapturePointDisplay();
    RunMovie(1);
  }
  // Proves the icon was started, so that the stop checked at the end means it ran out and not that
  // it never moved.
  EXPECT_TRUE(ZFIsHUDClipPlaying(icon));
  // 120 steps are more than the 100 frames the icon has to cover. Updating on every step also
  // shows that repeated calls do not send it back to the start.
  for (int32 i = 0; i < 120; ++i)
  {
    mBrain->UpdateCapturePointDisplay();
    RunMovie(1);
  }
  EXPECT_EQ(Frame(icon), 100);
  EXPECT_FALSE(ZFIsHUDClipPlaying(icon));
}

TEST_F(CapturePointDisplayTest, ASixthVolumeGetsNoIcon)
{
  mLevel->mCapturePointLayoutFrameIndex = 5;
  for (int32 i = 0; i < 5; ++i)
    AddVolume(0, 0.0f);
  // The sixth volume differs from the others in faction and progress, so if it took over one of
  // the five clips, that clip would read lARV instead of lNeutral.
  AddVolume(1, 1.0f);
  for (int32 i = 0; i < 3; ++i)
  {
    mBrain->UpdateCapturePointDisplay();
    RunMovie(1);
  }
  for (int32 i = 0; i < 5; ++i)
  {
    ZUVGSpriteInstanceData* faction = Faction(u"iSectorDisplayFade", i);
    EXPECT_EQ(Frame(faction), Label(faction, u"lNeutral")) << i;
  }
}
}  // namespace
