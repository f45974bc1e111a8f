/*
 * Shows a small 3D scene, or a whole screen, inside a user interface element, with its own camera,
 * light and viewport. Objects become donks that Append roots, adds to the world and lists in
 * mDonks; Tick moves and spins that list and Draw renders it. The camera circles a centre, its
 * state being mLockedCameraRot and mLockedCameraDist, and UpdateCamera turns the two into an eye
 * position, so code that changes them has to call it afterwards. Mouse buttons choose a drag type
 * in HandleInput, and pointer moves then reach Turn through HandleAnalogInput. The view and light
 * are created on first need, and Draw does nothing before the view exists.
 */
#include "engine/ui/UIThumbnail.h"

#include <cmath>
#include <unordered_set>

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/Particles.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "engine/script/EditNetworkNode.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIEngineFace.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIScreen.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_CLASS(ZOUIThumbnailElement, ZOUITHUMBNAILELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAddToThumbnail, ZOSOADDTOTHUMBNAIL_MEMBERS)

namespace
{
constexpr float kFieldOfView = 0.7853982f;
constexpr float kNearPlane = 0.2f;
constexpr float kFarPlane = 2000.0f;
// One wheel notch divides or multiplies the camera distance by this, so a notch up and a notch
// down cancel out.
constexpr float kWheelStep = 1.4f;
// The two mesh values are multiples of the largest side of the mesh's box: a side of 200 gives a
// distance of 360 for a rigid mesh and 240 for a skinned one. The particle and billboard values
// are distances used as they stand.
constexpr float kRigidMeshDistance = 1.8f;
constexpr float kSkinnedMeshDistance = 1.2f;
constexpr float kParticleSystemDistance = 15.0f;
constexpr float kBillboardDistance = 2.5f;
constexpr float kDriftLimit = 1e6f;
constexpr int32 kMaxTurn = 10000;
// Where the light stands before mLightRot turns it around the origin.
const ZCVector3 kLightPosition(-100.0f, 0.0f, 0.0f);
// Pointer cursors of the drags (the tool cursor table).
constexpr int32 kCursorArrow = 1;
constexpr int32 kCursorTurnCamera = 12;
constexpr int32 kCursorTurnLight = 13;
// The depth test of the scene passes (less or equal).
constexpr int32 kDepthLessEqual = 3;

float LargestExtent(const ZCBox3& inBox)
{
  return std::fmax(std::fmax(inBox.mMax.mX - inBox.mMin.mX, inBox.mMax.mY - inBox.mMin.mY),
                   inBox.mMax.mZ - inBox.mMin.mZ);
}

ZCVector3 Centre(const ZCBox3& inBox)
{
  return ZCVector3((inBox.mMin.mX + inBox.mMax.mX) * 0.5f, (inBox.mMin.mY + inBox.mMax.mY) * 0.5f,
                   (inBox.mMin.mZ + inBox.mMax.mZ) * 0.5f);
}

// The rotation turned by (pitch, yaw, 0) in its own frame.
ZCEulerRot Turned(const ZCEulerRot& inRotation, int32 inPitch, int32 inYaw)
{
  const ZCMatrix turned = ZCMatrix(inRotation) * ZCMatrix(ZCEulerRot(inPitch, inYaw, 0));
  return turned.GetEulerRot();
}

template <class T>
T* MakeDonk()
{
  // Null while the class is not registered; the Add functions then return null without touching
  // the list.
  return T::sClass ? static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0)) : nullptr;
}

// Works on a copy, so the caller's text keeps its case.
ZUString Upper(const ZUString& inText)
{
  ZUString copy(inText);
  ZUArray<ZChar>& chars = copy.GetArray();
  for (int32 i = 0; i < copy.GetStringLength(); ++i)
    chars[i] = ZFToUpper(chars[i]);
  return copy;
}

void SetCursor(int32 inCursor)
{
  if (gWindowManager)
    gWindowManager->SetCursor(inCursor);
}
}  // namespace

namespace
{
// The menu entry's user data as a thumbnail, or null when it holds something else.
ZOUIThumbnailElement* MenuThumbnail(ZOUIElement* inMenuEntry)
{
  // The user data is an untyped pointer that is first cast to ZOObject without a check, so a menu
  // entry must store an object there or nothing. The class is tested after that.
  if (!inMenuEntry || !inMenuEntry->mUserData)
    return nullptr;
  return DynamicCast<ZOUIThumbnailElement>(static_cast<ZOObject*>(inMenuEntry->mUserData));
}
}  // namespace

void ZFThumbnailMenuResetCamera(void*, ZOUIElement* inMenuEntry, int32)
{
  if (ZOUIThumbnailElement* thumbnail = MenuThumbnail(inMenuEntry))
    thumbnail->ResetCamera(1);
}

void ZFThumbnailMenuToggleLockedCamera(void*, ZOUIElement* inMenuEntry, int32)
{
  // Switching the lock on also resets the camera; switching it off leaves the view where it is.
  if (ZOUIThumbnailElement* thumbnail = MenuThumbnail(inMenuEntry))
    thumbnail->SetIsLockedCamera(thumbnail->mIsLockedCamera ? 0 : 1);
}

int32 ZFThumbnailTurnAmount(float inValue)
{
  // Infinity and not-a-number have no integer value, so they count as no movement.
  if (!std::isfinite(inValue))
    return 0;
  // The turn grows with the square of the movement and keeps its sign: 3 gives 18, -10 gives -200,
  // and 80 gives 12800, which the limit cuts to 10000. Small moves stay fine while fast ones turn
  // far.
  const float turn = inValue * inValue * 2.0f * (inValue < 0.0f ? -1.0f : 1.0f);
  // Truncated to 16 bits as the angle arithmetic does; a large value wraps before the limit.
  const float limited = std::fmax(std::fmin(turn, 32767.0f), -32768.0f);
  const int32 angle = static_cast<int16>(static_cast<int32>(limited));
  return angle > kMaxTurn ? kMaxTurn : (angle < -kMaxTurn ? -kMaxTurn : angle);
}

namespace
{
// The donks the thumbnails made roots while they list them.
std::unordered_set<ZOObject*> sRootedDonks;

void ReleaseDonks(const ZUArray<ZOVisibleDonk*>& inDonks)
{
  for (ZOVisibleDonk* donk : inDonks)
  {
    // Erasing from the set is the test and the bookkeeping in one. A donk that was a root before
    // it was listed is not in the set and keeps its flag, and releasing the same donk twice has no
    // further effect.
    if (donk && sRootedDonks.erase(donk) != 0)
      donk->SetIsRoot(false);
  }
}
}  // namespace

ZOUIThumbnailElement::ZOUIThumbnailElement()
{
  mPreviewedObject = nullptr;
  for (ZOVisibleDonk*& tile : mFloorDonk)
    tile = nullptr;
  mCameraView = nullptr;
  mLight = nullptr;
  mScreen = nullptr;
}

