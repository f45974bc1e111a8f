// The thumbnail element: a small 3D scene of its own inside the element's rectangle. It shows
// donks (meshes, particle systems, billboards) through a private camera view and a private
// light, optionally moving and turning, with a label, a sub-label, axes and even a nested
// screen. The editor's object catalogue previews assets with it and remembers each asset's
// camera in the configuration file "ObjectCatalogPreviews" (one section per asset's full path);
// game menus fill it through ZOSOAddToThumbnail.
//
// Camera frame: X forward, Y left, Z up; the eye sits at the locked rotation applied to
// (-distance, 0, 0), looking at the origin (or the donks' average location when it follows them).
// The light is white and directional, placed at (-100, 0, 0) turned by mLightRot.
//
// Values read from outside (the preview settings file, the drag amounts) are checked: a stored
// distance that is not a finite positive number loads nothing.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/ui/UIElements.h"

class ZOVisibleDonk;
class ZORigidMesh;
class ZOSkinnedMesh;
class ZOParticleSystem;
class ZOParticleSystemDonk;
class ZOMaterial;
class ZUCameraView;
struct ZCRenderLight;

// The settings file of the remembered preview cameras.
constexpr const ZChar* kObjectCatalogPreviewsFile = u"ObjectCatalogPreviews";
// LoadCameraSettings' marker for "no pitch stored".
constexpr int32 kNoStoredPitch = -100000;

// mCameraView, mLight: created on demand, freed by Delete; never stored.
#define ZOUITHUMBNAILELEMENT_MEMBERS(X)                                                        \
  X(Member, int32, mAllowUserControlOutsideEditor, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, int32, mUseDistortionPass, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, ZUArray<ZOVisibleDonk*>, mDonks, ZREFL_CLASS(ZOObject), 0x0)                      \
  X(Member, ZUString, mTextLabel, ZREFL_PRIM(String), 0x0)                                    \
  X(Member, ZUString, mTextSubLabel, ZREFL_PRIM(String), 0x0)                                 \
  X(Member, ZCByteColor, mTextSubLabelColor, ZREFL_RECORD(ZCByteColor), 0x0)                  \
  X(Member, int32, mShouldDrawAxes, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, float, mLockedCameraDist, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, int32, mAutoAdjustLockedCameraDistWhenDonkAdded, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZCEulerRot, mLockedCameraRot, ZREFL_RECORD(ZCEulerRot), 0x0)                      \
  X(Member, int32, mIsLockedCamera, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZCEulerRot, mLightRot, ZREFL_RECORD(ZCEulerRot), 0x0)                             \
  X(Member, int32, mShouldClear, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZCByteColor, mBackgroundColor, ZREFL_RECORD(ZCByteColor), 0x0)                    \
  X(Member, int32, mDonksMove, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZCVector3, mDonksMoveLinearVelocity, ZREFL_RECORD(ZCVector3), 0x0)                \
  X(Member, ZCVector3, mDonksMoveRotationAxis, ZREFL_RECORD(ZCVector3), 0x0)                  \
  X(Member, float, mDonksMoveRotationRadius, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mDonksMoveRotationSpeed, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, int32, mCameraFollowDonks, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, ZCEulerRot, mDonkRotationVelocity, ZREFL_RECORD(ZCEulerRot), 0x0)                 \
  X(Member, int32, mOnlyRotateWhileFocused, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZUArray<ZOVisibleDonk*>, mPickDonks, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, ZOObject*, mPreviewedObject, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, int32, mShouldSaveCamerView, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, int32, mShouldAllowDragging, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, int32, mIsLeftDragButtonDown, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mIsRightDragButtonDown, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZOVisibleDonk*[4], mFloorDonk, ZREFL_CLASS(ZOObject), 0x0)                        \
  X(Member, int32, mDragType, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, int32, mHasMouseDragged, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZUCameraView*, mCameraView, ZREFL_PRIM(PtrMirror), 0x3)                           \
  X(Member, ZCRenderLight*, mLight, ZREFL_PRIM(PtrMirror), 0x3)                               \
  X(Member, ZOUIScreen*, mScreen, ZREFL_CLASS(ZOObject), 0x0)                                 \
  X(Member, float, mTopAmountOfThumbCoveredByText, ZREFL_PRIM(Float), 0x0)

