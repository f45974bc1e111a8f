// An animation set and its sprite sheet as containers store them (indices that may point
// anywhere, negative sizes, empty animations and groups), played by two sprites: animation
// switches, ticks, frame quads, restarts, raw index changes and both overlap questions.
// Input: u8 texture count (up to 3); u8 entry count (up to 7), per entry i8 texture index, four
// u8 texture coordinates / 255, i16 width, i16 height; u8 animation count (up to 3), per animation
// u8 looping, u8 frame count (up to 5), per frame i8 entry, i8 shadow entry, two i8 pivot, u8
// duration / 64, six i8 box corners, u8 group count (up to 2), per group u8 box count (up to 2) of
// six i8; then operations until the input ends: u8 op (mod 7), u8 sprite (mod 2), its arguments.
// Checked: the quads keep four corners; a sprite on a valid frame stays on a valid frame; the
// overlap questions answer no for groups outside the frames.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <new>

#include "d3d/D3D.h"
#include "engine/mesh/AnimatedSprite.h"
#include "engine/render/Textures.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace fuzz_sprite_anim
{
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  ZTEnsureClassType<ZODonk>(u"ZODonk", ZOObject::sClass);
  ZTEnsureClassType<ZOVisibleDonk>(u"ZOVisibleDonk", ZODonk::sClass);
  ZTEnsureClassType<ZO2DAnimatedSpriteDonk>(u"ZO2DAnimatedSpriteDonk", ZOVisibleDonk::sClass);
  ZTEnsureClassType<ZOSpriteSheet>(u"ZOSpriteSheet", ZOObject::sClass);
  ZTEnsureClassType<ZO2DAnimSet>(u"ZO2DAnimSet", ZOObject::sClass);
}

ZCBox3 TakeBox(ZTFuzzInput& ioInput)
{
  float v[6];
  for (float& f : v)
    f = float(ioInput.Take<int8_t>());
  return ZCBox3(v[0], v[1], v[2], v[3], v[4], v[5]);
}

ZUID AnimationName(int32 inIndex)
{
  const ZChar* const kNames[] = {u"FuzzAnimA", u"FuzzAnimB", u"FuzzAnimC", u"FuzzAnimD"};
  return ZUID(kNames[inIndex & 3], 1);
}

bool IsOnValidFrame(const ZO2DAnimatedSpriteDonk* inSprite)
{
  return inSprite->GetCurrentFrame() != nullptr;
}

