// 2D animated sprites: quad corners and texture rectangles, frames from the sheet, the animation
// clock, switching animations, indices from data that point outside their arrays, the material
// and the draws (which a vdaType without shaders must skip), the collision display, the overlap
// questions and the two vertex layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/AnimatedSprite.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Materials.h"
#include "engine/render/Textures.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "foundation/core/RenderHooks.h"
#include "tests/engine/render/FramePassFixture.h"

namespace
{
ZCBox3 Box(float inX0, float inY0, float inZ0, float inX1, float inY1, float inZ1)
{
  return ZCBox3(inX0, inY0, inZ0, inX1, inY1, inZ1);
}

// Each test starts from the same small data set: one sheet, one animation set, and sprites that
// all point at that set. Nothing is copied per sprite, so a test that edits a frame through mSet
// changes what every sprite of the test shows at its next UpdateFrameQuads or overlap question.
class AnimatedSpriteTest : public ZTFramePassTest
{
protected:
  void SetUp() override
  {
    ZTFramePassTest::SetUp();
    // gFrameDeltaTime is a global that Tick below overwrites. It is saved here and put back in
    // TearDown, because a leftover step such as 5 seconds would leak into the next test that reads
    // the frame clock.
    mSavedDelta = gFrameDeltaTime;
    ZRResetDebugDraw();
    ZRInstallDebugDrawHandlers();
    // Two textures; entries: 0 (texture 0, 32 x 64), 1 (texture 1, 16 x 8), 2 (texture 5: none).
    mSheet = ZFCreateObjectOfClass<ZOSpriteSheet>(ZUID(), nullptr);
    for (int32 i = 0; i < 2; ++i)
      mSheet->mTextures.Append(ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr));
    AddEntry(0, 0.0f, 0.0f, 0.25f, 0.5f, 32, 64);
    AddEntry(1, 0.5f, 0.5f, 0.25f, 0.125f, 16, 8);
    AddEntry(5, 0.0f, 0.0f, 1.0f, 1.0f, 4, 4);

    mSet = ZFCreateObjectOfClass<ZO2DAnimSet>(ZUID(), nullptr);
    mSet->mSpriteSheet = mSheet;
    // "Walk": three looping frames of 0.1 s; "Die": two frames of 0.1 s, once.
    AddAnimation(u"Walk", 1, {0, 1, 0});
    AddAnimation(u"Die", 0, {1, 0});
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    gDrawSpriteCollision = 0;
    ZRResetDebugDraw();
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZTFramePassTest::TearDown();
  }

  // Texture coordinates are an origin plus a length, as fractions of the texture, while width and
  // height are the quad's size. Entry 0 therefore covers u 0 to 0.25 and v 0 to 0.5 and makes a
  // quad of 32 x 64.
  void AddEntry(int32 inTexture, float inU, float inV, float inUL, float inVL, int32 inWidth, int32 inHeight)
  {
    ZCSpriteSheetEntry entry;
    entry.mTextureIndex = inTexture;
    entry.mU = inU;
    entry.mV = inV;
    entry.mUL = inUL;
    entry.mVL = inVL;
    entry.mWidth = inWidth;
    entry.mHeight = inHeight;
    mSheet->mSpriteEntries.Append(entry);
  }
  // The animation's id is built from its name, so a test selects it later with ZUID of the same
  // text. Each listed number becomes one frame of 0.1 s. The shadow entry and shadow pivot are
  // left at their defaults, which the tests rely on as "no shadow entry" until they set one.
  void AddAnimation(const ZChar* inName, int32 inLooping, std::initializer_list<int32> inEntries)
  {
    ZC2DAnimation animation;
    animation.mID = ZUID(inName);
    animation.mIsLooping = inLooping;
    for (int32 entry : inEntries)
    {
      ZC2DAnimationFrame frame;
      frame.mSSEntryIndex = entry;
      frame.mFrameDuration = 0.1f;
      animation.mAnimFrames.Append(frame);
    }
    mSet->mAnimations.Append(animation);
  }

