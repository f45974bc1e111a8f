// Shader permutations, the shader objects and their stream form. Failures keep the texts and
// source names ("ShaderGenerator", "Shaders") the logs and assertions have always shown.
#include "engine/render/Shaders.h"

#include "d3d/D3DShaders.h"
#include "engine/render/DisplaySettings.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"

// Turns a permutation (vdaType, light type, shadow type) into shader objects, template file names,
// defines and source text, and streams the finished shaders. ZCShaderPair::CreateShaders picks the
// templates and makes empty shaders through the two factories. ZCShaderGenEnv is started with
// Begin, gathers node code after BeginNodeValues and lists its defines with BuildDefines. ZUShader
// passes source text or a path to ZRCompileShader and streams its byte code and constants,
// checking stored lengths before it allocates. Template texts go through one shared cache, and the
// engine switches come from an installed reader function.
int32 gTargetPlatform = 0;
ZUString gBaseDefinesText;
ZUMap<ZUString, ZUString> gShaderTemplateCache;

namespace
{
ZRShaderEngineSwitchesReader sSwitchesReader = nullptr;

// BuildDefines indexes this table directly with the light type, so the order must follow
// ELightType. A new type needs its entry here and a wider range check there.
const char* const kLightDefines[] = {"IS_DEPTH_ONLY", "IS_DOF_ONLY",    "IS_DOF_VELOCITY", "IS_AMBIENT_EMISSIVE",
                                     "IS_DIRECTIONAL", "IS_POINT", "IS_SPOT"};
const char* const kShadowDefines[] = {"IS_NO_SHADOW", "IS_DYNAMIC_SHADOW_MAP", "IS_DYNAMIC_STENCIL_SHADOW"};

// The vdaType has no shader class or no templates: log, then the assertion stops the program.
void FailUnknownVdaType(int32 inVdaType, int inLine)
{
  ZFPrintf(gTextWriter, u"Can't yet compile shaders for vdaType: %d", inVdaType);
  // The line comes from the caller, so the assertion points at the switch that failed and not at
  // this helper.
  ZFAssertFailed("FALSE", "ShaderGenerator", inLine);
}

void AppendShaderDefine(ZUArray<ZCShaderDefine>& ioDefines, const char* inName)
{
  ioDefines.Append(ZCShaderDefine(inName, "1"));
}

// Stream bytes of one constant: identifier with number, register index and count.
uint32 ConstantStreamSize(const ZUStream* inStream)
{
  // Gives 2 + 4 + 8 = 14 bytes from stream version 10 on and 4 + 4 + 8 = 16 before. It must stay
  // in step with ZUShaderConstant::Serialize, because the size checks below rely on it.
  return (inStream->GetVersion() >= 10 ? 2u : 4u) + 4u + 8u;
}

// An i32 of outside data; 0 (and the stream marked corrupt) when it is not there.
int32 ReadCheckedShaderInt(ZUStream* inStream, const ZChar* inWhat)
{
  // A missing value and a stored 0 look the same to the caller, so code that must tell them apart
  // has to ask the stream whether it is corrupt.
  int32 value = 0;
  if (inStream->CheckRead(4, inWhat))
    inStream->SerializeInt(value);
  return value;
}

// Takes the constant of that name out of mConstants into outConstant (kept when absent).
void TakeNamedConstant(ZUArray<ZUVertexShaderConstant>& ioConstants, const ZChar* inName,
                       ZUVertexShaderConstant& outConstant, int32 inRegisterCount)
{
  const ZUID name(inName, 1);
  for (int32 i = 0; i < ioConstants.GetLength(); ++i)
  {
    if (ioConstants[i].mName != name)
      continue;
    // The copy has to come before RemoveAt, which takes the source element out of the array.
    outConstant = ioConstants[i];
    if (!(outConstant.mRegisterCount == inRegisterCount))
      ZFAssertFailed("outConstant.mRegisterCount == inRegisterCount", "Shaders", __LINE__);
    ioConstants.RemoveAt(i);
    // Leaving at once keeps the loop from going on with shifted indices. A second constant of the
    // same name would stay in the array.
    return;
  }
}
}  // namespace

ZCShaderEngineSwitches ZRGetShaderEngineSwitches()
{
  return sSwitchesReader ? sSwitchesReader() : ZCShaderEngineSwitches();
}

void ZRSetShaderEngineSwitchesReader(ZRShaderEngineSwitchesReader inReader)
{
  sSwitchesReader = inReader;
}

