/*
 * Links lights with the donks they light, tests whether a light's reach shows in a view, and fills
 * the records and shadow views used for rendering. The link is stored on both sides, in the
 * light's mLitDonks lists and the donk's mLighters, so AddLitDonk and ClearLitDonks change both
 * together. Entering the world or moving raises mAreLitDonksInvalid; UpdateLitDonks drops the old
 * links, gathers donks by the light's shape and lowers the flag. Spot and directional lights own
 * camera views that exist from AddToWorld to RemoveFromWorld, and UpdateShadowView does nothing
 * before they are made.
 */
#include "engine/mesh/Lights.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"

ZREFL_DEFINE_RECORD(ZCShadowSplit, ZCSHADOWSPLIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOLightDonk, ZOLIGHTDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPointLightDonk, ZOPOINTLIGHTDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSpotLightDonk, ZOSPOTLIGHTDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZODirectionalLightDonk, ZODIRECTIONALLIGHTDONK_MEMBERS)

namespace
{
constexpr float kPi = 3.14159265358979f;
// A donk already lit this often, reaching this far (squared) from the origin, takes no more lights.
constexpr int32 kMostLightersFarOut = 4;
// Compared with a sum of squares, so it is a distance of about 31.6: a box whose largest
// magnitudes are 30, 10 and 0 gives 900 + 100 = 1000 and just counts as far out.
constexpr float kFarOutCornerTerm = 1000.0f;
constexpr uint32 kLightQuerySkipFlags = 0x42;
constexpr uint32 kSelectedObjectFlag = 0x40;
constexpr int32 kDebugSegments = 16;
// Three slices up to the shadow distance, which get a view, and a last one from there to the far
// plane, which gets none.
constexpr int32 kSplitCount = 4;
constexpr int32 kSplitsWithViews = 3;
// The perspective views' default near plane, used when a view's own is not positive.
constexpr float kDefaultNearPlane = 0.01f;
constexpr float kNearCutTolerance = 0.0001f;
// A point on the eye's plane projects with w 0; it is taken as this close in front instead.
constexpr float kSmallestW = 1e-6f;

// Fills the gap with the last entry instead of shifting, so order is not kept: removing B from A B
// C D leaves A D C. Only one occurrence goes, and a donk that is not listed changes nothing.
void RemoveSwapLast(ZUArray<ZOVisibleDonk*>& ioArray, const ZOVisibleDonk* inDonk)
{
  const int32 index = ioArray.Find(const_cast<ZOVisibleDonk*>(inDonk));
  if (index < 0)
    return;
  ioArray[index] = ioArray.GetLast();
  ioArray.SetLength(ioArray.GetLength() - 1);
}

// The donk's half of unlinking. The light's own lists are left alone, which lets ClearLitDonks
// call this while it walks them.
void RemoveLighterSwapLast(ZOVisibleDonk* ioDonk, const ZOLightDonk* inLight)
{
  const int32 index = ioDonk->mLighters.Find(const_cast<ZOLightDonk*>(inLight));
  if (index < 0)
    return;
  ioDonk->mLighters[index] = ioDonk->mLighters.GetLast();
  ioDonk->mLighters.SetLength(ioDonk->mLighters.GetLength() - 1);
}

// The largest magnitude per axis of the box's corners, squared and summed.
float FarthestCornerTerm(const ZCBox3& inBox)
{
  const float x = std::max(std::fabs(inBox.mMin.mX), std::fabs(inBox.mMax.mX));
  const float y = std::max(std::fabs(inBox.mMin.mY), std::fabs(inBox.mMax.mY));
  const float z = std::max(std::fabs(inBox.mMin.mZ), std::fabs(inBox.mMax.mZ));
  return x * x + y * y + z * z;
}

// Nothing is clamped: a channel of 255 gives 1.0 at brightness 1 and 255.0 at brightness 255. The
// fourth component is passed through unscaled.
ZCFloatColor ScaledColor(const ZCByteColor& inColor, float inBrightness, float inFourth)
{
  const float k = inBrightness / 255.0f;
  return ZCFloatColor{inColor.mR * k, inColor.mG * k, inColor.mB * k, inFourth};
}

bool IsSelectedInEditor(const ZOVisibleDonk* inDonk)
{
  return gIsEditor && inDonk->mOwner && (ZFGetDonkOwnerObjectFlags(inDonk->mOwner) & kSelectedObjectFlag);
}

// True for the member itself or a path into it: "mColor" and "mColor.mR" match u"mColor",
// "mColors" does not. A shorter path fails at its terminator, so the loop does not read past its
// end.
bool PathNames(const ZChar* inPath, const ZChar* inMember)
{
  if (!inPath)
    return false;
  int32 i = 0;
  for (; inMember[i]; ++i)
  {
    if (inPath[i] != inMember[i])
      return false;
  }
  return inPath[i] == 0 || inPath[i] == u'.';
}
}  // namespace