  // A placed sprite with its quads, on its own entity at inLocation, playing "Walk".
  ZO2DAnimatedSpriteDonk* Sprite(const ZCVector3& inLocation = ZCVector3(0, 0, 0))
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZO2DAnimatedSpriteDonk* sprite = ZFCreateObjectOfClass<ZO2DAnimatedSpriteDonk>(ZUID(), entity);
    entity->AddVisibleDonk(sprite);
    entity->UpdateTransforms();
    sprite->mAnimationSet = mSet;
    sprite->mShouldBeDrawn = 1;
    // The quads have to exist before the animation is chosen. SetAnimation then fits the sprite
    // quad to frame 0, which is why a fresh sprite is 32 wide and its shadow quad still 100. In
    // the opposite order CreateQuads would put the sprite quad back to 100 x 100.
    sprite->CreateQuads(100.0f, 100.0f);
    sprite->SetAnimation(ZUID(u"Walk"), 0);
    return sprite;
  }

  // The sprite's Tick takes no argument, so the elapsed time reaches it through the global frame
  // clock, which must be set before the call.
  void Tick(ZO2DAnimatedSpriteDonk* inSprite, float inSeconds)
  {
    gFrameDeltaTime = inSeconds;
    inSprite->Tick();
  }

  int32 CountCalls(const char* inName) const
  {
    int32 count = 0;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      count += call.mName == inName;
    return count;
  }

  float mSavedDelta = 0.0f;
  ZOSpriteSheet* mSheet = nullptr;
  ZO2DAnimSet* mSet = nullptr;
};

// One expected corner: position and texture coordinate. There is no x here because the quad lies
// in the plane x = 0, which the first test checks on its own.
struct ZTCorner
{
  float mY, mZ, mU, mV;
};

// Corners come in the order top at low y, top at high y, bottom at low y, bottom at high y. The
// ASSERT on the length leaves this helper before the loop could index a shorter array, but it does
// not end the calling test.
void ExpectCorners(const ZCSpriteQuad& inQuad, const ZTCorner (&inExpected)[4])
{
  ASSERT_EQ(inQuad.mVertices.GetLength(), 4);
  for (int32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(inQuad.mVertices[i].mY, inExpected[i].mY);
    EXPECT_FLOAT_EQ(inQuad.mVertices[i].mZ, inExpected[i].mZ);
    EXPECT_FLOAT_EQ(inQuad.mVertices[i].mU, inExpected[i].mU);
    EXPECT_FLOAT_EQ(inQuad.mVertices[i].mV, inExpected[i].mV);
  }
}
}  // namespace