ZCShaderDefine::ZCShaderDefine(const char* inName, const char* inValue)
{
  // The + 1 takes the terminating zero along, so "1" is held as two chars. An empty or null text
  // leaves the array without even a terminator, and readers must check the length first.
  if (inName && inName[0])
    mName.AppendItems(inName, ZFStrLen(inName) + 1);
  if (inValue && inValue[0])
    mValue.AppendItems(inValue, ZFStrLen(inValue) + 1);
}

// ---------------------------------------------------------------------------------------------
// Constants and shaders
// ---------------------------------------------------------------------------------------------

template <int32 Kind>
void ZUShaderConstant<Kind>::Serialize(ZUStream* inStream)
{
  inStream->SerializeID(mName, 1);
  if (inStream->IsInput())
  {
    // Both numbers are read through the checked helper, so a stream cut short gives zeros and a
    // corrupt mark.
    mRegisterIndex = ReadCheckedShaderInt(inStream, u"shader constant");
    mRegisterCount = ReadCheckedShaderInt(inStream, u"shader constant");
    return;
  }
  inStream->SerializeInt(mRegisterIndex);
  inStream->SerializeInt(mRegisterCount);
}

template <int32 Kind>
void ZUShaderConstant<Kind>::Set(const float* inFloats) const
{
  // The kind is known at compile time, so each instantiation holds just its own upload call.
  // inFloats must point to mRegisterCount * 4 floats: a constant of 2 registers reads 8.
  if constexpr (Kind == ESK_Vertex)
    ZRSetVertexShaderConstants(mRegisterIndex, inFloats, mRegisterCount);
  else
    ZRSetPixelShaderConstants(mRegisterIndex, inFloats, mRegisterCount);
}

template <int32 Kind>
ZUShader<Kind>::~ZUShader()
{
  // The shader owns its platform data, so nobody else may delete it.
  delete mPlatformData;
  mPlatformData = nullptr;
  mConstants.Clear();
  mShaderByteCode.Clear();
}

template <int32 Kind>
void ZUShader<Kind>::Serialize(ZUStream* inStream)
{
  SerializeShader(inStream);
}

// Lengths and counts come from the shader table's container: each is checked against the bytes
// left before anything is allocated from it.
template <int32 Kind>
void ZUShader<Kind>::SerializeShader(ZUStream* inStream)
{
  if (inStream->IsOutput())
  {
    // The order written here (byte code length, bytes, constant count, constants) is the order the
    // reading half below expects. Change both together.
    int32 length = mShaderByteCode.GetLength();
    inStream->SerializeInt(length);
    if (length > 0)
      inStream->SerializeBytes(mShaderByteCode.GetBasePtr(), uint32(length));
    int32 count = mConstants.GetLength();
    inStream->SerializeInt(count);
    for (ZUShaderConstant<Kind>& constant : mConstants)
      constant.Serialize(inStream);
    return;
  }

  // The old contents go first, so a read that is rejected part way does not leave byte code or
  // constants of the previous shader behind.
  mShaderByteCode.Clear();
  mConstants.Clear();
  // If the length is missing, 0 comes back and the code goes on to the count. That read also
  // yields 0, and the function ends with an empty shader and a corrupt stream.
  const int32 length = ReadCheckedShaderInt(inStream, u"shader byte code length");
  if (length < 0)
  {
    inStream->SetCorrupt(u"shader byte code length");
    return;
  }
  if (length > 0)
  {
    if (!inStream->CheckRead(uint64(length), u"shader byte code"))
      return;
    // The array is given its full length before the read, because SerializeBytes writes straight
    // into its memory.
    mShaderByteCode.SetCapacity(length);
    mShaderByteCode.InsertZeroed(0, length);
    inStream->SerializeBytes(mShaderByteCode.GetBasePtr(), uint32(length));
  }
  const int32 count = ReadCheckedShaderInt(inStream, u"shader constant count");
  if (count < 0)
  {
    inStream->SetCorrupt(u"shader constant count");
    return;
  }
  if (count == 0)
    return;
  // The product is made in 64 bits. In 32 bits a count of 268435456 times 16 bytes would wrap to 0
  // and pass the check.
  if (!inStream->CheckRead(uint64(count) * ConstantStreamSize(inStream), u"shader constants"))
    return;
  mConstants.SetCapacity(count);
  for (int32 i = 0; i < count && !inStream->IsCorrupt(); ++i)
  {
    // The constant is appended first and read in place. The loop condition ends the reading as
    // soon as one constant marks the stream corrupt.
    mConstants.Append(ZUShaderConstant<Kind>());
    mConstants.GetLast().Serialize(inStream);
  }
}

