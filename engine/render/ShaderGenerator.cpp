/*
 * Generates the HLSL text of a material and compiles it into one vertex shader and two pixel
 * shaders. CompileShaders drives the work: it fills a ZCShaderGenEnv, gets the templates from the
 * shader pair, has WriteColorFunction turn each material input into a function, joins the parts
 * with GetShaderHeaderAndText and passes the texts to CompileGenerated. One env serves the vertex
 * and pixel passes, so the order of the steps matters. DeclareSampler records sampler registers in
 * the material's parameters, and after compiling these registers are copied to the child
 * materials.
 */
#include "d3d/D3DShaders.h"
#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Shaders.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/ObjectIterators.h"

// Running totals over the CompileShaders calls, failed ones included.
int32 gShaderGenerationCount = 0;
float gShaderGenerationSeconds = 0.0f;

namespace
{
// Shared by vertex and pixel dump files, so the three files of one CompileShaders call get
// consecutive numbers.
int32 sDumpCounter = 0;
// The material whose too-long graph was logged last: one line per material, not per function.
const ZOMaterial* sTextLimitLoggedMaterial = nullptr;

bool IsDumpingShaders() { return gCommandLine.FindText(u"dumpshaders") != nullptr; }

// Adds a tenth of the selection colour (0.2 / 2.0) to the final colour: a component of 0.5 with a
// selection component of 1.0 becomes 0.6.
const ZChar* const kFinalColorSelected =
    u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   float3 CalcFinalColor( float3 inFinalColor )\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   {\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   return ( 1.0 * inFinalColor + 0.2 * gSelectionColorAndDistToMainEntity.xyz / 2.0  ) ;\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t   }\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
const ZChar* const kFinalColorPlain =
    u"\t\t\t\t\t\t\t\t\t\t\tfloat3 CalcFinalColor( float3 inFinalColor )\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\t{\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\treturn inFinalColor;\t\t\t\t\t\t\t\n"
    u"\t\t\t\t\t\t\t\t\t\t\t}\t\t\t\t\t\t\t\t\t\t\t\t\t\n";

// One material input and the shader function made from it. mInput becomes the ID looked up on the
// main node, mCount is the number of components returned, and the defaults are HLSL expressions
// used when the graph gives nothing.
struct ZCColorFunctionRow
{
  const ZChar* mInput;
  int32 mCount;
  const ZChar* mName;
  const ZChar* mLitDefault;
  const ZChar* mUnlitDefault;
};
// The order matters: kUnlitIgnoredRows counts from the top, so the first four rows must stay the
// ones an unlit material takes from its defaults. A single number may serve as the default of a
// three-component row, because HLSL spreads a scalar over a vector.
const ZCColorFunctionRow kColorFunctions[] = {
    {u"diffuse", 3, u"CalcDiffuseColor", u"0.5", u"0.0"},
    {u"specular", 3, u"CalcSpecularColor", u"1.0", u"0.0"},
    {u"specularPower", 1, u"CalcSpecularPower", u"32.0", u"1.0"},
    {u"normal", 3, u"CalcNormal", u"float3( 0.0, 0.0, 1.0 )", u"float3( 0.0, 0.0, 1.0 )"},
    {u"emissive", 3, u"CalcEmissiveColor", u"0.0", u"0.0"},
    {u"opacity", 1, u"CalcOpacity", u"1.0", u"1.0"},
    {u"custom", 3, u"CalcAdditionalColor", u"0.0", u"0.0"},
};
// The unlit material's first rows ignore the graph.
constexpr int32 kUnlitIgnoredRows = 4;

// Compiles from memory, or with "dumpshaders" through a dump file (the vertex file lists its
// defines first), then makes the device shader.
template <int32 Kind>
bool CompileGenerated(ZUShader<Kind>* ioShader, const ZUString& inText, ZUArray<ZCShaderDefine> inDefines)
{
  // A null shader counts as a failed compile, which makes the result of the whole pair false.
  if (!ioShader)
    return false;
  bool compiled = false;
  if (!IsDumpingShaders() || !gFileManager)
  {
    compiled = ZRCompileShader<Kind>(ioShader, inText.GetCString(), inText.GetStringLength(), &inDefines, false);
  }
  else
  {
    const bool isVertex = Kind == ESK_Vertex;
    // Each call of GetDumpFileName takes a new number while dumping, so the path is built once and
    // used for both saving and compiling.
    const ZUString path = gFileManager->GetShaderCodePath(ZCShaderGenEnv::GetDumpFileName(isVertex).GetCString());
    ZUString fileText;
    if (isVertex)
    {
      fileText = ZUString(u"// MACROS\n");
      for (const ZCShaderDefine& define : inDefines)
      {
        const ZUString name = ZUString(define.mName.GetBasePtr() ? define.mName.GetBasePtr() : "");
        const ZUString value = ZUString(define.mValue.GetBasePtr() ? define.mValue.GetBasePtr() : "");
        fileText += ZUString::Format(u"// %ls = %ls\n", name.GetCString(), value.GetCString());
      }
    }
    fileText += inText;
    fileText.SaveToFile(path.GetCString(), 0);
    // Added after the macro list was written, so this define does not show in the dump. inDefines
    // is a copy, so the caller's array is not changed.
    inDefines.Append(ZCShaderDefine(isVertex ? "IS_VERTEX_SHADER" : "IS_PIXEL_SHADER", "1"));
    compiled = ZRCompileShader<Kind>(ioShader, path.GetCString(), 0, &inDefines, false);
  }
  // A failed compile leaves the shader without byte code; its caller decides what draws instead.
  if (!compiled)
    return false;
  // The platform data must exist before the device shader is made through it.
  ioShader->CreatePlatformData();
  ioShader->mPlatformData->CreateDeviceShader();
  return true;
}
}  // namespace