TEST_F(AnimatedSpriteTest, QuadCornersFromInitAndFrames)
{
  ZCSpriteQuad quad;
  quad.Init(10.0f, 20.0f, nullptr, nullptr);
  // A width of 10 is centred on y, giving -5 to 5, while a height of 20 stands on the origin,
  // giving z 0 to 20. The low y side carries u = 1 and the high y side u = 0, so the image runs
  // against the y axis.
  ExpectCorners(quad, {{-5, 20, 1, 0}, {5, 20, 0, 0}, {-5, 0, 1, 1}, {5, 0, 0, 1}});
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_EQ(quad.mVertices[i].mX, 0.0f);
    EXPECT_EQ(quad.mVertices[i].mNormalX, -1.0f);
    EXPECT_EQ(quad.mVertices[i].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(quad.mVertices[i].mHeightFraction, i < 2 ? 0.0f : 1.0f);
  }

  struct Case
  {
    bool mFlipped;
    ZTCorner mCorners[4];
  };
  // 8 x 6 at pivot (3, 2): the centre moves to y = 3, or -3 when flipped; the pivot's y lifts.
  const Case cases[] = {
      {false, {{-1, 8, 1, 0}, {7, 8, 0, 0}, {-1, 2, 1, 1}, {7, 2, 0, 1}}},
      {true, {{-7, 8, 1, 0}, {1, 8, 0, 0}, {-7, 2, 1, 1}, {1, 2, 0, 1}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mFlipped);
    // Init puts the quad back to a known shape, so a case cannot pass on what the case before it
    // left. For the plain case y is 3 - 4 to 3 + 4 and z is 2 to 2 + 6. Flipping moves the centre
    // to -3, giving -7 to 1, but leaves u alone: mirroring the image is the work of SetQuadUVs.
    quad.Init(10.0f, 20.0f, nullptr, nullptr);
    quad.SetFrame(8.0f, 6.0f, ZCVector2(3.0f, 2.0f), c.mFlipped, nullptr);
    ExpectCorners(quad, c.mCorners);
    EXPECT_EQ(quad.mWidth, 8.0f);
    EXPECT_EQ(quad.mPivotX, 3.0f);
  }
  // The centred form acts like SetFrame with half the size as pivot, here (4, 3): y runs from 4 -
  // 4 to 4 + 4 and z from 3 to 3 + 6. The pivot (3, 2) left by the last case plays no part.
  quad.SetCenteredFrame(8.0f, 6.0f, false, nullptr);
  ExpectCorners(quad, {{0, 9, 1, 0}, {8, 9, 0, 0}, {0, 3, 1, 1}, {8, 3, 0, 1}});
}

TEST_F(AnimatedSpriteTest, TextureRectangleMirrorsWhenFlipped)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  ZCSpriteQuad quad;
  quad.Init(1.0f, 1.0f, nullptr, nullptr);
  sprite->mIsHorizontallyFlipped = 0;
  // The rectangle spans u 0.25 to 0.375 and v 0.5 to 0.75. The flip flag is read from the sprite,
  // not from the quad: unflipped, the low y corners get the far edge 0.375, and flipped they get
  // 0.25. Positions keep the values from Init, since the call rewrites texture coordinates alone.
  sprite->SetQuadUVs(&quad, 0.25f, 0.5f, 0.125f, 0.25f);
  ExpectCorners(quad, {{-0.5f, 1, 0.375f, 0.5f}, {0.5f, 1, 0.25f, 0.5f}, {-0.5f, 0, 0.375f, 0.75f},
                       {0.5f, 0, 0.25f, 0.75f}});
  sprite->mIsHorizontallyFlipped = 1;
  sprite->SetQuadUVs(&quad, 0.25f, 0.5f, 0.125f, 0.25f);
  ExpectCorners(quad, {{-0.5f, 1, 0.25f, 0.5f}, {0.5f, 1, 0.375f, 0.5f}, {-0.5f, 0, 0.25f, 0.75f},
                       {0.5f, 0, 0.375f, 0.75f}});
}

TEST_F(AnimatedSpriteTest, FrameQuadsTakeTheirSheetEntries)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  // Frame 0 of "Walk": entry 0 (32 x 64, texture 0); no shadow entry.
  EXPECT_EQ(sprite->mSpriteMesh->mTexture, mSheet->mTextures[0]);
  ExpectCorners(*sprite->mSpriteMesh, {{-16, 64, 0.25f, 0}, {16, 64, 0, 0}, {-16, 0, 0.25f, 0.5f}, {16, 0, 0, 0.5f}});
  EXPECT_EQ(sprite->mShadowMesh->mWidth, 100.0f) << "no shadow entry: the shadow quad stays";

  struct Case
  {
    const char* mName;
    int32 mSprite;
    int32 mShadow;
    bool mSpriteChanges;
    bool mShadowChanges;
  };
  // Sprite and shadow entries are resolved independently, so a bad index on one side must not stop
  // the other. The sheet has three entries, which puts 7 past its end. Entry 2 does exist, but its
  // texture index 5 is past the two textures, and that too leaves the quad as it was.
  const Case cases[] = {
      {"both", 1, 1, true, true},
      {"entry past the sheet", 7, 1, false, true},
      {"texture past the list", 2, -1, false, false},
      {"negative entry", -3, 1, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Fresh quads of 100 x 100 make "unchanged" visible. Without them a case that changes nothing
    // would still show the 16 left by the case before.
    sprite->CreateQuads(100.0f, 100.0f);
    sprite->mCurAnimationIndex = 0;
    ZC2DAnimationFrame& frame = mSet->mAnimations[0].mAnimFrames[0];
    frame.mSSEntryIndex = c.mSprite;
    frame.mSSShadowEntryIndex = c.mShadow;
    frame.mShadowPivot = ZCVector2(1.0f, 0.0f);
    sprite->UpdateFrameQuads();
    EXPECT_EQ(sprite->mSpriteMesh->mWidth, c.mSpriteChanges ? 16.0f : 100.0f);
    EXPECT_EQ(sprite->mShadowMesh->mWidth, c.mShadowChanges ? 16.0f : 100.0f);
    if (c.mShadowChanges)
    {
      EXPECT_EQ(sprite->mShadowMesh->mTexture, mSheet->mTextures[1]);
      // The shadow uses its own pivot: entry 1 is 16 wide, so with the pivot at 1 the low y edge
      // is 1 - 8 = -7.
      EXPECT_FLOAT_EQ(sprite->mShadowMesh->mVertices[0].mY, 1.0f - 8.0f);
    }
  }

  // Sizes are unsigned: a stored -1 is the largest width, not a mirrored quad.
  mSheet->mSpriteEntries[1].mWidth = -1;
  mSet->mAnimations[0].mAnimFrames[0].mSSEntryIndex = 1;
  sprite->UpdateFrameQuads();
  // Read as unsigned 32 bits, -1 is 4294967295. A float cannot hold that number exactly and rounds
  // it to 4294967296.
  EXPECT_EQ(sprite->mSpriteMesh->mWidth, 4294967296.0f);
}

