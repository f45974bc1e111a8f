/*
 * Turns a material's node graph into HLSL expression text. A node's GetCode asks for its inputs
 * through GetInputCode, which follows the connection and calls GetCode on the node at the other
 * end, so text is built from the leaves up, together with a component count that lets operands be
 * matched in size. ZCShaderGenEnv travels along and collects declarations, registers and flags,
 * while parameter nodes also add to or read the material's parameter list. An unconnected input
 * makes a node fall back to a default or to "0.0". The depth and visit counters are shared by the
 * whole walk, so one graph is walked at a time.
 */
#include "engine/render/MaterialNodes.h"

#include "engine/render/Materials.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOMaterialNode, ZOMATERIALNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeMain, ZOMATERIALNODEMAIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeParam, ZOMATERIALNODEPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorParam, ZOMATERIALNODEVECTORPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNode2DTextureParam, ZOMATERIALNODE2DTEXTUREPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeCubeTextureParam, ZOMATERIALNODECUBETEXTUREPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeFilmStripTextureParam, ZOMATERIALNODEFILMSTRIPTEXTUREPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNode2DReliefParam, ZOMATERIALNODE2DRELIEFPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNode2DSceneTexture, ZOMATERIALNODE2DSCENETEXTURE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeCos, ZOMATERIALNODECOS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeDistToMainEntity, ZOMATERIALNODEDISTTOMAINENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeIfThen, ZOMATERIALNODEIFTHEN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodePan, ZOMATERIALNODEPAN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodePixelDepth, ZOMATERIALNODEPIXELDEPTH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeRotate, ZOMATERIALNODEROTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeSwizzleAndMask, ZOMATERIALNODESWIZZLEANDMASK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeTexCoords, ZOMATERIALNODETEXCOORDS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorConstant1, ZOMATERIALNODEVECTORCONSTANT1_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorConstant2, ZOMATERIALNODEVECTORCONSTANT2_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorConstant3, ZOMATERIALNODEVECTORCONSTANT3_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorConstant4, ZOMATERIALNODEVECTORCONSTANT4_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMaterialNodeVectorConstant, ZOMATERIALNODEVECTORCONSTANT_MEMBERS)
#define ZMATERIALNODE_DEFINE_PLAIN(Name) ZREFL_DEFINE_CLASS(ZOMaterialNode##Name, ZMATERIALNODE_EMPTY_MEMBERS)
ZMATERIALNODE_PLAIN_CLASSES(ZMATERIALNODE_DEFINE_PLAIN)

