// The nodes a material's surface is authored with. The generator starts at the main node's
// inputs and asks each connected node, recursively, for the HLSL expression of the output wired
// in; parameter nodes also declare the constants and samplers they read and note the register
// they were given in the material's parameter list.
#pragma once

#include "engine/script/EditNetworkNode.h"

// Declares a family of graph nodes that each turn the code of their inputs into one expression
// string through a virtual GetCode. A node pulls text from upstream through GetInputCode, and the
// same material and generation environment pointers are handed along, so the nodes of one walk
// work on shared state. Fields are listed in X-macros, which the reflection macros take by name.
// Classes that differ only in name or field list are stamped out by two declaring macros; the
// parameter nodes and the main node are written by hand.
class ZOMaterial;
class ZCShaderGenEnv;

// One row per field: kind, C++ type, name, reflection descriptor, and a last value that is 0x0
// throughout these lists. The descriptor has to agree with the type beside it, as String does with
// ZUString here, so change both together.
#define ZOMATERIALNODE_MEMBERS(X)                      \
  X(Member, ZUString, mSection, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUString, mSubSection, ZREFL_PRIM(String), 0x0)

// Base of the node classes below. GetInputCode leaves outCode and outCount untouched when it
// returns false, so an override must test the result or preset both before using them. FindInput
// stops at the first match, so a second input with an equal ID is never reached through it.
class ZOMaterialNode : public ZOEditNetworkNode
{
public:
  // The list is passed as a bare macro name, without parentheses, so it stays unexpanded until the
  // receiving macro applies it to an X of its own.
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODE_MEMBERS)

  // The class identifier without its "ZOMaterialNode" prefix.
  void GetDisplayName(ZUString& outName) const override;
  // An index, not a count: three outputs give 2, and a node without outputs gives -1. A loop over
  // the outputs therefore runs while i <= GetLastOutputIndex().
  virtual int32 GetLastOutputIndex() const { return mOutputs.GetLength() - 1; }
  // The HLSL expression of one output; outComponentCount (when given) receives its float count.
  virtual ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                           ZCShaderGenEnv* ioGenEnv);

  // The first input whose name equals inID (name and number), or null.
  ZCEditNetworkNodeIO* FindInput(const ZUID& inID);
  // The code of what is wired into the input; false (and nothing written) when it is absent.
  bool GetInputCode(const ZChar* inName, ZUString& outCode, int32& outCount, ZOMaterial* inMaterial,
                    ZCShaderGenEnv* ioGenEnv);

  ZREFL_REFLECTED_CLASS(ZOMaterialNode)
};

// The classes without fields of their own; X(name).
#define ZMATERIALNODE_PLAIN_CLASSES(X) \
  X(Abs) X(Add) X(Clamp) X(ConcatVector) X(DotProduct) X(Frac) X(Lerp) X(Multiply) X(OneMinus)      \
  X(ParticleColor) X(Pow) X(ReverseLerp) X(Saturate) X(SceneTexCoords) X(Sin) X(Tan) X(TangentLight) \
  X(TangentReflection) X(TangentView) X(Time) X(WorldReflection)

// Expands to nothing, so the plain classes can go through the same member declaration as the
// others with an empty list.
#define ZMATERIALNODE_EMPTY_MEMBERS(X)
// The name is pasted onto the prefix, so X(Abs) yields class ZOMaterialNodeAbs. GetCode is only
// declared here; a name added to the list also needs its own GetCode definition, or linking fails.
// The closing semicolon is part of the macro, which is why its uses have none.
#define ZMATERIALNODE_DECLARE_PLAIN(Name)                                                        \
  class ZOMaterialNode##Name : public ZOMaterialNode                                              \
  {                                                                                               \
  public:                                                                                         \
    ZREFL_DECLARE_MEMBERS(ZMATERIALNODE_EMPTY_MEMBERS)                                            \
    ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,       \
                     ZCShaderGenEnv* ioGenEnv) override;                                          \
    ZREFL_REFLECTED_CLASS(ZOMaterialNode##Name)                                                   \
  };
// Stamps out 21 classes. Sin and Tan are among them, while Cos carries wave settings as fields and
// is declared further down.
ZMATERIALNODE_PLAIN_CLASSES(ZMATERIALNODE_DECLARE_PLAIN)

#define ZOMATERIALNODEMAIN_MEMBERS(X)