// Fits an expression of inFrom components to a place that needs inTo. Narrowing adds a swizzle:
// "a" from 3 to 2 gives "( a ).xy". Widening wraps it in a vector constructor padded with zeros:
// "a" from 1 to 3 gives the arguments "a, 0.000000, 0.000000". A count of 0 on either side leaves
// the code as it is.
ZUString ZCShaderGenEnv::ConvertComponents(const ZUString& inCode, int32 inFrom, int32 inTo, bool inAllowScalar)
{
  if (inFrom == 0 || inTo == 0 || inFrom == inTo)
    return inCode;
  // With inAllowScalar a scalar is left alone, and HLSL copies it to all components instead of
  // padding with zeros.
  if (inAllowScalar && inFrom == 1 && inTo > inFrom)
    return inCode;
  if (inTo < inFrom)
  {
    static const ZChar* const kSwizzles[4] = {u"", u"x", u"xy", u"xyz"};
    return ZUString::Format(u"( %ls ).%ls", inCode.GetCString(), inTo < 4 ? kSwizzles[inTo] : u"");
  }
  ZUString text = inCode;
  for (int32 i = inFrom; i < inTo; ++i)
  {
    if (text.GetStringLength() > 0)
      text += ZUString(u", ");
    text += ZUString::Format(u"%f", 0.0);
  }
  return ZUString::Format(u"%ls( %ls )", ZFGetHLSLVectorTypeName(inTo), text.GetCString());
}

// Finds or adds the texture parameter inParamID, gives it a sampler register for the current
// shader kind and declares it in the text. Returns the register, or -1 when the parameter is
// already a value. inTexture is stored only when the parameter is new; an existing one keeps its
// texture.
int32 ZCShaderGenEnv::DeclareSampler(ZODerivedMaterial* inMaterial, const ZUID& inParamID, ZOObject* inTexture,
                                     bool inIsCube)
{
  ZCMaterialParam* matParam = nullptr;
  for (ZCMaterialParam& param : inMaterial->mMaterialParams)
  {
    if (param.mID == inParamID)
    {
      matParam = &param;
      break;
    }
  }
  if (matParam && matParam->mParamType != 1)
  {
    // Material data can name one parameter as a value and as a texture: a sampler cannot take
    // the value's registers, so the texture is refused and the shader text does not build.
    ZFPrintf(gTextWriter, u"Material parameter %ls is a value and a texture: the texture is not declared",
             inParamID.ToString().GetCString());
    return -1;
  }
  if (!matParam)
  {
    ZCMaterialParam param;
    param.mID = inParamID;
    param.mTextureValue = inTexture;
    param.mParamType = 1;
    inMaterial->mMaterialParams.Append(param);
    // Taken from the array after the append, since the array may have moved its elements.
    matParam = &inMaterial->mMaterialParams[inMaterial->mMaterialParams.GetLength() - 1];
  }
  // Vertex and pixel registers are kept apart, and -1 means none given yet. A register once given
  // is kept, so repeated calls for one parameter return the same number.
  ZPInt& reg = mIsVertexShader ? matParam->mVertexRegisterIndex : matParam->mPixelRegisterIndex;
  if (reg == -1)
    reg = mNextSamplerRegister++;
  const ZUString line =
      ZUString::Format(u"DeclarePixelGlobal( %ls, g%ls, s%d )\n", inIsCube ? u"samplerCUBE" : u"sampler2D",
                       inParamID.ToString().GetCString(), static_cast<int32>(reg));
  // Several nodes may read one texture, but HLSL allows a global to be defined only once.
  if (!mDeclarations.Contains(line))
    mDeclarations += line;
  return reg;
}