namespace
{
// Indexed by a node's output number. In HLSL .rgba and .xyzw name the same four components; the
// two tables only keep colours and vectors readable in the generated text.
const ZChar* const kVectorSuffixes[5] = {u".x", u".y", u".z", u".w", u""};
const ZChar* const kColorSuffixes[5] = {u".r", u".g", u".b", u".a", u""};

// Deeper than this the graph is taken for a cycle. A shared node is visited once per path to
// it, so one expression also has a budget of visits (a cycle through two inputs would
// otherwise take 2^64 of them).
constexpr int32 kMaxGraphDepth = 64;
constexpr int32 kMaxGraphVisits = 1024;
// Both counters are plain statics with no lock, so code must be generated on one thread. The depth
// is back at 0 when the outermost GetInputCode returns, and the next outermost call restarts the
// visits.
int32 sGraphDepth = 0;
int32 sGraphVisits = 0;

// Callers that don't need the count may pass null.
void SetCount(int32* outCount, int32 inCount)
{
  if (outCount)
    *outCount = inCount;
}

// Outputs 0-3 are one component, output 4 the whole float4; out of range gives the empty suffix.
const ZChar* SuffixFor(const ZChar* const* inTable, int32 inOutput)
{
  return (inOutput >= 0 && inOutput < 5) ? inTable[inOutput] : u"";
}
int32 CountByOutput(int32 inOutput) { return inOutput == 4 ? 4 : 1; }

// Stands in for a node that can't be generated. A scalar literal keeps the expression around it
// valid HLSL, and the count of 1 lets the matching helpers widen it like any other scalar.
ZUString Absent(int32* outCount)
{
  SetCount(outCount, 1);
  return ZUString(u"0.0");
}

// Parameter identifiers are pasted into HLSL: only plain identifiers pass.
bool IsSafeIdentifier(const ZUString& inText)
{
  const int32 length = inText.GetStringLength();
  if (length < 1 || length > 63)
    return false;
  const ZChar* text = inText.GetCString();
  for (int32 i = 0; i < length; ++i)
  {
    const ZChar c = text[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    // A digit may not come first: "Mask2" passes, "2Mask" and "Mask-2" fail. The texts built below
    // put a g in front, so a parameter called "float" becomes "gfloat" and does not meet the
    // keyword.
    if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
      return false;
  }
  return true;
}

bool CheckIdentifier(const ZOMaterial* inMaterial, const ZUString& inText)
{
  if (IsSafeIdentifier(inText))
    return true;
  ZFPrintf(gTextWriter, u"Material %ls: parameter identifier '%ls' is not an HLSL identifier, node ignored",
           ZOObject::GetFullPath(inMaterial).GetCString(), inText.GetCString());
  return false;
}

// A scalar spreads to the other operand's size, and two vectors meet at the smaller size: 1 and 3
// give 3, 4 and 3 give 3, 1 and 1 give 1.
int32 TargetCount(int32 inA, int32 inB)
{
  if (inA != 1 && inB != 1)
    return inA < inB ? inA : inB;
  return inA > inB ? inA : inB;
}

// Text that already has the wanted size is left alone. ioCount is read but not updated, so after
// the call the size of ioCode is inTo, whatever ioCount still says.
void ConvertTo(ZUString& ioCode, int32& ioCount, int32 inTo, bool inAllowScalar)
{
  if (ioCount != inTo)
    ioCode = ZCShaderGenEnv::ConvertComponents(ioCode, ioCount, inTo, inAllowScalar);
}

// Two operands brought to their target count; returns the target.
int32 MatchPair(ZUString& ioA, int32 inCountA, ZUString& ioB, int32 inCountB)
{
  const int32 target = TargetCount(inCountA, inCountB);
  if (inCountA != inCountB)
  {
    ioA = ZCShaderGenEnv::ConvertComponents(ioA, inCountA, target, true);
    ioB = ZCShaderGenEnv::ConvertComponents(ioB, inCountB, target, true);
  }
  return target;
}

// %f stands for a double in a printf-style format, so floats are widened before they are handed
// over.
double D(float inValue) { return static_cast<double>(inValue); }

// The sampled texel of a 2D texture parameter (also the film strip's).
ZUString SampleTexture2D(const ZUString& inParamText, const ZUString& inUV, int32 inIsNormalMap, int32 inOutput)
{
  const ZChar* suffix = SuffixFor(kColorSuffixes, inOutput);
  // Normal maps store directions as 0 to 1, and the expansion brings them back to -1 to 1: a texel
  // of (0.5, 0.5, 1) becomes (0, 0, 1). Output 3, the alpha, is returned as stored. The outer
  // parentheses let the suffix apply to the whole result.
  if (inIsNormalMap && inOutput != 3)
    return ZUString::Format(u"( 2.0 * ( tex2D( g%ls, (%ls) ) - 0.5 ) )%ls", inParamText.GetCString(),
                            inUV.GetCString(), suffix);
  return ZUString::Format(u"( tex2D( g%ls, (%ls) ) )%ls", inParamText.GetCString(), inUV.GetCString(), suffix);
}

// The UV input of a texture node: "inCCParams.mUVs.xy" when absent, else brought to 2 components.
ZUString ReadUV(ZOMaterialNode* inNode, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  ZUString uv;
  int32 count = 0;
  if (!inNode->GetInputCode(u"UV", uv, count, inMaterial, ioGenEnv))
    return ZUString(u"inCCParams.mUVs.xy");
  ConvertTo(uv, count, 2, false);
  return uv;
}

// The single-input nodes: the input wrapped in a prefix and suffix, the input's count kept.
ZUString Wrap(ZOMaterialNode* inNode, const ZChar* inPrefix, const ZChar* inSuffix, int32* outCount,
              ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  // Fits functions that work on each component alone, since the input's count is passed on as the
  // result's. The node's input must be called "In".
  ZUString in;
  int32 count = 0;
  if (!inNode->GetInputCode(u"In", in, count, inMaterial, ioGenEnv))
    return Absent(outCount);
  SetCount(outCount, count);
  return ZUString(inPrefix) + in + ZUString(inSuffix);
}
}  // namespace

void ZOMaterialNode::GetDisplayName(ZUString& outName) const
{
  const ZUString name = mClass ? mClass->mID.ToString() : ZUString();
  const int32 prefixLength = 14;  // "ZOMaterialNode"
  // The class name without its common start is what the user sees: "ZOMaterialNodeClamp" gives
  // "Clamp". The base class itself, or a node without a class, gives an empty name.
  outName = name.GetStringLength() > prefixLength ? ZUString(name.GetCString() + prefixLength) : ZUString();
}

// Leaves the count untouched, which is why GetInputCode starts it at 1.
ZUString ZOMaterialNode::GetCode(int32, int32*, ZOMaterial*, ZCShaderGenEnv*) { return ZUString(); }

// Returns a pointer into mInputs, good until that array changes; with equal identifiers the first
// one wins.
ZCEditNetworkNodeIO* ZOMaterialNode::FindInput(const ZUID& inID)
{
  for (ZCEditNetworkNodeIO& input : mInputs)
  {
    if (input.mID == inID)
      return &input;
  }
  return nullptr;
}

// The hub of the walk. False means that nothing usable is connected and the outputs are untouched,
// so the caller picks its own default. True means that outCode and outCount are filled, be it with
// the other node's text, a value already made, or the "0.0" of a graph that is too long or too
// deep.
bool ZOMaterialNode::GetInputCode(const ZChar* inName, ZUString& outCode, int32& outCount, ZOMaterial* inMaterial,
                                  ZCShaderGenEnv* ioGenEnv)
{
  const ZCEditNetworkNodeIO* input = FindInput(ZUID(inName));
  if (!input || input->mConnections.GetLength() == 0)
    return false;
  // An input reads its first connection; further ones are ignored.
  const ZCEditNetworkNodeIOConnection& connection = input->mConnections[0];
  ZOMaterialNode* node = static_cast<ZOMaterialNode*>(connection.mConnectedToNode);
  // The cast above proves nothing by itself, so the class is checked before GetCode is called. A
  // node of another class counts as unconnected.
  if (!node || !node->IsOfClass(ZOMaterialNode::sClass))
    return false;
  // Inside a color function a node output already made is read by its name (or short text).
  ZCShaderGenEnv* values = ioGenEnv && ioGenEnv->mBindsNodeValues ? ioGenEnv : nullptr;
  if (values)
  {
    // Looked up by node and output together, since two outputs of one node are different values. A
    // hit also ends the walk here, so a shared node isn't generated again for its second reader.
    if (const ZCShaderGenEnv::ZCNodeValue* known = values->FindNodeValue(node, connection.mConnectedToNodeIndex))
    {
      outCode = known->mCode;
      outCount = known->mCount;
      return true;
    }
    // Once the flag is up the branch is cut off, but the answer is still true: the caller gets a
    // scalar and not its own default.
    if (values->mNodeGraphTooLong)
    {
      outCode = ZUString(u"0.0");
      outCount = 1;
      return true;
    }
  }
  // Depth 0 means that this is the outermost input of an expression, so the visit budget starts
  // afresh.
  if (sGraphDepth == 0)
    sGraphVisits = 0;
  // The visit is counted only when the depth test passes. Visit 1024 is still served and visit
  // 1025 is refused.
  if (sGraphDepth >= kMaxGraphDepth || ++sGraphVisits > kMaxGraphVisits)
  {
    // Once per material: every input on the cycle, in every pass, meets it again.
    ZFPrintfOnce(gTextWriter, u"Material %ls: node graph deeper than %d nodes or above %d visits (a cycle?), input taken as 0.0",
                 ZOObject::GetFullPath(inMaterial).GetCString(), kMaxGraphDepth, kMaxGraphVisits);
    outCode = ZUString(u"0.0");
    outCount = 1;
    return true;
  }
  // Raised around the nested call and lowered right after it, so depth equals the number of
  // GetCode calls now open below the outermost input. A return between the two lines would leave
  // the counter too high for later graphs.
  ++sGraphDepth;
  int32 count = 1;
  outCode = node->GetCode(connection.mConnectedToNodeIndex, &count, inMaterial, ioGenEnv);
  --sGraphDepth;
  outCount = count;
  if (values)
  {
    // The text handed back replaces the node's own, so readers use the name or short text under
    // which the value was filed. Inputs nested inside were filed earlier, during GetCode, so a
    // value comes after those it depends on.
    outCode = values->AddNodeValue(node, connection.mConnectedToNodeIndex, outCode, count);
    // The nested GetCode or this very addition may have raised the flag, so it is tested again;
    // the count then matches the scalar answer given above.
    if (values->mNodeGraphTooLong)
      outCount = 1;
  }
  return true;
}

// An input loaded as "transparency" is renamed to "opacity" so that FindInput meets it under that
// identifier. Only the name changes: the connected value is not inverted.
void ZOMaterialNodeMain::PostLoad()
{
  const ZUID transparency(u"transparency");
  const ZUID opacity(u"opacity");
  for (ZCEditNetworkNodeIO& input : mInputs)
  {
    if (input.mID == transparency)
      input.mID = opacity;
  }
  ZOMaterialNode::PostLoad();
}

// The scene coordinates sit in z and w of mUVs, beside the mesh's own in x and y. Output 0 is the
// pair, and outputs 1 and 2 are its components.
ZUString ZOMaterialNodeSceneTexCoords::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                               ZCShaderGenEnv*)
{
  switch (inOutputIndex)
  {
    case 0:
      SetCount(outComponentCount, 2);
      return ZUString(u"inCCParams.mUVs.zw");
    case 1:
      SetCount(outComponentCount, 1);
      return ZUString(u"inCCParams.mUVs.z");
    case 2:
      SetCount(outComponentCount, 1);
      return ZUString(u"inCCParams.mUVs.w");
    default:
      ZFAssert(false);
      SetCount(outComponentCount, 1);
      return ZUString();
  }
}