void ZOUIThumbnailElement::Delete()
{
  // The root flags go first, as nothing would clear them once the list is gone. The view and the
  // light are plain objects owned by this element, so they are deleted here.
  ReleaseDonks(mDonks);
  delete mCameraView;
  mCameraView = nullptr;
  delete mLight;
  mLight = nullptr;
  ZOUIElement::Delete();
}

// ---------------------------------------------------------------------------------------------
// Content.
// ---------------------------------------------------------------------------------------------

ZOVisibleDonk* ZOUIThumbnailElement::Append(ZOVisibleDonk* inDonk, float inAutoDistance)
{
  if (!inDonk)
    return nullptr;
  // The list is the donk's only reference, and a thumbnail loaded with its screen belongs to the
  // old generation, which the incremental collector does not trace: the donk stays a root while
  // listed (one that was a root already is left as it is).
  if (!inDonk->IsAnyFlags(EOF_IsRoot))
  {
    inDonk->SetIsRoot(true);
    sRootedDonks.insert(inDonk);
  }
  inDonk->AddToWorld();
  mDonks.Append(inDonk);
  // The length is read after the append, so 1 means this donk is the first. Later donks do not
  // change the distance, and a caller that passes 0 leaves it as it was.
  if (mDonks.GetLength() == 1 && mAutoAdjustLockedCameraDistWhenDonkAdded && inAutoDistance > 0.0f)
    mLockedCameraDist = inAutoDistance;
  return inDonk;
}

ZOVisibleDonk* ZOUIThumbnailElement::AddRigidMesh(ZORigidMesh* inMesh)
{
  ZORigidMeshDonk* donk = MakeDonk<ZORigidMeshDonk>();
  if (!donk)
    return nullptr;
  // The mesh has to be set before the box is read, since the box is the mesh's.
  donk->SetRigidMesh(inMesh);
  const ZCBox3 box = donk->GetLocalBoundingBox();
  const ZCVector3 centre = Centre(box);
  // Shifts the donk so that the middle of its box lies at the origin, the point the camera
  // circles. A box from 0 to 100 along X has its centre at 50, so the donk goes to -50, and with
  // 100 as its largest side the distance is 180.
  donk->SetLocation(ZCVector3(-centre.mX, -centre.mY, -centre.mZ));
  return Append(donk, LargestExtent(box) * kRigidMeshDistance);
}

ZOVisibleDonk* ZOUIThumbnailElement::AddSkinnedMesh(ZOSkinnedMesh* inMesh)
{
  ZOSkinnedMeshDonk* donk = MakeDonk<ZOSkinnedMeshDonk>();
  if (!donk)
    return nullptr;
  donk->SetSkinnedMesh(inMesh);
  const ZCBox3 box = donk->GetLocalBoundingBox();
  const ZCVector3 centre = Centre(box);
  donk->SetLocation(ZCVector3(-centre.mX, -centre.mY, -centre.mZ));
  // Same centring as for a rigid mesh but with a closer camera: a largest side of 100 gives 120.
  return Append(donk, LargestExtent(box) * kSkinnedMeshDistance);
}

ZOParticleSystemDonk* ZOUIThumbnailElement::AddObject(ZOParticleSystem* inSystem)
{
  ZOParticleSystemDonk* donk = MakeDonk<ZOParticleSystemDonk>();
  if (!donk)
    return nullptr;
  donk->SetParticleSystem(inSystem);
  // Asked before the append, after which the list is no longer empty. Only the first system hands
  // its saved motion to the thumbnail, and OnMemberVarChanged writes edited values back to it.
  const bool first = mDonks.IsEmpty();
  Append(donk, kParticleSystemDistance);
  if (first && inSystem)
  {
    mDonksMove = inSystem->mSavedDonksMove;
    mDonksMoveLinearVelocity = inSystem->mSavedDonksMoveLinearVelocity;
    mDonksMoveRotationAxis = inSystem->mSavedDonksMoveRotationAxis;
    mDonksMoveRotationRadius = inSystem->mSavedDonksMoveRotationRadius;
    mDonksMoveRotationSpeed = inSystem->mSavedDonksMoveRotationSpeed;
    mCameraFollowDonks = inSystem->mSavedCameraFollowDonks;
  }
  return donk;
}

ZOVisibleDonk* ZOUIThumbnailElement::AddBillboard(ZOMaterial* inMaterial)
{
  ZO2DBillboardSpriteDonk* donk = MakeDonk<ZO2DBillboardSpriteDonk>();
  if (!donk)
    return nullptr;
  donk->mMaterial = inMaterial ? inMaterial : gUIEngineObjectHooks.mGetDefaultMaterial();
  return Append(donk, kBillboardDistance);
}

ZOVisibleDonk* ZOUIThumbnailElement::AddDonk(ZOVisibleDonk* inDonk)
{
  // A distance of 0 keeps the camera distance, and the donk stays at the location the caller gave
  // it.
  return Append(inDonk, 0.0f);
}

ZOVisibleDonk* ZOUIThumbnailElement::SetPreviewedObject(ZOObject* inObject)
{
  // The first class that matches decides, so the order of the tests matters for classes that
  // derive from one another. The new donk joins those already listed, and mPreviewedObject is not
  // written. Null, a screen, or an entity without a rigid mesh gives a null result.
  ZOVisibleDonk* donk = nullptr;
  if (!inObject)
  {
    donk = nullptr;
  }
  else if (ZORigidMesh* mesh = DynamicCast<ZORigidMesh>(inObject))
  {
    donk = AddRigidMesh(mesh);
  }
  else if (ZOSkinnedMesh* skinned = DynamicCast<ZOSkinnedMesh>(inObject))
  {
    donk = AddSkinnedMesh(skinned);
  }
  else if (ZOParticleSystem* system = DynamicCast<ZOParticleSystem>(inObject))
  {
    // Here a particle system is shown as a flat sprite with the material of its first unit, not as
    // a running system; AddObject does the latter. An empty system, or a first unit without a
    // material, falls back to the default sprite material.
    ZOMaterial* material = nullptr;
    if (!system->mParticleUnits.IsEmpty())
    {
      if (ZOParticleUnitBase* unit = DynamicCast<ZOParticleUnitBase>(system->mParticleUnits[0]))
        material = unit->mMaterial;
    }
    donk = AddBillboard(material ? material : gUIEngineObjectHooks.mGetDefaultSpriteMaterial());
  }
  else if (ZODerivedMaterial* material = DynamicCast<ZODerivedMaterial>(inObject))
  {
    // A material has no shape of its own, so it is put into slot 0 of a cube.
    donk = AddRigidMesh(gUIEngineObjectHooks.mGetCubeMesh());
    if (ZORigidMeshDonk* rigid = DynamicCast<ZORigidMeshDonk>(donk))
      rigid->SetMaterial(0, material);
  }
  else if (ZEEntity* entity = DynamicCast<ZEEntity>(inObject))
  {
    // The entity itself is not placed. Its main mesh is shown through a new donk, which takes over
    // the materials slot by slot so that overrides stay visible.
    ZORigidMeshDonk* main = DynamicCast<ZORigidMeshDonk>(entity->mMainDonk);
    if (main && main->mRigidMesh)
    {
      donk = AddRigidMesh(main->mRigidMesh);
      ZORigidMeshDonk* rigid = DynamicCast<ZORigidMeshDonk>(donk);
      for (int32 i = 0; rigid && i < main->mMaterials.GetLength(); ++i)
        rigid->SetMaterial(i, main->mMaterials[i]);
    }
  }
  else if (ZOUIScreen* screen = DynamicCast<ZOUIScreen>(inObject))
  {
    // A screen produces no donk; Draw paints it over the scene area.
    mScreen = screen;
  }
  else
  {
    donk = AddRigidMesh(gUIEngineObjectHooks.mGetCubeMesh());
  }
  // Runs for every outcome, including null, so the camera view exists afterwards and Draw has
  // something to work with.
  ResetView();
  return donk;
}

