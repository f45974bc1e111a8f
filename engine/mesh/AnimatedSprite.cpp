// 2D animated sprites, their animation sets and quads, and the two vertex-declaration assemblers
// whose layouts the sprites and the shatterable donk use.
#include "engine/mesh/AnimatedSprite.h"

#include <algorithm>
#include <vector>

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

// Plays frame-by-frame sprite animations by rewriting the corners and texture coordinates of two
// quads, one for the sprite and one for its shadow. Each tick advances a clock against the current
// frame's duration, and a frame change copies size, pivot, texture and UVs from the sprite sheet
// into both quads. Both quads share one material, so the draw methods set its parameters just
// before each draw. CreateQuads has to run before anything can be shown, and PostLoad does that
// for placed sprites. The overlap tests read the collision boxes of the current frames directly
// and do not depend on the quads.
ZREFL_DEFINE_RECORD(ZC2DCollisionGroup, ZC2DCOLLISIONGROUP_MEMBERS)
ZREFL_DEFINE_RECORD(ZC2DAnimationFrame, ZC2DANIMATIONFRAME_MEMBERS)
ZREFL_DEFINE_RECORD(ZC2DAnimation, ZC2DANIMATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZO2DAnimSet, ZO2DANIMSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZO2DAnimatedSpriteDonk, ZO2DANIMATEDSPRITEDONK_MEMBERS)

int32 gDrawSpriteCollision = 0;

// The header declares these extern, which gives the constants external linkage; a namespace-scope
// const would otherwise be private to its source file.
const ZCVector4 kSpriteShadowSelector(-0.1f, 100.0f, 0.8f, 1.0f);
const ZCVector4 kSpriteAsShadowSelector(0.1f, -100.0f, 0.8f, 1.0f);
const ZCVector4 kShadowImageSelector(0.0f, 0.0f, 0.0f, 1.0f);

namespace
{
constexpr ZCByteColor kFrameBoxColor(191, 191, 31, 255);
// DrawCollisionDebug picks a colour with the group index modulo 3, so group 3 is drawn in the
// colour of group 0.
const ZCByteColor kGroupColors[3] = {ZCByteColor(31, 163, 31, 255), ZCByteColor(127, 127, 255, 255),
                                     ZCByteColor(255, 127, 31, 255)};

// Materials already reported as undrawable, so a sprite drawn every frame logs once. A donk
// takes its material out when it goes, so the list holds live materials only. Never freed: donks
// may still go after static destruction has begun.
std::vector<const ZOObject*>& UndrawableMaterialsLogged()
{
  static std::vector<const ZOObject*>* sLogged = new std::vector<const ZOObject*>;
  return *sLogged;
}

// Matches by address alone. An entry left behind by a dead material would silence the message for
// a new material allocated at the same address. A material that was not logged changes nothing.
void ForgetUndrawableMaterial(const ZOObject* inMaterial)
{
  std::vector<const ZOObject*>& logged = UndrawableMaterialsLogged();
  logged.erase(std::remove(logged.begin(), logged.end(), inMaterial), logged.end());
}

// The sheet entry at inIndex with a texture inside the sheet's list, or null.
const ZCSpriteSheetEntry* FindDrawableEntry(const ZOSpriteSheet* inSheet, int32 inIndex)
{
  if (!inSheet || inIndex < 0 || inIndex >= inSheet->mSpriteEntries.GetLength())
    return nullptr;
  const ZCSpriteSheetEntry& entry = inSheet->mSpriteEntries[inIndex];
  // Checking the texture index here lets UpdateFrameQuads index mTextures with the returned entry
  // without a test of its own.
  if (entry.mTextureIndex < 0 || entry.mTextureIndex >= inSheet->mTextures.GetLength())
    return nullptr;
  return &entry;
}

// Sets a parameter only when the material has it: a sprite drawn every frame must not log a
// missing parameter every frame.
void SetSpriteParams(ZODerivedMaterial* ioMaterial, ZOTexture* inTexture, const ZCVector4& inSelector)
{
  if (!ioMaterial)
    return;
  const ZUID kTexture(u"texture", 1);
  const ZUID kShadowSelector(u"shadowSelector", 1);
  if (ioMaterial->FindParam(kTexture))
    ioMaterial->SetTextureParam(kTexture, inTexture);
  ioMaterial->SetVectorParam(kShadowSelector, inSelector);
}

ZO2DAnimatedSpriteDonk* AsAnimatedSprite(ZOVisibleDonk* inDonk)
{
  // The class pointer is tested before it is passed to IsOfClass. Null, or a donk of another
  // class, gives null, which the overlap tests treat as no overlap.
  if (!inDonk || !ZO2DAnimatedSpriteDonk::sClass || !inDonk->IsOfClass(ZO2DAnimatedSpriteDonk::sClass))
    return nullptr;
  return static_cast<ZO2DAnimatedSpriteDonk*>(inDonk);
}

// A group without boxes counts as unusable, so the overlap tests give up before comparing bounds.
bool IsGroupIndexUsable(const ZC2DAnimationFrame& inFrame, int32 inGroup)
{
  return inGroup >= 0 && inGroup < inFrame.mCollisionData.GetLength() && !inFrame.mCollisionData[inGroup].IsEmpty();
}
}  // namespace

