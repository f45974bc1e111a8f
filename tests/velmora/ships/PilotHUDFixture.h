// A human pilot (ZTPilotTest) whose HUD is the game's own: the screen "PilotHUDGraphics.HUD" with
// its movie and elements, loaded from the build's container and pushed on the headless window.
// Clips are reached as the brain reaches them; Tick runs the movie so frame scripts stop clips.
#pragma once

#include <filesystem>

#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/ships/PilotHUD.h"

class ZTPilotHUDTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFInitVGScript();
    const std::filesystem::path built =
        std::filesystem::path(ZT_GAME_FOLDER) / "ObjectFiles" / "VectorGraphics" / "PilotHUDGraphics.zo";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "VelmoraGame" / built.filename();
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(built, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(u"PilotHUDGraphics", 1), ZUString(ZTEnginePath(copy).c_str()));
    mHUDScreenTemplate = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"PilotHUDGraphics.HUD");
    ASSERT_NE(mHUDScreenTemplate, nullptr);

    // The fixture's empty HUD gives way to the game's.
    mView->RemoveScreen(mBrain->mHUDScreen, 1);
    mBrain->mHUDScreen = nullptr;
    mBrain->mHUDScreenTemplate = mHUDScreenTemplate;
    mBrain->ZOLocalBrain::CreateHUDScreen();
    mHUD = mBrain->mHUDScreen;
    ASSERT_NE(mHUD, nullptr);
    if (!mHUD->mSpriteInstanceData)
      mHUD->RecreateSpriteInstanceData();
    ASSERT_NE(Clip(u"iShieldBar"), nullptr);
  }

  void TearDown() override
  {
    // The movie's instances go while the script classes they belong to still exist.
    if (mHUD)
      mHUD->DeleteSpriteInstanceData();
    if (mHUDScreenTemplate)
      mHUDScreenTemplate->DeleteSpriteInstanceData();
    ZTPilotTest::TearDown();
    ZFShutdownVGScript();
    if (auto* shared = DynamicCast<ZOContainer>(GetObject(ZUID(u"PilotHUDGraphics", 1), nullptr)))
    {
      shared->CloseStream();
      for (ZOObject* object : ZOObject::sObjectTable)
        if (object && object->IsInContainerTree(shared))
          object->ClearFlags(EOF_IsLoadedForEditing);
    }
  }

  ZUVGSpriteInstanceData* Clip(const char16_t* inName) { return ZFFindHUDClip(mHUD, inName); }
  ZUVGSpriteInstanceData* Child(const char16_t* inParent, const char16_t* inName)
  {
    return ZFFindHUDChildClip(Clip(inParent), inName);
  }
  ZOUIElement* Element(const char16_t* inName) { return ZFFindHUDElement(mHUD, inName); }
  int32 Frame(ZUVGSpriteInstanceData* inClip) { return inClip ? inClip->mCurrentFrame : -1; }
  int32 Label(ZUVGSpriteInstanceData* inClip, const char16_t* inLabel) { return ZFGetHUDClipLabelFrame(inClip, inLabel); }
  // Runs the movie for inFrames of its frames (scripts included).
  void RunMovie(int32 inFrames)
  {
    auto* root = static_cast<ZUVGCharacterInstanceData*>(mHUD->mSpriteInstanceData);
    for (int32 i = 0; i < inFrames; ++i)
      root->Tick(0.0333334f);
  }

  ZOUIScreen* mHUDScreenTemplate = nullptr;
  ZOUIScreen* mHUD = nullptr;
};
