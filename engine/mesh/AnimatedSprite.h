// 2D animated sprites: flat quads in the donk's plane x = 0 (X forward, Y left, Z up) that play
// frame-by-frame animations picked from a sprite sheet, with a shadow quad on the floor and
// collision boxes per frame that two sprites test against each other.
//
// Animation sets and sheets come from containers: every index they hold (animation, frame,
// sheet entry, texture) is used only inside its array; an index outside it leaves the quad as
// it is, like the "none" index -1.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZODerivedMaterial;
class ZOSpriteSheet;
class ZOTexture;
class ZUCameraView;
struct ZCRenderLight;
struct ZCSpriteSheetEntry;

// The COLLISION console word toggles it: sprites draw their frame and collision boxes.
extern int32 gDrawSpriteCollision;

// One collision group of a frame as the type data sees it: a frame's mCollisionData is a dynamic
// array of these, each a dynamic array of boxes, so stream and type data keep the nesting. The
// compiled member is the nested array itself (same layout: the group is its one array).
#define ZC2DCOLLISIONGROUP_MEMBERS(X) X(Member, ZUArray<ZCBox3>, mBoxes, ZREFL_RECORD(ZCBox3), 0x0)
struct ZC2DCollisionGroup
{
  ZREFL_DECLARE_MEMBERS(ZC2DCOLLISIONGROUP_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZC2DCollisionGroup)
};
static_assert(sizeof(ZC2DCollisionGroup) == sizeof(ZUArray<ZCBox3>), "a group is laid out as its box array");

// Entry indices are -1 for none; boxes are in the sprite's frame space.
#define ZC2DANIMATIONFRAME_MEMBERS(X)                                                      \
  X(Member, int32, mSSEntryIndex, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZCVector2, mPivot, ZREFL_RECORD(ZCVector2), 0x0)                               \
  X(Member, int32, mSSShadowEntryIndex, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZCVector2, mShadowPivot, ZREFL_RECORD(ZCVector2), 0x0)                         \
  X(Member, float, mFrameDuration, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                               \
  X(Member, ZUArray<ZUArray<ZCBox3>>, mCollisionData, ZREFL_RECORD(ZC2DCollisionGroup), 0x0)

struct ZC2DAnimationFrame
{
  ZREFL_DECLARE_MEMBERS(ZC2DANIMATIONFRAME_MEMBERS)

  ZC2DAnimationFrame()
      : mSSEntryIndex(-1),
        mPivot(0.0f, 0.0f),
        mSSShadowEntryIndex(-1),
        mShadowPivot(0.0f, 0.0f),
        mFrameDuration(0.0f),
        mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)
  {
  }

  // With an entry (of the sheet), the box of depth inDepth standing on z = 0 with the entry's
  // width along y and its height along z.
  void SetBoundsFromEntry(float inDepth, const ZOSpriteSheet* inSheet);

  ZREFL_REFLECTED_RECORD(ZC2DAnimationFrame)
};

// The donk reads mID, mIsLooping and mAnimFrames; the movement fields are for the games that
// drive the sprites.
#define ZC2DANIMATION_MEMBERS(X)                                                         \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                              \
  X(Member, int32, mIsLooping, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, int32, mFlags, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUID, mNextAnim, ZREFL_PRIM(ID), 0x0)                                        \
  X(Member, ZUID, mAlternateAnim, ZREFL_PRIM(ID), 0x0)                                   \
  X(Member, ZCVector3, mMovementSpeed, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, float, mInitialHeight, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, float, mJumpHeight, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, float, mJumpSlowHeightFactor, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mJumpSlowSpeedFactor, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, int32, mMovementChangeFrame, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, ZUArray<ZC2DAnimationFrame>, mAnimFrames, ZREFL_RECORD(ZC2DAnimationFrame), 0x0)

struct ZC2DAnimation
{
  ZREFL_DECLARE_MEMBERS(ZC2DANIMATION_MEMBERS)

  ZC2DAnimation()
      : mIsLooping(0),
        mFlags(0),
        mMovementSpeed(0.0f, 0.0f, 0.0f),
        mInitialHeight(0.0f),
        mJumpHeight(0.0f),
        mJumpSlowHeightFactor(2.0f),
        mJumpSlowSpeedFactor(1.0f),
        mMovementChangeFrame(-1)
  {
  }

  ZREFL_REFLECTED_RECORD(ZC2DAnimation)
};

#define ZO2DANIMSET_MEMBERS(X)                                                    \
  X(Member, ZUArray<ZC2DAnimation>, mAnimations, ZREFL_RECORD(ZC2DAnimation), 0x0) \
  X(Member, ZOSpriteSheet*, mSpriteSheet, ZREFL_CLASS(ZOObject), 0x0)

class ZO2DAnimSet : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZO2DANIMSET_MEMBERS)
  ZO2DAnimSet() : mSpriteSheet(nullptr) {}
  // Every animation's frames go with it.
  ~ZO2DAnimSet() override { mAnimations.Clear(0); }
  ZREFL_REFLECTED_CLASS(ZO2DAnimSet)
};

// One vertex of a sprite quad: the 40-byte stride of the vdaType 2 layout.
struct ZCSpriteVertex
{
  float mX, mY, mZ;
  float mNormalX, mNormalY, mNormalZ;
  uint32 mColor;
  float mU, mV;
  // 0 at the top edge, 1 at the bottom edge.
  float mHeightFraction;
};
static_assert(sizeof(ZCSpriteVertex) == 40, "the sprite layout's stride");

