// A human pilot whose HUD screen carries a movie built in code: each clip a sprite of its own
// frame count, frame time and labels, placed under its name in the movie (or inside another
// clip), so the brain's clip operations can be watched frame by frame.
#pragma once

#include <initializer_list>
#include <utility>

#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/ships/PilotClips.h"

class ZTPilotClipTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFInitVGScript();
    mMovie = MakeSprite(1, 1.0f, {});
  }

  void TearDown() override
  {
    if (mBrain && mBrain->mHUDScreen)
      mBrain->mHUDScreen->DeleteSpriteInstanceData();
    ZFShutdownVGScript();
    for (ZOVGSprite* sprite : mSprites)
      sprite->SetIsRoot(false);
    ZTPilotTest::TearDown();
  }

  ZOVGSprite* MakeSprite(int32 inFrames, float inSecondsPerFrame,
                         std::initializer_list<std::pair<int32, const ZChar*>> inLabels)
  {
    ZOVGSprite* sprite =
        static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    sprite->SetIsRoot(true);
    mSprites.push_back(sprite);
    sprite->mFrameCount = inFrames;
    sprite->mSecondsPerFrame = inSecondsPerFrame;
    for (const auto& [frame, label] : inLabels)
    {
      while (sprite->mFrameMetaData.GetLength() <= frame)
        sprite->mFrameMetaData.Append(ZCVGFrameMetaData());
      sprite->mFrameMetaData[frame].mLabel = ZUID(label, 1);
    }
    return sprite;
  }

  // inClip placed under inName in inParent (the movie when null).
  void Place(ZOVGSprite* inClip, const ZChar* inName, ZOVGSprite* inParent = nullptr)
  {
    ZOVGSprite* parent = inParent ? inParent : mMovie;
    ZCVGLayer layer{};
    layer.mDepth = parent->mLayers.GetLength() + 1;
    ZCVGFrameData data{};
    data.mCharacter = inClip;
    data.mInstanceID = ZUID(inName, 1);
    layer.mFrames.Append(data);
    parent->mLayers.Append(layer);
  }

  // The movie's instances, made anew for the pilot's HUD screen.
  void ShowMovie()
  {
    ASSERT_NE(mBrain->mHUDScreen, nullptr);
    mBrain->mHUDScreen->mVGSprite = mMovie;
    mBrain->mHUDScreen->RecreateSpriteInstanceData();
  }

  ZUVGSpriteInstanceData* Clip(const ZChar* inName) { return ZFFindHUDClip(mBrain->mHUDScreen, ZUID(inName, 1)); }

  ZOVGSprite* mMovie = nullptr;
  std::vector<ZOVGSprite*> mSprites;
};