ZUString ZOMaterialNodeTangentView::GetCode(int32, int32* outComponentCount, ZOMaterial*, ZCShaderGenEnv*)
{
  SetCount(outComponentCount, 3);
  return ZUString(u"inCCParams.mTangentVertToEye");
}

ZUString ZOMaterialNodeTangentLight::GetCode(int32, int32* outComponentCount, ZOMaterial*, ZCShaderGenEnv* ioGenEnv)
{
  SetCount(outComponentCount, 3);
  // Light types below 4 get a constant zero instead of the inCCParams field. The count stays 3, so
  // nodes reading this one build the same shape of expression for all light types. ioGenEnv must
  // not be null here.
  return ZUString(ioGenEnv->mLightType < 4 ? u"float3( 0.0, 0.0, 0.0 )" : u"inCCParams.mTangentVertToLightDir");
}

ZUString ZOMaterialNodeTangentReflection::GetCode(int32, int32* outComponentCount, ZOMaterial*,
                                                  ZCShaderGenEnv* ioGenEnv)
{
  SetCount(outComponentCount, 3);
  return ZUString(ioGenEnv->mLightType < 4 ? u"float3( 0.0, 0.0, 0.0 )" : u"inCCParams.mTangentVertToReflection");
}

ZUString ZOMaterialNodeWorldReflection::GetCode(int32, int32* outComponentCount, ZOMaterial*,
                                                ZCShaderGenEnv* ioGenEnv)
{
  SetCount(outComponentCount, 3);
  if (ioGenEnv->mLightType < 4)
    return ZUString(u"float3( 0.0, 0.0, 0.0 )");
  // Tells the generator that the text reads mWorldVertToReflection. It is set just on the branch
  // that does, so a zero vector asks for nothing.
  ioGenEnv->mUsesWorldReflection = 1;
  return ZUString(u"inCCParams.mWorldVertToReflection");
}