// Projects eight points and bounds them in viewport pixels. Clip x and y in -1..1 become u and v
// in 0..1 with v pointing down: x -0.5 gives u 0.25, y 0.5 gives v 0.25, and u 0.25 in a viewport
// 800 wide lies 200 from its left edge. On false, ioRect keeps its old value.
bool ZRGetScissorRect(const ZCVector3 inPoints[8], const ZUCameraView& inView, ZCRect& ioRect)
{
  float minU = 1.0f;
  float minV = 1.0f;
  float maxU = 0.0f;
  float maxV = 0.0f;
  for (int32 i = 0; i < 8; ++i)
  {
    const ZCVector3& p = inPoints[i];
    const ZCVector4 c = inView.mViewProjection.TransformVector4(ZCVector4(p.mX, p.mY, p.mZ, 1.0f));
    // Dividing by the magnitude keeps the sign of x and y for a point behind the eye, so it is
    // clamped towards its own side of the screen instead of being mirrored to the other.
    const float w = std::max(std::fabs(c.mW), kSmallestW);
    const float x = std::clamp(c.mX / w, -1.0f, 1.0f);
    const float y = std::clamp(c.mY / w, -1.0f, 1.0f);
    const float u = 0.5f * x + 0.5f;
    const float v = 0.5f - 0.5f * y;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  // Points that all lie beyond the same screen edge are clamped onto that edge, so the rectangle
  // has no width or height and nothing is visible.
  if (minU == maxU || minV == maxV)
    return false;
  const ZCRect& r = inView.mViewportRect;
  const float width = r.GetRight() - r.GetLeft();
  const float height = r.GetBottom() - r.GetTop();
  ioRect = ZCRect(r.GetLeft() + minU * width, r.GetTop() + minV * height, r.GetLeft() + maxU * width,
                  r.GetTop() + maxV * height);
  return true;
}

// Only the light's lists change; the caller must also take the light out of the donk's mLighters.
// The material flags choose which lists are searched, so they must still be those AddLitDonk filed
// the donk under.
void RemoveLitDonk(ZOLightDonk* inLight, ZOVisibleDonk* inDonk)
{
  const uint32 flags = inDonk->mUsedMaterialFlags;
  if (flags & 0x1)
    RemoveSwapLast(inLight->mLitDonks.mOpaque, inDonk);
  if (flags & 0x2)
    RemoveSwapLast(inLight->mLitDonks.mTranslucent, inDonk);
  if (flags & 0x4)
    RemoveSwapLast(inLight->mLitDonks.mDistortion, inDonk);
}

// ---- Ambient light ----

ZOLightDonk::ZOLightDonk()
    : mColor{255, 255, 255, 255}, mBrightness(255.0f), mShouldCastShadows(0), mIsActive(1), mAreLitDonksInvalid(1)
{
}

ZOLightDonk::~ZOLightDonk()
{
  // The universe's list holds a light alive until it leaves the world, so only the lit donks
  // can still know it here.
  ClearLitDonks();
}

void ZOLightDonk::OnMemberVarChanged(const ZChar* inPath)
{
  if (PathNames(inPath, u"mColor"))
    UpdateLightSprite();
  ZOVisibleDonk::OnMemberVarChanged(inPath);
}

void ZOLightDonk::AddToWorld()
{
  ZFAssert(!IsTemplate());
  ZOVisibleDonk::AddToWorld();
  // A light added twice is listed once, so leaving the world forgets it for good.
  if (ZUArray<ZOLightDonk*>* lights = ZFGetWorldLights())
    lights->AddUnique(this);
  mAreLitDonksInvalid = 1;
}

// Unlinks from both sides, so that no listed donk goes on pointing at a light that has left the
// world.
void ZOLightDonk::RemoveFromWorld()
{
  ZOVisibleDonk::RemoveFromWorld();
  if (ZUArray<ZOLightDonk*>* lights = ZFGetWorldLights())
  {
    const int32 index = lights->Find(this);
    if (index >= 0)
      lights->RemoveAt(index);
  }
  ClearLitDonks();
}

// A move can change which donks are in reach, so the links are only marked stale here and not
// gathered again at once.
void ZOLightDonk::UpdateWorldTransform()
{
  ZOVisibleDonk::UpdateWorldTransform();
  mAreLitDonksInvalid = 1;
}

// Colour channels follow the brightness as in the render record, but alpha is only brought to
// 0..1.
void ZOLightDonk::UpdateLightSprite()
{
  ZO2DBillboardSpriteDonk* sprite = mOwner ? ZFGetDonkOwnerLightSprite(mOwner) : nullptr;
  if (!sprite)
    return;
  const float k = mBrightness / 255.0f;
  sprite->mSpriteColor = ZCFloatColor{mColor.mR * k, mColor.mG * k, mColor.mB * k, mColor.mA / 255.0f};
}

// The plain light reaches every lightable donk the world collects, whatever the distance. Clearing
// must come first: AddLitDonk appends without looking for duplicates, and this light's old links
// would count towards the limit on far-out donks.
void ZOLightDonk::UpdateLitDonks()
{
  ZFAssert(!IsTemplate());
  ClearLitDonks();
  ZUArray<ZOVisibleDonk*> donks;
  ZFCollectWorldEntityDonks(donks);
  for (ZOVisibleDonk* donk : donks)
  {
    if (donk->IsLightable())
      AddLitDonk(donk);
  }
  mAreLitDonksInvalid = 0;
}

// Leaves mPosition and mSpotParams untouched, since this kind of light has neither a place nor a
// direction.
void ZOLightDonk::GetRenderLight(ZCRenderLight& outLight)
{
  outLight.mLight = this;
  outLight.mColor = ScaledColor(mColor, mBrightness, 0.0f);
  outLight.mLightType = 3;
  outLight.mShadowType = 0;
}

bool ZOLightDonk::IsOwnersMainDonk() const
{
  return mOwner && ZFGetDonkOwnerMainDonk(mOwner) == this;
}

// Donks near the origin take any number of lights. A far-out donk that already has four refuses
// another, unless the newcomer is its owner's main donk; that one displaces the last lighter that
// is not a main donk, so the count goes 4, 3, 4. If all four are main donks, the newcomer is
// refused as well.
void ZOLightDonk::AddLitDonk(ZOVisibleDonk* inDonk)
{
  if (inDonk->mLighters.GetLength() >= kMostLightersFarOut &&
      FarthestCornerTerm(inDonk->mWorldSpaceBoundingBox) >= kFarOutCornerTerm)
  {
    if (!IsOwnersMainDonk())
      return;
    int32 displaced = -1;
    for (int32 i = inDonk->mLighters.GetLastIndex(); i >= 0; --i)
    {
      ZOLightDonk* lighter = inDonk->mLighters[i];
      if (lighter && !lighter->IsOwnersMainDonk())
      {
        displaced = i;
        break;
      }
    }
    if (displaced < 0)
      return;
    // The displaced light must forget the donk before the entry is removed, because afterwards the
    // same index names another lighter or none.
    RemoveLitDonk(inDonk->mLighters[displaced], inDonk);
    inDonk->mLighters.RemoveAt(displaced);
  }
  const uint32 flags = inDonk->mUsedMaterialFlags;
  // One list per flag bit: a donk with flags 0x3 goes into both the opaque and the translucent
  // list, yet gets a single mLighters entry below.
  if (flags & 0x1)
    mLitDonks.mOpaque.Append(inDonk);
  if (flags & 0x2)
    mLitDonks.mTranslucent.Append(inDonk);
  if (flags & 0x4)
    mLitDonks.mDistortion.Append(inDonk);
  inDonk->mLighters.Append(this);
}

// A donk in several lists is unlinked at the first one; the later lookups find nothing and do no
// harm. mAreLitDonksInvalid is not touched, so callers that refill the lists must lower it
// themselves.
void ZOLightDonk::ClearLitDonks()
{
  for (ZUArray<ZOVisibleDonk*>* array : {&mLitDonks.mOpaque, &mLitDonks.mTranslucent, &mLitDonks.mDistortion})
  {
    for (ZOVisibleDonk* donk : *array)
    {
      if (!donk)
        break;
      RemoveLighterSwapLast(donk, this);
    }
    array->Reset();
  }
}

bool ZOLightDonk::HasLitDonk(const ZOVisibleDonk* inDonk) const
{
  ZOVisibleDonk* donk = const_cast<ZOVisibleDonk*>(inDonk);
  return mLitDonks.mOpaque.Contains(donk) || mLitDonks.mTranslucent.Contains(donk) ||
         mLitDonks.mDistortion.Contains(donk);
}

// ---- Point light ----

ZOPointLightDonk::ZOPointLightDonk()
    : mRadius(0.0f),
      mRadiusSquared(0.0f),
      mCachedScissorRect(0.0f, 0.0f, 0.0f, 0.0f),
      mCachedScissorNearZ(0.0f),
      mCachedScissorFarZ(0.0f)
{
}

void ZOPointLightDonk::OnMemberVarChanged(const ZChar* inPath)
{
  // IsVisibleInView uses the stored square, so it has to follow each edit of the radius: 10 must
  // give 100.
  if (inPath && ZFStrCmp(inPath, u"mRadius") == 0)
    mRadiusSquared = mRadius * mRadius;
  ZOLightDonk::OnMemberVarChanged(inPath);
}

void ZOPointLightDonk::OnMemberVarRefChanged(ZCAbsoluteMemoryReference* inReference)
{
  // Any edit through a reference may have been to the radius; keeping the square is cheap.
  (void)inReference;
  mRadiusSquared = mRadius * mRadius;
}

// Encloses the part of the light's sphere beyond the near plane in a box aligned with the camera,
// then bounds that box on screen. l is how far the sphere's far side lies past the near plane:
// below 0 nothing is visible, below 2r the plane cuts the sphere and the box starts on the plane,
// otherwise it starts at the sphere's near side. mCachedScissorRect changes only when the result
// is true.
bool ZOPointLightDonk::IsVisibleInView(ZUCameraView* inView)
{
  const ZUCameraView& v = *inView;
  const ZCVector3 light = mObjectToWorld.GetTranslation();
  const float r = mRadius;
  const ZCVector3 f = ZCMatrix(v.mRotation).GetAxis(0).GetNormalized();
  const ZCVector3 nearPoint = v.mLocation + f * v.mNearPlane;
  const ZCVector3 farSide = light + f * r;
  const float l = f.Dot(farSide - nearPoint);
  float h = r;
  ZCVector3 nearCentre;
  if (r > l)
  {
    if (l < 0.0f)
      return false;
    // The centre is behind the near plane, so the widest visible section is the circle the plane
    // cuts: radius 5 with l 2 gives sqrt(25 - 9) = 4. The max keeps rounding from sending a
    // negative number to the root.
    h = std::sqrt(std::max(mRadiusSquared - (r - l) * (r - l), 0.0f));
    // Stepping back by l from the far side lands exactly on the near plane.
    nearCentre = farSide - f * l;
  }
  else if (l < 2.0f * r)
  {
    nearCentre = farSide - f * l;
  }
  else
  {
    nearCentre = light - f * r;
  }
  const float* m = v.mView.mElements;
  const ZCVector3 right = ZCVector3(m[0], m[1], m[2]) * h;
  const ZCVector3 up = ZCVector3(m[4], m[5], m[6]) * h;
  const ZCVector3 points[8] = {nearCentre + right + up, nearCentre + right - up, nearCentre - right + up,
                               nearCentre - right - up, farSide + right + up,    farSide + right - up,
                               farSide - right + up,    farSide - right - up};
  return ZRGetScissorRect(points, v, mCachedScissorRect);
}

// Asks the octree for donks inside the radius. Without an octree the light ends up with no lit
// donks, and the lists still count as up to date.
void ZOPointLightDonk::UpdateLitDonks()
{
  ZFAssert(!IsTemplate());
  ClearLitDonks();
  if (ZUDynOctreeNode::sRootOctree)
  {
    ZUArray<ZOVisibleDonk*> donks;
    ZUDynOctreeNode::sRootOctree->CollectDonksInSphere(this, mOwner, mObjectToWorld.GetTranslation(), mRadius,
                                                       kLightQuerySkipFlags, donks);
    for (ZOVisibleDonk* donk : donks)
    {
      if (donk->IsLightable())
        AddLitDonk(donk);
    }
  }
  mAreLitDonksInvalid = 0;
}

bool ZOPointLightDonk::IntersectsBox(const ZCBox3& inBox)
{
  return inBox.IntersectsSphereRadiusSquared(mObjectToWorld.GetTranslation(), mRadius * mRadius);
}

void ZOPointLightDonk::GetRenderLight(ZCRenderLight& outLight)
{
  outLight.mLight = this;
  // The fourth component carries the inverse squared radius, 0.01 for radius 10; a radius of 0
  // gives 0 instead of a division by zero.
  outLight.mColor = ScaledColor(mColor, mBrightness, mRadius != 0.0f ? 1.0f / (mRadius * mRadius) : 0.0f);
  const ZCVector3 position = mObjectToWorld.GetTranslation();
  outLight.mPosition = ZCVector4(position.mX, position.mY, position.mZ, 1.0f);
  outLight.mLightType = 5;
  outLight.mShadowType = 0;
}

void ZOPointLightDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  (void)inView;
  (void)inLight;
  (void)inPickIndex;
  (void)inPassKind;
  if (IsSelectedInEditor(this))
    ZRDrawDebugSphere(mObjectToWorld.GetTranslation(), mRadius, mColor, kDebugSegments);
}