void ZOUIThumbnailElement::ClearDonks()
{
  // Leaving the world can take entries out of mDonks through the hook ThumbnailDonkLeftWorld, so
  // the loop runs from last to first and the indexes still to come remain right.
  for (int32 i = mDonks.GetLength() - 1; i >= 0; --i)
  {
    if (mDonks[i])
      mDonks[i]->RemoveFromWorld();
  }
  // Outside the editor the list is emptied here, and the root flags are given back before the
  // pointers are dropped.
  if (!gIsEditor)
  {
    ReleaseDonks(mDonks);
    mDonks.Clear();
  }
}

void ZOUIThumbnailElement::CreateFloor(void* inPhysicsEnvironment, float inSize, float inHeight)
{
  for (ZOVisibleDonk*& tile : mFloorDonk)
  {
    // The tiles are ordinary donks: AddRigidMesh also puts them into mDonks, so they are ticked
    // and drawn with the rest.
    tile = AddRigidMesh(gUIEngineObjectHooks.mGetCubeMesh());
    if (!tile)
      continue;
    // Flat slabs, a tenth as thick as they are wide.
    tile->SetScale(ZCVector3(inSize, inSize, inSize / 10.0f));
    if (inPhysicsEnvironment)
      tile->mPhysicsEnvironment = inPhysicsEnvironment;
  }
  PositionFloor(inHeight);
}

void ZOUIThumbnailElement::PositionFloor(float inHeight)
{
  if (!mFloorDonk[0])
    return;
  // Half the scale is used as half the tile's width, which fits a cube mesh one unit wide.
  const float hx = mFloorDonk[0]->mScale.mX * 0.5f;
  const float hy = mFloorDonk[0]->mScale.mY * 0.5f;
  // The four tiles meet at the origin. With a size of 100 their centres lie at 50 or -50 on X and
  // Y, giving a floor 200 wide.
  const ZCVector3 places[4] = {ZCVector3(-hx, hy, inHeight), ZCVector3(-hx, -hy, inHeight),
                               ZCVector3(hx, hy, inHeight), ZCVector3(hx, -hy, inHeight)};
  for (int32 i = 0; i < 4; ++i)
  {
    if (mFloorDonk[i])
      mFloorDonk[i]->SetLocation(places[i]);
  }
}

void ZOUIThumbnailElement::FollowFloor(const ZCVector3& inOffset)
{
  if (!mFloorDonk[0])
    return;
  const float hx = mFloorDonk[0]->mScale.mX * 0.5f;
  const float hy = mFloorDonk[0]->mScale.mY * 0.5f;
  for (ZOVisibleDonk* tile : mFloorDonk)
  {
    // A half size of 0 would make the wrapping loops below step by nothing and never end, so such
    // a tile is skipped.
    if (!tile || hx <= 0.0f || hy <= 0.0f)
      continue;
    ZCVector3 at(tile->mLocation.mX + inOffset.mX, tile->mLocation.mY + inOffset.mY, tile->mLocation.mZ);
    // A tile that has moved a full tile width beyond its place jumps back by the width of the
    // whole floor. With hx 50, a tile pushed from 50 to 150 reappears at -50, so the floor seems
    // endless while its four tiles stay near the origin. The height is not changed.
    while (at.mX >= 3.0f * hx)
      at.mX -= 4.0f * hx;
    while (at.mX <= -3.0f * hx)
      at.mX += 4.0f * hx;
    while (at.mY >= 3.0f * hy)
      at.mY -= 4.0f * hy;
    while (at.mY <= -3.0f * hy)
      at.mY += 4.0f * hy;
    tile->SetLocation(at);
  }
}

// ---------------------------------------------------------------------------------------------
// Camera.
// ---------------------------------------------------------------------------------------------

void ZOUIThumbnailElement::EnsureViewAndLight()
{
  // Created once and kept until Delete. Callers may ask as often as they like.
  if (!mCameraView)
    mCameraView = new ZUCameraView();
  if (!mLight)
  {
    mLight = new ZCRenderLight();
    mLight->mLight = nullptr;
    mLight->mColor = ZCFloatColor{1.0f, 1.0f, 1.0f, 0.0f};
    mLight->mSpotParams = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
    mLight->mLightType = ELT_Directional;
    mLight->mShadowType = 0;
    mLight->mVisibilityTag = 0;
    PlaceLight();
  }
}

void ZOUIThumbnailElement::PlaceLight()
{
  if (!mLight)
    return;
  const ZCVector3 at = ZCMatrix(mLightRot).TransformPoint(kLightPosition);
  // A directional light hands its passes minus its direction (w 0): from where it stands.
  mLight->mPosition = ZCVector4(at.mX, at.mY, at.mZ, 0.0f);
}

void ZOUIThumbnailElement::ApplyProjection()
{
  // Needs the camera view, so callers run EnsureViewAndLight first. The rectangle is the element's
  // present size, which is why SetBounds leads back here.
  mCameraView->SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, mWidth, mHeight), kFieldOfView, kNearPlane,
                             kFarPlane);
}

void ZOUIThumbnailElement::ResetView()
{
  EnsureViewAndLight();
  ApplyProjection();
  // A locked camera keeps its angle and distance for the new content; an unlocked one returns to
  // the default view.
  if (mIsLockedCamera)
    UpdateCamera(1);
  else
    ResetCamera(1);
}

