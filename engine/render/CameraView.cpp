/*
 * Turns a camera's location, rotation and projection settings into matrices and frustum corners
 * and planes, then uses them to gather and draw the world. The setters store their inputs first
 * and derive second: projection, view-projection with its inverse, then the frustum, which is read
 * by culling and by screen rays. Render raises the visibility stamp, sorts lights and donks into
 * three draw layers, and draws those layers in turn: opaque, translucent, then distortion. Light
 * passes and shadow maps run inside that loop and restore the near and far planes, render target
 * and viewport they change. PickDonk runs the same Render with a pick flag and reads an id back
 * from the target.
 */
#include "engine/render/CameraView.h"

#include "engine/render/Textures.h"

#include <cmath>

#include <algorithm>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Lights.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/WideText.h"

// Asks for the near and far planes to use with a perspective view. SetViewKind falls back to the
// default planes when this is null or returns false.
bool (*gCameraViewSectorPlanes)(float& outNear, float& outFar) = nullptr;

ZREFL_DEFINE_RECORD(ZUDrawLayer, ZUDRAWLAYER_MEMBERS)

namespace
{
constexpr float kDefaultNearPlane = 0.01f;
constexpr float kDefaultFarPlane = 2000.0f;
// Four sides and the far plane. There is no near plane in the set, and an orthographic view drops
// the far one as well, because UpdateFrustum fills the planes in the order left, top, right,
// bottom, far.
constexpr int32 kPerspectivePlaneCount = 5;
constexpr int32 kOrthographicPlaneCount = 4;
constexpr int32 kCornerCount = 8;

struct ZCViewKindRow
{
  const ZChar* mName;
  int32 mProjectionKind;
  // An angle in radians for a perspective row, but world units per pixel for an orthographic one,
  // since SetProjectionKind multiplies it by the viewport's size.
  float mFieldOfView;
  float mNear;
  float mFar;
  ZCVector3 mLocation;
  ZCEulerRot mRotation;
  int32 mRenderMode;
};

// At 0.016 units per pixel a viewport 1000 pixels wide shows 16 world units.
constexpr float kOrthoUnitsPerPixel = 0.016f;
// Used twice by the orthographic rows: as how far the camera stands back from the origin, and as
// the far plane.
constexpr float kOrthoDistance = 262144.0f;
// A quarter of pi, 45 degrees in radians.
constexpr float kPerspectiveFieldOfView = 0.7853982f;
// Rotations are in integer units with 65536 to the full turn, so a pitch of -16384 looks straight
// down.
constexpr int32 kQuarterTurn = 16384;

// The position in this table is the kind number SetViewKind takes, so reordering rows changes what
// callers get. The near and far values hold for the orthographic rows only; SetViewKind replaces
// those of a perspective row straight after applying it.
const ZCViewKindRow kViewKinds[] = {
    {u"TOP", ECPK_Orthographic, kOrthoUnitsPerPixel, 1.0f, kOrthoDistance, ZCVector3(0.0f, 0.0f, kOrthoDistance),
     ZCEulerRot(-kQuarterTurn, 0, 0), ECVL_Wireframe},
    {u"SIDE", ECPK_Orthographic, kOrthoUnitsPerPixel, 1.0f, kOrthoDistance, ZCVector3(0.0f, -kOrthoDistance, 0.0f),
     ZCEulerRot(0, -kQuarterTurn, 0), ECVL_Wireframe},
    {u"FRONT", ECPK_Orthographic, kOrthoUnitsPerPixel, 1.0f, kOrthoDistance, ZCVector3(-kOrthoDistance, 0.0f, 0.0f),
     ZCEulerRot(0, 0, 0), ECVL_Wireframe},
    {u"PERSPECTIVE", ECPK_Perspective, kPerspectiveFieldOfView, 0.01f, 2000.0f, ZCVector3(-30.0f, 0.0f, 0.0f),
     ZCEulerRot(0, 0, 0), ECVL_Lit},
    {u"FIGHTER", ECPK_Perspective, kPerspectiveFieldOfView, 0.01f, 2000.0f, ZCVector3(0.0f, 0.0f, 55.0f),
     ZCEulerRot(-kQuarterTurn, 0, 0), ECVL_Lit},
    {u"FLAGSHIP", ECPK_Perspective, kPerspectiveFieldOfView, 0.01f, 2000.0f, ZCVector3(0.0f, 0.0f, 70.0f),
     ZCEulerRot(-kQuarterTurn, 0, 0), ECVL_Lit},
};
constexpr int32 kViewKindCount = static_cast<int32>(sizeof(kViewKinds) / sizeof(kViewKinds[0]));

struct ZCDebugWord
{
  const ZChar* mWord;
  uint32 mBit;
  // Whether GetDebugFlag answers for this word from the table. MESH is false because its bit means
  // hidden, so GetDebugFlag reports it inverted in a branch of its own.
  bool mCanBeAsked;
};

const ZCDebugWord kDebugWords[] = {
    {u"BOUNDS", ECDF_Bounds, true},
    {u"COLLISIONS", ECDF_Collisions, true},
    {u"SKELETONS", ECDF_Skeletons, true},
    {u"BONEIDS", ECDF_BoneIDs, true},
    {u"JOINTS", ECDF_Joints, true},
    {u"ATTACHMENTPOINTS", ECDF_AttachmentPoints, true},
    {u"MESH", ECDF_HideMesh, false},
    {u"OCTREE", ECDF_Octree, false},
    {u"LOCALAXIS", ECDF_LocalAxis, false},
    {u"PARTICLES", ECDF_Particles, false},
    {u"NAVMESHBLOCKING", ECDF_NavMeshBlocking, false},
};

// Walks inH of the way from A to B and inK of the way from A to C, so (0, 0) gives A and (1, 1)
// gives the corner opposite A. Values outside 0 to 1 extrapolate.
ZCVector3 Lerp3(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, float inH, float inK)
{
  return inA + (inB - inA) * inH + (inC - inA) * inK;
}
}  // namespace

