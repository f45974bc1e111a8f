// The ship selection's test aid: the frame after the screen opens, the ship template named by
// ZARNITH_TEST_SHIP is chosen for the pilot and the screen closes; without it the pilot waits on
// the screen, with or without graphics, whatever ships the avatar logic lists. A choice is logged
// when it changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsScript.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "engine/ui/UIThumbnail.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
class ShipSelectTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    mScreen = MakeScreenTemplate();
    mBrain->mShipSelectScreens.Append(mScreen);
    mTemplate = MakeShipTemplate(SkirmishShip::sClass, u"ChosenShip");
    mAvatar->mMainEntity = nullptr;
  }

  SkirmishShip* MakeShipTemplate(ZOClass* inClass, const ZChar* inName)
  {
    SkirmishShip* ship = static_cast<SkirmishShip*>(
        ZFCreateObject(inClass, ZUID(inName, 1), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ship->SetFlags(EOF_IsTemplate);
    return ship;
  }

  // The pilot's avatar logic, listing inShips as the ships it may fly. Only the avatar's base
  // link is set: told of a choice, the skirmish link would ask the rules for a spawn point.
  SkirmishAvatarLogic* GiveAvatarLogic(std::initializer_list<ZEEntity*> inShips)
  {
    SkirmishAvatarLogic* logic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(
        ZUID(u"PilotLogic", 2), mSpawnSector->GetAbsoluteContainer());
    logic->mAvatar = mAvatar;
    mAvatar->mAvatarLogic = logic;
    for (ZEEntity* ship : inShips)
      logic->mShipTemplates.Append(ship);
    return logic;
  }

  // Opens the screen and lets the stand-in run the frame after.
  void ShowAndTick()
  {
    mBrain->ShowShipSelect();
    ++mEngine->mFrameCount;
    ZFTickShipSelectStandIn(mBrain);
  }
  void TearDown() override
  {
    unsetenv("ZARNITH_TEST_SHIP");
    ZTPilotTest::TearDown();
  }

  void SetTestShip(const ZUString& inPath)
  {
    std::string narrow;
    for (const ZChar* p = inPath.GetCString(); *p; ++p)
      narrow.push_back(static_cast<char>(*p));
    setenv("ZARNITH_TEST_SHIP", narrow.c_str(), 1);
  }

  ZOUIScreen* mScreen = nullptr;
  SkirmishShip* mTemplate = nullptr;
};

TEST_F(ShipSelectTest, TheNamedShipIsChosenTheFrameAfter)
{
  SetTestShip(mTemplate->GetFullPath());
  mBrain->ShowShipSelect();
  ASSERT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  // The same frame: the screen stays.
  ZFTickShipSelectStandIn(mBrain);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  ++mEngine->mFrameCount;
  ZFTickShipSelectStandIn(mBrain);
  EXPECT_EQ(mBrain->mDesiredShipTemplate, mTemplate);
  EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 0);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0);
  EXPECT_EQ(mView->GetTopScreen(), mBrain->mHUDScreen);
}

TEST_F(ShipSelectTest, WithoutANamedShipThePilotWaitsEvenOnAScreenWithoutGraphics)
{
  // The screen draws nothing and the list offers ships: none of them is taken for the pilot.
  SkirmishShip* pod = MakeShipTemplate(EscapePod::sClass, u"ListedPod");
  SkirmishShip* second = MakeShipTemplate(SkirmishShip::sClass, u"SecondShip");
  GiveAvatarLogic({pod, mShip, mTemplate, second});
  const struct
  {
    const char* value;
  } cases[] = {{nullptr}, {""}, {"NoSuchContainer.Nothing"}, {"hud"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (!c.value)
      unsetenv("ZARNITH_TEST_SHIP");
    else if (std::string(c.value) == "hud")
      SetTestShip(mHUDTemplate->GetFullPath());
    else
      setenv("ZARNITH_TEST_SHIP", c.value, 1);
    ShowAndTick();
    ++mEngine->mFrameCount;
    ZFTickShipSelectStandIn(mBrain);
    EXPECT_EQ(mBrain->mDesiredShipTemplate, nullptr);
    EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 1);
    EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  }
  // Named, a ship of the list that is not its first is chosen and the screen closes.
  SetTestShip(second->GetFullPath());
  ShowAndTick();
  EXPECT_EQ(mBrain->mDesiredShipTemplate, second);
  EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 0);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0);
}

