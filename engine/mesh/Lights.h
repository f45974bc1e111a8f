// Lights: visible donks that light other donks. The plain ZOLightDonk is the ambient light;
// point lights light a sphere, spot lights (point lights with a shadow view) a cone along their
// local +X axis, directional lights the whole world along +X with three shadow cascades.
//
// The relation between lights and donks lives on both sides: a light lists the donks it lights
// in its lit-donk arrays (by material class), and each donk lists its lights in mLighters. Every
// change keeps both sides in step, so neither ever points at a donk or light that has left.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/render/CameraView.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/PostEffects.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZODirectionalLightDonk;
class ZOSpotLightDonk;

// One cascade of a directional light: its view (null for the last one, which has no shadow) and
// its range along the camera's view direction. The view is the light's own, never stored.
#define ZCSHADOWSPLIT_MEMBERS(X)                                   \
  X(Member, ZUCameraView*, mLightView, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, float, mNearClip, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mFarClip, ZREFL_PRIM(Float), 0x0)

struct ZCShadowSplit
{
  ZREFL_DECLARE_MEMBERS(ZCSHADOWSPLIT_MEMBERS)

  ZCShadowSplit() : mLightView(nullptr), mNearClip(0.0f), mFarClip(0.0f) {}

  ZREFL_REFLECTED_RECORD(ZCShadowSplit)
};

#define ZOLIGHTDONK_MEMBERS(X)                                     \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x0)     \
  X(Member, float, mBrightness, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZUDrawLayer, mLitDonks, ZREFL_RECORD(ZUDrawLayer), 0x0)  \
  X(Member, ZPBool, mShouldCastShadows, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mIsActive, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPBool, mAreLitDonksInvalid, ZREFL_PRIM(Bool), 0x0)

class ZOLightDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOLIGHTDONK_MEMBERS)

  ZOLightDonk();
  // Leaves every lit donk's mLighters, so no donk keeps a freed light.
  ~ZOLightDonk() override;

  void OnMemberVarChanged(const ZChar* inPath) override;
  // Joins the universe's lights with its lit donks to be rebuilt (asserts "!IsTemplate()").
  void AddToWorld() override;
  // Leaves the universe's lights and every lit donk.
  void RemoveFromWorld() override;
  // A moved light lights other donks.
  void UpdateWorldTransform() override;

  // The light's own operations.
  virtual bool IsVisibleInView(ZUCameraView* inView)
  {
    (void)inView;
    return true;
  }
  // The owner's editor sprite takes the light's colour.
  virtual void UpdateLightSprite();
  // Rebuilds the lit-donk arrays from the world; they end valid.
  virtual void UpdateLitDonks();
  virtual ZUCameraView* GetLightView() { return nullptr; }
  virtual ZODirectionalLightDonk* AsDirectionalLightDonk() { return nullptr; }
  virtual ZOSpotLightDonk* AsSpotLightDonk() { return nullptr; }
  virtual bool IntersectsBox(const ZCBox3& inBox)
  {
    (void)inBox;
    return true;
  }
  virtual void GetRenderLight(ZCRenderLight& outLight);
  virtual void UpdateShadowView(ZUCameraView* inView) { (void)inView; }

  // Lights the donk unless it already has four lights and reaches far from the origin; a light
  // that is its entity's main donk then displaces the latest lighter that is not.
  void AddLitDonk(ZOVisibleDonk* inDonk);
  // Every lit donk leaves this light; the arrays keep their storage.
  void ClearLitDonks();
  // The donk is in one of the lit-donk arrays.
  bool HasLitDonk(const ZOVisibleDonk* inDonk) const;
  // This light is its owner's main donk (a light without an owner is not).
  bool IsOwnersMainDonk() const;

  ZREFL_REFLECTED_CLASS(ZOLightDonk)
};

// Removes the donk from the light's arrays its material flags select, moving each array's last
// element into the hole; a donk not found leaves the array alone.
void RemoveLitDonk(ZOLightDonk* inLight, ZOVisibleDonk* inDonk);