// Shared by both constructors. It adds no frustum planes: until a projection is set, UpdateFrustum
// works out corners only and IsBoxOutsideFrustum rejects nothing.
void ZUCameraView::InitCommon()
{
  mUseOctreeQuery = 1;
  mVisibilityStamp = 0;
  mViewportRect = ZCRect(0.0f, 0.0f, 0.0f, 0.0f);
  mRotation = ZCEulerRot(0, 0, 0);
  mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mFieldOfView = kPerspectiveFieldOfView;
  mNearPlane = kDefaultNearPlane;
  mFarPlane = kDefaultFarPlane;
  mProjection.SetIdentity();
  mCullClockwise = 1;
  mView.SetIdentity();
  mViewProjection.SetIdentity();
  mInverseViewProjection.SetIdentity();
  mProjectionKind = ECPK_Perspective;
  mRenderMode = ECVL_Lit;
  mShouldUpdateFrustum = 1;
  // GetRayThroughPoint indexes the corners without checking the length, so they must exist before
  // the first UpdateFrustum.
  for (int32 i = 0; i < kCornerCount; ++i)
    mFrustumCorners.Append(ZCVector3(0.0f, 0.0f, 0.0f));
  mFrustumView.SetIdentity();
  mAmbientLight.mLight = nullptr;
  mAmbientLight.mColor = ZCFloatColor{0.3f, 0.3f, 0.3f, 0.0f};
  mAmbientLight.mPosition = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
  mAmbientLight.mSpotParams = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
  mAmbientLight.mLightType = 3;
  mAmbientLight.mShadowType = 0;
  mAmbientLight.mVisibilityTag = 0;
  mBrain = nullptr;
  mDebugDrawFlags = 0;
  mShowDebugInfo = 0;
  mSinglePassLight = nullptr;
  mIsDepthAlreadyClear = 0;
}

ZUCameraView::ZUCameraView(ZURenderView* inOwner) : mOwner(inOwner)
{
  InitCommon();
}

ZUCameraView::ZUCameraView() : mOwner(nullptr)
{
  InitCommon();
}

// The view is applied to a point first and the projection second. It must run after either matrix
// changes, or ProjectToUnit keeps working with the old camera.
void ZUCameraView::RebuildViewProjection()
{
  mViewProjection.SetToProduct(mProjection, mView);
  mInverseViewProjection.SetInverse(mViewProjection);
}

// Builds the view matrix from the negated rotation axes in the order 2, 0, 1. The last column is
// minus the row's dot product with the eye, which moves the eye to the origin. With no rotation, a
// point one unit along +X from the eye comes out at (0, -1, 0).
void ZRSetCubeFaceViewMatrix(ZCMatrix& outMatrix, const ZCVector3& inEye, const ZCEulerRot& inRotation)
{
  const ZCMatrix rotation(inRotation);
  const ZCVector3 rows[3] = {-rotation.GetAxis(2), -rotation.GetAxis(0), -rotation.GetAxis(1)};
  for (int i = 0; i < 3; ++i)
    outMatrix.SetRow(i, rows[i].mX, rows[i].mY, rows[i].mZ, -rows[i].Dot(inEye));
  outMatrix.SetRow(3, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The view matrix comes first because both later steps read it: the view-projection product, and
// the frustum corners, which are carried back to world space through its inverse.
void ZUCameraView::SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  mLocation = inLocation;
  mRotation = inRotation;
  mView.SetViewMatrix(mLocation, mRotation);
  RebuildViewProjection();
  UpdateFrustumIfWanted();
}

// Stores the settings before SetProjectionKind, which reads them from the members. The
// view-projection is not rebuilt here; SetViewKind follows with SetLocationAndRotation, which does
// that.
void ZUCameraView::SetProjection(int32 inKind, const ZCRect& inRect, float inFieldOfView, float inNear, float inFar)
{
  mViewportRect = inRect;
  mFieldOfView = inFieldOfView;
  mNearPlane = inNear;
  mFarPlane = inFar;
  SetProjectionKind(inKind);
  UpdateFrustumIfWanted();
}

// Rebuilds the projection matrix from the stored rectangle, field of view and planes. A
// perspective view needs a rectangle with a height above zero, as the aspect ratio divides by it.
// A kind that is neither perspective nor orthographic is stored, but the matrix and frustum planes
// stay as they were.
void ZUCameraView::SetProjectionKind(int32 inKind)
{
  mProjectionKind = inKind;
  const float width = mViewportRect.GetWidth();
  const float height = mViewportRect.GetHeight();
  int32 planeCount = 0;
  if (inKind == ECPK_Perspective)
  {
    mProjection.SetPerspective(mFieldOfView, width / height, mNearPlane, mFarPlane);
    planeCount = kPerspectivePlaneCount;
  }
  else if (inKind == ECPK_Orthographic)
  {
    // The extent follows the viewport, so resizing shows more of the world instead of scaling it:
    // 800 pixels at 0.016 span 12.8 units, 1600 span 25.6.
    mProjection.SetOrthographic(mFieldOfView * width, mFieldOfView * height, mNearPlane, mFarPlane);
    planeCount = kOrthographicPlaneCount;
  }
  else
  {
    return;
  }
  // The planes are only sized here and left zero. Their number tells UpdateFrustum how many to
  // fill, which is why the near and far setters update the frustum after this call.
  mFrustumPlanes.Reset();
  const ZCFrustumPlane zero{ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f)};
  for (int32 i = 0; i < planeCount; ++i)
    mFrustumPlanes.Append(zero);
}

void ZUCameraView::SetViewportRect(const ZCRect& inRect)
{
  mViewportRect = inRect;
  SetProjectionKind(mProjectionKind);
  RebuildViewProjection();
}

// The projection must be rebuilt before the frustum, because the orthographic corners are read
// back out of the projection matrix.
void ZUCameraView::SetNearPlane(float inNear)
{
  mNearPlane = inNear;
  SetProjectionKind(mProjectionKind);
  UpdateFrustumIfWanted();
  RebuildViewProjection();
}

void ZUCameraView::SetFarPlane(float inFar)
{
  mFarPlane = inFar;
  SetProjectionKind(mProjectionKind);
  UpdateFrustumIfWanted();
  RebuildViewProjection();
}

// Sets both planes with a single rebuild. RenderLightPass calls it for each shadow split and once
// more to put the view's own planes back.
void ZUCameraView::SetNearAndFarPlanes(float inNear, float inFar)
{
  mNearPlane = inNear;
  mFarPlane = inFar;
  SetProjectionKind(mProjectionKind);
  UpdateFrustumIfWanted();
  RebuildViewProjection();
}

// Applies a row of the view table. A null rectangle keeps the current one. An unknown kind keeps
// the current projection and location, yet a perspective view still has its near and far planes
// refreshed below.
void ZUCameraView::SetViewKind(int32 inKind, const ZCRect* inRect)
{
  if (inRect)
    mViewportRect = *inRect;
  if (inKind >= 0 && inKind < kViewKindCount)
  {
    const ZCViewKindRow& row = kViewKinds[inKind];
    SetProjection(row.mProjectionKind, mViewportRect, row.mFieldOfView, row.mNear, row.mFar);
    SetLocationAndRotation(row.mLocation, row.mRotation);
    mRenderMode = row.mRenderMode;
  }
  // Orthographic views stop here and keep the planes from their row.
  if (mProjectionKind != ECPK_Perspective)
    return;
  float nearPlane = kDefaultNearPlane;
  float farPlane = kDefaultFarPlane;
  // The hook writes through references and may have changed them before returning false, so the
  // defaults are stored again.
  if (!gCameraViewSectorPlanes || !gCameraViewSectorPlanes(nearPlane, farPlane))
  {
    nearPlane = kDefaultNearPlane;
    farPlane = kDefaultFarPlane;
  }
  SetNearPlane(nearPlane);
  SetFarPlane(farPlane);
}

