// The camera-facing textured quad donk: one instance record in the particles' shared single-sprite
// buffer, drawn over their corner and quad index buffers. The particles stand above meshes, so
// they hand those buffers down here when they make them. Lights colour their editor sprite
// through mSpriteColor.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderView.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZUVertexDeclaration;
class ZUPlatformVertexBuffer;
class ZUPlatformIndexBuffer;

// The shared quad buffers (null until the particles make them, and after they release them).
struct ZCBillboardSpriteBuffers
{
  ZUPlatformVertexBuffer* mCorner;
  ZUPlatformVertexBuffer* mSingleSprite;
  ZUPlatformIndexBuffer* mQuadIndex;
};
extern ZCBillboardSpriteBuffers gBillboardSpriteBuffers;

// mVertexDeclaration is built when the donk enters the world and owned by it; never stored.
#define ZO2DBILLBOARDSPRITEDONK_MEMBERS(X)                                       \
  X(Member, ZCVector2, mMinUVs, ZREFL_RECORD(ZCVector2), 0x0)                       \
  X(Member, ZCVector2, mMaxUVs, ZREFL_RECORD(ZCVector2), 0x0)                       \
  X(Member, ZCFloatColor, mSpriteColor, ZREFL_RECORD(ZCFloatColor), 0x0)            \
  X(Member, float, mSpriteRotation, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZOMaterial*, mMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                   \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0)                      \
  X(Member, ZUVertexDeclaration*, mVertexDeclaration, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                        \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZO2DBillboardSpriteDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZO2DBILLBOARDSPRITEDONK_MEMBERS)

  ZO2DBillboardSpriteDonk()
      : mMinUVs(0.0f, 0.0f),
        mMaxUVs(1.0f, 1.0f),
        mSpriteColor{1.0f, 1.0f, 1.0f, 1.0f},
        mSpriteRotation(0.0f),
        mMaterial(nullptr),
        mTexture(nullptr),
        mVertexDeclaration(nullptr),
        mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
        mBoundingSphereRadius(0.0f)
  {
  }

  ~ZO2DBillboardSpriteDonk() override;

  // The sprite-particle layout (no unit), the material's flags, then the visible donk's entry.
  void AddToWorld() override;
  void UpdateMaterials() override { UpdateUsedMaterialFlags(); }
  void OnMemberVarChanged(const ZChar* inPath) override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }
  float GetBoundingSphereRadius() override { return mBoundingSphereRadius; }
  // The cube of half size |size| (the donk's scale times its owner's).
  void UpdateBounds();
  // Leaves every light, takes the material's flags and asks for the lights to be refreshed.
  void UpdateUsedMaterialFlags();
  // The quad's size: the donk's scale times its owner's.
  ZCVector3 GetSpriteSize() const;

  ZREFL_REFLECTED_CLASS(ZO2DBillboardSpriteDonk)
};