TEST_F(ShipSelectTest, WithNoShipAtAllThePilotWaits)
{
  // No avatar logic; then one whose list holds only a pod and a ship that is not a template.
  for (bool withLogic : {false, true})
  {
    SCOPED_TRACE(withLogic ? "a list without ship templates" : "no avatar logic");
    if (withLogic)
      GiveAvatarLogic({MakeShipTemplate(EscapePod::sClass, u"OnlyPod"), mShip});
    ShowAndTick();
    EXPECT_EQ(mBrain->mDesiredShipTemplate, nullptr);
    EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 1);
    EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  }
}

TEST_F(ShipSelectTest, AScreenWithGraphicsIsLeftToThePersonButTheTestAidStillChooses)
{
  mScreen->mVGSprite =
      ZFCreateObjectOfClass<ZOVGSprite>(ZUID(u"ShipList", 2), mSpawnSector->GetAbsoluteContainer());
  SkirmishShip* second = MakeShipTemplate(SkirmishShip::sClass, u"OtherShip");
  GiveAvatarLogic({mTemplate, second});
  // Nothing named: the list's first ship is not taken for the person, who still chooses.
  for (int32 frame = 0; frame < 3; ++frame)
    ShowAndTick();
  EXPECT_EQ(mBrain->mDesiredShipTemplate, nullptr);
  EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 1);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  // The test aid chooses through the same steps and closes the screen.
  SetTestShip(second->GetFullPath());
  ShowAndTick();
  EXPECT_EQ(mBrain->mDesiredShipTemplate, second);
  EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 0);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0);
}

TEST_F(ShipSelectTest, TheChoiceIsLoggedWhenItChanges)
{
  SkirmishShip* first = MakeShipTemplate(SkirmishShip::sClass, u"LoggedShipOne");
  SkirmishShip* other = MakeShipTemplate(SkirmishShip::sClass, u"LoggedShipTwo");
  GiveAvatarLogic({first, other});
  ZTestLogCapture log;
  // The same ship after a respawn is not logged again; another one is.
  SetTestShip(first->GetFullPath());
  ShowAndTick();
  ShowAndTick();
  SetTestShip(other->GetFullPath());
  ShowAndTick();
  std::vector<std::string> choices;
  for (const std::u16string& line : log.Lines())
  {
    if (line.rfind(u"Ship selection: ", 0) == 0)
      choices.push_back(ZTestNarrow(line));
  }
  const std::vector<std::string> expected = {
      "Ship selection: " + ZTestNarrow(first->GetFullPath().GetCString()) + " (ZARNITH_TEST_SHIP)",
      "Ship selection: " + ZTestNarrow(other->GetFullPath().GetCString()) + " (ZARNITH_TEST_SHIP)"};
  EXPECT_EQ(choices, expected);
}