template <int32 Kind>
bool ZUShader<Kind>::CompileFromText(const ZUString& inSource, ZUArray<ZCShaderDefine>* inDefines,
                                     bool inStopOnError)
{
  // Text and file form both end in ZRCompileShader; this one passes the text with its length,
  // CompileFromFile a path with 0 as length.
  return ZRCompileShader<Kind>(this, inSource.GetCString(), inSource.GetStringLength(), inDefines, inStopOnError);
}

template <int32 Kind>
bool ZUShader<Kind>::CompileFromFile(const ZChar* inPath, ZUArray<ZCShaderDefine>& ioDefines, bool inStopOnError)
{
  // The define is added to the caller's own list, so a second call with the same list adds it
  // again. A list from BuildDefines already holds it.
  AppendShaderDefine(ioDefines, Kind == ESK_Vertex ? "IS_VERTEX_SHADER" : "IS_PIXEL_SHADER");
  return ZRCompileShader<Kind>(this, inPath, 0, &ioDefines, inStopOnError);
}

template <int32 Kind>
void ZUShader<Kind>::CreatePlatformData()
{
  ZUD3DShaderData<Kind>* data = new ZUD3DShaderData<Kind>;
  data->mShader = this;
  // The old data is deleted after the new object exists, so a repeated call replaces the data
  // without leaking it.
  delete mPlatformData;
  mPlatformData = data;
}

// The member bodies live in this file, so other files can link only against the kinds instantiated
// here. A new kind needs its own two lines.
template class ZUShaderConstant<ESK_Vertex>;
template class ZUShaderConstant<ESK_Pixel>;
template class ZUShader<ESK_Vertex>;
template class ZUShader<ESK_Pixel>;

void ZUTerrainMeshVertexShader::Serialize(ZUStream* inStream)
{
  // The base part holds mConstants without the three constants that BindNamedConstants took out,
  // which is why they follow it separately.
  SerializeShader(inStream);
  if (inStream->IsCorrupt())
    return;
  const uint32 start = inStream->GetHeadPos();
  mBiasAndBlendFactors.Serialize(inStream);
  mScaleAndLoD.Serialize(inStream);
  mHeightmapSize.Serialize(inStream);
  // A stream cut short is already marked corrupt; its reader drops it.
  if (inStream->IsCorrupt())
    return;
  // Three constants must move the stream by 42 bytes from version 10 on, or by 48 before. Another
  // distance means that a constant was added or dropped in one place but not in the other.
  if (inStream->GetHeadPos() - start != 3 * ConstantStreamSize(inStream))
    ZFFatalError(u"You're not serializing all the shader constants in a pixel or vertex shader (check the "
                 u"callstack to figure out which.");
}

void ZUTerrainMeshVertexShader::BindNamedConstants()
{
  // After a compile the three constants are still in mConstants. Moving them out keeps them from
  // being stored twice. One that the compiled shader lacks leaves its member as it was.
  TakeNamedConstant(mConstants, u"gBiasAndBlendFactors", mBiasAndBlendFactors, 1);
  TakeNamedConstant(mConstants, u"gScaleAndLoD", mScaleAndLoD, 1);
  TakeNamedConstant(mConstants, u"gHeightmapSize", mHeightmapSize, 1);
}

// ---------------------------------------------------------------------------------------------
// Factories and permutations
// ---------------------------------------------------------------------------------------------

bool ZRVdaTypeHasShaderClasses(int32 inVdaType)
{
  // This list must match the cases of both factories. A true result does not promise a template:
  // type 9 has classes but no case in CreateShaders.
  switch (inVdaType)
  {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
      return true;
    default:
      return false;
  }
}

ZUVertexShader* ZRCreateVertexShader(int32 inVdaType, int32, int32)
{
  // The light and shadow types are unnamed because the class depends on vdaType alone. The caller
  // receives a new object and must see to its ownership.
  switch (inVdaType)
  {
    case 0:
    case 3:
      return new ZURigidMeshVertexShader;
    case 1:
    case 7:
      return new ZUSpriteParticleVertexShader;
    case 4:
      return new ZUMeshParticleVertexShader;
    case 5:
      return new ZUTerrainMeshVertexShader;
    case 6:
      return new ZUShaftParticleVertexShader;
    case 9:
      return new ZUVertexShader;
    default:
      FailUnknownVdaType(inVdaType, __LINE__);
      return nullptr;
  }
}