// ---- Spot light ----

ZOSpotLightDonk::ZOSpotLightDonk() : mMinFalloffDegrees(0.0f), mMaxFalloffDegrees(0.0f), mLightView(nullptr) {}

ZOSpotLightDonk::~ZOSpotLightDonk()
{
  delete mLightView;
}

// A view that already exists is kept, so adding the light twice does not leak one.
void ZOSpotLightDonk::AddToWorld()
{
  ZOLightDonk::AddToWorld();
  if (!mLightView)
    mLightView = new ZUCameraView();
}

void ZOSpotLightDonk::RemoveFromWorld()
{
  ZOLightDonk::RemoveFromWorld();
  delete mLightView;
  // The null is needed: the destructor deletes the pointer again, and AddToWorld makes a new view
  // only when there is none.
  mLightView = nullptr;
}

// Corners of the square around the cone's far end, with the light looking along its local X.
// mMaxFalloffDegrees is the full opening angle, so dividing by 360 halves it and turns it into
// radians: 90 degrees and radius 10 give tan(45 degrees) * 10, corners at x 10 and y, z of plus or
// minus 10.
void ZOSpotLightDonk::GetFarCorners(ZCVector3 outCorners[4]) const
{
  const float b = std::tan(mMaxFalloffDegrees * kPi / 360.0f) * mRadius;
  outCorners[0] = mObjectToWorld.TransformPoint(ZCVector3(mRadius, b, b));
  outCorners[1] = mObjectToWorld.TransformPoint(ZCVector3(mRadius, b, -b));
  outCorners[2] = mObjectToWorld.TransformPoint(ZCVector3(mRadius, -b, b));
  outCorners[3] = mObjectToWorld.TransformPoint(ZCVector3(mRadius, -b, -b));
}

