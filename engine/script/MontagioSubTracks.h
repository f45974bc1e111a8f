// The timeline subtracks that animate values rather than transforms: the generic member subtracks,
// which write a key curve into a named member of each bound entity (or of its main donk), and the
// material-parameter subtrack, which writes four floats into a vector parameter of one of the
// entity's mesh materials, first giving the entity its own copy of a shared root material.
// A member is animated only when its type is the subtrack's value type: a write of another size
// would run past it.
#pragma once

#include "engine/script/Montagio.h"
#include "foundation/object/AbsoluteMemoryReference.h"

class ZODerivedMaterial;

template <class T>
class ZUMPerObjectGenericTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
public:
  // Empty (no object) when the member was not found.
  ZCAbsoluteMemoryReference mReference;
};

class ZUMPerObjectMatParamTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
public:
  ZODerivedMaterial* mOriginalMaterial = nullptr;
  int32 mMaterialIndex = -1;
};

#define ZOMGENERICSUBTRACK_MEMBERS(X) X(Member, ZUID, mMVID, ZREFL_PRIM(ID), 0x0)

class ZOMGenericSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMGENERICSUBTRACK_MEMBERS)

  // Only its typed subclasses animate anything.
  bool CanAnimateClass(ZOClass*) override { return false; }
  // "Generic", or the member's name without its first character.
  void GetDisplayName(ZUString& outName) const override;

  // The reference to mMVID on the entity, else on its main donk, when the member there has type
  // inValueType; otherwise the not-found box and an empty reference.
  void BindMember(ZOSustainedOperationTargetObject* inObject, ZODataType* inValueType,
                  ZCAbsoluteMemoryReference& outReference);

  ZREFL_REFLECTED_CLASS(ZOMGenericSubTrack)
};

#define ZOM_GENERIC_SUBTRACK(Class, MEMBERS, Curve)                                                            \
  class Class : public ZOMGenericSubTrack                                                                      \
  {                                                                                                            \
  public:                                                                                                      \
    ZREFL_DECLARE_MEMBERS(MEMBERS)                                                                             \
    ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(                                             \
        ZOSustainedOperationTargetObject* inObject, ZOSOMontagio* inNode,                                      \
        ZUMontagioSustainedInstanceData* inRunData) override;                                                  \
    void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,              \
                  ZUMPerObjectSubTrackInstanceData* inData) override;                                          \
    ZOM_KEY_QUERIES(mInterpolator)                                                                             \
    ZREFL_REFLECTED_CLASS(Class)                                                                               \
  };

#define ZOMZCVECTOR2SUBTRACK_MEMBERS(X) \
  X(Member, ZCZCVector2Interpolator, mInterpolator, ZREFL_RECORD(ZCZCVector2Interpolator), 0x0)
#define ZOMZCVECTOR3SUBTRACK_MEMBERS(X) \
  X(Member, ZCZCVector3Interpolator, mInterpolator, ZREFL_RECORD(ZCZCVector3Interpolator), 0x0)
#define ZOMZCVECTOR4SUBTRACK_MEMBERS(X) \
  X(Member, ZCZCVector4Interpolator, mInterpolator, ZREFL_RECORD(ZCZCVector4Interpolator), 0x0)
#define ZOMZPFLOATSUBTRACK_MEMBERS(X) \
  X(Member, ZCFloatInterpolator, mInterpolator, ZREFL_RECORD(ZCFloatInterpolator), 0x0)
#define ZOMZCBYTECOLORSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCByteColorInterpolator, mInterpolator, ZREFL_RECORD(ZCZCByteColorInterpolator), 0x0)
#define ZOMZCFLOATCOLORSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCFloatColorInterpolator, mInterpolator, ZREFL_RECORD(ZCZCFloatColorInterpolator), 0x0)

ZOM_GENERIC_SUBTRACK(ZOMZCVector2SubTrack, ZOMZCVECTOR2SUBTRACK_MEMBERS, ZCZCVector2Interpolator)
ZOM_GENERIC_SUBTRACK(ZOMZCVector3SubTrack, ZOMZCVECTOR3SUBTRACK_MEMBERS, ZCZCVector3Interpolator)
ZOM_GENERIC_SUBTRACK(ZOMZCVector4SubTrack, ZOMZCVECTOR4SUBTRACK_MEMBERS, ZCZCVector4Interpolator)
ZOM_GENERIC_SUBTRACK(ZOMZPFloatSubTrack, ZOMZPFLOATSUBTRACK_MEMBERS, ZCFloatInterpolator)
ZOM_GENERIC_SUBTRACK(ZOMZCByteColorSubTrack, ZOMZCBYTECOLORSUBTRACK_MEMBERS, ZCZCByteColorInterpolator)
ZOM_GENERIC_SUBTRACK(ZOMZCFloatColorSubTrack, ZOMZCFLOATCOLORSUBTRACK_MEMBERS, ZCZCFloatColorInterpolator)

#define ZOMMATPARAMSUBTRACK_MEMBERS(X)                                                                \
  X(Member, int32, mMaterialIndex, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZUID, mParameterID, ZREFL_PRIM(ID), 0x0)                                                  \
  X(Member, ZCZCVector4Interpolator, mInterpolator, ZREFL_RECORD(ZCZCVector4Interpolator), 0x0)

class ZOMMatParamSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMMATPARAMSUBTRACK_MEMBERS)

  ZOMMatParamSubTrack() : mMaterialIndex(0) {}

  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  bool IsSpecialSubTrack() const override { return true; }
  ZOM_KEY_QUERIES(mInterpolator)

  ZREFL_REFLECTED_CLASS(ZOMMatParamSubTrack)
};

// The material list of the entity's main donk (a rigid or skinned mesh donk's), or null.
ZUArray<ZODerivedMaterial*>* ZFMontagioMaterialListOf(ZEEntity* inEntity);
