// Materials: a root material (ZOMaterial) owns a node graph, a blend mode, a cull mode and the
// shader pair of every permutation it was drawn with; a derived material (ZODerivedMaterial)
// draws with its root's shaders and its own parameter values.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "foundation/object/Reflection.h"

// One named parameter: a vector (mParamType 0) or a texture (1), with the registers the root's
// compiled shaders read it from (-1: none).
#define ZCMATERIALPARAM_MEMBERS(X)                                  \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                            \
  X(Member, ZPInt, mVertexRegisterIndex, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPInt, mPixelRegisterIndex, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZCVector4, mVectorValue, ZREFL_RECORD(ZCVector4), 0x0)     \
  X(Member, ZOObject*, mTextureValue, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZPInt, mParamType, ZREFL_PRIM(Int), 0x0)

struct ZCMaterialParam
{
  ZREFL_DECLARE_MEMBERS(ZCMATERIALPARAM_MEMBERS)

  ZCMaterialParam()
      : mVertexRegisterIndex(-1), mPixelRegisterIndex(-1), mVectorValue(0.0f, 0.0f, 0.0f, 0.0f),
        mTextureValue(nullptr), mParamType(0)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCMaterialParam)
};

class ZOMaterial;
class ZOMaterialNode;
class ZOMaterialNodeMain;
class ZCShaderGenEnv;
class ZUCameraView;
class ZUVertexDeclaration;
struct ZCRenderLight;
class ZOShaderTable;

// Permutation counts of a material's pair cache.
constexpr int32 kShadowTypeCount = 3;
constexpr int32 kLightTypeCount = 7;
constexpr int32 kVdaTypeCount = 8;

#define ZCSHADERLIGHTSET_MEMBERS(X) X(Member, ZCShaderPair[kVdaTypeCount], mShaderPairs, ZREFL_RECORD(ZCShaderPair), 0x3)
struct ZCShaderLightSet
{
  ZREFL_DECLARE_MEMBERS(ZCSHADERLIGHTSET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCShaderLightSet)
};

#define ZCSHADERSHADOWSET_MEMBERS(X) \
  X(Member, ZCShaderLightSet[kLightTypeCount], mShaderLightSets, ZREFL_RECORD(ZCShaderLightSet), 0x3)
struct ZCShaderShadowSet
{
  ZREFL_DECLARE_MEMBERS(ZCSHADERSHADOWSET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCShaderShadowSet)
};

// Runs ZOVisibleDonk::UpdateMaterials on every live, non-template visible donk; start-up installs
// the donks' ZFUpdateAllDonkMaterials (null: no donks to update).
extern void (*gUpdateAllDonkMaterialsHook)();
// Draw-pass flags of a blend mode: 1 opaque, 2 translucent, 4 distortion; 0 for any other value.
int32 ZFGetBlendModeMaterialFlags(int32 inBlendMode);

// mParentMaterial is registered as a plain object reference: the class is its own parent type.
#define ZODERIVEDMATERIAL_MEMBERS(X)                                                 \
  X(Member, ZUArray<ZCMaterialParam>, mMaterialParams, ZREFL_RECORD(ZCMaterialParam), 0x0) \
  X(Member, ZODerivedMaterial*, mParentMaterial, ZREFL_CLASS(ZOObject), 0x0)               \
  X(Member, ZPInt, mMaterialFlags, ZREFL_PRIM(Int), 0x0)

class ZODerivedMaterial : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZODERIVEDMATERIAL_MEMBERS)

  ZODerivedMaterial() : mParentMaterial(nullptr), mMaterialFlags(0) {}
  ~ZODerivedMaterial() override = default;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;

  // A new derived material of inParent: without a name, under a fresh number of its class name
  // in no container; with one, at that path. Null when the path names nothing that can be made.
  static ZODerivedMaterial* Create(ZODerivedMaterial* inParent, const ZChar* inName);

  // The material whose shaders draw this one: the parent when set, else this material.
  ZODerivedMaterial* GetRoot() { return mParentMaterial ? mParentMaterial : this; }
  // The root as a ZOMaterial, or null when the root is of another class.
  ZOMaterial* GetRootMaterial();

  // Binds the root's pair of the light's permutation and this material's parameters, and sets
  // blend and cull state; outCullSet becomes 1.
  void ApplyForLight(const ZUCameraView* inView, const ZCRenderLight* inLight, const ZOObject* inDonk,
                     const ZUVertexDeclaration* inDeclaration, int32 inPixelVariant, int32* outCullSet);
  // The root's pixel shader of 2D batches, this material's parameters, blend for light type 3.
  void ApplyForBatch();
  // Every parameter's constants (and pixel-sampler textures) on the device.
  void ApplyParams();

  // The parent's parameters are merged in, then the parent becomes inParent's root.
  void SetParentMaterial(ZODerivedMaterial* inParent);
  // Stores the value in the vector parameter of that name; nothing when there is none.
  void SetVectorParam(const ZChar* inName, const ZCVector4& inValue);
  void SetVectorParam(const ZUID& inID, const ZCVector4& inValue);
  void SetColorParam(const ZUID& inID, const ZCVector4& inColor) { SetVectorParam(inID, inColor); }
  // Sets the texture of the texture parameter of that name; a missing one is logged.
  void SetTextureParam(const ZUID& inID, ZOObject* inTexture);
  // The parameter of that name, or null.
  const ZCMaterialParam* FindParam(const ZChar* inName) const;
  const ZCMaterialParam* FindParam(const ZUID& inID) const;
  ZCMaterialParam* FindParam(const ZUID& inID);
  bool HasParam(const ZChar* inName) const { return FindParam(inName) != nullptr; }
  // Recomputes mMaterialFlags from the root and returns it.
  int32 UpdateMaterialFlags();
  // Parameters named by the scene-texture node's template take the engine's scene texture.
  void BindSceneTexture();

  // Every live derived material whose parent is this one takes this list's registers.
  void PropagateParamsToChildren();
  // Source parameters into the destination: registers copied where the name exists (the values
  // stay), else a copy appended (without its texture when inClearTextures).
  static void MergeMaterialParams(ZUArray<ZCMaterialParam>& ioDestination, const ZUArray<ZCMaterialParam>& inSource,
                                  bool inClearTextures);

  ZREFL_REFLECTED_CLASS(ZODerivedMaterial)
};