// Bounds the pyramid around the cone on screen. Points 0 to 3 are its far corners; points 4 to 7
// are the light's position, or where the edge to that corner crosses the near plane.
bool ZOSpotLightDonk::IsVisibleInView(ZUCameraView* inView)
{
  const ZUCameraView& v = *inView;
  const ZCVector3 light = mObjectToWorld.GetTranslation();
  const ZCVector3 f = ZCMatrix(v.mRotation).GetAxis(0).GetNormalized();
  const ZCVector3 nearPoint = v.mLocation + f * v.mNearPlane;
  ZCVector3 points[8];
  GetFarCorners(points);
  for (int32 i = 0; i < 4; ++i)
  {
    const ZCVector3 segment = points[i] - light;
    const float along = f.Dot(segment);
    ZCVector3 nearCut = light;
    // An edge almost parallel to the near plane has no usable crossing, and dividing by its tiny
    // length along the view would blow up.
    if (std::fabs(along) >= kNearCutTolerance)
    {
      // Fraction of the edge at which it meets the near plane: a light 2 behind the plane with its
      // corner 8 beyond it gives 2 / 10 = 0.2. Outside 0..1 the plane misses the edge and the
      // light's position stands.
      const float t = f.Dot(nearPoint - light) / along;
      if (t >= 0.0f && t < 1.0f + kNearCutTolerance)
        nearCut = light + segment * t;
    }
    points[4 + i] = nearCut;
  }
  return ZRGetScissorRect(points, v, mCachedScissorRect);
}