ZUString ZCShaderGenEnv::GetShaderHeaderAndText(const ZUID& inMaterialID) const
{
  ZUString text = ZUString::Format(
      u"//Compiled %ls Shader for material: %ls for vdaType: %d, lighting type %d, shadow type %d\n\n\n\n",
      mIsVertexShader ? u"Vertex" : u"Pixel", inMaterialID.ToString().GetCString(), mVdaType, mLightType,
      mShadowType);
  // The declarations go in ahead of the functions because HLSL needs a global declared before the
  // code that reads it.
  text += mBaseDefinesText;
  text += mDeclarations;
  text += mShaderText;
  text += mFunctions;
  return text;
}

ZUString ZCShaderGenEnv::GetDumpFileName(bool inIsVertexShader)
{
  // Without the switch the number is 0 and the counter does not move.
  const int32 number = IsDumpingShaders() ? sDumpCounter++ : 0;
  return ZUString::Format(u"%ls%d.hlsl",
                          inIsVertexShader ? u"RecentlyCompiledVertexShader" : u"RecentlyCompiledPixelShader", number);
}

// Appends one complete function to ioGenEnv.mFunctions: the header, the graph's local variables,
// then the return of either the graph's expression or inDefault. A null input ID, a missing main
// node or one of another class gives the default.
void ZOMaterial::WriteColorFunction(const ZUID& inInputID, int32 inCount, const ZChar* inFunctionName,
                                    const ZChar* inDefault, ZCShaderGenEnv& ioGenEnv)
{
  ioGenEnv.mFunctions += ZUString::Format(
      u"%ls %ls( ZUColorCalculationParams inCCParams )\t\t\t\n{\t\t\t\t\t\t\t\t\t\t\t\n",
      ZFGetHLSLVectorTypeName(inCount), inFunctionName);
  ZUString expression(inDefault);
  ZOMaterialNode* mainNode = mMainNode;
  ioGenEnv.BeginNodeValues(true);
  if (inInputID != ZUID::sNullID && mainNode && mainNode->IsOfClass(ZOMaterialNode::sClass))
  {
    ZUString code;
    int32 count = 1;
    // count comes back as the number of components the graph produced and is then fitted to the
    // function's return type, with scalars left for HLSL to spread.
    if (mainNode->GetInputCode(inInputID.ToString().GetCString(), code, count, this, &ioGenEnv))
      expression = ZCShaderGenEnv::ConvertComponents(code, count, inCount, true);
  }
  if (ioGenEnv.mNodeGraphTooLong)
  {
    // Refused whole: the function keeps its default, as without a graph.
    if (sTextLimitLoggedMaterial != this)
    {
      sTextLimitLoggedMaterial = this;
      ZFPrintf(gTextWriter, u"Material %ls: node graph makes more than %d characters of shader text, graph not used",
               ZOObject::GetFullPath(this).GetCString(), ZCShaderGenEnv::kMaxNodeGraphChars);
    }
    // The expression may already hold the graph's code, so it is set back. The locals are left out
    // as well, since nothing would read them.
    expression = ZUString(inDefault);
  }
  else
  {
    ioGenEnv.mFunctions += ioGenEnv.mNodeLocals;
  }
  ioGenEnv.BeginNodeValues(false);
  ioGenEnv.mFunctions += ZUString(u"\treturn ");
  ioGenEnv.mFunctions += expression;
  ioGenEnv.mFunctions += ZUString(u";\t\t\t\n}\n");
}