ZUString ZOMaterialNodeTime::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*, ZCShaderGenEnv*)
{
  SetCount(outComponentCount, 1);
  // Outputs 0 to 2 map to x, y and z; x is also what Pan and Rotate use when their Amount is not
  // connected.
  static const ZChar* const kTimes[3] = {u"gTimeCosFrac.x", u"gTimeCosFrac.y", u"gTimeCosFrac.z"};
  return ZUString((inOutputIndex >= 0 && inOutputIndex < 3) ? kTimes[inOutputIndex] : u"0.0");
}

// Makes sure the material has an entry for the parameter, gives that entry a constant register,
// declares the global once and returns its name with the output's suffix. Generating code
// therefore changes the material as well as ioGenEnv.
ZUString ZOMaterialNodeVectorParam::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                                            ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mParamID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  ZCMaterialParam* matParam = nullptr;
  for (ZCMaterialParam& param : inMaterial->mMaterialParams)
  {
    if (param.mID == mParamID)
    {
      matParam = &param;
      break;
    }
  }
  if (!matParam)
  {
    ZCMaterialParam param;
    param.mID = mParamID;
    param.mVectorValue = mDefaultValue;
    param.mParamType = 0;
    inMaterial->mMaterialParams.Append(param);
    // Taken from the array after the append, because the local param is only a copy and an append
    // may move the earlier entries.
    matParam = &inMaterial->mMaterialParams[inMaterial->mMaterialParams.GetLength() - 1];
  }
  else if (matParam->mParamType != 0)
  {
    // Material data can name one parameter as a texture and as a value: a value cannot take
    // the sampler's registers, so it is left out as an absent input.
    ZFPrintf(gTextWriter, u"Material parameter %ls is a texture and a value: the value is not declared",
             paramText.GetCString());
    return Absent(outComponentCount);
  }
  // The vertex and pixel shaders have separate constant registers, so the entry keeps one number
  // for each. A reference is used so that the assignment below lands in the material.
  ZPInt& reg = ioGenEnv->mIsVertexShader ? matParam->mVertexRegisterIndex : matParam->mPixelRegisterIndex;
  // -1 means not yet given. If the next free register is 12, the first node of a parameter takes
  // c12 and moves the counter to 13; a second node with the same parameter finds 12 and declares
  // the same line.
  if (reg == -1)
    reg = ioGenEnv->mNextConstantRegister++;
  const ZUString line = ZUString::Format(u"DeclarePixelGlobal( float4, g%ls, c%d )\n", paramText.GetCString(),
                                         static_cast<int32>(reg));
  // The whole line is compared, so a parameter read by several nodes is declared once; a second
  // declaration of the same global would not compile.
  if (!ioGenEnv->mDeclarations.Contains(line))
    ioGenEnv->mDeclarations += line;
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  return ZUString::Format(u"g%ls%ls", paramText.GetCString(), SuffixFor(kVectorSuffixes, inOutputIndex));
}

ZUString ZOMaterialNodeVectorConstant1::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                                ZCShaderGenEnv*)
{
  SetCount(outComponentCount, 1);
  // %f writes six decimals, so a constant such as 0.0000001 reaches the shader as 0.000000. The
  // same holds for the larger constants and for node settings below.
  return inOutputIndex == 0 ? ZUString::Format(u"%f", D(mValue)) : ZUString();
}

ZUString ZOMaterialNodeVectorConstant2::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                                ZCShaderGenEnv*)
{
  // Outputs 0 and 1 are the single components and output 2 is the pair. For a value of (0.5, 2),
  // output 1 gives "2.000000" and output 2 gives "float2( 0.500000, 2.000000 )".
  SetCount(outComponentCount, inOutputIndex < 2 ? 1 : 2);
  const float values[2] = {mValue.mX, mValue.mY};
  if (inOutputIndex >= 0 && inOutputIndex < 2)
    return ZUString::Format(u"%f", D(values[inOutputIndex]));
  if (inOutputIndex == 2)
    return ZUString::Format(u"float2( %f, %f )", D(mValue.mX), D(mValue.mY));
  return ZUString();
}

ZUString ZOMaterialNodeVectorConstant3::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                                ZCShaderGenEnv*)
{
  SetCount(outComponentCount, inOutputIndex < 3 ? 1 : 3);
  const float values[3] = {mValue.mX, mValue.mY, mValue.mZ};
  if (inOutputIndex >= 0 && inOutputIndex < 3)
    return ZUString::Format(u"%f", D(values[inOutputIndex]));
  if (inOutputIndex == 3)
    return ZUString::Format(u"float3( %f, %f, %f )", D(mValue.mX), D(mValue.mY), D(mValue.mZ));
  return ZUString();
}

namespace
{
// Shared by the two constant nodes with four components: outputs 0 to 3 are single components and
// output 4 the whole vector.
ZUString Constant4Code(const ZCVector4& inValue, int32 inOutputIndex, int32* outComponentCount)
{
  SetCount(outComponentCount, inOutputIndex < 4 ? 1 : 4);
  const float values[4] = {inValue.mX, inValue.mY, inValue.mZ, inValue.mW};
  if (inOutputIndex >= 0 && inOutputIndex < 4)
    return ZUString::Format(u"%f", D(values[inOutputIndex]));
  if (inOutputIndex == 4)
    return ZUString::Format(u"float4( %f, %f, %f, %f )", D(inValue.mX), D(inValue.mY), D(inValue.mZ),
                            D(inValue.mW));
  return ZUString();
}
}  // namespace

ZUString ZOMaterialNodeVectorConstant4::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                                ZCShaderGenEnv*)
{
  return Constant4Code(mValue, inOutputIndex, outComponentCount);
}