class ZOMaterialNodeMain : public ZOMaterialNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODEMAIN_MEMBERS)
  // Older materials named the opacity input "transparency".
  void PostLoad() override;
  // Yields an empty string and never writes the component count, so a caller must not read a count
  // after this call. The main node is where the walk begins, so its own expression is not needed.
  ZUString GetCode(int32, int32*, ZOMaterial*, ZCShaderGenEnv*) override { return ZUString(); }
  virtual int32 IsCodeSink() const { return 0; }
  ZREFL_REFLECTED_CLASS(ZOMaterialNodeMain)
};

// The ID sits in the common base so that code can read it from a vector or texture parameter
// without knowing which kind it holds.
#define ZOMATERIALNODEPARAM_MEMBERS(X) X(Member, ZUID, mParamID, ZREFL_PRIM(ID), 0x0)

// Adds the ID but no GetCode override, so a direct instance would answer with the base class
// version; the four classes derived from it each supply their own.
class ZOMaterialNodeParam : public ZOMaterialNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODEPARAM_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOMaterialNodeParam)
};

#define ZOMATERIALNODEVECTORPARAM_MEMBERS(X) X(Member, ZCVector4, mDefaultValue, ZREFL_RECORD(ZCVector4), 0x0)

class ZOMaterialNodeVectorParam : public ZOMaterialNodeParam
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODEVECTORPARAM_MEMBERS)
  ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                   ZCShaderGenEnv* ioGenEnv) override;
  ZREFL_REFLECTED_CLASS(ZOMaterialNodeVectorParam)
};

// The texture members are held as plain object references.
#define ZOMATERIALNODE2DTEXTUREPARAM_MEMBERS(X)                            \
  X(Member, ZOObject*, mDefaultTexture, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mIsNormalMap, ZREFL_PRIM(Int), 0x0)

// Since mDefaultTexture is typed as plain ZOObject, the compiler does not check that it refers to
// a texture; code that needs one has to establish the type itself.
class ZOMaterialNode2DTextureParam : public ZOMaterialNodeParam
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODE2DTEXTUREPARAM_MEMBERS)
  ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                   ZCShaderGenEnv* ioGenEnv) override;
  ZREFL_REFLECTED_CLASS(ZOMaterialNode2DTextureParam)
};

#define ZOMATERIALNODECUBETEXTUREPARAM_MEMBERS(X) X(Member, ZOObject*, mDefaultTexture, ZREFL_CLASS(ZOObject), 0x0)

// Same shape as the 2D texture parameter but without the normal map field, so code handling both
// kinds cannot expect mIsNormalMap here.
class ZOMaterialNodeCubeTextureParam : public ZOMaterialNodeParam
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODECUBETEXTUREPARAM_MEMBERS)
  ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                   ZCShaderGenEnv* ioGenEnv) override;
  ZREFL_REFLECTED_CLASS(ZOMaterialNodeCubeTextureParam)
};

// Repeats the two fields of the 2D texture parameter instead of inheriting them. The classes are
// siblings, so a field added to one list does not reach the other, and a cast to
// ZOMaterialNode2DTextureParam does not cover this one.
#define ZOMATERIALNODEFILMSTRIPTEXTUREPARAM_MEMBERS(X)                     \
  X(Member, ZOObject*, mDefaultTexture, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mIsNormalMap, ZREFL_PRIM(Int), 0x0)

class ZOMaterialNodeFilmStripTextureParam : public ZOMaterialNodeParam
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODEFILMSTRIPTEXTUREPARAM_MEMBERS)
  ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                   ZCShaderGenEnv* ioGenEnv) override;
  ZREFL_REFLECTED_CLASS(ZOMaterialNodeFilmStripTextureParam)
};

#define ZOMATERIALNODE2DRELIEFPARAM_MEMBERS(X)                          \
  X(Member, ZUID, mParamID, ZREFL_PRIM(ID), 0x0)                           \
  X(Member, ZOObject*, mReliefTexture, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, float, mDepthScale, ZREFL_PRIM(Float), 0x0)

// Derives straight from ZOMaterialNode and declares its own mParamID. Code that finds parameters
// by casting to ZOMaterialNodeParam passes over this node, so it needs a case of its own.
class ZOMaterialNode2DReliefParam : public ZOMaterialNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMATERIALNODE2DRELIEFPARAM_MEMBERS)
  ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                   ZCShaderGenEnv* ioGenEnv) override;
  ZREFL_REFLECTED_CLASS(ZOMaterialNode2DReliefParam)
};

// A node class of its own fields: X(name, members macro).
#define ZMATERIALNODE_DECLARE_FIELDS(Name, Members)                                            \
  class ZOMaterialNode##Name : public ZOMaterialNode                                            \
  {                                                                                             \
  public:                                                                                       \
    ZREFL_DECLARE_MEMBERS(Members)                                                              \
    ZUString GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,     \
                     ZCShaderGenEnv* ioGenEnv) override;                                        \
    ZREFL_REFLECTED_CLASS(ZOMaterialNode##Name)                                                 \
  };