// BindSceneTexture on every live, non-template derived material (root materials included).
void BindSceneTextureForAllMaterials();
// Stores a material's draw-layer sort key (its mMaterialFlags word).
void ZRSetMaterialSortKey(ZODerivedMaterial* inMaterial, int32 inSortKey);

// mShaderShadowSets: the pair of each [shadow type][light type][vdaType]; a pair whose vertex
// shader is null is not fetched yet. The shaders belong to the shader table.
#define ZOMATERIAL_MEMBERS(X)                                                   \
  X(Member, ZPUInt, mCustomVDAUsageFlags, ZREFL_PRIM(UInt), 0x0)                   \
  X(Member, ZPFloat, mAlphaTestThreshold, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPBool, mUseHalfPrecisionPixelOptimization, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZPBool, mUseHalfPrecisionVertexOptimization, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZPInt, mBlendMode, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, ZPInt, mCullMode, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZPBool, mIsUnlit, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZOMaterialNodeMain*, mMainNode, ZREFL_CLASS(ZOMaterialNodeMain), 0x0)  \
  X(Member, ZCShaderShadowSet[kShadowTypeCount], mShaderShadowSets, ZREFL_RECORD(ZCShaderShadowSet), 0x3) \
  X(Member, ZUArray<ZOMaterialNode*>, mAllNodes, ZREFL_CLASS(ZOMaterialNode), 0x0) \
  X(Member, ZPUInt, mCRC, ZREFL_PRIM(UInt), 0x0)

class ZOMaterial : public ZODerivedMaterial
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIAL_MEMBERS)

  ZOMaterial()
      : mCustomVDAUsageFlags(0), mAlphaTestThreshold(0.0f), mUseHalfPrecisionPixelOptimization(0),
        mUseHalfPrecisionVertexOptimization(0), mBlendMode(0), mCullMode(0), mIsUnlit(0), mMainNode(nullptr),
        mCRC(0)
  {
  }

  ~ZOMaterial() override = default;
  void Serialize(ZUStream* inStream) override;
  void OnMemberVarChanged(const ZChar* inPath) override;

  ZCShaderPair& GetShaderPair(int32 inVdaType, int32 inLightType, int32 inShadowType)
  {
    return mShaderShadowSets[inShadowType].mShaderLightSets[inLightType].mShaderPairs[inVdaType];
  }
  // Stores the four pointers into the pair of that permutation.
  void SetShaderPair(int32 inVdaType, int32 inLightType, int32 inShadowType, ZUVertexShader* inVertexShader,
                     ZUPixelShader* inPixelShader, ZUPixelShader* inSelectedPixelShader,
                     ZUPlatformLinkedShader* inLinkedShader);
  // Forgets the parameters and every cached pair, releases the stored shaders and renews mCRC.
  void InvalidateShaders();

  // Generates and compiles one permutation (one vertex shader, the normal and the selected
  // pixel shader) into ioPair, and links the vertex shader with the normal pixel shader. False
  // when a shader failed to compile (the failure is logged; nothing stops).
  bool CompileShaders(int32 inVdaType, int32 inLightType, int32 inShadowType, ZCShaderPair& ioPair);
  // Appends one colour function to ioGenEnv's functions: the main node's input inInputID
  // (none: the default) as an inCount-component expression.
  void WriteColorFunction(const ZUID& inInputID, int32 inCount, const ZChar* inFunctionName,
                          const ZChar* inDefault, ZCShaderGenEnv& ioGenEnv);
  // Asks the shader table (null: the engine's) for every permutation the material may need.
  void BuildAllShaders(ZOShaderTable* inTable = nullptr);

  ZREFL_REFLECTED_CLASS(ZOMaterial)
};

// BuildAllShaders on every live ZOMaterial inside the container's tree.
void BuildShadersForContainer(ZOObject* inContainer);
