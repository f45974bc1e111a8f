#include "engine/physics/ShatterableDonk.h"

#include "engine/render/Materials.h"

ZREFL_DEFINE_RECORD(ZCSubShatterableDonkVert, ZCSUBSHATTERABLEDONKVERT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSubShatterableDonk, ZCSUBSHATTERABLEDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShatterableDonk, ZOSHATTERABLEDONK_MEMBERS)

ZOShatterableDonk::ZOShatterableDonk()
    : mSourceTetra(nullptr),
      mStaticZ(0.0f),
      mRenderUnit(nullptr),
      mMaterial(nullptr),
      mMaterialToUse(nullptr),
      mTotalVertCount(0),
      mTotalIndexCount(0),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mBoundingSphereRadius(0.0f)
{
}