void ZOSpotLightDonk::UpdateLitDonks()
{
  ClearLitDonks();
  if (ZUDynOctreeNode::sRootOctree)
  {
    ZUArray<ZOVisibleDonk*> donks;
    ZUDynOctreeNode::sRootOctree->CollectDonksInCone(this, mObjectToWorld.GetTranslation(), mRadius,
                                                     mObjectToWorld.GetAxis(0), mMaxFalloffDegrees * kPi / 360.0f,
                                                     kLightQuerySkipFlags, donks);
    for (ZOVisibleDonk* donk : donks)
    {
      if (donk->IsLightable())
        AddLitDonk(donk);
    }
  }
  mAreLitDonksInvalid = 0;
}

void ZOSpotLightDonk::GetRenderLight(ZCRenderLight& outLight)
{
  // Must run first, since the point light's version writes its own type and shadow type, which are
  // replaced below.
  ZOPointLightDonk::GetRenderLight(outLight);
  const float* m = mObjectToWorld.mElements;
  const float cosMin = std::cos(mMinFalloffDegrees * kPi / 360.0f);
  const float scale = -1.0f / cosMin;
  // The negated light axis over the cosine of the inner half angle, then the ratio of the outer to
  // the inner cosine. An inner angle of 0 and an outer one of 120 degrees give a scale of -1 and a
  // ratio of 0.5.
  outLight.mSpotParams = ZCVector4(m[0] * scale, m[4] * scale, m[8] * scale, std::cos(mMaxFalloffDegrees * kPi / 360.0f) / cosMin);
  outLight.mLightType = 6;
  outLight.mShadowType = mShouldCastShadows ? 1 : 0;
}