int FuzzSpriteAnim(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  const bool savedReady = gIsRendererReady;
  const float savedDelta = gFrameDeltaTime;
  gD3DDevice = device.Device();
  gIsRendererReady = true;

  ZTFuzzInput input(inData, inSize);
  ZOSpriteSheet* sheet = ZTMakeLooseObject<ZOSpriteSheet>();
  const int32 textures = input.Byte() % 4;
  for (int32 i = 0; i < textures; ++i)
    sheet->mTextures.Append(nullptr);
  const int32 entries = input.Byte() % 8;
  for (int32 i = 0; i < entries; ++i)
  {
    ZCSpriteSheetEntry entry{};
    entry.mTextureIndex = input.Take<int8_t>();
    entry.mU = float(input.Byte()) / 255.0f;
    entry.mV = float(input.Byte()) / 255.0f;
    entry.mUL = float(input.Byte()) / 255.0f;
    entry.mVL = float(input.Byte()) / 255.0f;
    entry.mWidth = input.Take<int16_t>();
    entry.mHeight = input.Take<int16_t>();
    sheet->mSpriteEntries.Append(entry);
  }
  ZO2DAnimSet* set = ZTMakeLooseObject<ZO2DAnimSet>();
  set->mSpriteSheet = sheet;
  const int32 animations = input.Byte() % 4;
  for (int32 a = 0; a < animations; ++a)
  {
    ZC2DAnimation animation;
    animation.mID = AnimationName(a);
    animation.mIsLooping = input.Byte() & 1;
    const int32 frames = input.Byte() % 6;
    for (int32 f = 0; f < frames; ++f)
    {
      ZC2DAnimationFrame frame;
      frame.mSSEntryIndex = input.Take<int8_t>();
      frame.mSSShadowEntryIndex = input.Take<int8_t>();
      frame.mPivot = ZCVector2(float(input.Take<int8_t>()), float(input.Take<int8_t>()));
      frame.mFrameDuration = float(input.Byte()) / 64.0f;
      frame.mBoundingBox = TakeBox(input);
      const int32 groups = input.Byte() % 3;
      for (int32 g = 0; g < groups; ++g)
      {
        frame.mCollisionData.Append(ZUArray<ZCBox3>());
        const int32 boxes = input.Byte() % 3;
        for (int32 b = 0; b < boxes; ++b)
          frame.mCollisionData[g].Append(TakeBox(input));
      }
      animation.mAnimFrames.Append(frame);
    }
    set->mAnimations.Append(animation);
  }

  ZO2DAnimatedSpriteDonk* sprites[2];
  for (ZO2DAnimatedSpriteDonk*& sprite : sprites)
  {
    sprite = ZTMakeLooseObject<ZO2DAnimatedSpriteDonk>();
    sprite->mAnimationSet = set;
    sprite->mSpriteMesh = new ZCSpriteQuad;
    sprite->mShadowMesh = new ZCSpriteQuad;
    sprite->mSpriteMesh->Init(100.0f, 100.0f, nullptr, nullptr);
    sprite->mShadowMesh->Init(100.0f, 100.0f, nullptr, nullptr);
  }
  sprites[1]->mObjectToWorld.SetFromTranslation(ZCVector3(0.0f, 3.0f, 0.0f));

  int32 steps = 0;
  while (!input.AtEnd() && steps++ < 128)
  {
    const int32 op = input.Byte() % 7;
    ZO2DAnimatedSpriteDonk* sprite = sprites[input.Byte() & 1];
    ZO2DAnimatedSpriteDonk* other = sprites[sprite == sprites[0] ? 1 : 0];
    const bool wasValid = IsOnValidFrame(sprite);
    switch (op)
    {
      case 0:
        sprite->SetAnimation(AnimationName(input.Byte()), input.Byte() & 1);
        break;
      case 1:
        gFrameDeltaTime = float(input.Take<int8_t>()) / 16.0f;
        sprite->Tick();
        ZT_FUZZ_CHECK(!wasValid || IsOnValidFrame(sprite));
        break;
      case 2:
        sprite->mIsHorizontallyFlipped = input.Byte() & 1;
        sprite->UpdateFrameQuads();
        break;
      case 3:
      case 4:
      {
        const int32 group = input.Take<int8_t>();
        const int32 otherGroup = input.Take<int8_t>();
        const ZC2DAnimationFrame* frame = sprite->GetCurrentFrame();
        const ZC2DAnimationFrame* otherFrame = other->GetCurrentFrame();
        const bool inRange = frame && otherFrame && group >= 0 && group < frame->mCollisionData.GetLength() &&
                             otherGroup >= 0 && otherGroup < otherFrame->mCollisionData.GetLength();
        ZCVector3 push(0.0f, 0.0f, 0.0f);
        float depth = 0.0f;
        const bool overlaps = op == 3 ? sprite->CheckSpriteOverlap(push, other, group, otherGroup)
                                      : sprite->GetSpriteOverlapDepth(depth, other, group, otherGroup) != 0;
        ZT_FUZZ_CHECK(inRange || !overlaps);
        break;
      }
      case 5:
        sprite->RestartAnimation();
        break;
      default:
        sprite->mCurAnimationIndex = input.Take<int8_t>();
        sprite->mCurFrameIndex = input.Take<int8_t>();
        sprite->UpdateFrameQuads();
        break;
    }
    ZT_FUZZ_CHECK(sprite->mSpriteMesh->mVertices.GetLength() == 4);
    ZT_FUZZ_CHECK(sprite->mShadowMesh->mVertices.GetLength() == 4);
  }

  for (ZO2DAnimatedSpriteDonk* sprite : sprites)
  {
    sprite->~ZO2DAnimatedSpriteDonk();
    ZFFree(sprite);
  }
  set->~ZO2DAnimSet();
  ZFFree(set);
  sheet->~ZOSpriteSheet();
  ZFFree(sheet);

  device.EndInput();
  gD3DDevice = savedDevice;
  gIsRendererReady = savedReady;
  gFrameDeltaTime = savedDelta;
  return 0;
}
}  // namespace fuzz_sprite_anim

ZT_FUZZ_TARGET(sprite_anim, fuzz_sprite_anim::FuzzSpriteAnim)