void ZOUIThumbnailElement::ResetCamera(int32 inSave)
{
  mLockedCameraDist = 1.0f;
  mLockedCameraRot = ZCEulerRot(0, 0, 0);
  ZORigidMeshDonk* first = mDonks.IsEmpty() ? nullptr : DynamicCast<ZORigidMeshDonk>(mDonks[0]);
  // Only a rigid mesh in first place sets the distance from its box; anything else leaves it at 1.
  // The box is the local one, so the donk's scale does not count.
  if (first)
    mLockedCameraDist = LargestExtent(first->GetLocalBoundingBox()) * kRigidMeshDistance;
  UpdateCamera(inSave);
}

void ZOUIThumbnailElement::UpdateCamera(int32 inSave)
{
  // The eye stands mLockedCameraDist back on the X axis, turned by the camera rotation: with no
  // rotation and a distance of 180 it is at (-180, 0, 0).
  ZCVector3 eye = ZCMatrix(mLockedCameraRot).TransformPoint(ZCVector3(-mLockedCameraDist, 0.0f, 0.0f));
  if (mCameraFollowDonks)
  {
    // Shifts the eye by the average location of the listed donks, so donks at X 10 and 30 move it
    // by 20. Null entries are left out of the sum and the count, and an empty list leaves the eye
    // alone.
    ZCVector3 sum(0.0f, 0.0f, 0.0f);
    int32 count = 0;
    for (ZOVisibleDonk* donk : mDonks)
    {
      if (!donk)
        continue;
      sum = ZCVector3(sum.mX + donk->mLocation.mX, sum.mY + donk->mLocation.mY, sum.mZ + donk->mLocation.mZ);
      ++count;
    }
    if (count > 0)
      eye = ZCVector3(eye.mX + sum.mX / count, eye.mY + sum.mY / count, eye.mZ + sum.mZ / count);
  }
  EnsureViewAndLight();
  ApplyProjection();
  mCameraView->SetLocationAndRotation(eye, mLockedCameraRot);
  // The settings are stored only when both the caller and the thumbnail's own switch ask for it.
  if (inSave && mShouldSaveCamerView)
    SaveCameraSettings();
}

void ZOUIThumbnailElement::SetIsLockedCamera(int32 inOn)
{
  mIsLockedCamera = inOn ? 1 : 0;
  if (mIsLockedCamera)
    ResetCamera(1);
}