ZUString ZOMaterialNodeVectorConstant::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                               ZCShaderGenEnv*)
{
  return Constant4Code(mValue, inOutputIndex, outComponentCount);
}

ZUString ZOMaterialNodeParticleColor::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                              ZCShaderGenEnv* ioGenEnv)
{
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  const int32 vdaType = ioGenEnv->mVdaType;
  // Vertex types other than these three get white in place of mColor, so a graph that multiplies
  // by the particle colour is left unchanged by it.
  const bool hasColor = vdaType == 1 || vdaType == 6 || vdaType == 7;
  return ZUString::Format(hasColor ? u"( inCCParams.mColor )%ls" : u"( float4( 1, 1, 1, 1 ) )%ls",
                          SuffixFor(kColorSuffixes, inOutputIndex));
}

ZUString ZOMaterialNodeTexCoords::GetCode(int32, int32* outComponentCount, ZOMaterial*, ZCShaderGenEnv*)
{
  // A tiling of 0 would send the whole surface to one texture coordinate, so it is taken as 1. The
  // correction is written into the node itself and stays there after the call.
  if (mXTiling == 0.0f)
    mXTiling = 1.0f;
  if (mYTiling == 0.0f)
    mYTiling = 1.0f;
  SetCount(outComponentCount, 2);
  return ZUString::Format(u"inCCParams.mUVs.xy * float2( %f, %f )", D(mXTiling), D(mYTiling));
}

ZUString ZOMaterialNodePixelDepth::GetCode(int32, int32* outComponentCount, ZOMaterial*, ZCShaderGenEnv*)
{
  SetCount(outComponentCount, 1);
  // With a multiplier of 0.01, a depth of 25 gives 0.25, or 0.75 when inverted. The inverted form
  // is clamped, so it is 0 from depth 100 on; the plain form is not, and depth 250 gives 2.5.
  return ZUString::Format(mShouldInvertAfterMultiply ? u"saturate ( 1.0 - ( inCCParams.mPixelDepthW * %f ) )"
                                                     : u" ( inCCParams.mPixelDepthW * %f )",
                          D(mMultiplier));
}

ZUString ZOMaterialNodeDistToMainEntity::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial*,
                                                 ZCShaderGenEnv*)
{
  SetCount(outComponentCount, 1);
  if (inOutputIndex != 0)
    return ZUString(u"0.0");
  // With an offset of 10 and a distance of 4, the plain form gives 14 and the negated one 6: the
  // sign applies to the distance and not to the offset.
  return ZUString::Format(mShouldNegatize ? u"( -gSelectionColorAndDistToMainEntity.w + %f )"
                                          : u"( gSelectionColorAndDistToMainEntity.w + %f )",
                          D(mOffsetAmount));
}