void ZOSpotLightDonk::UpdateShadowView(ZUCameraView* inView)
{
  (void)inView;
  if (!mLightView)
    return;
  const ZCRect rect(0.0f, 0.0f, static_cast<float>(gShadowMapWidth), static_cast<float>(gShadowMapHeight));
  // The projection takes the full angle, hence 180 here where the cone query and the corners use
  // 360 for the half angle. The view ends at the light's radius.
  mLightView->SetProjection(ECPK_Perspective, rect, mMaxFalloffDegrees * kPi / 180.0f, 0.1f, mRadius);
  mLightView->SetLocationAndRotation(mObjectToWorld.GetTranslation(), mObjectToWorld.GetEulerRot());
}

void ZOSpotLightDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  (void)inView;
  (void)inLight;
  (void)inPickIndex;
  (void)inPassKind;
  if (!IsSelectedInEditor(this))
    return;
  ZRDrawDebugCone(mObjectToWorld.GetTranslation(), mRadius, mObjectToWorld.GetAxis(0).GetNormalized(),
                  mMaxFalloffDegrees * kPi / 360.0f, kDebugSegments, mColor);
}

// ---- Directional light ----

ZODirectionalLightDonk::ZODirectionalLightDonk() : mCurrentSplit(0) {}

ZODirectionalLightDonk::~ZODirectionalLightDonk()
{
  FreeSplits();
}