// Compares without regard to case and keeps the current viewport rectangle. A null or unknown name
// changes nothing.
void ZUCameraView::SetViewKindByName(const ZChar* inName)
{
  if (!inName)
    return;
  for (int32 kind = 0; kind < kViewKindCount; ++kind)
  {
    if (ZFStrICmp(kViewKinds[kind].mName, inName) == 0)
    {
      SetViewKind(kind, nullptr);
      return;
    }
  }
}

// Recomputes the eight world-space corners, then the planes through them. The corner order is a
// contract with kPlaneCorners and GetRayThroughPoint: top left, top right, bottom left, bottom
// right, first for the near end (0 to 3) and then for the far end (4 to 7).
void ZUCameraView::UpdateFrustum()
{
  mFrustumView = mView;
  mFrustumCorners.Reset();
  if (mProjectionKind == ECPK_Orthographic)
  {
    const ZCMatrix rotation(mRotation);
    const ZCVector3 forward = rotation.GetAxis(0).GetNormalized();
    const ZCVector3 left = rotation.GetAxis(1).GetNormalized();
    const ZCVector3 up = rotation.GetAxis(2).GetNormalized();
    // The extents are recovered from the projection matrix rather than from the field of view, so
    // SetProjectionKind has to have run for the current rectangle.
    const float* m = mProjection.mElements;
    const float w = 2.0f / m[0];
    const float h = 2.0f / m[5];
    const float d = -1.0f / m[10];
    const ZCVector3 nearCorners[4] = {mLocation + left * w + up * h, mLocation - left * w + up * h,
                                      mLocation + left * w - up * h, mLocation - left * w - up * h};
    for (const ZCVector3& corner : nearCorners)
      mFrustumCorners.Append(corner);
    for (const ZCVector3& corner : nearCorners)
      mFrustumCorners.Append(corner + forward * d);
  }
  else
  {
    // Half the height at a given depth is depth times the tangent of half the field of view. For
    // 45 degrees the tangent is about 0.414, so a far plane at 2000 reaches about 828 units up and
    // down, and the aspect ratio widens that sideways.
    const float aspect = mViewportRect.GetWidth() / mViewportRect.GetHeight();
    const float t = std::tan(mFieldOfView / 2.0f);
    ZCMatrix viewToWorld;
    viewToWorld.SetInverse(mView);
    for (const float depth : {mNearPlane, mFarPlane})
    {
      const float x = depth * t * aspect;
      const float y = depth * t;
      // View space looks along negative Z, hence the negated depth; the inverse view matrix then
      // carries the corner into the world.
      mFrustumCorners.Append(viewToWorld.TransformPoint(ZCVector3(-x, y, -depth)));
      mFrustumCorners.Append(viewToWorld.TransformPoint(ZCVector3(x, y, -depth)));
      mFrustumCorners.Append(viewToWorld.TransformPoint(ZCVector3(-x, -y, -depth)));
      mFrustumCorners.Append(viewToWorld.TransformPoint(ZCVector3(x, -y, -depth)));
    }
  }
  if (mFrustumPlanes.IsEmpty())
    return;
  // Corner triples for the left, top, right, bottom and far planes. They share one winding, so the
  // five normals face the same side of their planes; swapping two indices in a triple would turn
  // that plane around. An orthographic view has four planes and stops before the far one.
  static constexpr int32 kPlaneCorners[kPerspectivePlaneCount][3] = {
      {6, 4, 0}, {0, 4, 5}, {1, 5, 7}, {7, 6, 2}, {5, 4, 6}};
  const ZCVector3* c = mFrustumCorners.mData;
  for (int32 i = 0; i < mFrustumPlanes.GetLength() && i < kPerspectivePlaneCount; ++i)
    mFrustumPlanes[i].SetFromPoints(c[kPlaneCorners[i][0]], c[kPlaneCorners[i][1]], c[kPlaneCorners[i][2]]);
}

// A box is rejected as soon as one plane has it wholly outside. The test is conservative: a box
// near an edge of the frustum can lie outside it without being outside a single plane, and is then
// kept.
bool ZUCameraView::IsBoxOutsideFrustum(const ZCVector3& inMin, const ZCVector3& inMax) const
{
  for (const ZCFrustumPlane& plane : mFrustumPlanes)
  {
    if (plane.IsBoxOutside(inMin, inMax))
      return true;
  }
  return false;
}

// Maps a world point to 0..1 across the view, with V growing downwards. Clip coordinates X 1, Y 1
// and W 2 give U 0.75 and V 0.25. For a point behind the eye the result is false and U and V are
// mirrored, so check the result before using them.
bool ZUCameraView::ProjectToUnit(const ZCVector3& inPoint, float& outU, float& outV) const
{
  const ZCVector4 c = mViewProjection.TransformVector4(ZCVector4(inPoint.mX, inPoint.mY, inPoint.mZ, 1.0f));
  outU = 0.5f * c.mX / c.mW + 0.5f;
  outV = -0.5f * c.mY / c.mW + 0.5f;
  return c.mW > 0.0f;
}

bool ZUCameraView::WorldToScreen(const ZCVector3& inPoint, float& outX, float& outY) const
{
  float u = 0.0f;
  float v = 0.0f;
  const bool inFront = ProjectToUnit(inPoint, u, v);
  const ZCRect& r = mViewportRect;
  outX = r.GetLeft() + (r.GetRight() - r.GetLeft()) * u;
  outY = r.GetTop() + (r.GetBottom() - r.GetTop()) * v;
  return inFront;
}

// Interpolates between three near corners and the three matching far corners, so it follows the
// last UpdateFrustum. inSize must not be zero in either direction. The direction is not
// normalised: it runs from the near end to the far end, so origin plus direction is the point at
// the far end.
void ZUCameraView::GetRayThroughPoint(const ZCVector2& inPoint, const ZCVector2& inSize, ZCVector3& outOrigin,
                                      ZCVector3& outDirection) const
{
  const float h = inPoint.mX / inSize.mX;
  const float k = inPoint.mY / inSize.mY;
  const ZCVector3* c = mFrustumCorners.mData;
  outOrigin = Lerp3(c[0], c[1], c[2], h, k);
  const ZCVector3 farPoint = Lerp3(c[4], c[5], c[6], h, k);
  outDirection = farPoint - outOrigin;
}