ZUString ZOMaterialNodeDotProduct::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                           ZCShaderGenEnv* ioGenEnv)
{
  ZUString a, b;
  int32 na = 0, nb = 0;
  // Evaluation stops at the first missing input, so nothing is generated or declared for B when A
  // is absent.
  if (!GetInputCode(u"A", a, na, inMaterial, ioGenEnv) || !GetInputCode(u"B", b, nb, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  // Unlike MatchPair, the smaller operand is always brought up to the larger one: 3 and 4
  // components meet at 4, not 3. The result is a scalar whatever the inputs were.
  if (na < nb)
    ConvertTo(a, na, nb, true);
  else if (nb < na)
    ConvertTo(b, nb, na, true);
  SetCount(outComponentCount, 1);
  return ZUString(u"dot( ") + a + ZUString(u", ") + b + ZUString(u") ");
}

ZUString ZOMaterialNodePow::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  ZUString base, exponent;
  int32 nBase = 0, nExp = 0;
  if (!GetInputCode(u"Base", base, nBase, inMaterial, ioGenEnv) ||
      !GetInputCode(u"Exp", exponent, nExp, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  // The base decides the size. A float3 base with a scalar exponent stays a float3, while a scalar
  // base cuts a float3 exponent down to one component.
  ConvertTo(exponent, nExp, nBase, true);
  SetCount(outComponentCount, nBase);
  // HLSL's pow is undefined for a negative base, hence the abs; a base of -2 with exponent 3 gives
  // 8.
  return ZUString(u"pow( abs(") + base + ZUString(u"), ") + exponent + ZUString(u") ");
}

namespace
{
ZUString BinaryOperator(ZOMaterialNode* inNode, const ZChar* inOperator, int32* outCount, ZOMaterial* inMaterial,
                        ZCShaderGenEnv* ioGenEnv)
{
  ZUString a, b;
  int32 na = 0, nb = 0;
  if (!inNode->GetInputCode(u"A", a, na, inMaterial, ioGenEnv) ||
      !inNode->GetInputCode(u"B", b, nb, inMaterial, ioGenEnv))
    return Absent(outCount);
  // A float4 and a float2 meet at two components, while a float3 and a scalar give a float3.
  SetCount(outCount, MatchPair(a, na, b, nb));
  // The parentheses keep the operation whole when the text is pasted into a larger one: a sum that
  // feeds a product must be added up first.
  return ZUString(u" ( ") + a + ZUString(inOperator) + b + ZUString(u") ");
}

// Lerp and ReverseLerp: the operands brought to the target of A and B unless all agree.
bool ReadLerpOperands(ZOMaterialNode* inNode, ZUString& outA, ZUString& outB, ZUString& outScalar, int32& outCount,
                      ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  int32 na = 0, nb = 0, ns = 0;
  if (!inNode->GetInputCode(u"A", outA, na, inMaterial, ioGenEnv) ||
      !inNode->GetInputCode(u"B", outB, nb, inMaterial, ioGenEnv) ||
      !inNode->GetInputCode(u"Scalar", outScalar, ns, inMaterial, ioGenEnv))
    return false;
  // The scalar has no say in the size. With A and B as float3 it is spread to three components;
  // with A and B as scalars, a float3 there is cut to one.
  outCount = TargetCount(na, nb);
  if (!(na == nb && nb == ns))
  {
    ConvertTo(outA, na, outCount, true);
    ConvertTo(outB, nb, outCount, true);
    ConvertTo(outScalar, ns, outCount, true);
  }
  return true;
}
}  // namespace

ZUString ZOMaterialNodeMultiply::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                         ZCShaderGenEnv* ioGenEnv)
{
  return BinaryOperator(this, u" * ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeAdd::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  return BinaryOperator(this, u" + ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeLerp::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  ZUString a, b, s;
  int32 count = 1;
  if (!ReadLerpOperands(this, a, b, s, count, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  SetCount(outComponentCount, count);
  return ZUString(u"lerp( ") + a + ZUString(u", ") + b + ZUString(u", ") + s + ZUString(u") ");
}

ZUString ZOMaterialNodeReverseLerp::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                            ZCShaderGenEnv* ioGenEnv)
{
  ZUString a, b, s;
  int32 count = 1;
  if (!ReadLerpOperands(this, a, b, s, count, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  SetCount(outComponentCount, count);
  // Gives the place of the scalar between A and B, clamped to 0 and 1: with A 2, B 6 and 5 it is 3
  // / 4 = 0.75. A's text goes in twice, so where values are not bound to names a long input
  // doubles in length here.
  return ZUString(u"saturate( ( ") + s + ZUString(u" - ( ") + a + ZUString(u" ) ) / ( ") + b + ZUString(u" - ( ") +
         a + ZUString(u" ) ) )");
}

ZUString ZOMaterialNodeClamp::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                      ZCShaderGenEnv* ioGenEnv)
{
  ZUString in, lo, hi;
  int32 ni = 0, nl = 0, nh = 0;
  if (!GetInputCode(u"In", in, ni, inMaterial, ioGenEnv) || !GetInputCode(u"Min", lo, nl, inMaterial, ioGenEnv) ||
      !GetInputCode(u"Max", hi, nh, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  // The largest of the three sizes wins, not the smaller vector as in MatchPair: a scalar input
  // with a scalar minimum and a float4 maximum gives a float4. No component of any input is
  // dropped.
  int32 m = ni > nl ? ni : nl;
  m = m > nh ? m : nh;
  if (!(ni == nl && nl == nh))
  {
    ConvertTo(in, ni, m, true);
    ConvertTo(lo, nl, m, true);
    ConvertTo(hi, nh, m, true);
  }
  SetCount(outComponentCount, m);
  return ZUString(u" clamp( ") + in + ZUString(u", ") + lo + ZUString(u", ") + hi + ZUString(u") ");
}

ZUString ZOMaterialNodeOneMinus::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                         ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( 1.0 - ( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeSaturate::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                         ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( saturate ( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeAbs::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( abs( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeFrac::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( frac ( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeSin::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( sin ( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeTan::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  return Wrap(this, u"( tan ( ", u" ) ) ", outComponentCount, inMaterial, ioGenEnv);
}

ZUString ZOMaterialNodeCos::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  ZUString in;
  int32 count = 0;
  if (!GetInputCode(u"In", in, count, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  SetCount(outComponentCount, count);
  // The settings are scalars, which HLSL spreads over all components of the input, so the count is
  // kept. A gain of 0.5 with a bias of 0.5 turns the cosine's -1 to 1 into 0 to 1.
  return ZUString::Format(u"( %f * cos ( %f * %ls + %f ) + %f ) ", D(mGain), D(mFrequency), in.GetCString(),
                          D(mPhase), D(mBias));
}

ZUString ZOMaterialNodeIfThen::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                       ZCShaderGenEnv* ioGenEnv)
{
  ZUString a, b;
  int32 na = 0, nb = 0;
  if (!GetInputCode(u"A", a, na, inMaterial, ioGenEnv) || !GetInputCode(u"B", b, nb, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  // Both sides are cut to one component, so that the comparison yields a single truth value for
  // the ?: and the result is one 1.0 or 0.0.
  ConvertTo(a, na, 1, true);
  ConvertTo(b, nb, 1, true);
  SetCount(outComponentCount, 1);
  // mCondition is the index into this table, so the order of the entries must not change. With 0.5
  // on both sides, condition 3 gives 1.0 and condition 1 gives 0.0.
  static const ZChar* const kConditions[5] = {
      u" ( %ls == %ls ? 1.0 : 0.0 ) ", u" ( %ls > %ls ? 1.0 : 0.0 ) ", u" ( %ls < %ls ? 1.0 : 0.0 ) ",
      u" ( %ls >= %ls ? 1.0 : 0.0 ) ", u" ( %ls <= %ls ? 1.0 : 0.0 ) "};
  if (mCondition < 0 || mCondition > 4)
    return ZUString();
  return ZUString::Format(kConditions[mCondition], a.GetCString(), b.GetCString());
}

ZUString ZOMaterialNodeConcatVector::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                             ZCShaderGenEnv* ioGenEnv)
{
  static const ZChar* const kInputs[4] = {u"A", u"B", u"C", u"D"};
  ZUString joined;
  int32 total = 0;
  for (const ZChar* name : kInputs)
  {
    ZUString code;
    int32 count = 0;
    // An input that would take the total past four is left out whole, and later ones are still
    // tried: with sizes 3, 2 and 1, B is skipped and C completes the float4. B's code has been
    // generated by then, so what it declared stays declared.
    if (!GetInputCode(name, code, count, inMaterial, ioGenEnv) || total + count > 4)
      continue;
    // Tested on the total and not on the input's position, so a missing A leaves no comma at the
    // front.
    if (total > 0)
      joined += ZUString(u", ");
    joined += code;
    total += count;
  }
  if (total == 0)
    return Absent(outComponentCount);
  SetCount(outComponentCount, total);
  // The sizes add up to the constructor's number; a lone scalar gives float1, which HLSL accepts.
  return ZUString::Format(u"float%d( %ls )", total, joined.GetCString());
}

ZUString ZOMaterialNodeSwizzleAndMask::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                               ZCShaderGenEnv* ioGenEnv)
{
  static const ZChar* const kLetters[4] = {u"x", u"y", u"z", u"w"};
  ZUString in;
  int32 count = 0;
  if (!GetInputCode(u"In", in, count, inMaterial, ioGenEnv))
    return Absent(outComponentCount);
  ZUString letters;
  int32 letterCount = 0;
  int32 largest = -1;
  for (int32 selector : mOut)
  {
    // A selector outside 0 to 3 leaves its place out. Selectors of 2, 0, -1 and -1 give ".zx" with
    // two components, and a repeated selector is allowed, as in ".xxx".
    if (selector < 0 || selector > 3)
      continue;
    letters += ZUString(kLetters[selector]);
    ++letterCount;
    largest = selector > largest ? selector : largest;
  }
  if (letterCount == 0)
    return Absent(outComponentCount);
  // HLSL rejects a swizzle of a component the value doesn't have. Asking for z, which is selector
  // 2, from a float2 first widens it to three components. A larger input is left as it is, since
  // the swizzle picks from it anyway.
  if (count < largest + 1)
    in = ZCShaderGenEnv::ConvertComponents(in, count, largest + 1, false);
  SetCount(outComponentCount, letterCount);
  return in + ZUString(u".") + letters;
}

namespace
{
// Pan and Rotate: UV (default the mesh's) and Amount (default the total time).
void ReadUVAndAmount(ZOMaterialNode* inNode, ZUString& outUV, ZUString& outAmount, ZOMaterial* inMaterial,
                     ZCShaderGenEnv* ioGenEnv)
{
  // One count serves both reads, because GetInputCode fills it before ConvertTo looks at it.
  int32 count = 0;
  if (inNode->GetInputCode(u"UV", outUV, count, inMaterial, ioGenEnv))
    ConvertTo(outUV, count, 2, true);
  else
    outUV = ZUString(u"inCCParams.mUVs.xy");
  if (inNode->GetInputCode(u"Amount", outAmount, count, inMaterial, ioGenEnv))
    ConvertTo(outAmount, count, 1, true);
  else
    outAmount = ZUString(u"gTimeCosFrac.x");
}
}  // namespace

ZUString ZOMaterialNodePan::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  ZUString uv, amount;
  ReadUVAndAmount(this, uv, amount, inMaterial, ioGenEnv);
  SetCount(outComponentCount, 2);
  // The shift is speed times amount: with speeds of 0.1 and 0 and an amount of 5, u moves by 0.5
  // and v stays.
  return ZUString::Format(u" ( %ls ) + float2( %f, %f ) * ( %ls ) ", uv.GetCString(), D(mUSpeed), D(mVSpeed),
                          amount.GetCString());
}

// The pivot is a float2: a bare "(x, y)" would be the comma operator in HLSL.
ZUString ZOMaterialNodeRotate::GetCode(int32, int32* outComponentCount, ZOMaterial* inMaterial,
                                       ZCShaderGenEnv* ioGenEnv)
{
  ZUString uv, amount;
  ReadUVAndAmount(this, uv, amount, inMaterial, ioGenEnv);
  SetCount(outComponentCount, 2);
  // The pivot is taken off before the turn and added back after it, so the point at the pivot
  // stays in place; (0.5, 0.5) turns a texture about its centre. The speed multiplies the amount
  // to give the first argument, the angle.
  return ZUString::Format(u" ZFRotate( %f * ( %ls ), %ls - float2( %f, %f ) ) + float2( %f, %f ) ", D(mSpeed),
                          amount.GetCString(), uv.GetCString(), D(mPivot.mX), D(mPivot.mY), D(mPivot.mX),
                          D(mPivot.mY));
}

ZUString ZOMaterialNode2DTextureParam::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                                               ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mParamID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  // The identifier is checked first, because declaring the sampler puts it to use. A negative
  // result means that no sampler was given, and text naming one would not compile, so the node
  // counts as absent.
  if (ioGenEnv->DeclareSampler(inMaterial, mParamID, mDefaultTexture, false) < 0)
    return Absent(outComponentCount);
  const ZUString uv = ReadUV(this, inMaterial, ioGenEnv);
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  return SampleTexture2D(paramText, uv, mIsNormalMap, inOutputIndex);
}

ZUString ZOMaterialNode2DSceneTexture::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                                               ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mSceneTextureID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  // The engine's scene texture is bound by the renderer; none is known to the generator yet.
  if (ioGenEnv->DeclareSampler(inMaterial, mSceneTextureID, nullptr, false) < 0)
    return Absent(outComponentCount);
  const ZUString uv = ReadUV(this, inMaterial, ioGenEnv);
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  // The normal map flag is 0, so the scene's texels come back as stored.
  return SampleTexture2D(paramText, uv, 0, inOutputIndex);
}

ZUString ZOMaterialNodeCubeTextureParam::GetCode(int32 inOutputIndex, int32* outComponentCount,
                                                 ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mParamID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  // The last argument marks the sampler as a cube map; the 2D nodes pass false.
  if (ioGenEnv->DeclareSampler(inMaterial, mParamID, mDefaultTexture, true) < 0)
    return Absent(outComponentCount);
  ZUString uvw;
  int32 count = 0;
  if (GetInputCode(u"UVW", uvw, count, inMaterial, ioGenEnv))
  {
    ConvertTo(uvw, count, 3, false);
  }
  else
  {
    // Without coordinates the cube map is read along the reflection vector, and the flag must go
    // with it, as in the WorldReflection node. Here no light type is tested first.
    uvw = ZUString(u"inCCParams.mWorldVertToReflection");
    ioGenEnv->mUsesWorldReflection = 1;
  }
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  return ZUString::Format(u"( texCUBE( g%ls, %ls ) )%ls", paramText.GetCString(), uvw.GetCString(),
                          SuffixFor(kColorSuffixes, inOutputIndex));
}

ZUString ZOMaterialNodeFilmStripTextureParam::GetCode(int32 inOutputIndex, int32* outComponentCount,
                                                      ZOMaterial* inMaterial, ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mParamID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  if (ioGenEnv->DeclareSampler(inMaterial, mParamID, mDefaultTexture, false) < 0)
    return Absent(outComponentCount);
  SetCount(outComponentCount, CountByOutput(inOutputIndex));
  // The frame layout comes from the texture, so without one there is nothing to compute and a zero
  // of the output's size is returned. The sampler above is already declared by then.
  if (!mDefaultTexture)
    return ZUString(inOutputIndex > 3 ? u" float4(0,0,0,0) " : u" float1(0) ");
  // A plain texture in the slot is one frame filling the texture.
  int32 frameCount = 1;
  ZCVector2 frameSize(1.0f, 1.0f);
  if (const auto* strip = dynamic_cast<const ZO2DTextureFilmStrip*>(mDefaultTexture))
  {
    frameCount = strip->mFrameCount;
    // The frame size is a fraction of the whole texture, as the scaling of the UVs below shows; a
    // plain texture keeps the 1 by 1 set above.
    frameSize = strip->mFrameDimensions;
  }
  const ZUString uv = ReadUV(this, inMaterial, ioGenEnv);
  ZUString frameIndex;
  int32 count = 0;
  if (GetInputCode(u"FrameIndex", frameIndex, count, inMaterial, ioGenEnv))
    ConvertTo(frameIndex, count, 1, false);
  else
    frameIndex = ZUString(u"( 0 ).x");
  // Wraps the index round the strip. With 8 frames the divisor is 7.5: index 7 stays 7, and index
  // 8 leaves 0.5, which the trunc below turns into 0. With a single frame the divisor is 0.5 and a
  // whole index leaves 0. The doubled percent sign writes one into the HLSL.
  const ZUString frame = ZUString::Format(u"( trunc( %ls ) %% %f  )", frameIndex.GetCString(),
                                          D(static_cast<float>(frameCount) - 0.5f));
  const double width = D(frameSize.mX);
  const double height = D(frameSize.mY);
  // Frames lie in rows from left to right. With frames 0.25 wide and 0.5 high, frame 5 gives 5 *
  // 0.25 = 1.25: the fraction 0.25 is the column's offset, and the whole part 1 times 0.5 is the
  // row's. The mesh's UVs are scaled down to one frame before the offset is added.
  const ZUString frameUV = ZUString::Format(
      u"( ( %ls ) * float2( %f, %f ) + float2( frac( trunc( %ls ) * %f ), trunc( trunc( %ls ) * %f ) * %f   ) )",
      uv.GetCString(), width, height, frame.GetCString(), width, frame.GetCString(), width, height);
  return SampleTexture2D(paramText, frameUV, mIsNormalMap, inOutputIndex);
}

ZUString ZOMaterialNode2DReliefParam::GetCode(int32 inOutputIndex, int32* outComponentCount, ZOMaterial* inMaterial,
                                              ZCShaderGenEnv* ioGenEnv)
{
  const ZUString paramText = mParamID.ToString();
  if (!CheckIdentifier(inMaterial, paramText))
    return Absent(outComponentCount);
  if (ioGenEnv->DeclareSampler(inMaterial, mParamID, mReliefTexture, false) < 0)
    return Absent(outComponentCount);
  const ZUString uv = ReadUV(this, inMaterial, ioGenEnv);
  // The text of the ray search, which needs the view direction in tangent space to follow the eye
  // ray into the relief.
  const ZUString relief =
      ZUString::Format(u"ray_intersect_relaxedcone_combo( g%ls, %ls, %ls, %f )", paramText.GetCString(),
                       uv.GetCString(), u"inCCParams.mTangentVertToEye", D(mDepthScale));
  // Output 0 is the shifted texture coordinate, meant for the UV input of other texture nodes;
  // other outputs give the normal at that coordinate.
  if (inOutputIndex == 0)
  {
    SetCount(outComponentCount, 2);
    return relief;
  }
  SetCount(outComponentCount, 3);
  // The search is nested in the call, so a graph that uses both the coordinate and the normal
  // carries its text twice.
  return ZUString::Format(u"normal_from_relief( g%ls, (%ls) )", paramText.GetCString(), relief.GetCString());
}