ZUPixelShader* ZRCreatePixelShader(int32 inVdaType, int32, int32)
{
  switch (inVdaType)
  {
    case 0:
    case 3:
    case 4:
    case 5:
      return new ZURigidMeshPixelShader;
    case 1:
    case 6:
    case 7:
    case 9:
      return new ZUPixelShader;
    default:
      FailUnknownVdaType(inVdaType, __LINE__);
      return nullptr;
  }
}

void ZCShaderPair::CreateShaders(int32 inVdaType, int32 inLightType, int32 inShadowType,
                                 ZUString& outVertexTemplate, ZUString& outPixelTemplate, int32 inBlendMode)
{
  // The pixel template starts with the rigid mesh file, which vdaTypes 4 and 5 keep, so those
  // cases set just the vertex template.
  const ZChar* vertexTemplate = nullptr;
  const ZChar* pixelTemplate = u"RigidMeshPixelShader.hlsl";
  switch (inVdaType)
  {
    case 0:
    case 3:
      if (gUseLitAlpha && inBlendMode == 2)
      {
        vertexTemplate = u"LitAlphaRigidMeshVertexShader.hlsl";
        pixelTemplate = u"LitAlphaRigidMeshPixelShader.hlsl";
      }
      else
      {
        vertexTemplate = u"RigidMeshVertexShader.hlsl";
      }
      break;
    case 1:
    case 7:
      vertexTemplate = u"SpriteParticleVertexShader.hlsl";
      pixelTemplate = u"SpriteParticlePixelShader.hlsl";
      break;
    case 4:
      vertexTemplate = u"MeshParticleVertexShader.hlsl";
      break;
    case 5:
      vertexTemplate = u"TerrainMeshVertexShader.hlsl";
      break;
    case 6:
      vertexTemplate = u"ShaftParticleVertexShader.hlsl";
      pixelTemplate = u"ShaftParticlePixelShader.hlsl";
      break;
    default:
      FailUnknownVdaType(inVdaType, __LINE__);
      // Leaves the output names and the shader slots untouched, for the case that execution goes
      // on after the assertion.
      return;
  }
  outVertexTemplate = ZUString(vertexTemplate);
  outPixelTemplate = ZUString(pixelTemplate);
  // Earlier pointers are overwritten and not deleted, since the shader table shares them. The
  // third pixel slot is left as it is.
  mVertexShader = ZRCreateVertexShader(inVdaType, inLightType, inShadowType);
  mPixelShaders[0] = ZRCreatePixelShader(inVdaType, inLightType, inShadowType);
  mPixelShaders[1] = ZRCreatePixelShader(inVdaType, inLightType, inShadowType);
}

ZCShaderGenEnv::ZCShaderGenEnv() = default;

void ZCShaderGenEnv::Begin(const ZChar* inTemplateFileName, int32 inIsVertexShader)
{
  // Resets what belongs to one shader. The node values and the define list are not touched here;
  // BeginNodeValues and BuildDefines clear those.
  mFunctions = ZUString();
  mDeclarations = ZUString();
  mNextConstantRegister = inIsVertexShader ? 40 : 7;
  mNextSamplerRegister = inIsVertexShader ? 0 : 1;
  mIsVertexShader = inIsVertexShader;
  ZFGetShaderTemplateText(u"BaseDefines.hlsl", mBaseDefinesText);
  ZFGetShaderTemplateText(inTemplateFileName, mShaderText);
}

void ZCShaderGenEnv::BeginNodeValues(bool inBinds)
{
  // Local names restart at nodeValue0 for each color function. That works because the locals are
  // declared inside the function, so two functions can use the same name.
  mBindsNodeValues = inBinds ? 1 : 0;
  mNodeGraphTooLong = 0;
  mNodeGraphChars = 0;
  mNodeLocalCount = 0;
  mNodeValues.Clear();
  mNodeLocals = ZUString();
}

const ZCShaderGenEnv::ZCNodeValue* ZCShaderGenEnv::FindNodeValue(const void* inNode, int32 inOutput) const
{
  // Nodes are compared by address. The returned pointer leads into mNodeValues, so it must not be
  // kept across AddNodeValue, which may move the array.
  for (const ZCNodeValue& value : mNodeValues)
  {
    if (value.mNode == inNode && value.mOutput == inOutput)
      return &value;
  }
  return nullptr;
}