// The splits hold their views as plain pointers, so the views must be deleted before the array is
// cleared. Afterwards GetLightView returns null and UpdateShadowView returns early.
void ZODirectionalLightDonk::FreeSplits()
{
  for (ZCShadowSplit& split : mSplits)
  {
    delete split.mLightView;
    split.mLightView = nullptr;
  }
  mSplits.Clear();
  mCurrentSplit = 0;
}

void ZODirectionalLightDonk::AddToWorld()
{
  ZOLightDonk::AddToWorld();
  // Drops the splits of an earlier add; otherwise their views would leak and the count would no
  // longer be the four that UpdateShadowView requires.
  FreeSplits();
  for (int32 i = 0; i < kSplitCount; ++i)
  {
    ZCShadowSplit split;
    if (i < kSplitsWithViews)
      split.mLightView = new ZUCameraView();
    mSplits.Append(split);
  }
}

void ZODirectionalLightDonk::RemoveFromWorld()
{
  ZOLightDonk::RemoveFromWorld();
  FreeSplits();
}

void ZODirectionalLightDonk::UpdateLitDonks()
{
  ClearLitDonks();
  ZUArray<ZOVisibleDonk*> donks;
  ZFCollectWorldEntityDonks(donks);
  for (ZOVisibleDonk* donk : donks)
  {
    if (donk->IsLightable())
      AddLitDonk(donk);
  }
  mAreLitDonksInvalid = 0;
}

// Null outside the world, where there are no splits, and for a split without a view, so callers
// must check.
ZUCameraView* ZODirectionalLightDonk::GetLightView()
{
  return mSplits.IsValidIndex(mCurrentSplit) ? mSplits[mCurrentSplit].mLightView : nullptr;
}

void ZODirectionalLightDonk::GetRenderLight(ZCRenderLight& outLight)
{
  outLight.mLight = this;
  outLight.mColor = ScaledColor(mColor, mBrightness, 0.0f);
  const float* m = mObjectToWorld.mElements;
  // Not a place but the negated light axis, pointing back towards where the light comes from.
  outLight.mPosition = ZCVector4(-m[0], -m[4], -m[8], -m[12]);
  outLight.mLightType = 4;
  outLight.mShadowType = mShouldCastShadows ? 1 : 0;
}

float ZODirectionalLightDonk::GetSplitDistance(int32 inIndex, float inNear, float inShadowDistance)
{
  // A near plane of 0 or less (the console allows it) would divide by zero.
  const float n = inNear > 0.0f ? inNear : kDefaultNearPlane;
  if (inIndex >= kSplitsWithViews)
    return inShadowDistance;
  const float s = static_cast<float>(inIndex) / 3.0f;
  // Blends 40 percent even spacing with 60 percent logarithmic spacing, which keeps the near
  // slices short. With near 1 and shadow distance 1000, index 1 gives 0.4 * 334 + 0.6 * 10 = 139.6
  // and index 2 gives 0.4 * 667 + 0.6 * 100 = 326.8; index 0 gives the near plane itself.
  return 0.4f * (n + s * (inShadowDistance - n)) + 0.6f * (n * std::pow(inShadowDistance / n, s));
}

