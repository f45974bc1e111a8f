/*
 * Turns a material into device state for a draw, and keeps its parameters, pass flags and cached
 * shaders in step when it is loaded, edited or reparented. A draw enters through ApplyForLight or
 * ApplyForBatch, which find the root, take its cached shader pair or ask the shader table for one,
 * and then set parameters, blend and cull state. Parent changes and loading merge the parent's
 * parameter list, so a derived material picks up the registers ApplyParams writes to. Edits of
 * blend mode or lighting drop the cached shaders first and recompute the flags afterwards.
 */
#include "engine/render/Materials.h"
#include "engine/render/MaterialUsage.h"

#include <cstring>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/CameraView.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_RECORD(ZCMaterialParam, ZCMATERIALPARAM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCShaderLightSet, ZCSHADERLIGHTSET_MEMBERS)
ZREFL_DEFINE_RECORD(ZCShaderShadowSet, ZCSHADERSHADOWSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZODerivedMaterial, ZODERIVEDMATERIAL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterial, ZOMATERIAL_MEMBERS)

void (*gUpdateAllDonkMaterialsHook)() = nullptr;

namespace
{
// These are the values mCullMode holds and ZRSetCullMode receives. A new ZOMaterial starts at 0,
// so it draws both sides until told otherwise.
constexpr int32 kCullNone = 0;
constexpr int32 kCullClockwise = 1;
constexpr int32 kCullCounterClockwise = 2;

// Swaps the two culling directions and passes any other value through, so a material without
// culling stays two-sided under mirroring.
int32 MirrorCull(int32 inCullMode)
{
  if (inCullMode == kCullClockwise)
    return kCullCounterClockwise;
  if (inCullMode == kCullCounterClockwise)
    return kCullClockwise;
  return inCullMode;
}

// The donk's mShouldFlipCulling, read through its class (donks stand beside the renderer).
bool DonkFlipsCulling(const ZOObject* inDonk)
{
  if (!inDonk || !inDonk->mClass)
    return false;
  // Looked up by name at run time because the renderer does not know the donk's type. The ID is
  // built once, on the first call that gets this far.
  static const ZUID sFlipID(u"mShouldFlipCulling");
  ZCMemberVar* member = inDonk->mClass->GetMemberVar(sFlipID);
  if (!member)
    return false;
  const uint8* address = static_cast<const uint8*>(member->GetAddress(const_cast<ZOObject*>(inDonk), -1));
  int32 value = 0;
  const uint32 size = member->mDataType ? member->mDataType->GetSize() : 0;
  // Copies no more bytes than the member holds, four at most, so a one-byte bool does not pull in
  // its neighbours. An unknown size of 0 is read as one byte.
  std::memcpy(&value, address, size >= 4 ? 4 : (size ? size : 1));
  return size == 1 ? (value & 0xFF) != 0 : value != 0;
}

// Guards the static_casts to ZOMaterial in this code. The object must not be null; before the
// class is registered the answer is false.
bool IsMaterialClass(const ZOObject* inObject)
{
  return ZOMaterial::sClass && inObject->IsOfClass(ZOMaterial::sClass);
}
}  // namespace

// Each result is a single bit, which lets UpdateMaterialFlags OR the lit bit on top.
int32 ZFGetBlendModeMaterialFlags(int32 inBlendMode)
{
  switch (inBlendMode)
  {
    case EBM_Opaque:
    case EBM_Masked:
      return 1;
    case EBM_Translucent:
    case EBM_Additive:
    case EBM_Modulate:
      return 2;
    case EBM_Distortion:
      return 4;
    default:
      return 0;
  }
}

// ---- ZODerivedMaterial ----

