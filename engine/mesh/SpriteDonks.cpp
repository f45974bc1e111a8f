/*
 * Draws a camera-facing quad by writing one instance record into a vertex buffer shared by the
 * sprites and drawing it over shared corner and index buffers. Entering the world builds the
 * vertex declaration and takes the material's flags, which Draw and the lighting then rely on.
 * Size is worked out on demand from the donk's and owner's scales, so drawing and bounds agree on
 * it. Because the record buffer is shared, its contents hold only for the draw that directly
 * follows the write.
 */
#include "engine/mesh/SpriteDonks.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VertexDeclaration.h"

#include <cstring>

ZREFL_DEFINE_CLASS(ZO2DBillboardSpriteDonk, ZO2DBILLBOARDSPRITEDONK_MEMBERS)

ZCBillboardSpriteBuffers gBillboardSpriteBuffers = {nullptr, nullptr, nullptr};

ZO2DBillboardSpriteDonk::~ZO2DBillboardSpriteDonk()
{
  delete mVertexDeclaration;
  mVertexDeclaration = nullptr;
}

void ZO2DBillboardSpriteDonk::AddToWorld()
{
  // Built once and kept, so entering the world again reuses it; the destructor frees it.
  if (!mVertexDeclaration)
  {
    ZUSpriteParticleVertexDeclarationAssembler assembler(nullptr, 0, 0);
    mVertexDeclaration = assembler.Assemble();
  }
  // The material flags are in place before the base class brings the donk into the world.
  UpdateMaterials();
  ZOVisibleDonk::AddToWorld();
}

// Scales multiply per axis: a donk scale of (1, 3, 1) under an owner scale of (2, 2, 2) gives (2,
// 6, 2). Without an owner the donk's own scale stands.
ZCVector3 ZO2DBillboardSpriteDonk::GetSpriteSize() const
{
  ZCVector3 size = mScale;
  if (mOwner)
  {
    const ZCVector3& owner = ZFGetDonkOwnerScale(mOwner);
    size = ZCVector3(size.mX * owner.mX, size.mY * owner.mY, size.mZ * owner.mZ);
  }
  return size;
}

void ZO2DBillboardSpriteDonk::OnMemberVarChanged(const ZChar* inPath)
{
  // The null test must come first, since the path is turned into a string for the compare.
  if (inPath && ZUString(inPath) == ZUString(u"mMaterial"))
    UpdateUsedMaterialFlags();
  ZOVisibleDonk::OnMemberVarChanged(inPath);
}

void ZO2DBillboardSpriteDonk::UpdateUsedMaterialFlags()
{
  ClearLighters();
  ZOObject* material = mMaterial;
  // The class check guards the cast: no material, or one of another class, gives flags of 0.
  mUsedMaterialFlags = material && material->IsOfClass(ZODerivedMaterial::sClass)
                           ? uint32(static_cast<ZODerivedMaterial*>(material)->mMaterialFlags)
                           : 0u;
  mAreLightersInvalid = 1;
}

void ZO2DBillboardSpriteDonk::UpdateBounds()
{
  // A size of (1, 2, 2) has length 3, so the radius is 3 and the box runs from -3 to 3 on each
  // axis.
  mBoundingSphereRadius = GetSpriteSize().GetLength();
  const float r = mBoundingSphereRadius;
  mBoundingBox = ZCBox3(-r, -r, -r, r, r, r);
}

void ZO2DBillboardSpriteDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32)
{
  const ZCBillboardSpriteBuffers& buffers = gBillboardSpriteBuffers;
  if (!gD3DDevice || !buffers.mCorner || !buffers.mSingleSprite || !buffers.mQuadIndex)
    return;
  // Plain quads: no velocity orientation.
  const float orientation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  ZRSetVertexShaderConstants(39, orientation, 1);

  ZCFloatColor color = mSpriteColor;
  if (mOwner && (ZFGetDonkOwnerObjectFlags(mOwner) & 0x40) && gFrameEngineHooks.mGetSelectionColor)
    gFrameEngineHooks.mGetSelectionColor(color);
  const ZCVector3 size = GetSpriteSize();
  const ZCVector3 position = mObjectToWorld.GetTranslation();
  if (buffers.mSingleSprite->Lock(0, 0, 4) == 0 && buffers.mSingleSprite->mLockedBufferArea)
  {
    // Ten floats in the order position, colour, width and height, then a zero; the order has to
    // match the declaration built in AddToWorld.
    const float record[10] = {position.mX, position.mY, position.mZ, color.mR, color.mG,
                              color.mB,    color.mA,    size.mX,     size.mY,  0.0f};
    std::memcpy(buffers.mSingleSprite->mLockedBufferArea, record, sizeof(record));
    buffers.mSingleSprite->Unlock();
  }

  ZOObject* material = nullptr;
  GetMaterialForDraw(material, inPickIndex, mMaterial);
  int32 cullSet = 0;
  if (material && material->IsOfClass(ZODerivedMaterial::sClass))
  {
    ZODerivedMaterial* derived = static_cast<ZODerivedMaterial*>(material);
    // Parameters are stored on the material, which other donks may share, so they are set again
    // before every apply.
    derived->SetVectorParam(u"color", ZCVector4(mSpriteColor.mR, mSpriteColor.mG, mSpriteColor.mB, mSpriteColor.mA));
    if (mTexture)
      derived->SetTextureParam(ZUID(u"texture"), mTexture);
    derived->ApplyForLight(inView, inLight, this, mVertexDeclaration, 0, &cullSet);
  }
  const bool wireframe = inView && inView->mRenderMode == ECVL_Wireframe;
  if (wireframe)
  {
    ZRSetFillMode(2);
    ZRSetBlendMode(2, 0.0f, 3);
  }
  ZRSetVertexBuffer(0, buffers.mCorner);
  ZRSetVertexBuffer(1, buffers.mSingleSprite);
  ZRBeginParticleInstancing(1);
  ZRSetIndexBuffer(buffers.mQuadIndex);
  ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
  ZRSetIndexBuffer(nullptr);
  ZREndParticleInstancing();
  if (wireframe)
  {
    ZRSetFillMode(1);
    ZRSetBlendMode(0, 0.0f, 3);
  }
  // ApplyForLight reports through cullSet that it changed culling; the view's own mode is put back
  // for later draws.
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise);
}