void ZOUIThumbnailElement::SaveCameraSettings()
{
  if (!mPreviewedObject)
    return;
  // The object's full path names the section, so each previewed object keeps its own angles and
  // distance.
  const ZUString section = ZOObject::GetFullPath(mPreviewedObject);
  gIniCache.SetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotPitch", mLockedCameraRot.mPitch);
  gIniCache.SetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotYaw", mLockedCameraRot.mYaw);
  gIniCache.SetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotRoll", mLockedCameraRot.mRoll);
  gIniCache.SetFloat(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraDist", mLockedCameraDist);
}

int32 ZOUIThumbnailElement::LoadCameraSettings()
{
  if (!mPreviewedObject)
    return 0;
  const ZUString section = ZOObject::GetFullPath(mPreviewedObject);
  const int32 pitch =
      gIniCache.GetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotPitch", kNoStoredPitch);
  // The pitch doubles as the sign that anything was stored, its default being a value reserved for
  // "none". The members are written after both checks, so a failed load leaves the present camera
  // as it was.
  if (pitch == kNoStoredPitch)
    return 0;
  const float distance = gIniCache.GetFloat(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraDist", 0.0f);
  // A hand-edited file must not put the eye at the target or at infinity.
  if (!std::isfinite(distance) || distance <= 0.0f)
    return 0;
  // Only the members change here; the eye moves at the next UpdateCamera.
  mLockedCameraRot.mPitch = pitch;
  mLockedCameraRot.mYaw = gIniCache.GetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotYaw", 0);
  mLockedCameraRot.mRoll =
      gIniCache.GetInt(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotRoll", 0);
  mLockedCameraDist = distance;
  return 1;
}

int32 ZOUIThumbnailElement::QueryViewMode(const ZUString& inCommand, int32& outValue)
{
  if (!mCameraView)
    return 0;
  const ZChar* cursor = inCommand.GetCString();
  ZUString word;
  ZFGetNextWord(word, cursor);
  // Both words are compared in upper case, so "show lit" and "SHOW LIT" ask the same. An unknown
  // command or mode returns 0 and leaves outValue untouched.
  if (!(Upper(word) == u"SHOW"))
    return 0;
  ZUString rest;
  ZFGetNextWord(rest, cursor);
  rest = Upper(rest);
  // Collisions have a flag that shows them, the mesh one that hides it, hence the opposite tests.
  // The last three names compare the single render mode, so at most one of them answers 1.
  if (rest == u"COLLISION")
    outValue = (mCameraView->mDebugDrawFlags & ECDF_Collisions) != 0;
  else if (rest == u"MESH")
    outValue = (mCameraView->mDebugDrawFlags & ECDF_HideMesh) == 0;
  else if (rest == u"WIREFRAME")
    outValue = mCameraView->mRenderMode == ECVL_Wireframe;
  else if (rest == u"UNLIT")
    outValue = mCameraView->mRenderMode == ECVL_Unlit;
  else if (rest == u"LIT")
    outValue = mCameraView->mRenderMode == ECVL_Lit;
  else
    return 0;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Element operations.
// ---------------------------------------------------------------------------------------------

void ZOUIThumbnailElement::OnMemberVarChanged(const ZChar* inPath)
{
  // The path is compared as a whole, not by its ending. The plain mX, mY and mZ cover a changed
  // component of the velocity and axis vectors, and they match such a component of other vectors
  // too.
  static const ZChar* const kMotionMembers[] = {u"mCameraFollowDonks", u"mDonksMove", u"mX", u"mY", u"mZ",
                                                u"mDonksMoveRotationRadius", u"mDonksMoveRotationSpeed"};
  bool isMotion = false;
  for (const ZChar* name : kMotionMembers)
    isMotion = isMotion || (inPath && ZUString(inPath) == name);
  ZOParticleSystemDonk* first = mDonks.IsEmpty() ? nullptr : DynamicCast<ZOParticleSystemDonk>(mDonks[0]);
  if (isMotion && first && first->mParticleSystem)
  {
    // The reverse of the loading in AddObject: the complete set is written, not just the changed
    // value, and the container is marked so that the edit gets saved.
    ZOParticleSystem* system = first->mParticleSystem;
    system->mSavedDonksMove = mDonksMove;
    system->mSavedDonksMoveLinearVelocity = mDonksMoveLinearVelocity;
    system->mSavedDonksMoveRotationAxis = mDonksMoveRotationAxis;
    system->mSavedDonksMoveRotationRadius = mDonksMoveRotationRadius;
    system->mSavedDonksMoveRotationSpeed = mDonksMoveRotationSpeed;
    system->mSavedCameraFollowDonks = mCameraFollowDonks;
    if (ZOContainer* container = system->GetAbsoluteContainer())
      container->mNeedsSave = 1;
  }
  ZOUIElement::OnMemberVarChanged(inPath);
}

void ZOUIThumbnailElement::Tick()
{
  ZOUIElement::Tick();
  bool moved = false;
  ZCVector3 axis = mDonksMoveRotationAxis;
  if (mDonksMove == 2)
  {
    // The motion code below takes the X component as the cosine of an angle, which holds only for
    // a vector of length 1. A zero axis cannot be scaled; it stays as it is, and the motion branch
    // then skips it.
    const float length = std::sqrt(axis.mX * axis.mX + axis.mY * axis.mY + axis.mZ * axis.mZ);
    if (length > 0.0f)
      axis = ZCVector3(axis.mX / length, axis.mY / length, axis.mZ / length);
    mDonksMoveRotationAxis = axis;
  }
  const bool spins = mDonkRotationVelocity.mPitch != 0 || mDonkRotationVelocity.mYaw != 0 ||
                     mDonkRotationVelocity.mRoll != 0;
  const bool hovered = IsAnyStateFlags(EUISF_Focused);
  for (ZOVisibleDonk* donk : mDonks)
  {
    if (!donk)
      continue;
    ZOParticleSystemDonk* particles = DynamicCast<ZOParticleSystemDonk>(donk);
    // A particle donk moves and spins in its system's own time: a frame of 0.02 seconds at a time
    // scale of 0.5 counts as 0.01.
    float a = gFrameDeltaTime;
    if (particles && particles->mParticleSystem)
      a *= particles->mParticleSystem->mTimeScale;
    bool donkMoved = false;
    if (mDonksMove == 1)
    {
      ZCVector3 at(donk->mLocation.mX + a * mDonksMoveLinearVelocity.mX,
                   donk->mLocation.mY + a * mDonksMoveLinearVelocity.mY,
                   donk->mLocation.mZ + a * mDonksMoveLinearVelocity.mZ);
      // Once a coordinate goes beyond a million either way, the donk starts again at the origin,
      // which keeps it from drifting off without end.
      if (std::fabs(at.mX) > kDriftLimit || std::fabs(at.mY) > kDriftLimit || std::fabs(at.mZ) > kDriftLimit)
        at = ZCVector3(0.0f, 0.0f, 0.0f);
      donk->mLocation = at;
      donkMoved = true;
    }
    else if (mDonksMove == 2 && (axis.mX != 0.0f || axis.mY != 0.0f || axis.mZ != 0.0f) &&
             !(axis.mX == 1.0f && axis.mY == 0.0f && axis.mZ == 0.0f))
    {
      const float angle = a * mDonksMoveRotationSpeed;
      const float radius = mDonksMoveRotationRadius;
      // (0, radius, 0) turned about X.
      ZCVector3 at(0.0f, radius * std::cos(angle), radius * std::sin(angle));
      // Then from the X axis onto the motion axis. The dot product can round past 1.
      const float dot = std::fmax(-1.0f, std::fmin(1.0f, axis.mX));
      // The angle between the X axis and the motion axis. The vector below is the cross product of
      // the two and serves as the axis to turn about; its X component is 0 because one factor is
      // the X axis itself.
      const float turn = std::acos(dot);
      ZCVector3 cross(0.0f, -axis.mZ, axis.mY);
      const float crossLength = std::sqrt(cross.mY * cross.mY + cross.mZ * cross.mZ);
      // The length is 0 only when the motion axis points along negative X, as positive X does not
      // enter this branch. The point already lies in the plane across that axis then, so it needs
      // no turn, and the division by zero is avoided.
      if (crossLength > 0.0f)
      {
        cross = ZCVector3(0.0f, cross.mY / crossLength, cross.mZ / crossLength);
        // Rodrigues' rotation of at about the unit axis cross by turn.
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const float kDotV = cross.mX * at.mX + cross.mY * at.mY + cross.mZ * at.mZ;
        const ZCVector3 kCrossV(cross.mY * at.mZ - cross.mZ * at.mY, cross.mZ * at.mX - cross.mX * at.mZ,
                                cross.mX * at.mY - cross.mY * at.mX);
        at = ZCVector3(at.mX * c + kCrossV.mX * s + cross.mX * kDotV * (1.0f - c),
                       at.mY * c + kCrossV.mY * s + cross.mY * kDotV * (1.0f - c),
                       at.mZ * c + kCrossV.mZ * s + cross.mZ * kDotV * (1.0f - c));
      }
      donk->mLocation = at;
      donkMoved = true;
    }
    if (!mIsInEditMode && spins && (hovered || !mOnlyRotateWhileFocused))
    {
      ZCEulerRot rotation = donk->mRotation;
      // Velocities are angle units per second cut to whole units each frame: 5000 over 0.02
      // seconds adds 100.
      rotation.mPitch += static_cast<int32>(a * mDonkRotationVelocity.mPitch);
      rotation.mYaw += static_cast<int32>(a * mDonkRotationVelocity.mYaw);
      rotation.mRoll += static_cast<int32>(a * mDonkRotationVelocity.mRoll);
      donk->mLocation = donk->mLocation;
      donk->SetRotation(rotation);
      donk->SetLocation(donk->mLocation);
    }
    else if (donkMoved)
    {
      donk->SetLocation(donk->mLocation);
    }
    moved = moved || donkMoved;
    if (particles)
    {
      // In the editor a particle donk has been moved by now, but it is not ticked from here.
      if (gIsEditor)
        continue;
      particles->Tick();
      // A system that has stopped spawning is started again so the preview keeps playing, unless
      // it is meant to remove itself when empty.
      if (!particles->IsSpawning() && !particles->mSelfDestructWhenEmpty)
        particles->SetIsSpawning(1);
    }
    else
    {
      donk->Tick();
    }
  }
  // Waits until the whole list has moved, so the average in UpdateCamera uses one consistent set
  // of locations. Spinning alone does not count as a move.
  if (moved && mCameraFollowDonks && mIsLockedCamera)
    UpdateCamera(1);
}

void ZOUIThumbnailElement::Turn(float inAction, float inAmount)
{
  // The first value drives the pitch, with its sign reversed, and the second the yaw: movements of
  // 3 and -2 become a pitch of -18 and a yaw of -8.
  const int32 d1 = ZFThumbnailTurnAmount(inAction);
  const int32 d2 = ZFThumbnailTurnAmount(inAmount);
  if (mDragType == ETD_Camera)
  {
    mLockedCameraRot = Turned(mLockedCameraRot, -d1, d2);
    UpdateCamera(1);
  }
  else if (mDragType == ETD_Donks)
  {
    // Each donk turns in its own frame about its own location; the group does not circle a common
    // centre.
    for (ZOVisibleDonk* donk : mDonks)
    {
      if (donk)
        donk->SetRotation(Turned(donk->mRotation, -d1, d2));
    }
  }
  else if (mDragType == ETD_Light)
  {
    // Tells the coming release of the right button that this was a drag and not a click.
    mHasMouseDragged = 1;
    mLightRot = Turned(mLightRot, -d1, d2);
    PlaceLight();
  }
}

bool ZOUIThumbnailElement::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (!gIsEditor && !mAllowUserControlOutsideEditor)
    return false;
  ZOUIScreen* screen = GetScreen();
  if (inCode == kUICodeLeftButton && inKind == EUIK_Press)
  {
    // Noted before anything can return, because the release code and HandleAnalogInput depend on
    // both button flags.
    mIsLeftDragButtonDown = 1;
    // The base class has the first say: when it takes the press, or dragging is off, no capture
    // and no drag begin. The press counts as handled either way.
    if (ZOUIElement::HandleInput(inController, inCode, inKind, inValue) || !mShouldAllowDragging)
      return true;
    if (screen)
      screen->SetMouseDragCaptured(true);
    // A drag starts only when none is running, so pressing the second button does not change what
    // the first one turns.
    if (mIsLockedCamera && mDragType == ETD_None)
    {
      mDragType = ETD_Camera;
      SetCursor(kCursorTurnCamera);
    }
    return true;
  }
  if (inCode == kUICodeRightButton && inKind == EUIK_Press)
  {
    mIsRightDragButtonDown = 1;
    // Each right press starts with no drag recorded, which lets its release be told apart as a
    // click.
    mHasMouseDragged = 0;
    // Unlike for the left button, the answer does not matter: the light drag may begin even if the
    // base class took the press.
    const bool handled = ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
    (void)handled;
    if (mShouldAllowDragging)
    {
      if (screen)
        screen->SetMouseDragCaptured(true);
      if (mIsLockedCamera && mDragType == ETD_None)
      {
        mDragType = ETD_Light;
        SetCursor(kCursorTurnLight);
      }
    }
    return true;
  }
  if (inCode == kUICodeWheelUp || inCode == kUICodeWheelDown)
  {
    // The wheel is consumed in either case but zooms only a locked camera. A distance of 140
    // becomes 100 on the way in and 140 again on the way out.
    if (mIsLockedCamera)
    {
      if (inCode == kUICodeWheelUp)
        mLockedCameraDist /= kWheelStep;
      else
        mLockedCameraDist *= kWheelStep;
      UpdateCamera(1);
    }
    return true;
  }
  if (inCode == kUICodeLeftButton && inKind == EUIK_Release)
  {
    mIsLeftDragButtonDown = 0;
    // The capture lasts while the other button is still held.
    if (screen && !mIsRightDragButtonDown)
      screen->SetMouseDragCaptured(false);
    // A release that does not end a camera drag goes on to the base class as part of a click,
    // unless the mouse was dragged in between.
    if (!mIsLockedCamera || mDragType != ETD_Camera)
      return mHasMouseDragged ? false : ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
    mDragType = ETD_None;
    SetCursor(kCursorArrow);
    return true;
  }
  if (inCode == kUICodeRightButton && inKind == EUIK_Release)
  {
    mIsRightDragButtonDown = 0;
    if (screen && !mIsLeftDragButtonDown)
      screen->SetMouseDragCaptured(false);
    // Only a right click without movement reaches the base class. After a drag the release just
    // ends the light turn, so it does not count as a click on the element.
    if (!mHasMouseDragged)
    {
      if (mDragType == ETD_Light)
      {
        mDragType = ETD_None;
        SetCursor(kCursorArrow);
      }
      ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
    }
    else if (mDragType == ETD_Light)
    {
      mDragType = ETD_None;
      SetCursor(kCursorArrow);
    }
    return true;
  }
  if (inCode == kUICodeLeftButton && inKind == EUIK_DoubleClick)
    return ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
  return false;
}

bool ZOUIThumbnailElement::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (!gIsEditor && !mAllowUserControlOutsideEditor)
    return false;
  if (inCode == kUICodePointerMove && mShouldAllowDragging)
  {
    // The event carries its two movement values as its kind (action) and value (amount).
    const float action = static_cast<float>(inKind);
    // With a locked camera a running drag is used up here. Otherwise the engine's hook gets the
    // button states and the movement, and an answer other than 0 marks the mouse as dragged. The
    // event then still goes on to the screen's event handler if the thumbnail asks for that.
    if (mIsLockedCamera && mDragType != ETD_None)
    {
      Turn(action, inValue);
      return true;
    }
    const int32 answer = gUIEngineObjectHooks.mHandleThumbnailPress(
        mIsLeftDragButtonDown, mIsRightDragButtonDown, inKind, static_cast<int32>(inValue));
    if (answer)
      mHasMouseDragged = 1;
    ZFPrintf(gTextWriter, u"L: %i, R: %i, t: %i\ninAmount: %f, inAction:%f", mIsLeftDragButtonDown,
             mIsRightDragButtonDown, answer, static_cast<double>(inValue), static_cast<double>(action));
  }
  ZOUIScreen* screen = GetScreen();
  if (mUseEventHandlerForAnalogInput && screen && screen->mEventHandler)
    return screen->mEventHandler->HandleAnalogInput(this, inController, inCode, inKind, inValue);
  return false;
}

void ZOUIThumbnailElement::SetBounds(const ZCRect& inBounds)
{
  ZOUIElement::SetBounds(inBounds);
  // The projection depends on the element's size, so the view is set up again. Both ways pass
  // through UpdateCamera; only the unlocked one gives up the current angle and distance.
  if (mIsLockedCamera)
    UpdateCamera(1);
  else
    ResetCamera(1);
}

void ZOUIThumbnailElement::OnPushedOnStack(ZURenderView*)
{
  // A thumbnail stored with the object it previews (and nothing shown yet) shows that object.
  if (mDonks.IsEmpty() && mPreviewedObject && !mScreen)
    SetPreviewedObject(mPreviewedObject);
  for (int32 i = mDonks.GetLength() - 1; i >= 0; --i)
  {
    if (!mDonks[i])
      continue;
    // Set ahead of the call so that it already holds when the donk is added to the world.
    mDonks[i]->mDontAddToOctree = 1;
    mDonks[i]->AddToWorld();
  }
}

void ZOUIThumbnailElement::OnPoppedOffStack(ZURenderView*)
{
  // The donks leave the world before the engine's hook is told about the pop.
  ClearDonks();
  gUIEngineObjectHooks.mOnThumbnailPopped(this);
}

void ZOUIThumbnailElement::Draw(ZU2DDrawer* inDrawer)
{
  if (!mCameraView)
    return;
  // Sends out the 2D drawing queued so far, so that it lands under the scene and is not affected
  // by the viewport and state changes that follow.
  inDrawer->Flush();
  const ZCVector2 origin = inDrawer->mOrigin;
  // Leaves out the first pixel column and row: an origin of (10, 20) and a size of 100 by 80 give
  // 11 to 110 and 21 to 100.
  const ZCRect target(origin.mX + 1.0f, origin.mY + 1.0f, origin.mX + mWidth, origin.mY + mHeight);
  // When the rectangle starts left of or above the target's edge, nothing is drawn, neither the
  // scene nor the labels.
  if (target.GetLeft() >= 0.0f && target.GetTop() >= 0.0f)
  {
    ZCRect savedViewport(0.0f, 0.0f, 0.0f, 0.0f);
    ZRGetViewport(savedViewport);
    ZRSetViewport(target);
    mCameraView->SetViewportRect(target);
    // Remembered because the fill mode has to go back to solid once the scene is done.
    const bool wireframe = mCameraView->mRenderMode == ECVL_Wireframe;
    mCameraView->ApplyViewStates();
    // Bit 0x1 clears the colour and 0x2 the depth. Depth is cleared each time so that what was
    // drawn before cannot hide the donks; without mShouldClear the colours already on screen stay
    // visible behind them.
    ZRClear(mShouldClear ? (0x1 | 0x2) : 0x2, mBackgroundColor, 1.0f, 0);

    if (ZCDrawStateInfo* state = GetDrawStateInfo())
    {
      if (state->mBackgroundColor.mA != 0)
      {
        // A separate drawer, flushed at once, puts the background down before the donks are drawn
        // over it.
        ZU2DDrawer background;
        background.mOrigin = origin;
        DrawBackground(&background, *state, ZCRect(0.0f, 0.0f, mWidth, mHeight));
        background.Flush();
      }
    }

    ZCRenderLight ambient{};
    ambient.mColor = ZCFloatColor{0.3f, 0.3f, 0.3f, 0.0f};
    ambient.mPosition = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
    ambient.mSpotParams = ZCVector4(0.0f, 0.0f, 0.0f, 0.0f);
    ambient.mLightType = ELT_AmbientEmissive;
    ZRSetViewConstants(mCameraView);
    ZRResetBlendCache();
    ZRSetDepthState(1, 1, kDepthLessEqual);
    if (gUIEngineObjectHooks.mUseSinglePassLighting())
    {
      // One pass with the directional light covers the opaque donks. The other way draws them
      // first with the dim ambient light and then adds the directional one.
      ZRBindRenderLight(mLight);
      ZRDrawDonkList(mDonks, mCameraView, mLight, 0, kPassOpaque);
    }
    else
    {
      ZRBindRenderLight(&ambient);
      ZRDrawDonkList(mDonks, mCameraView, &ambient, 0, kPassOpaque);
      // Only donks with a lit material take part in the second pass; the others are finished after
      // the ambient one.
      ZUArray<ZOVisibleDonk*> lit;
      for (ZOVisibleDonk* donk : mDonks)
      {
        if (donk && (donk->mUsedMaterialFlags & kPassLit))
          lit.Append(donk);
      }
      // The light adds to what the ambient pass wrote, over the depth it laid down.
      ZRResetBlendCache();
      ZRSetDepthState(1, 0, kDepthLessEqual);
      ZRBindRenderLight(mLight);
      ZRDrawDonkList(lit, mCameraView, mLight, 0, kPassOpaque | kPassLit);
    }
    ZRResetBlendCache();
    // Translucent surfaces come after the opaque ones and are tested against their depth without
    // writing any, so they do not cut holes into one another.
    ZRSetDepthState(1, 0, kDepthLessEqual);
    ZRBindRenderLight(&ambient);
    ZRDrawDonkList(mDonks, mCameraView, &ambient, 0, kPassTranslucent);
    // Distortion bends what the passes above wrote, so it comes after them, composed into the
    // thumbnail's viewport (the camera view's rectangle).
    if (mUseDistortionPass && gUIEngineObjectHooks.mUseDistortionPass())
    {
      mCameraView->RenderDistortionPass(mDonks);
      ZRResetBlendCache();
      ZRSetDepthState(1, 0, kDepthLessEqual);
    }

    ZUArray<ZOVisibleDonk*> picks;
    for (ZOVisibleDonk* donk : mPickDonks)
    {
      if (donk && !donk->mInvisible)
      {
        // Tick does not run over mPickDonks, so their transforms are brought up to date here
        // before drawing.
        donk->UpdateWorldTransform();
        picks.Append(donk);
      }
    }
    if (!picks.IsEmpty())
    {
      // The debug flags are switched off for these donks and put back afterwards, so hiding meshes
      // or showing collisions does not affect them.
      const uint32 flags = mCameraView->mDebugDrawFlags;
      mCameraView->mDebugDrawFlags = 0;
      ZRBindRenderLight(&ambient);
      ZRDrawDonkList(picks, mCameraView, &ambient, 0, kPassOpaque);
      mCameraView->mDebugDrawFlags = flags;
    }
    // Otherwise the labels and the rest of the interface would be drawn as wires too.
    if (wireframe)
      ZRSetFillMode(0);
    ZRSetViewport(savedViewport);
  }
  else
  {
    return;
  }

  if (mScreen)
  {
    // Drawing resizes the screen to the thumbnail and turns its edit mode off. The old values are
    // kept here and written straight back afterwards, so the screen's own size is as before.
    const ZCRect bounds = mScreen->mBounds;
    const float width = mScreen->mWidth;
    const float height = mScreen->mHeight;
    const int32 editMode = mScreen->mIsInEditMode;
    mScreen->mIsInEditMode = 0;
    // The screen starts below the label, by the label height found in an earlier Draw.
    mScreen->SetBounds(ZCRect(0.0f, mTopAmountOfThumbCoveredByText, mWidth, mHeight));
    const ZCVector2 screenOrigin = inDrawer->mOrigin;
    inDrawer->mOrigin = ZCVector2(origin.mX, origin.mY + mTopAmountOfThumbCoveredByText);
    mScreen->Draw(inDrawer);
    inDrawer->mOrigin = screenOrigin;
    mScreen->mBounds = bounds;
    mScreen->mWidth = width;
    mScreen->mHeight = height;
    mScreen->mIsInEditMode = editMode;
  }

  if (mShouldDrawAxes)
  {
    // The axes sit in the lower left corner, scaled by the shorter side: at 200 by 100, m is 5,
    // the origin is (5, 95) and a line is at most 2.5 long.
    const float m = 0.05f * std::fmin(mWidth, mHeight);
    const ZCVector2 from(m, mHeight - m);
    const ZCMatrix& view = mCameraView->mView;
    const ZCByteColor colours[3] = {ZCByteColor(255, 0, 0, 255), ZCByteColor(0, 255, 0, 255),
                                    ZCByteColor(0, 0, 255, 255)};
    for (int32 axis = 0; axis < 3; ++axis)
    {
      // The world axis in view space: x right, y up on the screen.
      const float x = view.mElements[axis];
      const float y = view.mElements[4 + axis];
      inDrawer->SetColor(colours[axis]);
      // Y is subtracted because it grows downwards on the screen. An axis pointing straight at the
      // viewer has no x or y part and shrinks to a point.
      inDrawer->DrawLine(from, ZCVector2(from.mX + x * m / 2.0f, from.mY - y * m / 2.0f), 2);
    }
  }

  ZCDrawStateInfo* state = GetDrawStateInfo();
  ZOFont* font = state ? state->mTextFont : nullptr;
  if (mTextSubLabel.GetStringLength() != 0 && mTextSubLabelColor.mA != 0 && font)
  {
    // The changes go into a copy, so the shared draw state keeps its own colours. With background
    // and border transparent, only the text is laid over the picture.
    ZCDrawStateInfo sub = *state;
    sub.mTextColor = mTextSubLabelColor;
    sub.mBackgroundColor.mA = 0;
    sub.mBorderColor.mA = 0;
    const float line = font ? GetLineHeight() : 0.0f;
    DrawText(inDrawer, sub, ZCRect(0.0f, mHeight - line, mWidth, mHeight), mTextSubLabel, nullptr);
  }
  float covered = 0.0f;
  if (mTextLabel.GetStringLength() != 0 && font)
  {
    ZCDrawStateInfo top = *state;
    top.mBackgroundColor.mA = 0;
    ZCVector2 size(0.0f, 0.0f);
    // The first call fills in the text's size, and its height becomes the strip that a previewed
    // screen has to leave free.
    DrawText(inDrawer, top, ZCRect(0.0f, 0.0f, mWidth, GetLineHeight()), mTextLabel, &size);
    DrawText(inDrawer, top, ZCRect(0.0f, 0.0f, mWidth, GetLineHeight()), mTextLabel, nullptr);
    covered = size.mY;
  }
  // The strip only ever grows, so a label that becomes shorter or disappears does not make the
  // screen below it jump. The new value counts from the next Draw, as the screen was painted
  // earlier in this one.
  mTopAmountOfThumbCoveredByText = std::fmax(mTopAmountOfThumbCoveredByText, covered);
}

// ---------------------------------------------------------------------------------------------
// The script operation.
// ---------------------------------------------------------------------------------------------

void ZOSOAddToThumbnail::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* target = nullptr;
  // Without the pin the target stays null, and the operation ends without doing anything, as it
  // does for an object that is not a thumbnail.
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Target", 1)))
    pin->GetObject(ioEnvironment, target);
  ZOUIThumbnailElement* thumbnail = DynamicCast<ZOUIThumbnailElement>(target);
  if (!thumbnail)
    return;
  // Has to come before the adding, or the new donks would be cleared as well.
  if (mShouldEmptyFirst)
    thumbnail->ClearDonks();
  ZUArray<ZOObject*> toAdd;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"ToAdd", 1)))
    pin->GetObjects(ioEnvironment, toAdd);
  for (ZOObject* object : toAdd)
  {
    if (!object)
      continue;
    ZOVisibleDonk* donk = nullptr;
    // The exact class is compared here. A particle system goes to AddObject and is started as a
    // live effect, while SetPreviewedObject would show just a sprite of it.
    if (ZOParticleSystem::sClass && object->mClass == ZOParticleSystem::sClass)
    {
      ZOParticleSystemDonk* particles = thumbnail->AddObject(static_cast<ZOParticleSystem*>(object));
      if (particles)
        particles->SetIsSpawning(1);
      donk = particles;
    }
    else
    {
      donk = thumbnail->SetPreviewedObject(object);
    }
    if (!donk)
      continue;
    // The operation's own placement replaces the one made when the donk was added, including the
    // shift that centred a mesh. These calls come last for that reason.
    donk->SetScale(mDonkScale);
    donk->SetRotation(mRotation);
    donk->SetLocation(mDonkLocation);
    // The spin is whole angle units per second.
    thumbnail->mDonkRotationVelocity =
        ZCEulerRot(static_cast<int32>(mRotationVelocity.mX), static_cast<int32>(mRotationVelocity.mY),
                   static_cast<int32>(mRotationVelocity.mZ));
  }
}