// The graphic's slots as the screen opens: each offered ship's path and the kind it shows in
// words, the count (at most six), and the slot of the kind chosen last (the first of that kind,
// else the first slot). Slots past the count are emptied, so a shorter list after a longer one
// leaves no ship of the earlier arena behind.
TEST_F(ShipSelectTest, TheSlotsShowTheOfferedShipsAndTheLastKindChosen)
{
  ZFInitVGScript();
  SkirmishShip* fighter = MakeShipTemplate(SkirmishShip::sClass, u"SlotFighter");
  SkirmishShip* bomber = MakeShipTemplate(SkirmishShip::sClass, u"SlotBomber");
  bomber->mIsBomber = 1;
  SkirmishShip* flagship = MakeShipTemplate(SkirmishFlagShip::sClass, u"SlotFlagship");
  SkirmishShip* support = MakeShipTemplate(SkirmishSupportShip::sClass, u"SlotSupport");
  SkirmishShip* frigate = MakeShipTemplate(SkirmishMissileFrigate::sClass, u"SlotFrigate");
  SkirmishShip* rammer = MakeShipTemplate(SkirmishRammer::sClass, u"SlotRammer");
  SkirmishShip* second = MakeShipTemplate(SkirmishShip::sClass, u"SlotSecondFighter");
  ZUVGEnvironment* global = gVGInterpreter->GetGlobalEnvironment();
  const struct
  {
    const char* mName;
    std::vector<SkirmishShip*> mShips;
    int32 mLastChosen;
    std::vector<int32> mKinds;
    int32 mLastSlot;
  } cases[] = {
      {"all six kinds, the frigate last", {fighter, bomber, flagship, support, frigate, rammer}, 4, {0, 1, 2, 3, 4, 5}, 4},
      // The rammer chooses as a fighter: a fighter chosen last lights the first of the two.
      {"rammer before fighter", {rammer, bomber, fighter}, 0, {5, 1, 0}, 0},
      {"a kind not offered lights the first", {bomber, fighter}, 3, {1, 0}, 0},
      {"the first of one kind", {bomber, fighter, second}, 0, {1, 0, 0}, 1},
      {"seven ships fill six slots", {fighter, bomber, flagship, support, frigate, rammer, second}, 0, {0, 1, 2, 3, 4, 5}, 0},
      {"one ship after six", {bomber}, 1, {1}, 0},
      {"none", {}, 0, {}, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gLastSelectedShipIndex = c.mLastChosen;
    ZFFillShipSelectSlots(std::vector<ZEEntity*>(c.mShips.begin(), c.mShips.end()));
    EXPECT_EQ(global->LookUp(ZUID(u"gShipCount")).ToInteger(), static_cast<int32>(c.mKinds.size()));
    EXPECT_EQ(global->LookUp(ZUID(u"gLastShipSlot")).ToInteger(), c.mLastSlot);
    for (int32 i = 0; i < kShipSelectSlots; ++i)
    {
      SCOPED_TRACE(i);
      // The names as arrays: GCC 12's optimiser takes a string's append of a character for an overflow.
      const char16_t digit = static_cast<char16_t>(u'0' + i);
      const char16_t pathName[] = {u'g', u'S', u'h', u'i', u'p', digit, 0};
      const char16_t kindName[] = {u'g', u'S', u'h', u'i', u'p', u'K', u'i', u'n', u'd', digit, 0};
      const ZUVGValue path = global->LookUp(ZUID(pathName));
      const ZUVGValue kind = global->LookUp(ZUID(kindName));
      ASSERT_EQ(path.mType, EVGDT_String);
      if (i < static_cast<int32>(c.mKinds.size()))
      {
        EXPECT_EQ(ZTestNarrow(path.mText.GetCString()), ZTestNarrow(c.mShips[i]->GetFullPath().GetCString()));
        EXPECT_EQ(kind.ToInteger(), c.mKinds[i]);
      }
      else
        EXPECT_EQ(path.mText.GetStringLength(), 0);
    }
  }
  gLastSelectedShipIndex = 0;
  ZFShutdownVGScript();
}

// The pictures as the screen opens: each slot's thumbnail shows its ship's first shown rigid
// mesh (a hidden hit box before it passed over), placed where the template puts it in the
// graphic's coordinates, mapped to pixels; a ship without a hull and the slots past the list
// hide. Opened again with a shorter list, the slot left over shows nothing of the earlier ship,
// and the pictures (which the shown screen shares with its template) are not mapped twice.
TEST_F(ShipSelectTest, EachSlotsPictureShowsItsShipsHull)
{
  ZOVGSprite* graphic = ZFCreateObjectOfClass<ZOVGSprite>(ZUID(u"ShipPictures", 2), mSpawnSector->GetAbsoluteContainer());
  graphic->mFrameRect = ZCRect(0.0f, 0.0f, 800.0f, 600.0f);
  mScreen->mVGSprite = graphic;
  mScreen->mShouldMaintainVGAspectRatio = 1;
  const ZChar* const names[] = {u"SlotPictureA", u"SlotPictureB", u"SlotPictureC", u"SlotPictureD"};
  for (int32 i = 0; i < 4; ++i)
  {
    ZOUIThumbnailElement* picture =
        ZFCreateObjectOfClass<ZOUIThumbnailElement>(ZUID(names[i]), mScreen);
    picture->SetBounds(ZCRect(586.0f, 114.0f + 70.0f * float(i), 654.0f, 162.0f + 70.0f * float(i)));
    mScreen->mUIElements.Append(picture);
  }
  auto makeMesh = []() {
    return static_cast<ZORigidMesh*>(ZFCreateObject(ZORigidMesh::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  };
  int32 donks = 0;
  auto addDonk = [&](SkirmishShip* inShip, ZORigidMesh* inMesh, bool inInvisible) {
    ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(
        ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(u"PictureHull", ++donks), inShip, nullptr, nullptr, 0));
    donk->mRigidMesh = inMesh;
    donk->mInvisible = inInvisible ? 1 : 0;
    inShip->mVisibleDonks.Append(donk);
  };
  ZORigidMesh* fighterHull = makeMesh();
  ZORigidMesh* hitBox = makeMesh();
  ZORigidMesh* bomberPaint = makeMesh();
  SkirmishShip* fighter = MakeShipTemplate(SkirmishShip::sClass, u"PictureFighter");
  addDonk(fighter, fighterHull, false);
  SkirmishShip* bomber = MakeShipTemplate(SkirmishShip::sClass, u"PictureBomber");
  addDonk(bomber, hitBox, true);
  addDonk(bomber, bomberPaint, false);
  SkirmishShip* bare = MakeShipTemplate(SkirmishShip::sClass, u"PictureBare");
  SkirmishAvatarLogic* logic = GiveAvatarLogic({bomber, fighter, bare});

  auto shownMesh = [](ZOUIThumbnailElement* inPicture) -> ZORigidMesh* {
    if (inPicture->mDonks.GetLength() != 1)
      return nullptr;
    ZORigidMeshDonk* donk = DynamicCast<ZORigidMeshDonk>(inPicture->mDonks[0]);
    return donk ? donk->mRigidMesh : nullptr;
  };
  mBrain->ShowShipSelect();
  ZOUIScreen* shown = mView->GetTopScreen();
  ASSERT_TRUE(ZURenderView::IsFromTemplate(shown, mScreen));
  ASSERT_EQ(shown->mUIElements.GetLength(), 4);
  std::vector<ZOUIThumbnailElement*> pictures;
  for (ZOUIElement* element : shown->mUIElements)
    pictures.push_back(DynamicCast<ZOUIThumbnailElement>(element));
  const struct
  {
    int32 mVisible;
    ZORigidMesh* mMesh;
  } expected[] = {{1, bomberPaint}, {1, fighterHull}, {0, nullptr}, {0, nullptr}};
  const ZCVGScreenMapping mapping = ZFGetVGScreenMapping(graphic->mFrameRect, true);
  auto expectPlaced = [&](ZOUIThumbnailElement* inPicture, int32 inSlot) {
    const ZCVector2 topLeft = mapping.ToPixels(ZCVector2(586.0f, 114.0f + 70.0f * float(inSlot)));
    const ZCVector2 bottomRight = mapping.ToPixels(ZCVector2(654.0f, 162.0f + 70.0f * float(inSlot)));
    EXPECT_FLOAT_EQ(inPicture->mBounds.GetLeft(), topLeft.mX);
    EXPECT_FLOAT_EQ(inPicture->mBounds.GetTop(), topLeft.mY);
    EXPECT_FLOAT_EQ(inPicture->mBounds.GetRight(), bottomRight.mX);
    EXPECT_FLOAT_EQ(inPicture->mBounds.GetBottom(), bottomRight.mY);
  };
  for (int32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(pictures[i], nullptr);
    EXPECT_EQ(pictures[i]->mIsVisible, expected[i].mVisible);
    EXPECT_EQ(shownMesh(pictures[i]), expected[i].mMesh);
    if (expected[i].mVisible)
      expectPlaced(pictures[i], i);
  }

  logic->mShipTemplates.Clear();
  logic->mShipTemplates.Append(fighter);
  mBrain->ShowShipSelect();
  shown = mView->GetTopScreen();
  ASSERT_TRUE(ZURenderView::IsFromTemplate(shown, mScreen));
  ASSERT_EQ(shown->mUIElements.GetLength(), 4);
  ZOUIThumbnailElement* first = DynamicCast<ZOUIThumbnailElement>(shown->mUIElements[0]);
  ZOUIThumbnailElement* second = DynamicCast<ZOUIThumbnailElement>(shown->mUIElements[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(shownMesh(first), fighterHull);
  // Placed again from the graphic's coordinates, not from the pixels of the first opening.
  expectPlaced(first, 0);
  EXPECT_EQ(second->mIsVisible, 0);
  EXPECT_EQ(second->mDonks.GetLength(), 0);
}
}  // namespace