TEST_F(AnimatedSpriteTest, LoopingClockAdvancesOneFramePerTickCarryingTime)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  // A tick of 0.25 s is longer than two frames, yet it moves one frame on and takes just that
  // frame's 0.1 s off the clock. The rest is carried: 0 + 0.25 - 0.1 = 0.15, then 0.15 + 0.25 -
  // 0.1 = 0.30. Six ticks go round the three frames twice.
  const int32 expectedFrames[] = {1, 2, 0, 1, 2, 0};
  const float expectedTimes[] = {0.15f, 0.30f, 0.45f, 0.60f, 0.75f, 0.90f};
  for (int32 i = 0; i < 6; ++i)
  {
    Tick(sprite, 0.25f);
    EXPECT_EQ(sprite->mCurFrameIndex, expectedFrames[i]) << i;
    EXPECT_NEAR(sprite->mLastAnimUpdateTime, expectedTimes[i], 1e-5f) << i;
  }
  EXPECT_EQ(sprite->mIsAnimationComplete, 0);
  // The quad follows the frame: frame 0 is entry 0 again.
  EXPECT_EQ(sprite->mSpriteMesh->mWidth, 32.0f);
}

TEST_F(AnimatedSpriteTest, OnceThroughStopsOnTheLastFrameUntilRestarted)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  sprite->SetAnimation(ZUID(u"Die"), 0);
  EXPECT_EQ(sprite->mCurAnimationIndex, 1);
  // The three ticks feed in 0.3 s and one frame change takes off 0.1, which leaves the 0.2
  // expected below. Once the last frame is reached there is no next frame to pay for, so time just
  // adds up.
  Tick(sprite, 0.1f);
  Tick(sprite, 0.1f);
  Tick(sprite, 0.1f);
  EXPECT_EQ(sprite->mCurFrameIndex, 1);
  EXPECT_EQ(sprite->mIsAnimationComplete, 1);
  EXPECT_NEAR(sprite->mLastAnimUpdateTime, 0.2f, 1e-5f) << "the clock runs on";

  // The second argument decides what happens when the requested animation is already playing: 1
  // leaves frame, completion and clock as they are, and 0 starts it over, clearing all three.
  sprite->SetAnimation(ZUID(u"Die"), 1);
  EXPECT_EQ(sprite->mCurFrameIndex, 1) << "kept";
  EXPECT_EQ(sprite->mIsAnimationComplete, 1);

  sprite->SetAnimation(ZUID(u"Die"), 0);
  EXPECT_EQ(sprite->mCurFrameIndex, 0);
  EXPECT_EQ(sprite->mIsAnimationComplete, 0);
  EXPECT_EQ(sprite->mLastAnimUpdateTime, 0.0f);
}

TEST_F(AnimatedSpriteTest, SetAnimationIgnoresNullAndUnknownIds)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  // One step to frame 1 first. If a rejected id restarted the animation anyway, the frame would
  // fall back to 0 and the checks below would see it.
  Tick(sprite, 0.15f);
  for (const ZUID& id : {ZUID(), ZUID(u"Fly")})
  {
    sprite->SetAnimation(id, 0);
    EXPECT_EQ(sprite->mCurAnimationID, ZUID(u"Walk"));
    EXPECT_EQ(sprite->mCurAnimationIndex, 0);
    EXPECT_EQ(sprite->mCurFrameIndex, 1);
  }
}