// ---- Assemblers ----

ZUVertexDeclaration* ZUAnimatedSpriteVertexDeclarationAssembler::Assemble()
{
  // The caller owns the returned declaration; ZCSpriteQuad keeps it and deletes it. The elements
  // are added before CreatePlatformData is called.
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  ZFAddAnimatedSpriteElements(*declaration);
  declaration->CreatePlatformData();
  return declaration;
}

ZUVertexDeclaration* ZUShatterableDonkVertexDeclarationAssembler::Assemble()
{
  // Same steps as the sprite assembler, but with the mesh-particle elements; again the caller owns
  // the result.
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  ZFAddMeshParticleElements(*declaration);
  declaration->CreatePlatformData();
  return declaration;
}

// ---- Frames ----

void ZC2DAnimationFrame::SetBoundsFromEntry(float inDepth, const ZOSpriteSheet* inSheet)
{
  // An index of -1 or past the sheet's end leaves the old box in place. For example, depth 10 with
  // a 64 by 128 entry gives x -5 to 5, y -32 to 32 and z 0 to 128. The pivot is not included,
  // since the overlap tests take it separately.
  if (mSSEntryIndex < 0 || !inSheet || mSSEntryIndex >= inSheet->mSpriteEntries.GetLength())
    return;
  const ZCSpriteSheetEntry& entry = inSheet->mSpriteEntries[mSSEntryIndex];
  const float width = float(uint32(entry.mWidth));
  const float height = float(uint32(entry.mHeight));
  mBoundingBox = ZCBox3(-inDepth / 2.0f, -width / 2.0f, 0.0f, inDepth / 2.0f, width / 2.0f, height);
}

// ---- Quads ----

ZCSpriteQuad::~ZCSpriteQuad()
{
  // The vertex declaration is the only pointer the quad owns; the material and texture are merely
  // referenced.
  delete mVertexDeclaration;
}

void ZCSpriteQuad::Init(float inWidth, float inHeight, ZODerivedMaterial* inMaterial, ZOTexture* inTexture)
{
  const float halfWidth = inWidth / 2.0f;
  struct Corner
  {
    float mY, mZ, mU, mV, mFraction;
  };
  // Corner order is top then bottom, with negative y first in each pair, and SetFrame and
  // SetQuadUVs rely on it. Y points left, so for a viewer looking along +X the image's left edge
  // (u = 0) lies at positive y.
  const Corner corners[4] = {{-halfWidth, inHeight, 1.0f, 0.0f, 0.0f},
                             {halfWidth, inHeight, 0.0f, 0.0f, 0.0f},
                             {-halfWidth, 0.0f, 1.0f, 1.0f, 1.0f},
                             {halfWidth, 0.0f, 0.0f, 1.0f, 1.0f}};
  // Clearing first keeps the count at four when Init runs again; the other methods do nothing with
  // any other count.
  mVertices.Clear(0);
  for (const Corner& c : corners)
    mVertices.Append(ZCSpriteVertex{0.0f, c.mY, c.mZ, -1.0f, 0.0f, 0.0f, 0xFFFFFFFFu, c.mU, c.mV, c.mFraction});
  mWidth = inWidth;
  mHeight = inHeight;
  mMaterial = inMaterial;
  mTexture = inTexture;
  // A repeated Init would otherwise leak the previous declaration.
  delete mVertexDeclaration;
  ZUAnimatedSpriteVertexDeclarationAssembler assembler(nullptr);
  mVertexDeclaration = assembler.Assemble();
}