// Flips the bit of a table word, or the render mode or debug info for the two words outside the
// table. Case does not matter, and a null or unknown word changes nothing. MESH flips a hide bit,
// so setting it turns the mesh off.
void ZUCameraView::ToggleDebugFlag(const ZChar* inWord)
{
  const ZUString word = ZUString(inWord ? inWord : u"").ToUpper();
  for (const ZCDebugWord& entry : kDebugWords)
  {
    if (word == entry.mWord)
    {
      mDebugDrawFlags ^= entry.mBit;
      return;
    }
  }
  if (word == u"WIREFRAME")
    mRenderMode = mRenderMode != ECVL_Wireframe ? ECVL_Wireframe : ECVL_Lit;
  else if (word == u"DEBUGINFO")
    mShowDebugInfo = !mShowDebugInfo;
}

// Returns false and leaves outValue alone for a word it does not answer.
bool ZUCameraView::GetDebugFlag(const ZChar* inWord, int32& outValue) const
{
  const ZUString word = ZUString(inWord ? inWord : u"").ToUpper();
  for (const ZCDebugWord& entry : kDebugWords)
  {
    if (entry.mCanBeAsked && word == entry.mWord)
    {
      // This is the masked bit itself, not 1, so callers should test for non-zero.
      outValue = static_cast<int32>(mDebugDrawFlags & entry.mBit);
      return true;
    }
  }
  if (word == u"WIREFRAME")
  {
    outValue = mRenderMode == ECVL_Wireframe ? 1 : 0;
    return true;
  }
  if (word == u"MESH")
  {
    outValue = (mDebugDrawFlags & ECDF_HideMesh) ? 0 : 1;
    return true;
  }
  return false;
}

// ---- Gathering ----

namespace
{
constexpr uint32 kEditorSkipFlags = 0x200;
constexpr uint32 kGameSkipFlags = 0x40;
constexpr uint32 kLitMaterialFlag = 0x400;

// Relights a donk whose lights are stale, when its materials take light at all.
void RelightIfStale(ZOVisibleDonk* ioDonk, const ZUArray<ZOLightDonk*>& inLights)
{
  if (ioDonk->mAreLightersInvalid && (ioDonk->mUsedMaterialFlags & kLitMaterialFlag))
  {
    // The flag is cleared only once the lights have been refreshed. A donk without lit materials
    // keeps its stale mark, so it is still relit if it gains one later.
    ioDonk->RefreshLighters(inLights);
    ioDonk->mAreLightersInvalid = 0;
  }
}
}  // namespace

// Rebuilds the visible lights and the three draw layers for this frame. The stamp goes up first
// because GatherLights compares against the previous value, and lights are gathered before donks
// because relighting may draw on mVisibleLights.
void ZUCameraView::GatherVisibleDonks(const ZUArray<ZOLightDonk*>& inLights)
{
  mVisibilityStamp += 1;
  const int32 stamp = mVisibilityStamp;
  GatherLights(inLights);
  for (ZUDrawLayer& layer : mLayers)
  {
    layer.mOpaque.Reset();
    layer.mTranslucent.Reset();
    layer.mDistortion.Reset();
  }
  if (ZRGetShaderEngineSwitches().mUseSinglePassLighting)
    ChooseSinglePassLight();
  // In the editor a stale donk is relit from the full list passed in, in the game only from the
  // lights this view sees.
  const ZUArray<ZOLightDonk*>& relighting = gIsEditor ? inLights : mVisibleLights;
  if (mUseOctreeQuery)
  {
    // With no octree the layers stay empty, having been reset above.
    if (!ZUDynOctreeNode::sRootOctree)
      return;
    ZUArray<ZOVisibleDonk*> donks;
    ZUDynOctreeNode::sRootOctree->CollectDonksInFrustum(nullptr, mFrustumPlanes,
                                                        gIsEditor ? kEditorSkipFlags : kGameSkipFlags, donks);
    // The direction along which AddToDrawLists measures a translucent donk's depth.
    const ZCVector3 axis(mView.mElements[8], mView.mElements[9], mView.mElements[10]);
    for (ZOVisibleDonk* donk : donks)
    {
      donk->mInVisibilitySetTag = stamp;
      RelightIfStale(donk, relighting);
      AddToDrawLists(donk->mDrawPlane, donk, mLocation, axis);
    }
    return;
  }
  ZUArray<ZOVisibleDonk*> donks;
  // This path hands over no frustum, and fills the lists directly from the material bits: 1
  // opaque, 2 translucent, 4 distortion. A donk with several bits goes into several lists.
  ZFCollectWorldDonksForView(gIsEditor != 0, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    RelightIfStale(donk, relighting);
    if (donk->mDrawPlane >= 0 && donk->mDrawPlane < 3)
    {
      ZUDrawLayer& layer = mLayers[donk->mDrawPlane];
      if (donk->mUsedMaterialFlags & 0x1)
        layer.mOpaque.Append(donk);
      if (donk->mUsedMaterialFlags & 0x2)
        layer.mTranslucent.Append(donk);
      if (donk->mUsedMaterialFlags & 0x4)
        layer.mDistortion.Append(donk);
    }
    donk->mInVisibilitySetTag = stamp;
  }
}

void ZUCameraView::GatherLights(const ZUArray<ZOLightDonk*>& inLights)
{
  mVisibleLights.Reset();
  const int32 stamp = mVisibilityStamp;
  for (ZOLightDonk* light : inLights)
  {
    if (!light || !light->IsVisibleInView(this))
      continue;
    // A tag one below the stamp means the light was also visible in the previous gather, so its
    // list of lit donks is kept unless marked invalid. At stamp 8 a light tagged 7 is kept, while
    // one tagged 5 has its list rebuilt.
    if (light->mInVisibilitySetTag != stamp - 1 || light->mAreLitDonksInvalid)
      light->UpdateLitDonks();
    mVisibleLights.Append(light);
    light->mInVisibilitySetTag = stamp;
  }
}

// The first active directional light wins at once, even over a point light already chosen. Failing
// that, the active point light with the largest radius is taken; on a tie the earlier one stays,
// and a radius of zero is not picked.
void ZUCameraView::ChooseSinglePassLight()
{
  mSinglePassLight = nullptr;
  float best = 0.0f;
  for (ZOLightDonk* light : mVisibleLights)
  {
    if (!light->mIsActive)
      continue;
    // Exactly the directional class: a class derived from it is passed over.
    if (ZODirectionalLightDonk::sClass && light->mClass == ZODirectionalLightDonk::sClass)
    {
      mSinglePassLight = light;
      return;
    }
    ZOPointLightDonk* point = dynamic_cast<ZOPointLightDonk*>(light);
    if (point && point->mRadius > best)
    {
      mSinglePassLight = light;
      best = point->mRadius;
    }
  }
}