// Returns true only when the vertex shader and both pixel shaders compiled. The shader objects
// come from ioPair.CreateShaders, which also fills in the two templates.
bool ZOMaterial::CompileShaders(int32 inVdaType, int32 inLightType, int32 inShadowType, ZCShaderPair& ioPair)
{
  ++gShaderGenerationCount;
  const float start = ZFGetPerformanceCounterSeconds();

  ZCShaderGenEnv env;
  env.mUseHalfPrecisionPixel = mUseHalfPrecisionPixelOptimization;
  env.mUseHalfPrecisionVertex = mUseHalfPrecisionVertexOptimization;
  env.mBlendMode = mBlendMode;
  env.mVdaType = inVdaType;
  env.mLightType = inLightType;
  env.mShadowType = inShadowType;

  ZUString vertexTemplate, pixelTemplate;
  ioPair.CreateShaders(inVdaType, inLightType, inShadowType, vertexTemplate, pixelTemplate, mBlendMode);

  env.Begin(vertexTemplate.GetCString(), 1);
  // The vertex text is finished here, before env is begun again for the pixel code, but it is
  // compiled only after both pixel texts exist.
  const ZUString vertexText = env.GetShaderHeaderAndText(mID);

  ZUString pixelTexts[2];
  for (int32 variant = 0; variant < 2; ++variant)
  {
    env.Begin(pixelTemplate.GetCString(), 0);
    // Below light type 3 no material functions are written; the pixel text then gets only
    // CalcFinalColor.
    if (inLightType >= 3)
    {
      for (int32 row = 0; row < static_cast<int32>(sizeof(kColorFunctions) / sizeof(kColorFunctions[0])); ++row)
      {
        const ZCColorFunctionRow& function = kColorFunctions[row];
        // For an unlit material diffuse, specular, specularPower and normal get the null ID and so
        // return 0.0, 0.0, 1.0 and the straight normal, whatever the graph holds. Emissive,
        // opacity and custom still read the graph.
        const bool ignoreGraph = mIsUnlit && row < kUnlitIgnoredRows;
        WriteColorFunction(ignoreGraph ? ZUID::sNullID : ZUID(function.mInput), function.mCount, function.mName,
                           mIsUnlit ? function.mUnlitDefault : function.mLitDefault, env);
      }
    }
    // The two variants differ only for light type 3, where the second one adds the selection
    // colour.
    env.mFunctions += ZUString((variant == 1 && inLightType == 3) ? kFinalColorSelected : kFinalColorPlain);
    pixelTexts[variant] = env.GetShaderHeaderAndText(mID);
  }

  // Built only now, so a reflection read by the pixel code reaches the vertex defines too.
  bool compiled = CompileGenerated<ESK_Vertex>(ioPair.mVertexShader, vertexText, env.BuildDefines(1));
  // The compile stands left of the && so that it runs even after an earlier failure; with the
  // operands swapped, one failed shader would leave the following ones uncompiled.
  for (int32 variant = 0; variant < 2; ++variant)
    compiled = CompileGenerated<ESK_Pixel>(ioPair.mPixelShaders[variant], pixelTexts[variant], env.BuildDefines(0)) &&
               compiled;

  ioPair.mLinkedShaders[0] = ZRCreateLinkedShader(nullptr, ioPair.mVertexShader, ioPair.mPixelShaders[0]);
  // Must follow the generation of the texts, which is where the sampler registers are given out.
  PropagateParamsToChildren();
  gShaderGenerationSeconds += ZFGetPerformanceCounterSeconds() - start;
  return compiled;
}

// Brings ioDestination in line with the registers of inSource, matching parameters by ID. A
// parameter already there takes over only the registers and keeps its own value: a child with its
// own texture for an ID whose source has pixel register 2 gets register 2 and keeps that texture.
// A parameter not yet there is appended as a full copy, without its texture when inClearTextures
// is set.
void ZODerivedMaterial::MergeMaterialParams(ZUArray<ZCMaterialParam>& ioDestination,
                                            const ZUArray<ZCMaterialParam>& inSource, bool inClearTextures)
{
  for (const ZCMaterialParam& srcMatParam : inSource)
  {
    ZCMaterialParam* destination = nullptr;
    for (ZCMaterialParam& param : ioDestination)
    {
      if (param.mID == srcMatParam.mID)
      {
        destination = &param;
        break;
      }
    }
    if (destination)
    {
      // A source parameter that meets a match must have a register in at least one shader kind.
      if (!(srcMatParam.mVertexRegisterIndex != -1 || srcMatParam.mPixelRegisterIndex != -1))
        ZFAssertFailed("srcMatParam.mVertexRegisterIndex != -1 || srcMatParam.mPixelRegisterIndex != -1", "Materials",
                       __LINE__);
      destination->mVertexRegisterIndex = srcMatParam.mVertexRegisterIndex;
      destination->mPixelRegisterIndex = srcMatParam.mPixelRegisterIndex;
      continue;
    }
    ioDestination.Append(srcMatParam);
    ZCMaterialParam& appended = ioDestination[ioDestination.GetLength() - 1];
    if (inClearTextures)
      appended.mTextureValue = nullptr;
    else if (appended.mParamType == 1 && !appended.mTextureValue)
      ZFPrintf(gTextWriter, u"just checking...");
  }
}

// Called at the end of CompileShaders so that materials built on this one bind their parameters to
// the registers its shaders use. It updates only direct children, and skips a material that names
// itself as its parent.
void ZODerivedMaterial::PropagateParamsToChildren()
{
  for (ZUObjectIterator<ZODerivedMaterial> it(ZODerivedMaterial::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZODerivedMaterial* child = it.GetCurrent();
    if (child->mParentMaterial == this && child != this)
      MergeMaterialParams(child->mMaterialParams, mMaterialParams, false);
  }
}
