#include "engine/render/Materials.h"

#include "engine/render/MaterialNodes.h"

ZREFL_DEFINE_RECORD(ZCMaterialParam, ZCMATERIALPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZODerivedMaterial, ZODERIVEDMATERIAL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterial, ZOMATERIAL_MEMBERS)

ZODerivedMaterial* ZODerivedMaterial::Create(ZODerivedMaterial* inParent, const ZChar* inName)
{
  ZOObject* object = inName ? ZFCreateObjectAtPath(sClass, inName, nullptr, nullptr, 0)
                            : ZFCreateObject(sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  ZODerivedMaterial* material = static_cast<ZODerivedMaterial*>(object);
  if (material)
    material->SetParentMaterial(inParent);
  return material;
}

void ZODerivedMaterial::SetParentMaterial(ZODerivedMaterial* inParent)
{
  mParentMaterial = inParent;
  if (!inParent || inParent == this)
    return;
  for (const ZCMaterialParam& param : inParent->mMaterialParams)
  {
    if (FindParam(param.mID))
      continue;
    mMaterialParams.Append(param);
  }
}

void ZODerivedMaterial::SetVectorParam(const ZChar* inName, const ZCVector4& inValue)
{
  ZCMaterialParam* param = const_cast<ZCMaterialParam*>(FindParam(inName));
  if (param)
    param->mVectorValue = inValue;
}

const ZCMaterialParam* ZODerivedMaterial::FindParam(const ZChar* inName) const
{
  // Find only: a name no parameter ever had is not added to the name table.
  return inName ? FindParam(ZUID(inName, 0)) : nullptr;
}

const ZCMaterialParam* ZODerivedMaterial::FindParam(const ZUID& inID) const
{
  for (const ZCMaterialParam& param : mMaterialParams)
    if (param.mID == inID)
      return &param;
  return nullptr;
}

int32 gShouldRestoreRenderState = 0;
int32 gMaterialApplyCount = 0;
ZOMaterial* gLastAppliedMaterial = nullptr;
ZUVertexDeclaration* gLastAppliedDeclaration = nullptr;

void ZOMaterial::UpdateMaterialFlags()
{
  static const int32 kFlagsByBlendMode[] = {1, 1, 2, 2, 2, 4};
  const int32 count = int32(sizeof(kFlagsByBlendMode) / sizeof(kFlagsByBlendMode[0]));
  int32 flags = (mBlendMode >= 0 && mBlendMode < count) ? kFlagsByBlendMode[mBlendMode] : 0;
  if (!mIsUnlit)
    flags |= 0x400;
  mMaterialFlags = flags;
}

void ZOMaterial::ApplyForLight(ZUVertexDeclaration* inDeclaration, ZOObject*)
{
  ++gMaterialApplyCount;
  gLastAppliedMaterial = this;
  gLastAppliedDeclaration = inDeclaration;
}