// Files a donk under its layer and computes its sort key; a layer outside 0 to 2 drops it. Both
// keys share one field, so a donk that is opaque and translucent ends up with the translucent key
// in both lists.
void ZUCameraView::AddToDrawLists(int32 inLayer, ZOVisibleDonk* inDonk, const ZCVector3& inEye, const ZCVector3& inAxis)
{
  if (inLayer < 0 || inLayer >= 3)
    return;
  ZUDrawLayer& layer = mLayers[inLayer];
  const uint32 flags = inDonk->mUsedMaterialFlags;
  const ZCVector3 position = inDonk->mObjectToWorld.GetTranslation();
  if (flags & 0x1)
  {
    layer.mOpaque.Append(inDonk);
    // Despite the field's name this is a height: world Z plus half the bounding radius, so Z 10
    // with radius 4 gives 12. Render draws the opaque list from the lowest value up.
    inDonk->mDistanceToCameraSquared = position.mZ + 0.5f * inDonk->GetBoundingSphereRadius();
  }
  if (flags & 0x2)
  {
    layer.mTranslucent.Append(inDonk);
    const float depth = inAxis.Dot(position - inEye);
    // Squaring drops the sign, so the order depends only on the distance along the axis: depths of
    // 5 and -5 both give 25.
    inDonk->mDistanceToCameraSquared = depth * depth;
  }
  if (flags & 0x4)
    layer.mDistortion.Append(inDonk);
}

// ---- Frame passes ----

namespace
{
// ZRSetDepthState's compare function: less-or-equal wherever the depth test is on.
constexpr int32 kPassLessEqual = 3;
// ZRClear flags.
constexpr uint32 kPassClearTarget = 0x1;
constexpr uint32 kPassClearDepth = 0x2;
// ZRSetFillMode and ZRSetCullMode values.
constexpr int32 kPassWireframeFill = 1;
constexpr int32 kPassSolidFill = 2;
constexpr int32 kPassCullClockwise = 1;
constexpr int32 kPassCullCounterClockwise = 2;
constexpr int32 kPassTriangleStrip = 4;
const ZCByteColor kPassOctreeColor(0, 255, 0, 255);

void DepthOnWithWrite(int32 inWrite)
{
  ZRSetDepthState(1, inWrite, kPassLessEqual);
}

// Builds a record with no light donk behind it, for passes that need the draw call's light
// argument but have no real light.
ZCRenderLight MadeUpRecord(const ZCFloatColor& inColor, const ZCVector4& inPosition, int32 inLightType)
{
  ZCRenderLight record;
  record.mLight = nullptr;
  record.mColor = inColor;
  record.mPosition = inPosition;
  record.mSpotParams = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
  record.mLightType = inLightType;
  record.mShadowType = 0;
  record.mVisibilityTag = 0;
  return record;
}

ZOTexture* EngineTexture(ZOTexture* ZCEngineTextures::*inMember)
{
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  return textures ? textures->*inMember : nullptr;
}

bool IsLayerEmpty(const ZUDrawLayer& inLayer)
{
  return inLayer.mOpaque.IsEmpty() && inLayer.mTranslucent.IsEmpty() && inLayer.mDistortion.IsEmpty();
}

// The light that lights translucent donks: element 0 to begin with, whatever its flags; a later
// one only when it casts shadows, is active and is brighter.
int32 ChooseTranslucentLight(const ZUArray<ZOLightDonk*>& inLights)
{
  // An empty list also yields 0, so the caller has to check for that before indexing.
  int32 chosen = 0;
  for (int32 i = 1; i < inLights.GetLength(); ++i)
  {
    const ZOLightDonk* light = inLights[i];
    if (light->mShouldCastShadows && light->mIsActive && light->mBrightness > inLights[chosen]->mBrightness)
      chosen = i;
  }
  return chosen;
}
}  // namespace

// Must be called again whenever mViewportRect changes during a frame, as the velocity pass does on
// its way in and out.
void ZUCameraView::ApplyViewStates()
{
  ZRSetViewport(mViewportRect);
  ZRSetFillMode(mRenderMode != ECVL_Wireframe ? kPassSolidFill : kPassWireframeFill);
  ZRSetCullMode(mCullClockwise ? kPassCullClockwise : kPassCullCounterClockwise);
}