void ZCSpriteQuad::SetFrame(float inWidth, float inHeight, const ZCVector2& inPivot, bool inFlipped,
                            ZOTexture* inTexture)
{
  // A quad that was never initialised has no vertices and is left alone.
  if (mVertices.GetLength() != 4)
    return;
  // With width 64 and pivot x 10 the quad spans y -22 to 42; flipped, it spans -42 to 22. Only the
  // position is mirrored here, as the image itself is mirrored by SetQuadUVs.
  const float c = inFlipped ? -inPivot.mX : inPivot.mX;
  const float halfWidth = inWidth / 2.0f;
  mVertices[0].mY = c - halfWidth;
  mVertices[0].mZ = inHeight + inPivot.mY;
  mVertices[1].mY = c + halfWidth;
  mVertices[1].mZ = inHeight + inPivot.mY;
  mVertices[2].mY = c - halfWidth;
  mVertices[2].mZ = inPivot.mY;
  mVertices[3].mY = c + halfWidth;
  mVertices[3].mZ = inPivot.mY;
  mWidth = inWidth;
  mHeight = inHeight;
  // The pivot is stored as given, without the sign change for flipping.
  mPivotX = inPivot.mX;
  mPivotY = inPivot.mY;
  mTexture = inTexture;
}

void ZCSpriteQuad::SetCenteredFrame(float inWidth, float inHeight, bool inFlipped, ZOTexture* inTexture)
{
  // The half-size pivot shifts the quad rather than centring it on the origin: a 100 by 60 frame
  // spans y 0 to 100 and z 30 to 90, or y -100 to 0 when flipped.
  SetFrame(inWidth, inHeight, ZCVector2(inWidth / 2.0f, inHeight / 2.0f), inFlipped, inTexture);
}

void ZCSpriteQuad::Draw(ZUCameraView* inView, ZCRenderLight* inLight, ZOVisibleDonk* inDonk)
{
  if (!mMaterial || !mVertexDeclaration || mVertices.GetLength() != 4)
    return;
  // No shader class exists for this layout: binding would stop the program, so the quad is
  // skipped (the frame, geometry and parameters still follow the animation).
  if (!ZRVdaTypeHasShaderClasses(mVertexDeclaration->mVdaType))
  {
    std::vector<const ZOObject*>& logged = UndrawableMaterialsLogged();
    if (std::find(logged.begin(), logged.end(), mMaterial) == logged.end())
    {
      logged.push_back(mMaterial);
      ZFPrintf(gTextWriter, u"Can't yet compile shaders for vdaType: %d", mVertexDeclaration->mVdaType);
    }
    return;
  }
  // ApplyForLight receives the address of this flag; when it comes back non-zero, the view's own
  // cull mode is put back after the draw so that it does not carry over to later draws.
  int32 cullSet = 0;
  mMaterial->ApplyForLight(inView, inLight, inDonk, mVertexDeclaration, 0, &cullSet);
  ZRDrawPrimitiveUP(4, 2, mVertices.GetBasePtr(), int32(sizeof(ZCSpriteVertex)));
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise);
}

// ---- The donk ----

ZO2DAnimatedSpriteDonk::~ZO2DAnimatedSpriteDonk()
{
  // The material must leave the log while its pointer is still at hand. Deleting the quads also
  // frees their vertex declarations.
  if (mMaterial)
    ForgetUndrawableMaterial(mMaterial);
  delete mSpriteMesh;
  delete mShadowMesh;
  mSpriteMesh = nullptr;
  mShadowMesh = nullptr;
}

const ZC2DAnimation* ZO2DAnimatedSpriteDonk::GetCurrentAnimation() const
{
  // The index is checked on each call because it can be stale or loaded from data. The result
  // points into the set's array, so it must not be kept across changes to that array.
  if (!mAnimationSet || mCurAnimationIndex < 0 || mCurAnimationIndex >= mAnimationSet->mAnimations.GetLength())
    return nullptr;
  return &mAnimationSet->mAnimations[mCurAnimationIndex];
}

