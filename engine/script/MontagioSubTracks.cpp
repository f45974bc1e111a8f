/*
 * Writes sampled curve values into bound entities and their mesh materials.
 * CreatePerObjectInstanceData must run before Evaluate for the generic tracks: it resolves the
 * member once through BindMember and keeps the result in the instance data, and Evaluate samples
 * the curve and copies the value through that reference. The material track instead finds its slot
 * again at each Evaluate and uses its instance data just to record what binding replaced. When a
 * target can't be found, both kinds still return instance data, and Evaluate then leaves without
 * writing.
 */
#include "engine/script/MontagioSubTracks.h"

#include <cstring>

#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/Materials.h"
#include "engine/world/Entities.h"
#include "foundation/core/GlobalFunctions.h"

ZREFL_DEFINE_CLASS(ZOMGenericSubTrack, ZOMGENERICSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZCVector2SubTrack, ZOMZCVECTOR2SUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZCVector3SubTrack, ZOMZCVECTOR3SUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZCVector4SubTrack, ZOMZCVECTOR4SUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZPFloatSubTrack, ZOMZPFLOATSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZCByteColorSubTrack, ZOMZCBYTECOLORSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMZCFloatColorSubTrack, ZOMZCFLOATCOLORSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMMatParamSubTrack, ZOMMATPARAMSUBTRACK_MEMBERS)

namespace
{
// The data type a member must have to take a value of type T.
template <class T>
ZODataType* ValueTypeOf()
{
  return static_cast<ZODataType*>(T::sRecord);
}
// A float has no static sRecord to read, so it needs this specialization, which returns the
// primitive type instead.
template <>
ZODataType* ValueTypeOf<float>()
{
  return ZREFL_PRIM(Float);
}

// inName's member of inObject's class when it has type inValueType and holds at least one value.
ZCMemberVar* FindTypedMember(ZOObject* inObject, const ZUID& inName, ZODataType* inValueType)
{
  if (!inObject || !inObject->mClass)
    return nullptr;
  ZCMemberVar* member = inObject->mClass->GetMemberVar(inName);
  // Types are compared by descriptor pointer, so a member of another type is refused even if it
  // has the same size. EvaluateTyped relies on this when it copies sizeof(T) bytes.
  if (!member || member->mDataType != inValueType || member->mArrayCount == 0)
    return nullptr;
  return member;
}

// Returns new instance data even when binding fails; the reference inside is then empty, which
// EvaluateTyped takes as nothing to animate.
template <class T>
ZUMPerObjectSubTrackInstanceData* BindTyped(ZOMGenericSubTrack* inSubTrack, ZOSustainedOperationTargetObject* inObject)
{
  ZFMontagioEntityOf(inObject);
  ZUMPerObjectGenericTrackInstanceData<T>* data = new ZUMPerObjectGenericTrackInstanceData<T>();
  inSubTrack->BindMember(inObject, ValueTypeOf<T>(), data->mReference);
  return data;
}

// The cast of inData holds only if it was made by BindTyped with the same T, since nothing here
// checks it.
template <class T>
void EvaluateTyped(const ZCInterpolator<T>& inCurve, float inTime, ZOSustainedOperationTargetObject* inObject,
                   ZUMPerObjectSubTrackInstanceData* inData)
{
  if (inCurve.mCurveData.IsEmpty() || !inData)
    return;
  ZUMPerObjectGenericTrackInstanceData<T>* data = static_cast<ZUMPerObjectGenericTrackInstanceData<T>*>(inData);
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  // The member lies on the entity or on the main donk it had at binding; a donk it has dropped
  // since may be gone.
  if (!data->mReference.mObject ||
      (data->mReference.mObject != entity && data->mReference.mObject != entity->mMainDonk))
    return;
  T value;
  // value has no defined content until Evaluate succeeds, so a failed sample must leave the member
  // untouched.
  if (!inCurve.Evaluate(inTime, value))
    return;
  void* address = data->mReference.GetAddress();
  if (!address)
    return;
  std::memcpy(address, &value, sizeof(T));
  // The copy above bypasses any setter, so the entity is told of the change here, also when the
  // member belongs to its donk.
  entity->OnMemberVarRefChanged(&data->mReference);
}
}  // namespace

void ZOMGenericSubTrack::GetDisplayName(ZUString& outName) const
{
  if (mMVID == ZUID())
  {
    outName = u"Generic";
    return;
  }
  const ZChar* name = mMVID.GetName();
  // Drops the leading character: a member named "mAlpha" is shown as "Alpha". A null or empty name
  // gives an empty string, so the + 1 can't step past the terminator.
  outName = (name && name[0]) ? name + 1 : u"";
}