TEST_F(AnimatedSpriteTest, IndicesOutsideTheirArraysChangeNothing)
{
  struct Case
  {
    const char* mName;
    int32 mAnimation;
    int32 mFrame;
    bool mHasSet;
  };
  // The set holds two animations and "Walk" has three frames, so 2 and 3 are the first indices
  // past the ends. They are written straight into the sprite because SetAnimation picks its index
  // by id and would not produce them.
  const Case cases[] = {
      {"animation past the set", 2, 0, true},
      {"negative animation", -1, 0, true},
      {"frame past the animation", 0, 3, true},
      {"negative frame", 0, -2, true},
      {"no set", 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZO2DAnimatedSpriteDonk* sprite = Sprite();
    sprite->mCurAnimationIndex = c.mAnimation;
    sprite->mCurFrameIndex = c.mFrame;
    if (!c.mHasSet)
      sprite->mAnimationSet = nullptr;
    // A quad of 1 x 1 serves as a marker: no sheet entry has that size, so any refit to an entry
    // would show in the width. The 5 s tick below is far longer than a frame, so a running clock
    // would show as well.
    sprite->mSpriteMesh->SetFrame(1.0f, 1.0f, ZCVector2(0, 0), false, nullptr);
    Tick(sprite, 5.0f);
    sprite->UpdateFrameQuads();
    EXPECT_EQ(sprite->mCurFrameIndex, c.mFrame);
    EXPECT_EQ(sprite->mLastAnimUpdateTime, 0.0f);
    EXPECT_EQ(sprite->mSpriteMesh->mWidth, 1.0f);
    ZCVector3 push;
    EXPECT_FALSE(sprite->CheckSpriteOverlap(push, Sprite(), 0, 0));
  }
}

TEST_F(AnimatedSpriteTest, QuadsShareADerivedMaterialOfTheSpriteMaterial)
{
  ZODerivedMaterial* root = static_cast<ZODerivedMaterial*>(
      ZFCreateObjectAtPath(ZOMaterial::sClass, u"2DSpriteNoShadowMaterial", nullptr, nullptr, 0));
  ASSERT_NE(root, nullptr);
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  ASSERT_NE(sprite->mMaterial, nullptr);
  // The sprite gets one derived material under the shared root, and both quads point to it. A
  // texture or selector set for one quad is therefore also what the other would use, so each draw
  // has to set its own values first.
  EXPECT_EQ(sprite->mMaterial->mParentMaterial, root);
  EXPECT_EQ(sprite->mMaterial->mLocalContainer, nullptr);
  EXPECT_EQ(sprite->mSpriteMesh->mMaterial, sprite->mMaterial);
  EXPECT_EQ(sprite->mShadowMesh->mMaterial, sprite->mMaterial);

  // The two quads' layouts share one device declaration.
  const uint32 crc = sprite->mSpriteMesh->mVertexDeclaration->mCRC;
  EXPECT_EQ(sprite->mShadowMesh->mVertexDeclaration->mCRC, crc);
  // Declarations are shared by the checksum of their layout and counted by user. The test asks for
  // at least 2 rather than exactly 2, since any other holder of the same layout counts too.
  EXPECT_GE(ZRGetSharedVertexDeclarationUserCount(crc), 2);
  EXPECT_EQ(sprite->mSpriteMesh->mVertexDeclaration->mPlatformData,
            sprite->mShadowMesh->mVertexDeclaration->mPlatformData);
}

TEST_F(AnimatedSpriteTest, PostLoadMakesQuadsOnlyForPlacedSprites)
{
  ZO2DAnimatedSpriteDonk* placed = ZFCreateObjectOfClass<ZO2DAnimatedSpriteDonk>(ZUID(), nullptr);
  // Both members get values that PostLoad has to change, so the zeros checked afterwards cannot be
  // mere defaults.
  placed->mDontNeedToResetPrevObjectToView = 1;
  placed->mCurAnimationIndex = 4;
  placed->PostLoad();
  ASSERT_NE(placed->mSpriteMesh, nullptr);
  EXPECT_EQ(placed->mSpriteMesh->mWidth, 100.0f);
  EXPECT_EQ(placed->mCurAnimationIndex, 0);
  EXPECT_EQ(placed->mDontNeedToResetPrevObjectToView, 0);

  ZO2DAnimatedSpriteDonk* classTemplate =
      static_cast<ZO2DAnimatedSpriteDonk*>(ZO2DAnimatedSpriteDonk::sClass->mObjectTemplate);
  ASSERT_NE(classTemplate, nullptr);
  // The class template goes through the same PostLoad and gets its flags, but no quads.
  classTemplate->PostLoad();
  EXPECT_EQ(classTemplate->mSpriteMesh, nullptr);
  EXPECT_EQ(classTemplate->mUsedMaterialFlags, 1u);
  EXPECT_EQ(classTemplate->mIsShadowCaster, 0);
}

TEST_F(AnimatedSpriteTest, SpriteLayoutWithoutShadersDrawsNothingAndLogsOnce)
{
  ZODerivedMaterial* root = static_cast<ZODerivedMaterial*>(
      ZFCreateObjectAtPath(ZOMaterial::sClass, u"2DSpriteNoShadowMaterial", nullptr, nullptr, 0));
  ASSERT_NE(root, nullptr);
  ZCMaterialParam texture;
  texture.mID = ZUID(u"texture");
  texture.mParamType = 1;
  ZCMaterialParam selector;
  selector.mID = ZUID(u"shadowSelector");
  // The parameters are added to the root before the sprite is made, so that its derived material
  // can find them by id. The checks in the loop depend on FindParam giving a result for both.
  root->mMaterialParams.Append(texture);
  root->mMaterialParams.Append(selector);

  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  // Frame 0 gets a shadow image and frame 1 explicitly none. That gives DrawShadow its two ways:
  // draw the shadow quad, or fall back to the sprite's own image with a different selector.
  mSet->mAnimations[0].mAnimFrames[0].mSSShadowEntryIndex = 1;
  mSet->mAnimations[0].mAnimFrames[1].mSSShadowEntryIndex = -1;
  sprite->UpdateFrameQuads();
  ZTestLogCapture log;
  ClearCalls();
  ZCRenderLight light{};
  light.mLightType = 3;

  struct Case
  {
    const char* mName;
    int32 mFrame;
    void (*mDraw)(ZO2DAnimatedSpriteDonk*, ZUCameraView*, ZCRenderLight*);
    ZCVector4 mSelector;
    bool mShadowTexture;
  };
  const Case cases[] = {
      {"sprite", 0, [](ZO2DAnimatedSpriteDonk* s, ZUCameraView* v, ZCRenderLight* l) { s->Draw(v, l, 0, 1); },
       ZCVector4(-0.1f, 100.0f, 0.8f, 1.0f), false},
      {"shadow image", 0, [](ZO2DAnimatedSpriteDonk* s, ZUCameraView* v, ZCRenderLight* l) { s->DrawShadow(v, l); },
       ZCVector4(0.0f, 0.0f, 0.0f, 1.0f), true},
      {"sprite as its own shadow", 1,
       [](ZO2DAnimatedSpriteDonk* s, ZUCameraView* v, ZCRenderLight* l) { s->DrawShadow(v, l); },
       ZCVector4(0.1f, -100.0f, 0.8f, 1.0f), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sprite->mCurFrameIndex = c.mFrame;
    // Writing mCurFrameIndex by hand does not refit the quads, so this call has to follow before
    // the draw. Material values are set even though the draw itself is skipped, which is what lets
    // the loop check texture and selector without shaders.
    sprite->UpdateFrameQuads();
    c.mDraw(sprite, &mView, &light);
    const ZCMaterialParam* set = sprite->mMaterial->FindParam(ZUID(u"shadowSelector"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mVectorValue.mX, c.mSelector.mX);
    EXPECT_EQ(set->mVectorValue.mY, c.mSelector.mY);
    EXPECT_EQ(set->mVectorValue.mW, c.mSelector.mW);
    const ZCMaterialParam* tex = sprite->mMaterial->FindParam(ZUID(u"texture"));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->mTextureValue,
              c.mShadowTexture ? sprite->mShadowMesh->mTexture : sprite->mSpriteMesh->mTexture);
  }
  EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 0);
  EXPECT_EQ(CountCalls("SetVertexShader"), 0);
  int32 logged = 0;
  for (const std::u16string& line : log.Lines())
    logged += line == u"Can't yet compile shaders for vdaType: 2";
  // Three draws meet the same missing shaders, but the message must appear once in total and not
  // once per draw.
  EXPECT_EQ(logged, 1);
}

TEST_F(AnimatedSpriteTest, PlaceOnFloorPutsTheSpriteAtTheFloorUnderItsOwner)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite(ZCVector3(3, 4, 5));
  // The owner stands at z = 5. The result keeps its x and y and takes z from the floor height.
  sprite->mFloorHeight = -2.0f;
  sprite->PlaceOnFloor();
  const ZCVector3 at = sprite->mObjectToWorld.GetTranslation();
  EXPECT_FLOAT_EQ(at.mX, 3.0f);
  EXPECT_FLOAT_EQ(at.mY, 4.0f);
  EXPECT_FLOAT_EQ(at.mZ, -2.0f);
}