// mDragType values.
enum EThumbnailDrag
{
  ETD_None = 0,
  ETD_Camera = 1,
  ETD_Donks = 2,
  ETD_Light = 3,
};

class ZOUIThumbnailElement : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUITHUMBNAILELEMENT_MEMBERS)

  ZOUIThumbnailElement();

  void Delete() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void Tick() override;
  void Draw(ZU2DDrawer* inDrawer) override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void SetBounds(const ZCRect& inBounds) override;
  void OnPushedOnStack(ZURenderView* inView) override;
  void OnPoppedOffStack(ZURenderView* inView) override;
  virtual void SetTextLabel(const ZUString& inText) { mTextLabel = inText; }

  // Each makes its donk (no identifier, container or template), adds it to the world and appends
  // it; the first donk may set the camera distance. Each answers the donk.
  ZOVisibleDonk* AddRigidMesh(ZORigidMesh* inMesh);
  ZOVisibleDonk* AddSkinnedMesh(ZOSkinnedMesh* inMesh);
  ZOParticleSystemDonk* AddObject(ZOParticleSystem* inSystem);
  ZOVisibleDonk* AddBillboard(ZOMaterial* inMaterial);
  ZOVisibleDonk* AddDonk(ZOVisibleDonk* inDonk);
  // Shows an asset by its class, then ResetView; answers the donk it appended (null for a
  // screen or an entity it cannot show).
  ZOVisibleDonk* SetPreviewedObject(ZOObject* inObject);
  // Every donk leaves the world, last first; outside the editor the list is emptied.
  void ClearDonks();
  void CreateFloor(void* inPhysicsEnvironment, float inSize, float inHeight);
  void PositionFloor(float inHeight);
  void FollowFloor(const ZCVector3& inOffset);

  void ResetView();
  void UpdateCamera(int32 inSave);
  void ResetCamera(int32 inSave);
  void SetIsLockedCamera(int32 inOn);
  void SaveCameraSettings();
  // 1 when a stored camera was loaded.
  int32 LoadCameraSettings();
  int32 QueryViewMode(const ZUString& inCommand, int32& outValue);

  ZREFL_REFLECTED_CLASS(ZOUIThumbnailElement)

private:
  void EnsureViewAndLight();
  void ApplyProjection();
  void PlaceLight();
  ZOVisibleDonk* Append(ZOVisibleDonk* inDonk, float inAutoDistance);
  // A turn of the locked camera, the donks or the light from a drag's two movement values.
  void Turn(float inAction, float inAmount);
};

// The thumbnail's two pop-up menu actions (ZFUIMenuCallback); the entry's user data is the
// thumbnail (stored as its ZOUIThumbnailElement*). An entry without one does nothing.
// Reset: ResetCamera (1). Toggle: flips mIsLockedCamera, re-framing when it turns on.
// Installs the thumbnail views' answers to the donks: a donk leaving the world in the editor
// leaves every view's list but its own container's, and an owner-less skinned donk finds the
// lists that show it (start-up, after the class bindings).
void ZFInstallThumbnailDonkHooks();

void ZFThumbnailMenuResetCamera(void* inTarget, ZOUIElement* inMenuEntry, int32 inController);
void ZFThumbnailMenuToggleLockedCamera(void* inTarget, ZOUIElement* inMenuEntry, int32 inController);

// A drag's movement value as a turn: the value squared times 2 with the value's sign, truncated
// to 16 bits, within -10000..10000 angle units.
int32 ZFThumbnailTurnAmount(float inValue);

// Adds a preview of each object of "ToAdd" to the thumbnail in "Target".
#define ZOSOADDTOTHUMBNAIL_MEMBERS(X)                                       \
  X(Member, int32, mShouldEmptyFirst, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZCVector3, mDonkScale, ZREFL_RECORD(ZCVector3), 0x0)            \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)          \
  X(Member, ZCVector3, mDonkLocation, ZREFL_RECORD(ZCVector3), 0x0)         \
  X(Member, ZCVector3, mRotationVelocity, ZREFL_RECORD(ZCVector3), 0x0)

class ZOSOAddToThumbnail : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOADDTOTHUMBNAIL_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAddToThumbnail)
};