// A 2D animated sprite's layout (vdaType 2).
class ZUAnimatedSpriteVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  explicit ZUAnimatedSpriteVertexDeclarationAssembler(ZOObject* inSprite)
      : ZUVertexDeclarationAssembler(2, inSprite, nullptr)
  {
  }
  ZUVertexDeclaration* Assemble() override;
};

// A shatterable donk's pieces (vdaType 4, the mesh-particle layout).
class ZUShatterableDonkVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  explicit ZUShatterableDonkVertexDeclarationAssembler(ZOObject* inDonk)
      : ZUVertexDeclarationAssembler(4, inDonk, nullptr)
  {
  }
  ZUVertexDeclaration* Assemble() override;
};

class ZO2DAnimatedSpriteDonk;

// The four corners of one sprite image, owned by its donk (two triangles as a strip).
class ZCSpriteQuad
{
public:
  ZCSpriteQuad() = default;
  ~ZCSpriteQuad();
  ZCSpriteQuad(const ZCSpriteQuad&) = delete;
  ZCSpriteQuad& operator=(const ZCSpriteQuad&) = delete;

  // A w x h quad standing on z = 0, centred on y = 0, facing -X, white, full texture.
  void Init(float inWidth, float inHeight, ZODerivedMaterial* inMaterial, ZOTexture* inTexture);
  // Places the corners for one frame: c = the pivot's x (negated when flipped) is the centre in y,
  // the pivot's y lifts the quad.
  void SetFrame(float inWidth, float inHeight, const ZCVector2& inPivot, bool inFlipped, ZOTexture* inTexture);
  void SetCenteredFrame(float inWidth, float inHeight, bool inFlipped, ZOTexture* inTexture);
  // Binds the material for this light and draws the strip. A vdaType no shader class exists
  // for draws nothing and sets no state (logged once per material).
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, ZOVisibleDonk* inDonk);

  float mWidth = 0.0f;
  float mHeight = 0.0f;
  float mPivotX = 0.0f;
  float mPivotY = 0.0f;
  ZUArray<ZCSpriteVertex> mVertices;
  ZODerivedMaterial* mMaterial = nullptr;
  ZOTexture* mTexture = nullptr;
  ZUVertexDeclaration* mVertexDeclaration = nullptr;
};

// The quads are run-time data (never stored) and go with the donk.
#define ZO2DANIMATEDSPRITEDONK_MEMBERS(X)                                      \
  X(Member, ZCSpriteQuad*, mSpriteMesh, ZREFL_PRIM(PtrMirror), 0x1)              \
  X(Member, ZCSpriteQuad*, mShadowMesh, ZREFL_PRIM(PtrMirror), 0x1)              \
  X(Member, int32, mShouldBeDrawn, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, float, mFloorHeight, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, int32, mIsHorizontallyFlipped, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, ZO2DAnimSet*, mAnimationSet, ZREFL_CLASS(ZO2DAnimSet), 0x0)          \
  X(Member, ZUID, mCurAnimationID, ZREFL_PRIM(ID), 0x0)                          \
  X(Member, int32, mCurAnimationIndex, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mCurFrameIndex, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, float, mLastAnimUpdateTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, int32, mIsAnimationComplete, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZODerivedMaterial*, mMaterial, ZREFL_CLASS(ZOObject), 0x0)

class ZO2DAnimatedSpriteDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZO2DANIMATEDSPRITEDONK_MEMBERS)

  ZO2DAnimatedSpriteDonk()
      : mSpriteMesh(nullptr),
        mShadowMesh(nullptr),
        mAnimationSet(nullptr),
        mCurAnimationIndex(0),
        mCurFrameIndex(0),
        mLastAnimUpdateTime(0.0f),
        mIsAnimationComplete(0),
        mMaterial(nullptr)
  {
  }
  ~ZO2DAnimatedSpriteDonk() override;

  // A placed sprite gets its material and quads, then shows its current frame; a template
  // returns at once.
  void PostLoad() override;
  // Advances the animation clock by the frame time, at most one frame per tick.
  void Tick() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // Whether group inGroup of this frame meets group inOtherGroup of the other sprite's frame;
  // the push of the first overlapping pair.
  bool CheckSpriteOverlap(ZCVector3& outPush, ZOVisibleDonk* inOther, int32 inGroup, int32 inOtherGroup) override;

  virtual void UpdateFrameQuads();
  virtual void SetQuadUVs(ZCSpriteQuad* ioQuad, float inU, float inV, float inUL, float inVL);
  virtual void CreateQuads(float inWidth, float inHeight);
  virtual void DrawCollisionDebug();
  virtual void DrawShadow(ZUCameraView* inView, ZCRenderLight* inLight);
  virtual void PlaceOnFloor();
  // A null id does nothing; the current id restarts unless inKeepIfCurrent; an id the set does
  // not hold changes nothing.
  virtual void SetAnimation(const ZUID& inID, int32 inKeepIfCurrent);
  // As CheckSpriteOverlap with the in-plane test: outDepth gets the other box's top.
  virtual int32 GetSpriteOverlapDepth(float& outDepth, ZOVisibleDonk* inOther, int32 inGroup, int32 inOtherGroup);

  // Frame 0 from the start of its clock, then the quads.
  void RestartAnimation();
  // The frame shown now, or null when the set, animation or frame index is missing.
  const ZC2DAnimationFrame* GetCurrentFrame() const;
  const ZC2DAnimation* GetCurrentAnimation() const;

  ZREFL_REFLECTED_CLASS(ZO2DAnimatedSpriteDonk)
};

// The shadow selectors the sprite material reads: the sprite itself, the sprite drawn as its own
// shadow, and a shadow image.
extern const ZCVector4 kSpriteShadowSelector;
extern const ZCVector4 kSpriteAsShadowSelector;
extern const ZCVector4 kShadowImageSelector;