// Cuts the camera's frustum into depth slices and fits an orthographic light view around each of
// the first three. Each slice ends where the next begins, so no depth is left out: near 1 and
// shadow distance 1000 give 1 to 139.6, 139.6 to 326.8, 326.8 to 1000, and 1000 to the far plane.
void ZODirectionalLightDonk::UpdateShadowView(ZUCameraView* inView)
{
  if (mSplits.GetLength() != kSplitCount)
    return;
  const ZUCameraView& v = *inView;
  const float d = gShadowDistance;
  for (int32 i = 0; i < kSplitsWithViews; ++i)
  {
    const float c = GetSplitDistance(i, v.mNearPlane, d);
    mSplits[i].mNearClip = c;
    if (i > 0)
      mSplits[i - 1].mFarClip = c;
  }
  mSplits[2].mFarClip = d;
  mSplits[3].mNearClip = d;
  mSplits[3].mFarClip = v.mFarPlane;

  const ZCRect& r = v.mViewportRect;
  const float aspect = (r.GetRight() - r.GetLeft()) / (r.GetBottom() - r.GetTop());
  const float tanX = std::tan(v.mFieldOfView * aspect / 2.0f);
  const float tanY = std::tan(v.mFieldOfView / 2.0f);
  ZCMatrix viewToWorld;
  viewToWorld.SetInverse(v.mFrustumView);
  ZCEulerRot rotation = mRotation;
  if (mOwner)
  {
    const ZCEulerRot& owner = ZFGetDonkOwnerRotation(mOwner);
    rotation = ZCEulerRot(rotation.mPitch + owner.mPitch, rotation.mYaw + owner.mYaw, rotation.mRoll + owner.mRoll);
  }
  for (int32 i = 0; i < kSplitsWithViews; ++i)
  {
    ZCShadowSplit& split = mSplits[i];
    ZCVector3 low(0.0f, 0.0f, 0.0f);
    ZCVector3 high(0.0f, 0.0f, 0.0f);
    int32 corner = 0;
    for (const float distance : {split.mNearClip, split.mFarClip})
    {
      for (int32 k = 0; k < 4; ++k, ++corner)
      {
        // The bits of k choose the corner, bit 0 the side and bit 1 the height: k 2 is left and
        // up. The view looks along negative Z. The corner then goes through the world into the
        // light's space, where the box is measured.
        const ZCVector3 inView((k & 1 ? 1.0f : -1.0f) * tanX * distance, (k & 2 ? 1.0f : -1.0f) * tanY * distance,
                               -distance);
        const ZCVector3 p = mWorldToObject.TransformPoint(viewToWorld.TransformPoint(inView));
        // The first corner starts both bounds; starting from zero would stretch the box to the
        // light's own origin.
        if (corner == 0)
        {
          low = p;
          high = p;
          continue;
        }
        low = ZCVector3(std::min(low.mX, p.mX), std::min(low.mY, p.mY), std::min(low.mZ, p.mZ));
        high = ZCVector3(std::max(high.mX, p.mX), std::max(high.mY, p.mY), std::max(high.mZ, p.mZ));
      }
    }
    if (!split.mLightView)
      continue;
    ZUCameraView& view = *split.mLightView;
    view.mProjectionKind = ECPK_Orthographic;
    // The light looks along its local X, so the box's Y and Z extents become width and height and
    // X becomes depth. The eye sits 100 in front of the box so that casters standing before the
    // slice are still caught, and the depth grows by the same 100: X from 20 to 80 puts the eye at
    // -80 and the far plane at 160, which is again 80.
    view.mProjection.SetOrthographic(high.mY - low.mY, high.mZ - low.mZ, 0.0f, (high.mX - low.mX) + 100.0f);
    const ZCVector3 eye = mObjectToWorld.TransformPoint(
        ZCVector3(low.mX - 100.0f, (low.mY + high.mY) * 0.5f, (low.mZ + high.mZ) * 0.5f));
    view.SetLocationAndRotation(eye, rotation);
  }
}

void ZODirectionalLightDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex,
                                  uint32 inPassKind)
{
  (void)inPickIndex;
  (void)inPassKind;
  if (!IsSelectedInEditor(this) || !inLight || inLight->mLightType == 0 || !inView)
    return;
  const ZCVector3 position = mObjectToWorld.GetTranslation();
  float scale = 0.0f;
  if (inView->mProjectionKind == ECPK_Orthographic)
  {
    scale = inView->mFieldOfView * 100.0f;
  }
  else
  {
    // Growing with the distance keeps the arrow about the same size on screen: 200 away gives
    // scale 20 and length 100. A distance of 0 is replaced so the arrow keeps some length.
    float distance = (inView->mLocation - position).GetLength();
    if (distance == 0.0f)
      distance = 0.1f;
    scale = distance / 10.0f;
  }
  const float length = 5.0f * scale;
  ZRDrawDebugArrow(position, position + mObjectToWorld.GetAxis(0) * length, 0.2f * length, mColor);
}