TEST_F(AnimatedSpriteTest, CollisionDisplayColoursFrameBoxThenGroups)
{
  ZO2DAnimatedSpriteDonk* sprite = Sprite();
  ZC2DAnimationFrame& frame = mSet->mAnimations[0].mAnimFrames[0];
  frame.mBoundingBox = Box(-1, -1, 0, 1, 1, 2);
  for (int32 g = 0; g < 4; ++g)
  {
    frame.mCollisionData.Append(ZUArray<ZCBox3>());
    frame.mCollisionData[g].Append(Box(0, 0, 0, 1, 1, 1));
  }
  // With the sprite itself hidden, any vertex in the batch must come from the collision display.
  // It also shows that the display works for a sprite that is not drawn.
  sprite->mShouldBeDrawn = 0;
  ZCRenderLight light{};

  sprite->Draw(&mView, &light, 0, 1);
  EXPECT_TRUE(gDebugDrawBatch.mVertices.IsEmpty()) << "display off";

  gDrawSpriteCollision = 1;
  sprite->Draw(&mView, &light, 0, 1);
  const ZUArray<ZCPrimitiveVertex>& v = gDebugDrawBatch.mVertices;
  ASSERT_GT(v.GetLength(), 0);
  ASSERT_EQ(v.GetLength() % 5, 0);
  const int32 perBox = v.GetLength() / 5;
  // Packed for the device: alpha, red, green, blue from the top byte down.
  const uint32 expected[5] = {0xFFBFBF1Fu, 0xFF1FA31Fu, 0xFF7F7FFFu, 0xFFFF7F1Fu, 0xFF1FA31Fu};
  // Box 0 is the frame's bounding box and boxes 1 to 4 are the groups, all with the same number of
  // vertices, so the first vertex of box b is at b * perBox. Groups 0 and 3 share a colour.
  for (int32 b = 0; b < 5; ++b)
    EXPECT_EQ(v[b * perBox].mColor, expected[b]) << b;
}