namespace
{
// In the editor, a donk leaving the world: the view that contains it keeps it (and it is not
// destroyed after all); every other view drops each occurrence, last to first, and the donk is
// garbage.
void ThumbnailDonkLeftWorld(ZOVisibleDonk* inDonk)
{
  if (!inDonk || !ZOUIThumbnailElement::sClass)
    return;
  // Garbage thumbnails are passed over; each live one is checked, because the same donk can be
  // listed in several.
  for (ZUObjectIterator<ZOUIThumbnailElement> it(ZOUIThumbnailElement::sClass, EOF_IsGarbage); it.IsValid();
       it.Next())
  {
    ZOUIThumbnailElement* thumbnail = it.GetCurrent();
    // The containing view keeps its entry and takes back the destroyed mark, and the search goes
    // on with the other views.
    if (inDonk->mLocalContainer == thumbnail)
    {
      inDonk->ClearFlags(EOF_IsDestroyed);
      continue;
    }
    // Removing shifts the entries behind the removed one, so going backwards misses none when a
    // donk is listed twice.
    for (int32 i = thumbnail->mDonks.GetLength() - 1; i >= 0; --i)
    {
      if (thumbnail->mDonks[i] != inDonk)
        continue;
      thumbnail->mDonks.RemoveAt(i);
      inDonk->SetFlags(EOF_IsGarbage);
    }
  }
}

// The donk lists of the live views that show inDonk, in object-table order.
void ThumbnailDonkLists(ZOVisibleDonk* inDonk, ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists)
{
  if (!inDonk || !ZOUIThumbnailElement::sClass)
    return;
  for (ZUObjectIterator<ZOUIThumbnailElement> it(ZOUIThumbnailElement::sClass, EOF_IsGarbage); it.IsValid();
       it.Next())
  {
    ZOUIThumbnailElement* thumbnail = it.GetCurrent();
    // The result points at the thumbnails' own lists, not copies, so it must not be kept beyond
    // their lifetime. Entries are added to what outLists already holds.
    if (thumbnail->mDonks.Find(inDonk) >= 0)
      outLists.Append(&thumbnail->mDonks);
  }
}
}  // namespace

void ZFInstallThumbnailDonkHooks()
{
  // Each hook is a single pointer: calling this again changes nothing, and whatever was set there
  // before is replaced.
  gVisibleDonkLeftWorldHook = &ThumbnailDonkLeftWorld;
  gThumbnailDonkListsHook = &ThumbnailDonkLists;
}