#define ZOMATERIALNODE2DSCENETEXTURE_MEMBERS(X) X(Member, ZUID, mSceneTextureID, ZREFL_PRIM(ID), 0x0)
// A name starting with a digit works because it is pasted after the prefix, giving the valid
// identifier ZOMaterialNode2DSceneTexture; it could not stand alone as a class name. The remaining
// classes use the same macro, and each needs a GetCode definition. VectorConstant and
// VectorConstant4 hold the same ZCVector4 field yet are unrelated types, so handling one does not
// handle the other.
ZMATERIALNODE_DECLARE_FIELDS(2DSceneTexture, ZOMATERIALNODE2DSCENETEXTURE_MEMBERS)

#define ZOMATERIALNODECOS_MEMBERS(X)                 \
  X(Member, float, mFrequency, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mGain, ZREFL_PRIM(Float), 0x0)      \
  X(Member, float, mPhase, ZREFL_PRIM(Float), 0x0)     \
  X(Member, float, mBias, ZREFL_PRIM(Float), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(Cos, ZOMATERIALNODECOS_MEMBERS)

#define ZOMATERIALNODEDISTTOMAINENTITY_MEMBERS(X)      \
  X(Member, int32, mShouldNegatize, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mOffsetAmount, ZREFL_PRIM(Float), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(DistToMainEntity, ZOMATERIALNODEDISTTOMAINENTITY_MEMBERS)

#define ZOMATERIALNODEIFTHEN_MEMBERS(X) X(Member, int32, mCondition, ZREFL_PRIM(Int), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(IfThen, ZOMATERIALNODEIFTHEN_MEMBERS)

#define ZOMATERIALNODEPAN_MEMBERS(X)              \
  X(Member, float, mUSpeed, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mVSpeed, ZREFL_PRIM(Float), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(Pan, ZOMATERIALNODEPAN_MEMBERS)

#define ZOMATERIALNODEPIXELDEPTH_MEMBERS(X)          \
  X(Member, float, mMultiplier, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mShouldInvertAfterMultiply, ZREFL_PRIM(Int), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(PixelDepth, ZOMATERIALNODEPIXELDEPTH_MEMBERS)

#define ZOMATERIALNODEROTATE_MEMBERS(X)          \
  X(Member, float, mSpeed, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZCVector2, mPivot, ZREFL_RECORD(ZCVector2), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(Rotate, ZOMATERIALNODEROTATE_MEMBERS)

#define ZOMATERIALNODESWIZZLEANDMASK_MEMBERS(X) X(Member, int32[4], mOut, ZREFL_PRIM(Int), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(SwizzleAndMask, ZOMATERIALNODESWIZZLEANDMASK_MEMBERS)

#define ZOMATERIALNODETEXCOORDS_MEMBERS(X)          \
  X(Member, int32, mUVSetIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mXTiling, ZREFL_PRIM(Float), 0x0)  \
  X(Member, float, mYTiling, ZREFL_PRIM(Float), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(TexCoords, ZOMATERIALNODETEXCOORDS_MEMBERS)

#define ZOMATERIALNODEVECTORCONSTANT1_MEMBERS(X) X(Member, float, mValue, ZREFL_PRIM(Float), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(VectorConstant1, ZOMATERIALNODEVECTORCONSTANT1_MEMBERS)
#define ZOMATERIALNODEVECTORCONSTANT2_MEMBERS(X) X(Member, ZCVector2, mValue, ZREFL_RECORD(ZCVector2), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(VectorConstant2, ZOMATERIALNODEVECTORCONSTANT2_MEMBERS)
#define ZOMATERIALNODEVECTORCONSTANT3_MEMBERS(X) X(Member, ZCVector3, mValue, ZREFL_RECORD(ZCVector3), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(VectorConstant3, ZOMATERIALNODEVECTORCONSTANT3_MEMBERS)
#define ZOMATERIALNODEVECTORCONSTANT4_MEMBERS(X) X(Member, ZCVector4, mValue, ZREFL_RECORD(ZCVector4), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(VectorConstant4, ZOMATERIALNODEVECTORCONSTANT4_MEMBERS)
#define ZOMATERIALNODEVECTORCONSTANT_MEMBERS(X) X(Member, ZCVector4, mValue, ZREFL_RECORD(ZCVector4), 0x0)
ZMATERIALNODE_DECLARE_FIELDS(VectorConstant, ZOMATERIALNODEVECTORCONSTANT_MEMBERS)