void ZOMGenericSubTrack::BindMember(ZOSustainedOperationTargetObject* inObject, ZODataType* inValueType,
                                    ZCAbsoluteMemoryReference& outReference)
{
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  ZOObject* owner = entity;
  ZCMemberVar* member = FindTypedMember(entity, mMVID, inValueType);
  // The entity takes precedence. A member of the right name but the wrong type on the entity
  // counts as missing, so the donk is still tried.
  if (!member && entity->mMainDonk)
  {
    // owner has to follow the member, because the reference below is built from the object that
    // holds it.
    owner = entity->mMainDonk;
    member = FindTypedMember(owner, mMVID, inValueType);
  }
  if (!member)
  {
    const ZChar* memberName = mMVID.GetName();
    ZFShowMessage(u"Attempt to montagio a member variable on an object that doesn't have that member variable in "
                  u"itself or its donk.  Object is '%ls' and mv is '%ls'",
                  entity->GetName().GetCString(), memberName ? memberName : u"");
    // Clears whatever the caller passed in, so a failed bind can't leave an earlier target in
    // place.
    outReference = ZCAbsoluteMemoryReference();
    return;
  }
  outReference = ZCAbsoluteMemoryReference(owner);
  // Index 0 means that for an array member just the first element is animated; FindTypedMember has
  // already ruled out an empty array.
  outReference.AddMemberVar(member, 0);
}

// T is given explicitly to BindTyped but deduced from mInterpolator in EvaluateTyped. The two must
// agree, or the instance data would be cast to the wrong type.
#define ZOM_DEFINE_GENERIC(Class, T)                                                                          \
  ZUMPerObjectSubTrackInstanceData* Class::CreatePerObjectInstanceData(                                       \
      ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)            \
  {                                                                                                          \
    return BindTyped<T>(this, inObject);                                                                     \
  }                                                                                                          \
  void Class::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,                       \
                       ZUMPerObjectSubTrackInstanceData* inData)                                             \
  {                                                                                                          \
    EvaluateTyped(mInterpolator, inTime, inObject, inData);                                                  \
  }

ZOM_DEFINE_GENERIC(ZOMZCVector2SubTrack, ZCVector2)
ZOM_DEFINE_GENERIC(ZOMZCVector3SubTrack, ZCVector3)
ZOM_DEFINE_GENERIC(ZOMZCVector4SubTrack, ZCVector4)
ZOM_DEFINE_GENERIC(ZOMZPFloatSubTrack, float)
ZOM_DEFINE_GENERIC(ZOMZCByteColorSubTrack, ZCByteColor)
ZOM_DEFINE_GENERIC(ZOMZCFloatColorSubTrack, ZCFloatColor)

// ---- Material parameter ----

ZUArray<ZODerivedMaterial*>* ZFMontagioMaterialListOf(ZEEntity* inEntity)
{
  // The result points at the donk's own array, not a copy, so storing into a slot changes what the
  // donk uses. It must not be kept past the donk's life.
  ZOObject* donk = inEntity ? inEntity->mMainDonk : nullptr;
  if (!donk)
    return nullptr;
  if (ZORigidMeshDonk::sClass && donk->IsOfClass(ZORigidMeshDonk::sClass))
    return &static_cast<ZORigidMeshDonk*>(donk)->mMaterials;
  if (ZOSkinnedMeshDonk::sClass && donk->IsOfClass(ZOSkinnedMeshDonk::sClass))
    return &static_cast<ZOSkinnedMeshDonk*>(donk)->mMaterials;
  return nullptr;
}

void ZOMMatParamSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Material Param";
}

ZUMPerObjectSubTrackInstanceData* ZOMMatParamSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  ZUMPerObjectMatParamTrackInstanceData* data = new ZUMPerObjectMatParamTrackInstanceData();
  data->mMaterialIndex = mMaterialIndex;
  ZUArray<ZODerivedMaterial*>* materials = ZFMontagioMaterialListOf(entity);
  if (!materials || !materials->IsValidIndex(mMaterialIndex))
    return data;
  ZODerivedMaterial* material = (*materials)[mMaterialIndex];
  // Only a ZOMaterial is replaced. If a second track targets the same slot, it finds the derived
  // material the first one put there and shares it instead of stacking another child on top.
  if (!material || !material->IsOfClass(ZOMaterial::sClass))
    return data;
  // A root material is shared by everything drawn with it: the entity gets its own child.
  ZODerivedMaterial* own =
      static_cast<ZODerivedMaterial*>(ZFCreateObject(ZODerivedMaterial::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  if (!own)
    return data;
  // The parent is set before the new material goes into the slot, so the donk never holds a child
  // without one.
  own->SetParentMaterial(material);
  own->SetIsRoot(true);
  (*materials)[mMaterialIndex] = own;
  // Set only when the slot was really replaced; on the early returns above it stays null.
  data->mOriginalMaterial = material;
  return data;
}

void ZOMMatParamSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                   ZUMPerObjectSubTrackInstanceData*)
{
  // A default ID means no parameter was chosen, so there is nothing to write to.
  if (mParameterID == ZUID() || mInterpolator.mCurveData.IsEmpty())
    return;
  // Looked up afresh, so the write goes to the material that the slot holds now, whether or not
  // binding replaced it.
  ZUArray<ZODerivedMaterial*>* materials = ZFMontagioMaterialListOf(ZFMontagioEntityOf(inObject));
  if (!materials || !materials->IsValidIndex(mMaterialIndex) || !(*materials)[mMaterialIndex])
    return;
  ZCVector4 value;
  if (!mInterpolator.Evaluate(inTime, value))
    return;
  (*materials)[mMaterialIndex]->SetVectorParam(mParameterID, value);
}
