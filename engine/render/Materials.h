// Materials as the world's entities use them until the renderer builds its own: a derived
// material is a per-use copy of a parent's named vector parameters, and a material lists the
// parameters it has in data (mMaterialParams, with their default values). Nothing is drawn.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// One named parameter; only vector values are used until the renderer binds registers and
// textures. mTextureValue becomes the texture class.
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
class ZUVertexDeclaration;
class ZOMaterialNode;
class ZOMaterialNodeMain;
class ZCShaderGenEnv;
struct ZCShaderPair;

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

  // A new derived material of inParent: without a name, under a fresh number of its class name
  // in no container; with one, at that path. Null when the path names nothing that can be made.
  static ZODerivedMaterial* Create(ZODerivedMaterial* inParent, const ZChar* inName);

  // The parent becomes inParent, and the parameters the parent lists are taken over with the
  // parent's values.
  void SetParentMaterial(ZODerivedMaterial* inParent);
  // Stores the value under the name; nothing when the material lists no parameter of that name.
  void SetVectorParam(const ZChar* inName, const ZCVector4& inValue);
  // The parameter of that name, or null.
  const ZCMaterialParam* FindParam(const ZChar* inName) const;
  const ZCMaterialParam* FindParam(const ZUID& inID) const;
  bool HasParam(const ZChar* inName) const { return FindParam(inName) != nullptr; }

  // Every live derived material whose parent is this one takes this list's registers.
  void PropagateParamsToChildren();
  // Source parameters into the destination: registers copied where the name exists (the values
  // stay), else a copy appended (without its texture when inClearTextures).
  static void MergeMaterialParams(ZUArray<ZCMaterialParam>& ioDestination, const ZUArray<ZCMaterialParam>& inSource,
                                  bool inClearTextures);

  ZREFL_REFLECTED_CLASS(ZODerivedMaterial)
};

// The shader-shadow sets stay plain objects until the shader table builds them.
#define ZOMATERIAL_MEMBERS(X)                                                   \
  X(Member, ZPUInt, mCustomVDAUsageFlags, ZREFL_PRIM(UInt), 0x0)                   \
  X(Member, ZPFloat, mAlphaTestThreshold, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPBool, mUseHalfPrecisionPixelOptimization, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZPBool, mUseHalfPrecisionVertexOptimization, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZPInt, mBlendMode, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, ZPInt, mCullMode, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZPBool, mIsUnlit, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZOMaterialNodeMain*, mMainNode, ZREFL_CLASS(ZOMaterialNodeMain), 0x0)  \
  X(Member, ZUArray<ZOObject*>, mShaderShadowSets, ZREFL_CLASS(ZOObject), 0x0)     \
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

  // mMaterialFlags from the blend mode (1, 1, 2, 2, 2, 4 for modes 0-5, else 0), | 0x400 when lit.
  void UpdateMaterialFlags();
  // Makes the material current for a draw with that declaration and light. The shader path is
  // the renderer's; until it lands the call is only counted (gMaterialApplyCount, gLastApplied*).
  void ApplyForLight(ZUVertexDeclaration* inDeclaration, ZOObject* inLight);

  // Generates and compiles one permutation (one vertex shader, the normal and the selected
  // pixel shader) into ioPair, and links the vertex shader with the normal pixel shader.
  void CompileShaders(int32 inVdaType, int32 inLightType, int32 inShadowType, ZCShaderPair& ioPair);
  // Appends one colour function to ioGenEnv's functions: the main node's input inInputID
  // (none: the default) as an inCount-component expression.
  void WriteColorFunction(const ZUID& inInputID, int32 inCount, const ZChar* inFunctionName,
                          const ZChar* inDefault, ZCShaderGenEnv& ioGenEnv);

  ZREFL_REFLECTED_CLASS(ZOMaterial)
};

// Raised by a material apply that changed render states a draw must put back (the cull mode).
extern int32 gShouldRestoreRenderState;
extern int32 gMaterialApplyCount;
extern ZOMaterial* gLastAppliedMaterial;
extern ZUVertexDeclaration* gLastAppliedDeclaration;