const ZC2DAnimationFrame* ZO2DAnimatedSpriteDonk::GetCurrentFrame() const
{
  const ZC2DAnimation* animation = GetCurrentAnimation();
  if (!animation || mCurFrameIndex < 0 || mCurFrameIndex >= animation->mAnimFrames.GetLength())
    return nullptr;
  return &animation->mAnimFrames[mCurFrameIndex];
}

void ZO2DAnimatedSpriteDonk::PostLoad()
{
  if (IsTemplate())
    return;
  // The 100 by 100 size is only a starting value that UpdateFrameQuads replaces. It stays, with no
  // texture, when there is no current frame or no drawable entry.
  CreateQuads(100.0f, 100.0f);
  mDontNeedToResetPrevObjectToView = 0;
  UpdateFrameQuads();
  ZOVisibleDonk::PostLoad();
}

void ZO2DAnimatedSpriteDonk::CreateQuads(float inWidth, float inHeight)
{
  ZODerivedMaterial* parent = nullptr;
  ZUID id;
  ZOObject* place = nullptr;
  // If the path does not resolve, or leads to an object of another class, parent stays null and
  // the material is created without one.
  if (ZFResolveObjectPath(id, place, u"2DSpriteNoShadowMaterial", 0, 0))
  {
    ZOObject* found = GetObject(id, place);
    if (found && found->IsOfClass(ZODerivedMaterial::sClass))
      parent = static_cast<ZODerivedMaterial*>(found);
  }
  // The old material has to be forgotten before its pointer is overwritten.
  if (mMaterial)
    ForgetUndrawableMaterial(mMaterial);
  mMaterial = ZODerivedMaterial::Create(parent, nullptr);
  // A second call replaces the quads; the old ones go.
  delete mSpriteMesh;
  delete mShadowMesh;
  mSpriteMesh = new ZCSpriteQuad;
  mShadowMesh = new ZCSpriteQuad;
  mSpriteMesh->Init(inWidth, inHeight, mMaterial, nullptr);
  mShadowMesh->Init(inWidth, inHeight, mMaterial, nullptr);
  mCurAnimationIndex = 0;
}

void ZO2DAnimatedSpriteDonk::SetQuadUVs(ZCSpriteQuad* ioQuad, float inU, float inV, float inUL, float inVL)
{
  if (!ioQuad || ioQuad->mVertices.GetLength() != 4)
    return;
  // Here a is the u of the corners at lower y and b that of the corners at higher y. With inU 0.25
  // and inUL 0.5, a is 0.75 and b is 0.25; flipping swaps them and mirrors the image.
  const float a = mIsHorizontallyFlipped ? inU : inU + inUL;
  const float b = mIsHorizontallyFlipped ? inU + inUL : inU;
  ZCSpriteVertex* v = ioQuad->mVertices.GetBasePtr();
  v[0].mU = a;
  v[0].mV = inV;
  v[1].mU = b;
  v[1].mV = inV;
  v[2].mU = a;
  v[2].mV = inV + inVL;
  v[3].mU = b;
  v[3].mV = inV + inVL;
}

void ZO2DAnimatedSpriteDonk::UpdateFrameQuads()
{
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  if (!frame)
    return;
  // A non-null frame implies a non-null animation set, so no further check is needed.
  const ZOSpriteSheet* sheet = mAnimationSet->mSpriteSheet;
  struct Part
  {
    ZCSpriteQuad* mQuad;
    int32 mEntry;
    const ZCVector2& mPivot;
  };
  const Part parts[2] = {{mSpriteMesh, frame->mSSEntryIndex, frame->mPivot},
                         {mShadowMesh, frame->mSSShadowEntryIndex, frame->mShadowPivot}};
  for (const Part& part : parts)
  {
    const ZCSpriteSheetEntry* entry = FindDrawableEntry(sheet, part.mEntry);
    // A part without a drawable entry keeps its previous geometry and texture, while the other
    // part is still updated.
    if (!entry || !part.mQuad)
      continue;
    part.mQuad->SetFrame(float(uint32(entry->mWidth)), float(uint32(entry->mHeight)), part.mPivot,
                         mIsHorizontallyFlipped != 0, sheet->mTextures[entry->mTextureIndex]);
    SetQuadUVs(part.mQuad, entry->mU, entry->mV, entry->mUL, entry->mVL);
  }
}