ZODerivedMaterial* ZODerivedMaterial::Create(ZODerivedMaterial* inParent, const ZChar* inName)
{
  ZOObject* object = inName ? ZFCreateObjectAtPath(sClass, inName, nullptr, nullptr, 0)
                            : ZFCreateObject(sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  ZODerivedMaterial* material = static_cast<ZODerivedMaterial*>(object);
  // The parent is set after creation, so the new material's list is filled by the merge in
  // SetParentMaterial.
  if (material)
    material->SetParentMaterial(inParent);
  return material;
}

// A derived material without a parent is its own root and no ZOMaterial, so it gives null here.
// Callers have to test the result before reading blend, cull or shader data.
ZOMaterial* ZODerivedMaterial::GetRootMaterial()
{
  ZODerivedMaterial* root = GetRoot();
  return IsMaterialClass(root) ? static_cast<ZOMaterial*>(root) : nullptr;
}

void ZODerivedMaterial::SetParentMaterial(ZODerivedMaterial* inParent)
{
  if (!inParent || inParent == this)
  {
    mParentMaterial = nullptr;
    return;
  }
  // Parameters come from the direct parent, but the link goes to that parent's own parent when it
  // has one. With B derived from A, calling this on C with B merges B's list into C and leaves C
  // pointing at A. This keeps chains one level deep, which GetRoot relies on because it follows a
  // single link.
  MergeMaterialParams(mMaterialParams, inParent->mMaterialParams, false);
  mParentMaterial = inParent->mParentMaterial ? inParent->mParentMaterial : inParent;
}

void ZODerivedMaterial::SetVectorParam(const ZChar* inName, const ZCVector4& inValue)
{
  if (inName)
    SetVectorParam(ZUID(inName, 0), inValue);
}

void ZODerivedMaterial::SetVectorParam(const ZUID& inID, const ZCVector4& inValue)
{
  // Both name and type must match, so a texture parameter of the same name is left alone. The
  // value reaches the device at the next ApplyParams.
  for (ZCMaterialParam& param : mMaterialParams)
    if (param.mID == inID && param.mParamType == 0)
    {
      param.mVectorValue = inValue;
      return;
    }
}

void ZODerivedMaterial::SetTextureParam(const ZUID& inID, ZOObject* inTexture)
{
  for (ZCMaterialParam& param : mMaterialParams)
    if (param.mID == inID && param.mParamType == 1)
    {
      param.mTextureValue = inTexture;
      return;
    }
  ZFPrintf(gTextWriter, u"Warning: Unable to find texture param %ls on material %ls",
           inID.GetName(), mID.ToString().GetCString());
}

const ZCMaterialParam* ZODerivedMaterial::FindParam(const ZChar* inName) const
{
  // Find only: a name no parameter ever had is not added to the name table.
  return inName ? FindParam(ZUID(inName, 0)) : nullptr;
}

// Matches on the name alone, whatever the parameter's type, unlike the setters. The pointer leads
// into mMaterialParams, so do not keep it across a merge or InvalidateShaders, which may move or
// clear the list.
const ZCMaterialParam* ZODerivedMaterial::FindParam(const ZUID& inID) const
{
  for (const ZCMaterialParam& param : mMaterialParams)
    if (param.mID == inID)
      return &param;
  return nullptr;
}

ZCMaterialParam* ZODerivedMaterial::FindParam(const ZUID& inID)
{
  for (ZCMaterialParam& param : mMaterialParams)
    if (param.mID == inID)
      return &param;
  return nullptr;
}

int32 ZODerivedMaterial::UpdateMaterialFlags()
{
  ZOMaterial* root = GetRootMaterial();
  if (!root)
    return mMaterialFlags;
  // The low bits give the draw pass and 0x400 marks a lit material: lit translucent is 2 | 0x400 =
  // 0x402, unlit opaque is 1. Without a root ZOMaterial the old flags stay.
  mMaterialFlags = ZFGetBlendModeMaterialFlags(root->mBlendMode) | (root->mIsUnlit ? 0 : 0x400);
  return mMaterialFlags;
}

void ZODerivedMaterial::BindSceneTexture()
{
  ZOClass* nodeClass = ZOMaterialNode2DSceneTexture::sClass;
  if (!nodeClass || !nodeClass->mObjectTemplate)
    return;
  // The ID is read from the node class's template, so the parameter to fill is found by the name
  // that template holds.
  const ZUID sceneID = static_cast<ZOMaterialNode2DSceneTexture*>(nodeClass->mObjectTemplate)->mSceneTextureID;
  ZOObject* sceneTexture = ZFGetSceneTexture();
  for (ZCMaterialParam& param : mMaterialParams)
    if (param.mID == sceneID)
      param.mTextureValue = sceneTexture;
}

void BindSceneTextureForAllMaterials()
{
  if (!ZODerivedMaterial::sClass)
    return;
  for (ZUObjectIterator<ZODerivedMaterial> it(ZODerivedMaterial::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
    it.GetCurrent()->BindSceneTexture();
}

void ZRSetMaterialSortKey(ZODerivedMaterial* inMaterial, int32 inSortKey)
{
  // The key replaces the whole flags word, including the lit bit 0x400. The next
  // UpdateMaterialFlags that finds a root overwrites the key again.
  if (inMaterial)
    inMaterial->mMaterialFlags = inSortKey;
}

void ZODerivedMaterial::ApplyForLight(const ZUCameraView* inView, const ZCRenderLight* inLight,
                                      const ZOObject* inDonk, const ZUVertexDeclaration* inDeclaration,
                                      int32 inPixelVariant, int32* outCullSet)
{
  ZOMaterial* root = GetRootMaterial();
  // Without a light the draw counts as the unshadowed ambient and emissive pass.
  const int32 lightType = inLight ? inLight->mLightType : ELT_AmbientEmissive;
  const int32 shadowType = inLight ? inLight->mShadowType : EST_NoShadow;
  if (lightType == ELT_DepthOnly && !(shadowType == EST_NoShadow))
    ZFAssertFailed("inLight->mShadowType == EST_NoShadow", "Materials", __LINE__);
  const int32 vdaType = inDeclaration ? inDeclaration->mVdaType : 0;
  // The three numbers index fixed arrays in GetShaderPair, which does no checking, so anything out
  // of range leaves here before any state is touched.
  if (!root || lightType < 0 || lightType >= kLightTypeCount || shadowType < 0 || shadowType >= kShadowTypeCount ||
      vdaType < 0 || vdaType >= kVdaTypeCount)
    return;

  const ZCShaderPair* pair = &root->GetShaderPair(vdaType, lightType, shadowType);
  if (!pair->mVertexShader)
  {
    if (ZOShaderTable* table = ZFGetShaderTable())
      pair = table->GetShaderPair(root, vdaType, lightType, shadowType);
  }
  // Variants 0 to 2 pass through; others, such as -1 or 3, fall back to 0.
  ZRBindShaderPair(*pair, inDeclaration, inPixelVariant >= 0 && inPixelVariant < 3 ? inPixelVariant : 0);
  // This depends on the order of the light type enum: types placed before ELT_DOFVelocity draw
  // without the material's parameters being uploaded.
  if (lightType >= ELT_DOFVelocity)
    ApplyParams();
  // Wireframe, depth-only and viewless draws use opaque blending whatever the material says, but
  // still pass on its alpha test threshold.
  if (inView && inView->mRenderMode != ECVL_Wireframe && lightType != ELT_DepthOnly)
    ZRSetBlendMode(root->mBlendMode, root->mAlphaTestThreshold, lightType);
  else
    ZRSetBlendMode(EBM_Opaque, root->mAlphaTestThreshold, lightType);

  // A flipped donk draws its faces mirrored, and so does every donk in a view that culls
  // counter-clockwise (a cube face's view mirrors the image): a one-sided material would
  // otherwise show its back faces there.
  int32 cullMode = root->mCullMode;
  if (DonkFlipsCulling(inDonk))
    cullMode = MirrorCull(cullMode);
  // The two mirrorings are independent and cancel out: for a flipped donk in such a view,
  // clockwise (1) becomes 2 and then 1 again.
  if (inView && !inView->mCullClockwise)
    cullMode = MirrorCull(cullMode);
  if (gD3DDevice)
    ZRSetCullMode(cullMode);
  // Set even when there is no device, but left untouched by the early return above.
  if (outCullSet)
    *outCullSet = 1;
}

void ZODerivedMaterial::ApplyForBatch()
{
  ZOMaterial* root = GetRootMaterial();
  if (!root)
    return;
  // Batches use vdaType 1, the type behind the EMU_Sprite usage bit.
  const ZCShaderPair* pair = &root->GetShaderPair(1, ELT_AmbientEmissive, EST_NoShadow);
  // The pixel shader is tested here, not the vertex shader as in ApplyForLight, because it is the
  // only shader this method sets.
  if (!pair->mPixelShaders[0])
  {
    if (ZOShaderTable* table = ZFGetShaderTable())
      pair = table->GetShaderPair(root, 1, ELT_AmbientEmissive, EST_NoShadow);
  }
  ZRSetPixelShader(pair->mPixelShaders[0]);
  ApplyParams();
  ZRSetBlendMode(root->mBlendMode, root->mAlphaTestThreshold, ELT_AmbientEmissive);
}

void ZODerivedMaterial::ApplyParams()
{
  if (!gD3DDevice)
    return;
  for (const ZCMaterialParam& param : mMaterialParams)
  {
    if (param.mParamType == 1)
    {
      // Textures go to pixel samplers only; a texture object has no device copy to bind yet.
      if (param.mPixelRegisterIndex >= 0)
        ZRSetTextureBinding(static_cast<uint32>(param.mPixelRegisterIndex), nullptr);
      continue;
    }
    const float value[4] = {param.mVectorValue.mX, param.mVectorValue.mY, param.mVectorValue.mZ,
                            param.mVectorValue.mW};
    // Each value fills one four-float register. A parameter used by both shaders is written twice,
    // and a register of -1 means that shader does not read it.
    if (param.mVertexRegisterIndex >= 0)
      ZRSetVertexShaderConstants(param.mVertexRegisterIndex, value, 1);
    if (param.mPixelRegisterIndex >= 0)
      ZRSetPixelShaderConstants(param.mPixelRegisterIndex, value, 1);
  }
}

void ZODerivedMaterial::OnMemberVarChanged(const ZChar* inPath)
{
  // The edit has already written the member. Passing it back through SetParentMaterial merges the
  // new parent's parameters, replaces the parent by its root and clears a material set as its own
  // parent.
  if (inPath && ZUString(inPath).Contains(ZUString(u"mParentMaterial")))
    SetParentMaterial(mParentMaterial);
  ZOObject::OnMemberVarChanged(inPath);
}

void ZODerivedMaterial::PostLoad()
{
  if (!IsTemplate())
  {
    const bool isMaterial = IsMaterialClass(this);
    // Step 1: a derived material takes its parent's parameters.
    if (!isMaterial && mParentMaterial)
      MergeMaterialParams(mMaterialParams, mParentMaterial->mMaterialParams, false);
    // Step 2: only a ZOMaterial may stand without a parent; the others are logged, and still
    // finish their post-load so the object is not left half-loaded.
    if (!mParentMaterial && !(ZOMaterial::sClass && mClass == ZOMaterial::sClass))
      ZFPrintf(gTextWriter, u"Warning! %ls has a null parent material (and it's a %ls) !",
               GetFullPath().GetCString(), mClass ? mClass->mID.ToString().GetCString() : u"");
    // Step 3: a root material repairs its graph.
    if (isMaterial && !mParentMaterial)
    {
      ZOMaterial* mat = static_cast<ZOMaterial*>(this);
      if (!mat->mMainNode && ZOMaterialNodeMain::sClass)
      {
        ZOMaterial* classTemplate = ZOMaterial::sClass->mObjectTemplate && IsMaterialClass(ZOMaterial::sClass->mObjectTemplate)
                                        ? static_cast<ZOMaterial*>(ZOMaterial::sClass->mObjectTemplate)
                                        : nullptr;
        ZOObject* templateNode = classTemplate ? classTemplate->mMainNode : nullptr;
        // A missing main node is rebuilt with the class and contents of the class template's main
        // node when there is one, else as a plain ZOMaterialNodeMain.
        ZOClass* nodeClass = templateNode ? templateNode->mClass : ZOMaterialNodeMain::sClass;
        mat->mMainNode = static_cast<ZOMaterialNodeMain*>(
            ZFCreateObject(nodeClass, ZUID(), this, templateNode ? templateNode : nullptr, nullptr, 0));
        if (ZOContainer* container = GetAbsoluteContainer())
          container->SetFlags(EOF_IsLoadedForEditing);
      }
      // The main node must name this material as its container. The container is marked for saving
      // only when that link had to be changed.
      if (mat->mMainNode && mat->mMainNode->mLocalContainer != this)
      {
        mat->mMainNode->mLocalContainer = this;
        MarkContainerNeedsSave();
      }
      bool foundMain = false;
      // Walks backwards so that RemoveAt does not skip an entry: removing index 2 of 5 moves down
      // only entries 3 and 4, which were already visited.
      for (int32 i = mat->mAllNodes.GetLength() - 1; i >= 0; --i)
      {
        ZOMaterialNode* node = mat->mAllNodes[i];
        if (!node)
        {
          mat->mAllNodes.RemoveAt(i);
          continue;
        }
        if (node->mLocalContainer != this)
        {
          node->mLocalContainer = this;
          MarkContainerNeedsSave();
        }
        if (ZOMaterialNodeMain::sClass && node->mClass == ZOMaterialNodeMain::sClass)
        {
          if (!(node == mat->mMainNode))
            ZFAssertFailed("node == mat->mMainNode", "Materials", __LINE__);
          foundMain = true;
        }
      }
      if (!foundMain && mat->mMainNode)
      {
        // foundMain compares the exact class, so a main node of another class can be listed
        // without setting it. Searching by pointer prevents a second entry.
        bool listed = false;
        for (ZOMaterialNode* node : mat->mAllNodes)
          listed = listed || node == mat->mMainNode;
        if (!listed)
          mat->mAllNodes.Append(mat->mMainNode);
        MarkContainerNeedsSave();
      }
    }
    // Step 4.
    if (ZFHasEngineObject() && gIsRendererReady)
      BindSceneTexture();
    // Step 5.
    UpdateMaterialFlags();
  }
  // Runs after the repairs above; for a template it is the only step.
  ZOObject::PostLoad();
}

// ---- ZOMaterial ----

void ZOMaterial::Serialize(ZUStream* inStream)
{
  // The base reads first, so the reset for input streams below version 5 acts on the loaded state
  // and is not overwritten by it.
  ZOObject::Serialize(inStream);
  if (inStream->IsInput() && inStream->GetVersion() < 5)
    InvalidateShaders();
}

void ZOMaterial::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && (ZUString(inPath) == ZUString(u"mBlendMode") || ZUString(inPath) == ZUString(u"mIsUnlit")))
  {
    // Corrected before the flags are computed, since EBM_Max has no case in
    // ZFGetBlendModeMaterialFlags and would give no draw pass.
    if (mBlendMode == EBM_Max)
    {
      mBlendMode = EBM_Opaque;
      ZFShowMessage(u"It says DON'T USE for a reason...");
    }
    InvalidateShaders();
    UpdateMaterialFlags();
    if (gUpdateAllDonkMaterialsHook)
      gUpdateAllDonkMaterialsHook();
  }
  ZODerivedMaterial::OnMemberVarChanged(inPath);
}

void ZOMaterial::SetShaderPair(int32 inVdaType, int32 inLightType, int32 inShadowType,
                               ZUVertexShader* inVertexShader, ZUPixelShader* inPixelShader,
                               ZUPixelShader* inSelectedPixelShader, ZUPlatformLinkedShader* inLinkedShader)
{
  // Indices are not checked: vdaType must be 0 to 7, light type 0 to 6 and shadow type 0 to 2.
  ZCShaderPair& pair = GetShaderPair(inVdaType, inLightType, inShadowType);
  pair.mVertexShader = inVertexShader;
  pair.mPixelShaders[0] = inPixelShader;
  pair.mPixelShaders[1] = inSelectedPixelShader;
  pair.mLinkedShaders[0] = inLinkedShader;
}

void ZOMaterial::InvalidateShaders()
{
  mMaterialParams.Clear();
  // Empties all 3 * 7 * 8 = 168 pairs before the table releases the shaders, so no pair here still
  // points at a released one.
  for (ZCShaderShadowSet& shadowSet : mShaderShadowSets)
    for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
      for (ZCShaderPair& pair : lightSet.mShaderPairs)
        pair = ZCShaderPair();
  if (ZFHasEngineObject())
  {
    if (ZOShaderTable* table = ZFGetShaderTable())
      table->ReleaseMaterialShaders(this);
  }
  float totalTime = gTotalTime;
  uint32 timeBits = 0;
  // Takes the float's raw bits, not its rounded value. A time of 1.0 is 0x3F800000, and with a
  // random 0x12 mCRC becomes 0x3F800012.
  std::memcpy(&timeBits, &totalTime, sizeof(timeBits));
  mCRC = static_cast<uint32>(ZFRand()) | timeBits;
  MarkContainerNeedsSave();
  // Checks that nothing called since the Clear has put parameters back.
  if (!(mMaterialParams.GetLength() == 0))
    ZFAssertFailed("mMaterialParams.GetLength() == 0", "ShaderGenerator", __LINE__);
}

void ZOMaterial::BuildAllShaders(ZOShaderTable* inTable)
{
  // Bit n asks for vdaType n, from either the recorded usage or the material's own setting. With
  // neither, type 0 is still built.
  int32 flags = ZFGetShaderBuildUsage(this) | static_cast<int32>(mCustomVDAUsageFlags);
  if (flags == 0)
    flags = 1;
  ZFPrintf(gTextWriter, u"Building mat %ls with vda usage %d", GetFullPath().GetCString(), flags);
  ZOShaderTable* table = inTable ? inTable : ZFGetShaderTable();
  if (!table)
    return;
  // Refreshed first because the lit bit is read next, and the word may be out of date or hold a
  // sort key.
  UpdateMaterialFlags();
  const bool isLit = (mMaterialFlags & 0x400) != 0;
  static const int32 kVdaTypes[] = {0, 1, 6, 7};
  // Order matters: an unlit material takes just the first two entries, a lit one all five. Flags
  // of 0x42 select vdaTypes 1 and 6, giving 4 requests when unlit and 10 when lit.
  static const int32 kLightTypes[] = {ELT_DOFVelocity, ELT_AmbientEmissive, ELT_Spot, ELT_Directional, ELT_Point};
  for (int32 vdaType : kVdaTypes)
  {
    if (!(flags & (1 << vdaType)))
      continue;
    for (int32 i = 0; i < (isLit ? 5 : 2); ++i)
      table->GetShaderPair(this, vdaType, kLightTypes[i], EST_NoShadow);
  }
}

void BuildShadersForContainer(ZOObject* inContainer)
{
  if (!ZOMaterial::sClass || !inContainer)
    return;
  // Compiling creates no materials, but collect first so the walk does not see the table grow.
  ZUArray<ZOMaterial*> materials;
  for (ZUObjectIterator<ZOMaterial> it(ZOMaterial::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    if (it.GetCurrent()->IsInContainerTree(inContainer))
      materials.Append(it.GetCurrent());
  // No table is passed, so each material uses the engine's shader table.
  for (ZOMaterial* material : materials)
    material->BuildAllShaders();
}