#define ZOPOINTLIGHTDONK_MEMBERS(X)                             \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)               \
  X(Member, float, mRadiusSquared, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZCRect, mCachedScissorRect, ZREFL_RECORD(ZCRect), 0x0) \
  X(Member, float, mCachedScissorNearZ, ZREFL_PRIM(Float), 0x0)   \
  X(Member, float, mCachedScissorFarZ, ZREFL_PRIM(Float), 0x0)

class ZOPointLightDonk : public ZOLightDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPOINTLIGHTDONK_MEMBERS)

  ZOPointLightDonk();

  void OnMemberVarChanged(const ZChar* inPath) override;
  void OnMemberVarRefChanged(ZCAbsoluteMemoryReference* inReference) override;
  // The light's sphere has a screen rectangle of some size (written to mCachedScissorRect).
  bool IsVisibleInView(ZUCameraView* inView) override;
  void UpdateLitDonks() override;
  bool IntersectsBox(const ZCBox3& inBox) override;
  void GetRenderLight(ZCRenderLight& outLight) override;
  // The editor's sphere of the light's reach while its entity is selected.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  ZREFL_REFLECTED_CLASS(ZOPointLightDonk)
};

// The cone's full angles in degrees; mLightView is the shadow view while the light is in the world.
#define ZOSPOTLIGHTDONK_MEMBERS(X)                                 \
  X(Member, float, mMinFalloffDegrees, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mMaxFalloffDegrees, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZUCameraView*, mLightView, ZREFL_PRIM(PtrMirror), 0x1)

class ZOSpotLightDonk : public ZOPointLightDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPOTLIGHTDONK_MEMBERS)

  ZOSpotLightDonk();
  ~ZOSpotLightDonk() override;

  // Makes the shadow view (once: a light added again keeps its one view).
  void AddToWorld() override;
  // Frees the shadow view.
  void RemoveFromWorld() override;
  bool IsVisibleInView(ZUCameraView* inView) override;
  void UpdateLitDonks() override;
  ZUCameraView* GetLightView() override { return mLightView; }
  ZOSpotLightDonk* AsSpotLightDonk() override { return this; }
  void GetRenderLight(ZCRenderLight& outLight) override;
  void UpdateShadowView(ZUCameraView* inView) override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  // The four far corners of the cone's bounding pyramid in world space.
  void GetFarCorners(ZCVector3 outCorners[4]) const;

  ZREFL_REFLECTED_CLASS(ZOSpotLightDonk)
};

#define ZODIRECTIONALLIGHTDONK_MEMBERS(X)                                    \
  X(Member, ZUArray<ZCShadowSplit>, mSplits, ZREFL_RECORD(ZCShadowSplit), 0x0) \
  X(Member, int32, mCurrentSplit, ZREFL_PRIM(Int), 0x0)

class ZODirectionalLightDonk : public ZOLightDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZODIRECTIONALLIGHTDONK_MEMBERS)

  ZODirectionalLightDonk();
  ~ZODirectionalLightDonk() override;

  // Puts exactly four splits in place (views for the first three), whatever was there before.
  void AddToWorld() override;
  // Frees the split views and empties mSplits.
  void RemoveFromWorld() override;
  void UpdateLitDonks() override;
  ZUCameraView* GetLightView() override;
  ZODirectionalLightDonk* AsDirectionalLightDonk() override { return this; }
  void GetRenderLight(ZCRenderLight& outLight) override;
  void UpdateShadowView(ZUCameraView* inView) override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  // The start of cascade inIndex (0..3) for a view's near plane and the shadow distance.
  static float GetSplitDistance(int32 inIndex, float inNear, float inShadowDistance);

  ZREFL_REFLECTED_CLASS(ZODirectionalLightDonk)

private:
  void FreeSplits();
};

// The scissor test of the light volumes: the eight world points projected by inView; false when
// their screen box has no width or height (ioRect then keeps its value), else ioRect is that box
// in viewport pixels.
bool ZRGetScissorRect(const ZCVector3 inPoints[8], const ZUCameraView& inView, ZCRect& ioRect);