ZUString ZCShaderGenEnv::AddNodeValue(const void* inNode, int32 inOutput, const ZUString& inCode, int32 inCount)
{
  // Comparing with the room that is left avoids adding two lengths. With 32000 of 32768 characters
  // used, a text of 800 exceeds the remaining 768. From then on the mark is set, and further calls
  // return "0.0" until BeginNodeValues.
  if (mNodeGraphTooLong || inCode.GetStringLength() > kMaxNodeGraphChars - mNodeGraphChars)
  {
    mNodeGraphTooLong = 1;
    return ZUString(u"0.0");
  }
  mNodeGraphChars += inCode.GetStringLength();
  ZUString code = inCode;
  const ZChar* type = ZFGetHLSLVectorTypeName(inCount);
  // A text of 64 characters is pasted and one of 65 becomes a local. A count without a vector type
  // cannot be declared, so its text is pasted whatever its length.
  if (inCode.GetStringLength() > kLongNodeValueChars && type[0] != 0)
  {
    code = ZUString::Format(u"nodeValue%d", mNodeLocalCount++);
    // Locals are declared in the order of the calls, so a node's inputs must be added before the
    // node that reads their names.
    mNodeLocals += ZUString::Format(u"\t%ls %ls = %ls;\n", type, code.GetCString(), inCode.GetCString());
  }
  mNodeValues.Append(ZCNodeValue{inNode, inOutput, code, inCount});
  return code;
}

ZUArray<ZCShaderDefine>& ZCShaderGenEnv::BuildDefines(int32 inIsVertexShader)
{
  const ZCShaderEngineSwitches switches = sSwitchesReader ? sSwitchesReader() : ZCShaderEngineSwitches();
  // The list is a member and is rebuilt in place, so the returned reference shows the new contents
  // after the next call.
  mDefines.Clear();
  // The range check guards the table index, and a type outside it adds no define. Light type 5
  // with shadow type 1 gives IS_POINT and IS_DYNAMIC_SHADOW_MAP.
  if (mLightType >= 0 && mLightType <= 6)
    AppendShaderDefine(mDefines, kLightDefines[mLightType]);
  if (mShadowType >= 0 && mShadowType <= 2)
    AppendShaderDefine(mDefines, kShadowDefines[mShadowType]);
  if (gUseLitAlpha && mBlendMode == 2)
    AppendShaderDefine(mDefines, "IS_LIT_ALPHA");
  AppendShaderDefine(mDefines, inIsVertexShader ? "IS_VERTEX_SHADER" : "IS_PIXEL_SHADER");
  if (mUsesWorldReflection)
    AppendShaderDefine(mDefines, "USE_WORLD_REFLECTION");
  if (mIsPreview)
    AppendShaderDefine(mDefines, "IS_PREVIEW");
  if (switches.mUseDepthTextureShadowMap)
    AppendShaderDefine(mDefines, "USE_DEPTH_TEXTURE_SHADOWMAP");
  ZFAddPlatformDefines(mDefines);
  if (mVdaType == 7)
    AppendShaderDefine(mDefines, "USE_FLIP_BOOK_COORDINATES");
  if (inIsVertexShader ? mUseHalfPrecisionVertex : mUseHalfPrecisionPixel)
    AppendShaderDefine(mDefines, "USE_HALF_PRECISION");
  if (switches.mUseSinglePassLighting)
    AppendShaderDefine(mDefines, "USE_SINGLE_PASS");
  return mDefines;
}

const ZUString& ZFGetShaderTemplateText(const ZChar* inFileName, ZUString& outText)
{
  const ZUString name(inFileName);
  if (const ZUMapPair<ZUString, ZUString>* cached = gShaderTemplateCache.Find(name))
  {
    outText = cached->mValue;
    return outText;
  }
  ZUString text;
  if (gFileManager)
  {
    const ZUString path = gFileManager->GetShaderCodePath(inFileName);
    text.LoadFromFile(path.GetCString());
  }
  // An empty text is cached too, so a file that was missing, or asked for before gFileManager was
  // set, is not looked up again during the run.
  gShaderTemplateCache.Set(name, text);
  outText = text;
  return outText;
}

void ZFAddPlatformDefines(ZUArray<ZCShaderDefine>& ioDefines)
{
  AppendShaderDefine(ioDefines, "IS_D3D");
  AppendShaderDefine(ioDefines, "IS_3D_DRIVER_SUPPORTED");
}

const ZChar* ZFGetHLSLVectorTypeName(int32 inComponentCount)
{
  // Other counts give an empty string and not null, so AddNodeValue can test the first character
  // directly.
  switch (inComponentCount)
  {
    case 1:
      return u"float";
    case 2:
      return u"float2";
    case 3:
      return u"float3";
    case 4:
      return u"float4";
    default:
      return u"";
  }
}
ZREFL_DEFINE_RECORD(ZCShaderPair, ZCSHADERPAIR_MEMBERS)