void ZO2DAnimatedSpriteDonk::Tick()
{
  const ZC2DAnimation* animation = GetCurrentAnimation();
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  // Without a frame the clock stands still. With one, animation is non-null too, as the frame was
  // found through it.
  if (!frame)
    return;
  mLastAnimUpdateTime += gFrameDeltaTime;
  const float duration = frame->mFrameDuration;
  if (mLastAnimUpdateTime < duration)
    return;
  if (mCurFrameIndex < animation->mAnimFrames.GetLength() - 1)
  {
    ++mCurFrameIndex;
    UpdateFrameQuads();
    // Subtracting the duration instead of zeroing the clock carries the surplus over. With a
    // duration of 0.1 and a clock of 0.25, one frame is advanced and 0.15 counts toward the next.
    mLastAnimUpdateTime -= duration;
  }
  else if (animation->mIsLooping)
  {
    mLastAnimUpdateTime -= duration;
    mCurFrameIndex = 0;
    UpdateFrameQuads();
  }
  else
  {
    // Reached once the last frame has been shown for its full duration, not when it first appears.
    // The frame stays on screen and the flag stays set until RestartAnimation clears it.
    mIsAnimationComplete = 1;
  }
}

void ZO2DAnimatedSpriteDonk::RestartAnimation()
{
  mCurFrameIndex = 0;
  mLastAnimUpdateTime = 0.0f;
  mIsAnimationComplete = 0;
  UpdateFrameQuads();
}

void ZO2DAnimatedSpriteDonk::SetAnimation(const ZUID& inID, int32 inKeepIfCurrent)
{
  if (inID == ZUID())
    return;
  // The current id is handled without searching the set.
  if (inID == mCurAnimationID)
  {
    if (!inKeepIfCurrent)
      RestartAnimation();
    return;
  }
  if (!mAnimationSet)
    return;
  for (int32 i = 0; i < mAnimationSet->mAnimations.GetLength(); ++i)
  {
    if (mAnimationSet->mAnimations[i].mID != inID)
      continue;
    // Index and id change together, and before RestartAnimation, which rebuilds the quads from the
    // index. With duplicate ids the first animation wins.
    mCurAnimationIndex = i;
    mCurAnimationID = inID;
    RestartAnimation();
    return;
  }
}

void ZO2DAnimatedSpriteDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32, uint32)
{
  if (mShouldBeDrawn && mSpriteMesh)
  {
    SetSpriteParams(mMaterial, mSpriteMesh->mTexture, kSpriteShadowSelector);
    mSpriteMesh->Draw(inView, inLight, this);
  }
  // The debug boxes do not depend on mShouldBeDrawn, so a hidden sprite still shows them.
  if (gDrawSpriteCollision)
    DrawCollisionDebug();
}

void ZO2DAnimatedSpriteDonk::DrawShadow(ZUCameraView* inView, ZCRenderLight* inLight)
{
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  if (!mShouldBeDrawn || !frame || !mSpriteMesh || !mShadowMesh)
    return;
  // A frame without a shadow image draws the sprite quad again with another selector, at the
  // donk's present position instead of on the floor.
  if (frame->mSSShadowEntryIndex < 0)
  {
    SetSpriteParams(mMaterial, mSpriteMesh->mTexture, kSpriteAsShadowSelector);
    mSpriteMesh->Draw(inView, inLight, this);
    return;
  }
  // Has to come before the draw, which is handed this donk and so its transform.
  PlaceOnFloor();
  SetSpriteParams(mMaterial, mShadowMesh->mTexture, kShadowImageSelector);
  mShadowMesh->Draw(inView, inLight, this);
}

void ZO2DAnimatedSpriteDonk::PlaceOnFloor()
{
  // An owner's position takes precedence over the donk's own. Only x and y are used; the height is
  // mFloorHeight. The result overwrites the donk's mObjectToWorld and is not undone here.
  const ZCVector3 ground = mOwner ? ZFGetDonkOwnerObjectToWorld(mOwner).GetTranslation() : mObjectToWorld.GetTranslation();
  mObjectToWorld.SetFromTranslationAndEulerRot(ZCVector3(ground.mX, ground.mY, mFloorHeight), mRotation);
}