// Draws the view into the current target. A pick pass leaves out multisampling, the light passes,
// lit translucency and the distortion composite, and hands the flag on to the plain ambient draws.
void ZUCameraView::Render(int32 inPickPass)
{
  const int32 pick = inPickPass;
  // Without a loaded sector the view keeps the ambient colour it was made with.
  ZCByteColor ambient(0, 0, 0, 0);
  float brightness = 0.0f;
  if (gFrameWorldHooks.mGetSectorAmbient && gFrameWorldHooks.mGetSectorAmbient(ambient, brightness))
  {
    // Colour channels run from 0 to 255, so 128 at brightness 0.5 becomes about 0.25.
    mAmbientLight.mColor = ZCFloatColor{ambient.mR * brightness / 255.0f, ambient.mG * brightness / 255.0f,
                                        ambient.mB * brightness / 255.0f, ambient.mA * brightness / 255.0f};
  }
  ApplyViewStates();
  ZRSetViewConstants(this);
  if (gIsEditor && !pick)
  {
    if (gFrameEngineHooks.mEditorBeginView)
      gFrameEngineHooks.mEditorBeginView(this);
    if (gFrameEngineHooks.mEditorSetUpView)
      gFrameEngineHooks.mEditorSetUpView(this);
  }
  static const ZUArray<ZOLightDonk*> kNoLights;
  const ZUArray<ZOLightDonk*>* lights = gFrameWorldHooks.mGetLights ? gFrameWorldHooks.mGetLights() : nullptr;
  GatherVisibleDonks(lights ? *lights : kNoLights);

  // Copied once, so the layers of one frame work from the same switches.
  const ZCShaderEngineSwitches switches = ZRGetShaderEngineSwitches();
  const bool perspective = mProjectionKind == ECPK_Perspective;
  bool splitShadows = false;
  if (switches.mUseShadows)
  {
    for (ZOLightDonk* light : mVisibleLights)
      splitShadows = splitShadows || (light->mShouldCastShadows && light->AsDirectionalLightDonk());
  }

  // Layers are drawn in order, and depth is cleared between them, so a later layer covers an
  // earlier one whatever their distances. Only layer 1 gets the opaque light passes and the
  // distortion composite.
  for (int32 v = 0; v < 3; ++v)
  {
    ZUDrawLayer& layer = mLayers[v];
    if (IsLayerEmpty(layer))
      continue;
    if (mBrain && gFrameWorldHooks.mSetInvisiblePerBrain)
    {
      gFrameWorldHooks.mSetInvisiblePerBrain(mBrain, layer.mOpaque);
      gFrameWorldHooks.mSetInvisiblePerBrain(mBrain, layer.mTranslucent);
      gFrameWorldHooks.mSetInvisiblePerBrain(mBrain, layer.mDistortion);
    }
    std::stable_sort(layer.mOpaque.begin(), layer.mOpaque.end(), [](const ZOVisibleDonk* a, const ZOVisibleDonk* b) {
      return a->mDistanceToCameraSquared < b->mDistanceToCameraSquared;
    });

    // Velocity and depth at half size, for depth of field and motion blur.
    const bool velocityPass = switches.mUsePostProcessing && (gDepthOfFieldEnabled || gMotionBlurEnabled);
    if (velocityPass)
    {
      DepthOnWithWrite(1);
      const ZCRenderTarget previous = ZRGetRenderTarget(0);
      ZRSetEngineRenderTarget(0, 5);
      const ZCRect rect = mViewportRect;
      // Halves the size but keeps the top left corner: (100, 50) to (900, 650) becomes (100, 50)
      // to (500, 350). The aspect ratio is unchanged, so the projection can stay as it is.
      mViewportRect.mBottomRight.mX = rect.mTopLeft.mX + 0.5f * rect.GetWidth();
      mViewportRect.mBottomRight.mY = rect.mTopLeft.mY + 0.5f * rect.GetHeight();
      ApplyViewStates();
      ZCRenderLight velocity =
          MadeUpRecord(ZCFloatColor{0.3f, 0.3f, 0.3f, 0.0f}, ZCVector4(0.0f, 0.0f, 0.0f, 0.0f), 2);
      ZRDrawDonkList(layer.mOpaque, this, &velocity, 0, kPassOpaque);
      if (gUseLitAlpha)
      {
        DepthOnWithWrite(0);
        ZRDrawDonkList(layer.mTranslucent, this, &velocity, 0, kPassTranslucent);
        DepthOnWithWrite(1);
      }
      ZRSetRenderTarget(0, previous);
      mViewportRect = rect;
      ApplyViewStates();
    }

    const bool multisampled = gMSAALevel != 0 && !pick && !gIsEditor;
    if (multisampled)
      ZRBindMSAATargets();
    // A depth the window has just cleared is kept: clearing it again is a whole pass over the
    // depth buffer for nothing. The multisampled targets and the velocity pass's depth are not it.
    const bool depthIsClear = mIsDepthAlreadyClear && !multisampled && !velocityPass && !pick;
    // The window's clear is good for one layer only; the next one drawn must clear for itself.
    mIsDepthAlreadyClear = 0;
    if (!depthIsClear)
      ZRClear(kPassClearDepth, ZCByteColor(0, 0, 0, 0), 1.0f, 0);

    if (switches.mUseSinglePassLighting)
    {
      if (!pick && v == 1 && mRenderMode == ECVL_Lit && mSinglePassLight)
      {
        DepthOnWithWrite(1);
        ZRBindRenderLight(&mAmbientLight);
        ZRDrawDonkList(layer.mOpaque, this, &mAmbientLight, 0, kPassOpaque);
        const ZCFloatColor& c = mAmbientLight.mColor;
        const float color[4] = {c.mR, c.mG, c.mB, c.mA};
        ZRSetPixelShaderConstants(63, color, 1);
        RenderLightPass(mSinglePassLight, mSinglePassLight->mLitDonks.mOpaque, layer.mOpaque, kPassOpaque,
                        switches.mUseShadows);
      }
      ZRFlushDebugDraw();
    }
    else
    {
      // With a split-shadow light the opaque ambient drawing happens per split in its pass.
      if (!(splitShadows && !pick && perspective))
      {
        DepthOnWithWrite(1);
        ZRBindRenderLight(&mAmbientLight);
        ZRDrawDonkList(layer.mOpaque, this, &mAmbientLight, pick, kPassOpaque);
      }
      ZRFlushDebugDraw();
      if (!pick && v == 1 && mRenderMode == ECVL_Lit)
      {
        for (int32 i = 0; i < mVisibleLights.GetLength(); ++i)
        {
          ZOLightDonk* light = mVisibleLights[i];
          if (light->mIsActive)
            RenderLightPass(light, light->mLitDonks.mOpaque, layer.mOpaque, kPassOpaque, switches.mUseShadows);
        }
      }
    }

    ZRResetBlendCache();
    // Translucent donks test depth without writing it, so they do not cut holes in one another. A
    // pick pass leaves the depth state alone.
    if (!pick)
      DepthOnWithWrite(0);
    // Farthest first, so that nearer surfaces blend over what lies behind them.
    std::stable_sort(layer.mTranslucent.begin(), layer.mTranslucent.end(),
                     [](const ZOVisibleDonk* a, const ZOVisibleDonk* b) {
                       return a->mDistanceToCameraSquared > b->mDistanceToCameraSquared;
                     });
    if (ZRIsFluidParticleBatchInUse())
    {
      ZRBindRenderLight(&mAmbientLight);
      ZRDrawFluidParticleBatch(this, &mAmbientLight);
    }
    // Lit translucency needs a light; with none visible the ambient record draws the list.
    if (!pick && gUseLitAlpha && !mVisibleLights.IsEmpty())
    {
      const int32 chosen = ChooseTranslucentLight(mVisibleLights);
      // The swap stays in effect after this layer: later layers start their choice from this
      // light, and the light loop sees the new order.
      std::swap(mVisibleLights[0], mVisibleLights[chosen]);
      RenderLightPass(mVisibleLights[0], layer.mTranslucent, layer.mOpaque, kPassTranslucent, switches.mUseShadows);
    }
    else
    {
      ZRBindRenderLight(&mAmbientLight);
      ZRDrawDonkList(layer.mTranslucent, this, &mAmbientLight, pick, kPassTranslucent);
    }
    if (multisampled)
    {
      // The resolve comes before the distortion work, which then goes on with engine target 1 and
      // no multisampled depth bound.
      ZRResolveMSAA();
      ZRSetEngineRenderTarget(0, 1);
      ZRSetDepthStencilTexture(nullptr, 1);
    }
    ZRSetBlendMode(EBM_Distortion, 0.0f, 0);
    if (!layer.mDistortion.IsEmpty())
    {
      if (switches.mUseDistortionPass && mRenderMode != ECVL_Wireframe && v == 1 && !pick)
      {
        RenderDistortionPass(layer.mDistortion);
      }
      else
      {
        ZRBindRenderLight(&mAmbientLight);
        ZRDrawDonkList(layer.mDistortion, this, &mAmbientLight, pick, kPassDistortion);
      }
    }
    ZRResetBlendCache();
  }

  if ((mDebugDrawFlags & ECDF_Octree) && ZUDynOctreeNode::sRootOctree)
  {
    ZCMatrix identity;
    identity.SetIdentity();
    ZUDynOctreeNode::sRootOctree->DebugDraw(identity, kPassOctreeColor, false);
  }
  // If the three layers were empty the loop did not consume the flag, and it must not carry over
  // to the next render.
  mIsDepthAlreadyClear = 0;
  ZRResetBlendCache();
  // A wireframe view would otherwise leave its fill mode to the debug lines, the editor overlay
  // and whatever draws next.
  ZRSetFillMode(kPassSolidFill);
  ZRFlushDebugDraw();
  if (gIsEditor && gFrameEngineHooks.mEditorDrawOverlay)
    gFrameEngineHooks.mEditorDrawOverlay(this, &mAmbientLight, pick);
}