TEST_F(AnimatedSpriteTest, OverlapTestsFrameBoxesThenGroupsInOrder)
{
  // Two sprites 1 apart along y; frames with a wide bounding box and groups:
  //   group 0: a box that misses, then two that meet (the first meeting pair answers);
  //   group 1: empty.
  ZO2DAnimatedSpriteDonk* a = Sprite(ZCVector3(0, 0, 0));
  ZO2DAnimatedSpriteDonk* b = Sprite(ZCVector3(0, 1, 0));
  // Both sprites play frame 0 of the same set, so this one frame gives a and b identical boxes,
  // and just their places differ.
  ZC2DAnimationFrame& frame = mSet->mAnimations[0].mAnimFrames[0];
  frame.mBoundingBox = Box(-1, -1, 0, 1, 1, 2);
  frame.mCollisionData.Append(ZUArray<ZCBox3>());
  frame.mCollisionData.Append(ZUArray<ZCBox3>());
  frame.mCollisionData[0].Append(Box(-1, -9, 0, 1, -8.5f, 1));
  frame.mCollisionData[0].Append(Box(-1, -1, 0, 1, 0.75f, 1));
  // Against the second box of b this one would be 1 deep, not 0.75. The depth expected below
  // therefore shows that the search stops at the first pair that meets and does not look for the
  // deepest.
  frame.mCollisionData[0].Append(Box(-1, -1, 0, 1, 1, 1));

  struct Case
  {
    const char* mName;
    ZOVisibleDonk* mOther;
    int32 mGroup;
    int32 mOtherGroup;
    bool mOverlaps;
  };
  ZOVisibleDonk* plain = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
  const Case cases[] = {
      {"meeting groups", b, 0, 0, true},
      {"group past the frame", b, 2, 0, false},
      {"other group past its frame", b, 0, -1, false},
      {"empty group", b, 1, 0, false},
      {"not a sprite", plain, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZCVector3 push(9, 9, 9);
    const bool overlaps = a->CheckSpriteOverlap(push, c.mOther, c.mGroup, c.mOtherGroup);
    EXPECT_EQ(overlaps, c.mOverlaps);
    float depth = -1.0f;
    EXPECT_EQ(a->GetSpriteOverlapDepth(depth, c.mOther, c.mGroup, c.mOtherGroup), c.mOverlaps ? 1 : 0);
    if (c.mOverlaps)
    {
      // The second box of a (y up to 0.75) against the second of b (from y 0): 0.75 deep.
      EXPECT_NEAR(std::fabs(push.mY), 0.75f, 1e-4f);
      EXPECT_FLOAT_EQ(depth, 1.0f) << "the other box's top";
    }
  }

  // Frame boxes apart: no answer even though groups would meet when moved together.
  b->mObjectToWorld.SetFromTranslation(ZCVector3(0, 3, 0));
  ZCVector3 push;
  EXPECT_FALSE(a->CheckSpriteOverlap(push, b, 0, 0));
}

TEST_F(AnimatedSpriteTest, FrameBoundsFromItsSheetEntry)
{
  ZC2DAnimationFrame frame;
  frame.mBoundingBox = Box(1, 1, 1, 2, 2, 2);
  frame.SetBoundsFromEntry(4.0f, mSheet);
  EXPECT_EQ(frame.mBoundingBox.mMax.mX, 2.0f) << "no entry: unchanged";
  // Index 9 is outside the sheet and must be harmless. The values checked after the loop come from
  // entry 0: the depth 4 gives x -2 to 2, the width 32 gives y -16 to 16, and the height 64 stands
  // on z = 0.
  for (int32 entry : {9, 0})
  {
    frame.mSSEntryIndex = entry;
    frame.SetBoundsFromEntry(4.0f, mSheet);
  }
  EXPECT_EQ(frame.mBoundingBox.mMin.mX, -2.0f);
  EXPECT_EQ(frame.mBoundingBox.mMin.mY, -16.0f);
  EXPECT_EQ(frame.mBoundingBox.mMin.mZ, 0.0f);
  EXPECT_EQ(frame.mBoundingBox.mMax.mY, 16.0f);
  EXPECT_EQ(frame.mBoundingBox.mMax.mZ, 64.0f);
}

TEST_F(AnimatedSpriteTest, AssemblersBuildTheSpriteAndShatterableLayouts)
{
  struct Case
  {
    ZUVertexDeclarationAssembler* mAssembler;
    int32 mVdaType;
    int32 mStride;
    int32 mElements;
  };
  ZUAnimatedSpriteVertexDeclarationAssembler sprite(nullptr);
  ZUShatterableDonkVertexDeclarationAssembler shatterable(nullptr);
  // The sprite's stride must equal the size of the C++ vertex, otherwise the device would step
  // through the vertex array at the wrong distance. The shatterable layout is checked against
  // plain numbers instead.
  const Case cases[] = {{&sprite, 2, int32(sizeof(ZCSpriteVertex)), 4}, {&shatterable, 4, 72, 7}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mVdaType);
    ZUVertexDeclaration* declaration = c.mAssembler->Assemble();
    EXPECT_EQ(declaration->mVdaType, c.mVdaType);
    EXPECT_EQ(declaration->mStreamStrides[0], c.mStride);
    EXPECT_EQ(declaration->mElements.GetLength(), c.mElements);
    EXPECT_NE(declaration->mPlatformData, nullptr);
    // Assemble hands over a new declaration that belongs to the caller.
    delete declaration;
  }
}