void ZO2DAnimatedSpriteDonk::DrawCollisionDebug()
{
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  if (!frame)
    return;
  const bool flipped = mIsHorizontallyFlipped != 0;
  // Uses the same transform, flip and pivot as the overlap tests, so the boxes appear where those
  // tests place them.
  frame->mBoundingBox.DebugDrawSpriteFrame(mObjectToWorld, flipped, frame->mPivot.mX, frame->mPivot.mY,
                                           kFrameBoxColor);
  for (int32 g = 0; g < frame->mCollisionData.GetLength(); ++g)
  {
    for (const ZCBox3& box : frame->mCollisionData[g])
      box.DebugDrawSpriteFrame(mObjectToWorld, flipped, frame->mPivot.mX, frame->mPivot.mY, kGroupColors[g % 3]);
  }
}

bool ZO2DAnimatedSpriteDonk::CheckSpriteOverlap(ZCVector3& outPush, ZOVisibleDonk* inOther, int32 inGroup,
                                                int32 inOtherGroup)
{
  ZO2DAnimatedSpriteDonk* other = AsAnimatedSprite(inOther);
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  const ZC2DAnimationFrame* otherFrame = other ? other->GetCurrentFrame() : nullptr;
  // The null checks come first because the group checks dereference both frames.
  if (!frame || !otherFrame || !IsGroupIndexUsable(*frame, inGroup) || !IsGroupIndexUsable(*otherFrame, inOtherGroup))
    return false;
  const bool flipped = mIsHorizontallyFlipped != 0;
  const bool otherFlipped = other->mIsHorizontallyFlipped != 0;
  // A cheap rejection before the pairwise loop. It passes null for the push, as only a pair of
  // collision boxes may supply one. Collision boxes reaching outside their frame's bounds
  // therefore count only when the bounds themselves meet.
  if (!frame->mBoundingBox.IntersectsSpriteFrameBox(nullptr, otherFrame->mBoundingBox, mObjectToWorld,
                                                    other->mObjectToWorld, frame->mPivot, otherFrame->mPivot,
                                                    flipped, otherFlipped))
    return false;
  for (const ZCBox3& box : frame->mCollisionData[inGroup])
  {
    for (const ZCBox3& otherBox : otherFrame->mCollisionData[inOtherGroup])
    {
      // The first hit in array order ends the search, so the push is not necessarily the largest
      // among the overlapping pairs.
      if (box.IntersectsSpriteFrameBox(&outPush, otherBox, mObjectToWorld, other->mObjectToWorld, frame->mPivot,
                                       otherFrame->mPivot, flipped, otherFlipped))
        return true;
    }
  }
  return false;
}

int32 ZO2DAnimatedSpriteDonk::GetSpriteOverlapDepth(float& outDepth, ZOVisibleDonk* inOther, int32 inGroup,
                                                    int32 inOtherGroup)
{
  ZO2DAnimatedSpriteDonk* other = AsAnimatedSprite(inOther);
  const ZC2DAnimationFrame* frame = GetCurrentFrame();
  const ZC2DAnimationFrame* otherFrame = other ? other->GetCurrentFrame() : nullptr;
  if (!frame || !otherFrame || !IsGroupIndexUsable(*frame, inGroup) || !IsGroupIndexUsable(*otherFrame, inOtherGroup))
    return 0;
  const bool flipped = mIsHorizontallyFlipped != 0;
  const bool otherFlipped = other->mIsHorizontallyFlipped != 0;
  // The bounds test gets its own variable so that its depth never reaches the caller; outDepth is
  // passed only to the box pair tests.
  float boundsDepth = 0.0f;
  if (!frame->mBoundingBox.OverlapsSpriteFrameBoxInPlane(boundsDepth, otherFrame->mBoundingBox, mObjectToWorld,
                                                         other->mObjectToWorld, frame->mPivot, otherFrame->mPivot,
                                                         flipped, otherFlipped))
    return 0;
  for (const ZCBox3& box : frame->mCollisionData[inGroup])
  {
    for (const ZCBox3& otherBox : otherFrame->mCollisionData[inOtherGroup])
    {
      // As in CheckSpriteOverlap, the first overlapping pair decides, even if a later pair would
      // give a different depth.
      if (box.OverlapsSpriteFrameBoxInPlane(outDepth, otherBox, mObjectToWorld, other->mObjectToWorld, frame->mPivot,
                                            otherFrame->mPivot, flipped, otherFlipped))
        return 1;
    }
  }
  return 0;
}