// Draws inLit with one light, first rendering inCasters into its shadow map where shadows apply.
// Shadows need a perspective view, a light that casts them, the caller's switch and a mode other
// than wireframe. A directional light works through its splits; other lights use one map.
void ZUCameraView::RenderLightPass(ZOLightDonk* inLight, const ZUArray<ZOVisibleDonk*>& inLit,
                                   const ZUArray<ZOVisibleDonk*>& inCasters, uint32 inPassKind,
                                   int32 inShadowsEnabled)
{
  const uint32 kind = inPassKind | kPassLit;
  ZCRenderLight record = MadeUpRecord(ZCFloatColor{0.0f, 0.0f, 0.0f, 0.0f}, ZCVector4(0.0f, 0.0f, 0.0f, 0.0f), 0);
  inLight->GetRenderLight(record);
  // The same stamp GatherVisibleDonks put on the donks of this frame.
  record.mVisibilityTag = mVisibilityStamp;
  const bool shadows = mProjectionKind == ECPK_Perspective && inLight->mShouldCastShadows && inShadowsEnabled;
  const int32 depthWrite = ZRGetShaderEngineSwitches().mUseSinglePassLighting ? 1 : 0;

  if (ZODirectionalLightDonk* directional = inLight->AsDirectionalLightDonk())
  {
    if (shadows && mRenderMode != ECVL_Wireframe)
    {
      directional->UpdateShadowView(this);
      const float nearPlane = mNearPlane;
      const float farPlane = mFarPlane;
      // Goes from the last split to the first. Each one clears depth and draws its own slice
      // between its near and far clip, so a split with a lower index paints over those drawn
      // before it.
      for (int32 i = directional->mSplits.GetLength() - 1; i >= 0; --i)
      {
        directional->mCurrentSplit = i;
        const ZCShadowSplit split = directional->mSplits[i];
        if (split.mLightView)
          RenderShadowMap(inLight, inCasters);
        SetNearAndFarPlanes(split.mNearClip, split.mFarClip);
        ZRResetBlendCache();
        DepthOnWithWrite(1);
        ZRClear(kPassClearDepth, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
        ZRBindRenderLight(&mAmbientLight);
        // The depth clear wiped out earlier depths, so the ambient drawing is repeated per split.
        // It lays down the depth that the light's drawing is tested against.
        ZRDrawDonkList(inCasters, this, &mAmbientLight, 0, kind);
        ZRResetBlendCache();
        // The second drawing of the same surfaces still passes, because the compare is
        // less-or-equal.
        DepthOnWithWrite(0);
        const int32 shadowType = record.mShadowType;
        // A split without a light view had no map drawn, so its draw must not sample the one left
        // by another split. The type is put back afterwards for the splits that follow.
        if (!split.mLightView)
          record.mShadowType = 0;
        ZRBindRenderLight(&record);
        ZRDrawDonkList(inLit, this, &record, 0, kind);
        record.mShadowType = shadowType;
      }
      // The loop left the view with the last drawn split's planes, and the later lists need the
      // full range.
      SetNearAndFarPlanes(nearPlane, farPlane);
    }
    else
    {
      // No shadow map was drawn for this pass: the draws must not sample one.
      record.mShadowType = 0;
      ZRResetBlendCache();
      DepthOnWithWrite(depthWrite);
      ZRBindRenderLight(&record);
      ZRDrawDonkList(inLit, this, &record, 0, kind);
    }
    return;
  }

  if (shadows && mRenderMode != ECVL_Wireframe)
  {
    inLight->UpdateShadowView(this);
    ZRBindRenderLight(&record);
    RenderShadowMap(inLight, inCasters);
  }
  else
  {
    ZRBindRenderLight(&record);
    record.mShadowType = 0;
  }
  // Only point-derived lights have a screen rectangle; any other light draws unclipped.
  ZOPointLightDonk* point = dynamic_cast<ZOPointLightDonk*>(inLight);
  if (point)
    ZRSetScissor(point->mCachedScissorRect, 1);
  ZRResetBlendCache();
  DepthOnWithWrite(depthWrite);
  ZRDrawDonkList(inLit, this, &record, 0, kind);
  // The scissor has to go off again, or later draws would be clipped to this light's rectangle.
  if (point)
    ZRSetScissor(point->mCachedScissorRect, 0);
}

// Draws the casters from the light's own view into the shadow targets, then restores the target,
// depth bias and viewport of the pass that called it. Without a light view it returns before
// changing device state.
void ZUCameraView::RenderShadowMap(ZOLightDonk* inLight, const ZUArray<ZOVisibleDonk*>& inCasters)
{
  ZFAssert(inLight->GetLightView());
  ZUCameraView* lightView = inLight->GetLightView();
  if (!lightView)
    return;
  const bool depthTexture = ZRGetShaderEngineSwitches().mUseDepthTextureShadowMap != 0;
  const ZCRenderTarget previous = ZRGetRenderTarget(0);
  ZCRect viewport;
  ZRGetViewport(viewport);
  ZRSetEngineRenderTarget(0, 3);
  ZRSetDepthStencilTexture(EngineTexture(&ZCEngineTextures::mShadowMapDepthTexture), 1);
  DepthOnWithWrite(1);
  ZRSetDepthBias(gShadowDepthBias, gShadowDepthSlopeScale);
  ZRResetBlendCache();
  const ZCByteColor white(255, 255, 255, 255);
  if (depthTexture)
  {
    ZRSetPixelShader(nullptr);
    // Only depth is wanted here, so colour writes are off during the draw; they must be turned on
    // again before the next pass.
    ZRSetColorWriteMask(0);
    ZRClear(kPassClearDepth, white, 1.0f, 0);
  }
  else
  {
    ZRClear(kPassClearTarget | kPassClearDepth, white, 1.0f, 0);
  }
  ZCRenderLight depth = MadeUpRecord(ZCFloatColor{0.0f, 0.0f, 0.0f, 0.0f}, ZCVector4(0.0f, 0.0f, 0.0f, 0.0f), 0);
  ZRDrawDonkList(inCasters, lightView, &depth, 0, kPassOpaque);
  if (depthTexture)
    ZRSetColorWriteMask(15);
  // Matches Render's multisampling test apart from the pick flag, which cannot matter because
  // light passes are skipped while picking.
  if (gMSAALevel != 0 && !gIsEditor)
  {
    ZRBindMSAATargets();
  }
  else
  {
    ZRSetDepthStencilTexture(nullptr, 1);
    ZRSetRenderTarget(0, previous);
  }
  ZRSetDepthBias(0.0f, 0.0f);
  // Restored last, since changing the render target can reset the viewport in Direct3D.
  ZRSetViewport(viewport);
}

// Draws the distortion donks into an offset target, then composites onto engine target 1 by
// reading the scene copy in slot 0 and the offsets in slot 1. The game covers the full screen; the
// editor covers only the view's rectangle.
void ZUCameraView::RenderDistortionPass(const ZUArray<ZOVisibleDonk*>& inDonks)
{
  ZOTexture* sceneCopy = EngineTexture(&ZCEngineTextures::mDistortionPassSceneTexture);
  ZOTexture* offsets = EngineTexture(&ZCEngineTextures::mDistortionOffsetTexture);
  if (!gIsEditor)
  {
    ZRCopyFromRenderTarget(sceneCopy, 0);
  }
  else
  {
    ZRSetAlphaBlendEnable(0);
    if (gFrameEngineHooks.mSetViewportRect)
      gFrameEngineHooks.mSetViewportRect(mViewportRect);
  }
  ZRSetEngineRenderTarget(0, 6);
  ZRClear(kPassClearTarget, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
  if (gIsEditor)
    ZRSetDepthState(0, 0, kPassLessEqual);
  ZRBindRenderLight(&mAmbientLight);
  ZRSetAlphaBlendEnable(1);
  ZRDrawDonkList(inDonks, this, &mAmbientLight, 0, kPassDistortion);
  ZRSetTexture(1, offsets);
  ZRSetDistortionCompositeShaders();
  ZRSetAlphaBlendEnable(0);
  ZRSetTexture(0, sceneCopy);
  ZRSetEngineRenderTarget(0, 1);
  if (!gIsEditor)
  {
    ZRDrawFullScreenQuad();
    return;
  }
  ZRSetViewport(mViewportRect);
  ZRSetDepthState(0, 0, kPassLessEqual);
  const ZCRect& r = mViewportRect;
  // The quad over the view's rectangle alone, offset by half a pixel like every screen quad.
  struct ZCQuadVertex
  {
    float mX, mY, mZ, mW, mU, mV;
  };
  // The corners are already in pixels, so a left edge at 100 is sent as 99.5. The order top left,
  // top right, bottom left, bottom right makes two triangles as a strip.
  const ZCQuadVertex quad[4] = {
      {r.mTopLeft.mX - 0.5f, r.mTopLeft.mY - 0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
      {r.mBottomRight.mX - 0.5f, r.mTopLeft.mY - 0.5f, 0.0f, 1.0f, 1.0f, 0.0f},
      {r.mTopLeft.mX - 0.5f, r.mBottomRight.mY - 0.5f, 0.0f, 1.0f, 0.0f, 1.0f},
      {r.mBottomRight.mX - 0.5f, r.mBottomRight.mY - 0.5f, 0.0f, 1.0f, 1.0f, 1.0f},
  };
  ZRDrawPrimitiveUP(kPassTriangleStrip, 2, quad, static_cast<int32>(sizeof(ZCQuadVertex)));
  ZRResetBlendCache();
}

// Draws pickable donks into an id target and looks up the id found under the point. With
// inEditorObjectsOnly set outside the editor nothing is drawn after the clear.
ZOVisibleDonk* ZUCameraView::PickDonk(const ZCVector2& inPoint, int32 inEditorObjectsOnly)
{
  gPickDonks.Clear(kPickDonksCapacity);
  // Slot 0 is null so that id 0, the value the target is cleared to, means no donk.
  gPickDonks.Append(nullptr);
  ZRSetEngineRenderTarget(0, 2);
  DepthOnWithWrite(1);
  ZRClear(kPassClearTarget | kPassClearDepth, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
  if (!inEditorObjectsOnly)
  {
    Render(1);
  }
  else if (gIsEditor)
  {
    ApplyViewStates();
    ZRSetFillMode(kPassSolidFill);
    // A point light of radius 0 at the origin: white, no falloff.
    ZCRenderLight pickRecord =
        MadeUpRecord(ZCFloatColor{1.0f, 1.0f, 1.0f, 0.0f}, ZCVector4(0.0f, 0.0f, 0.0f, 1.0f), 3);
    if (gFrameEngineHooks.mEditorDrawOverlay)
      gFrameEngineHooks.mEditorDrawOverlay(this, &pickRecord, 1);
  }
  const int32 id = ZRReadDonkIDAtPoint(inPoint);
  // The id comes from a read-back, so it is checked against the list before it is used as an
  // index.
  if (id < 0 || id >= gPickDonks.GetLength())
    return nullptr;
  return gPickDonks[id];
}

// Packs the falloff into the colour's alpha as one over the radius squared: radius 10 gives 0.01.
// A radius of 0 gives 0, which avoids the division and means no falloff. Fields not set here are
// zero, so the record has no light donk.
ZCRenderLight ZCRenderLight::Make(float inRed, float inGreen, float inBlue, float inRadius, const ZCVector3& inPosition,
                                  int32 inLightType, int32 inShadowType)
{
  ZCRenderLight light = {};
  const float inverseRadius = inRadius == 0.0f ? 0.0f : 1.0f / inRadius;
  light.mColor = ZCFloatColor{inRed, inGreen, inBlue, inRadius == 0.0f ? 0.0f : inverseRadius * inverseRadius};
  light.mPosition = ZCVector4(inPosition.mX, inPosition.mY, inPosition.mZ, 1.0f);
  light.mLightType = inLightType;
  light.mShadowType = inShadowType;
  return light;
}
