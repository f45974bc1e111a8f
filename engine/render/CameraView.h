// One eye into the world: a viewport on its window, an eye, a projection, the matrices derived
// from them, the frustum used for culling, and the per-view draw lists the frame passes fill.
// Window views are held by value in their render view; lights and cube-map renderers keep their
// own views without an owner.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/FrustumPlane.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZURenderView;
class ZOVisibleDonk;
class ZOLightDonk;
class ZOObject;

// The donks of one draw layer, by blend class. Reflected because lights store their lit donks
// in one; the donks are registered as plain object references (their class is the mesh
// module's).
#define ZUDRAWLAYER_MEMBERS(X)                                                \
  X(Member, ZUArray<ZOVisibleDonk*>, mOpaque, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZUArray<ZOVisibleDonk*>, mTranslucent, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZUArray<ZOVisibleDonk*>, mDistortion, ZREFL_CLASS(ZOObject), 0x0)

struct ZUDrawLayer
{
  ZREFL_DECLARE_MEMBERS(ZUDRAWLAYER_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZUDrawLayer)
};

// What a light hands to a pass and to the material binding. mColor's fourth component is the
// point and spot lights' 1 / radius squared; mPosition is a world point (w 1) or, for a
// directional light, minus its direction (w 0); mSpotParams is written by spot lights only.
struct ZCRenderLight
{
  ZOLightDonk* mLight;
  ZCFloatColor mColor;
  ZCVector4 mPosition;
  ZCVector4 mSpotParams;
  int32 mLightType;   // ELightType
  int32 mShadowType;  // EShadowType
  int32 mVisibilityTag;

  // A made-up light (the views' and previews' own): the colour with 1 / radius squared (0 for
  // radius 0), a point at full intensity, the kind and shadow kind; the rest starts at 0.
  static ZCRenderLight Make(float inRed, float inGreen, float inBlue, float inRadius, const ZCVector3& inPosition,
                            int32 inLightType, int32 inShadowType);
};

enum ECameraProjectionKind
{
  ECPK_Perspective = 0,
  ECPK_Orthographic = 1,
};

// How a view draws (mRenderMode).
enum ECameraViewLighting
{
  ECVL_Wireframe = 0,
  ECVL_Unlit = 1,
  ECVL_Lit = 2,
};

enum ECameraViewKind
{
  ECVK_Top = 0,
  ECVK_Side = 1,
  ECVK_Front = 2,
  ECVK_Perspective = 3,
  ECVK_Fighter = 4,
  ECVK_Flagship = 5,
};

// Bits of mDebugDrawFlags.
enum ECameraDebugDrawFlags : uint32
{
  ECDF_Bounds = 0x1,
  ECDF_Collisions = 0x2,
  ECDF_Skeletons = 0x4,
  ECDF_BoneIDs = 0x8,
  ECDF_Joints = 0x10,
  ECDF_AttachmentPoints = 0x20,
  ECDF_HideMesh = 0x40,
  ECDF_Octree = 0x80,
  ECDF_LocalAxis = 0x100,
  ECDF_Particles = 0x200,
  ECDF_NavMeshBlocking = 0x400,
};

// The near and far planes of the world's last sector; false when there is no world or no
// sector. The world sets it at start-up (the render floor cannot see sectors).
extern bool (*gCameraViewSectorPlanes)(float& outNear, float& outFar);

// The view matrix of one cube-map face seen from inEye: with the rotation's axes X (forward),
// Y (left) and Z (up), the rows are -Z, -X and -Y, each with the translation -(row . eye). It
// differs from a camera's (rows -Y, Z, -X) because a cube face's texel axes are not a camera's.
void ZRSetCubeFaceViewMatrix(ZCMatrix& outMatrix, const ZCVector3& inEye, const ZCEulerRot& inRotation);

class ZUCameraView
{
public:
  // A window view: the kind, projection and eye come from SetViewKind right after.
  explicit ZUCameraView(ZURenderView* inOwner);
  // A light or cube-face view: identity view matrix, lit, no single-pass light.
  ZUCameraView();

  void SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation);
  void SetProjection(int32 inKind, const ZCRect& inRect, float inFieldOfView, float inNear, float inFar);
  void SetProjectionKind(int32 inKind);
  // The aspect may change: the projection and view-projection follow, the frustum waits for the
  // next move.
  void SetViewportRect(const ZCRect& inRect);
  void SetNearPlane(float inNear);
  void SetFarPlane(float inFar);
  void SetNearAndFarPlanes(float inNear, float inFar);
  // inRect null keeps the viewport.
  void SetViewKind(int32 inKind, const ZCRect* inRect);
  void SetViewKindByName(const ZChar* inName);
  void UpdateFrustum();

  // (u, v) in 0..1 over the view, with v down; false behind the eye.
  bool ProjectToUnit(const ZCVector3& inPoint, float& outU, float& outV) const;
  bool WorldToScreen(const ZCVector3& inPoint, float& outX, float& outY) const;
  // The ray through a window pixel, from the near face to the far face (not normalised).
  void GetRayThroughPoint(const ZCVector2& inPoint, const ZCVector2& inSize, ZCVector3& outOrigin,
                          ZCVector3& outDirection) const;
  void ToggleDebugFlag(const ZChar* inWord);
  bool GetDebugFlag(const ZChar* inWord, int32& outValue) const;
  bool IsOctreeDrawn() const { return (mDebugDrawFlags & ECDF_Octree) != 0; }
  void ToggleDebugDrawFlags(uint32 inBits) { mDebugDrawFlags ^= inBits; }
  // Gathers and draws the view (the frame passes); inPickPass 1 only for the pick pass.
  void Render(int32 inPickPass);
  // Viewport, fill mode (solid unless wireframe) and cull mode of the view.
  void ApplyViewStates();
  // One light over the lit list inLit (inCasters cast its shadows), pass kind inPassKind.
  void RenderLightPass(ZOLightDonk* inLight, const ZUArray<ZOVisibleDonk*>& inLit,
                       const ZUArray<ZOVisibleDonk*>& inCasters, uint32 inPassKind, int32 inShadowsEnabled);
  // The light's shadow map of the casters, seen from its light view (which it must have).
  void RenderShadowMap(ZOLightDonk* inLight, const ZUArray<ZOVisibleDonk*>& inCasters);
  void RenderDistortionPass(const ZUArray<ZOVisibleDonk*>& inDonks);
  // The donk drawn at the screen point, or null; with inEditorObjectsOnly only the editor's
  // overlay is drawn.
  ZOVisibleDonk* PickDonk(const ZCVector2& inPoint, int32 inEditorObjectsOnly);

  // Gathering (before each draw of the view): stamps the view, collects the visible lights and
  // the donks inside the frustum into the draw lists with their sort keys, refreshes stale
  // light-donk relations, and picks the single-pass light when that mode is on. inLights are
  // the world's lights.
  void GatherVisibleDonks(const ZUArray<ZOLightDonk*>& inLights);
  // mVisibleLights = the lights that see this view; a light that was not visible in this view's
  // previous gathering, or whose lit donks are stale, rebuilds them.
  void GatherLights(const ZUArray<ZOLightDonk*>& inLights);
  // The first active directional light, else the active point or spot light of largest radius.
  void ChooseSinglePassLight();
  // Appends the donk to the lists of inLayer its material flags select, writing its sort key
  // (eye inEye, view axis inAxis).
  void AddToDrawLists(int32 inLayer, ZOVisibleDonk* inDonk, const ZCVector3& inEye, const ZCVector3& inAxis);
  // The box is outside one of the frustum planes.
  bool IsBoxOutsideFrustum(const ZCVector3& inMin, const ZCVector3& inMax) const;

  ZURenderView* mOwner;
  int32 mUseOctreeQuery;
  ZUDrawLayer mLayers[3];
  int32 mVisibilityStamp;
  ZUArray<ZOLightDonk*> mVisibleLights;
  ZCRect mViewportRect;
  ZCEulerRot mRotation;
  ZCVector3 mLocation;
  float mFieldOfView;  // perspective: vertical radians; orthographic: world units per pixel
  float mNearPlane;
  float mFarPlane;
  ZCMatrix mProjection;
  int32 mCullClockwise;
  ZCMatrix mView;
  ZCMatrix mViewProjection;
  ZCMatrix mInverseViewProjection;
  int32 mProjectionKind;
  int32 mRenderMode;  // ECameraViewLighting
  int32 mShouldUpdateFrustum;
  ZUArray<ZCVector3> mFrustumCorners;
  ZUArray<ZCFrustumPlane> mFrustumPlanes;
  ZCMatrix mFrustumView;
  ZCRenderLight mAmbientLight;
  // The local brain that owns this view (set and cleared by it).
  ZOObject* mBrain;
  uint32 mDebugDrawFlags;
  int32 mShowDebugInfo;
  ZOLightDonk* mSinglePassLight;
  // Set by the owning window just before it draws the view when nothing has touched the depth
  // since the whole target was cleared: the first layer drawn keeps that depth instead of clearing
  // it again. Render resets it.
  int32 mIsDepthAlreadyClear;

private:
  void InitCommon();
  void RebuildViewProjection();
  void UpdateFrustumIfWanted()
  {
    if (mShouldUpdateFrustum)
      UpdateFrustum();
  }
};
