// Shader permutations and shader objects: the permutation key (vdaType, light type, shadow type),
// the defines and template files each permutation compiles with, and the vertex and pixel shader
// classes with their constants. The Direct3D side (compile, device shaders, binding) is
// d3d/D3DShaders.h.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/Map.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

class ZUStream;

enum EShaderKind : int32
{
  ESK_Vertex = 0,
  ESK_Pixel = 1,
};

enum ELightType : int32
{
  ELT_DepthOnly = 0,
  ELT_DOFOnly = 1,
  ELT_DOFVelocity = 2,
  ELT_AmbientEmissive = 3,
  ELT_Directional = 4,
  ELT_Point = 5,
  ELT_Spot = 6,
};

enum EShadowType : int32
{
  EST_NoShadow = 0,
  EST_DynamicShadowMap = 1,
  EST_DynamicStencilShadow = 2,
};

// Shaders are built for the PC throughout.
extern int32 gTargetPlatform;
// The text of "BaseDefines.hlsl", put in front of every file-form compile.
extern ZUString gBaseDefinesText;

// The engine object's switches the defines read. The engine object installs the reader at
// start-up; without one both are clear.
struct ZCShaderEngineSwitches
{
  int32 mUseSinglePassLighting = 0;
  int32 mUseDepthTextureShadowMap = 0;
  int32 mUseShadows = 0;
  int32 mUsePostProcessing = 0;
  int32 mUseDistortionPass = 0;
};
typedef ZCShaderEngineSwitches (*ZRShaderEngineSwitchesReader)();
void ZRSetShaderEngineSwitchesReader(ZRShaderEngineSwitchesReader inReader);
// The switches as the installed reader gives them (all clear without one).
ZCShaderEngineSwitches ZRGetShaderEngineSwitches();

template <int32 Kind>
class ZUPlatformShaderData;
class ZUPlatformLinkedShader;
class ZODerivedMaterial;
class ZOObject;

// One preprocessor define; name and value hold their terminating zero (empty for an empty text).
struct ZCShaderDefine
{
  ZCShaderDefine() = default;
  ZCShaderDefine(const char* inName, const char* inValue);

  ZUArray<char> mName;
  ZUArray<char> mValue;
};

template <int32 Kind>
class ZUShaderConstant : public ZISerializable
{
public:
  ZUShaderConstant() = default;
  ZUShaderConstant(const ZUID& inName, int32 inRegisterIndex, int32 inRegisterCount)
      : mName(inName), mRegisterIndex(inRegisterIndex), mRegisterCount(inRegisterCount)
  {
  }
  ~ZUShaderConstant() override = default;
  void Serialize(ZUStream* inStream) override;
  // Uploads mRegisterCount float4 registers from mRegisterIndex.
  void Set(const float* inFloats) const;

  ZUID mName;
  int32 mRegisterIndex = -1;
  int32 mRegisterCount = 0;
};

template <int32 Kind>
class ZUShader : public ZISerializable
{
public:
  ZUShader() = default;
  ZUShader(const ZUShader&) = delete;
  ZUShader& operator=(const ZUShader&) = delete;
  ~ZUShader() override;
  void Serialize(ZUStream* inStream) override;
  // Takes the constants this class keeps apart out of mConstants; called after every compile.
  virtual void BindNamedConstants() {}

  // Generated source; its length is the text's without the terminator. False only when
  // inStopOnError is false and the compile failed.
  bool CompileFromText(const ZUString& inSource, ZUArray<ZCShaderDefine>* inDefines, bool inStopOnError = true);
  // A template file with "BaseDefines.hlsl" in front; appends the shader kind's define to ioDefines.
  bool CompileFromFile(const ZChar* inPath, ZUArray<ZCShaderDefine>& ioDefines, bool inStopOnError = true);
  // New platform data of this kind, owned by this shader (the device shader is not made yet).
  void CreatePlatformData();

  ZUPlatformShaderData<Kind>* mPlatformData = nullptr;
  ZUArray<uint8> mShaderByteCode;
  ZUArray<ZUShaderConstant<Kind>> mConstants;

protected:
  void SerializeShader(ZUStream* inStream);
};

typedef ZUShader<ESK_Vertex> ZUVertexShader;
typedef ZUShader<ESK_Pixel> ZUPixelShader;
typedef ZUShaderConstant<ESK_Vertex> ZUVertexShaderConstant;
typedef ZUShaderConstant<ESK_Pixel> ZUPixelShaderConstant;

class ZURigidMeshVertexShader : public ZUVertexShader
{
};
class ZUSpriteParticleVertexShader : public ZUVertexShader
{
};
class ZUShaftParticleVertexShader : public ZUVertexShader
{
};
class ZUMeshParticleVertexShader : public ZUVertexShader
{
};
class ZURigidMeshPixelShader : public ZUPixelShader
{
};

class ZUTerrainMeshVertexShader : public ZUVertexShader
{
public:
  void Serialize(ZUStream* inStream) override;
  void BindNamedConstants() override;

  ZUVertexShaderConstant mBiasAndBlendFactors;
  ZUVertexShaderConstant mScaleAndLoD;
  ZUVertexShaderConstant mHeightmapSize;
};

// New, empty shaders of the class vdaType uses; the light and shadow types do not matter.
// A vdaType without a class logs and fails the assertion; null when execution goes on.
ZUVertexShader* ZRCreateVertexShader(int32 inVdaType, int32 inLightType, int32 inShadowType);
ZUPixelShader* ZRCreatePixelShader(int32 inVdaType, int32 inLightType, int32 inShadowType);
// Whether geometry of this vdaType has shader classes at all (2, the 2D animated sprite, and 8
// have none: a material cannot be bound for them).
bool ZRVdaTypeHasShaderClasses(int32 inVdaType);

// A material's shaders for one permutation. The pointers are shared with the shader table and
// never stored with the material (member flags 0x3).
#define ZCSHADERPAIR_MEMBERS(X)                                                        \
  X(Member, ZUVertexShader*, mVertexShader, ZREFL_PRIM(PtrMirror), 0x3)                 \
  X(Member, ZUPixelShader* [3], mPixelShaders, ZREFL_PRIM(PtrMirror), 0x3)              \
  X(Member, ZUPlatformLinkedShader* [3], mLinkedShaders, ZREFL_PRIM(PtrMirror), 0x3)

struct ZCShaderPair
{
  // The template files of the permutation, and new shaders from the factories in the vertex
  // slot and the two used pixel slots.
  void CreateShaders(int32 inVdaType, int32 inLightType, int32 inShadowType, ZUString& outVertexTemplate,
                     ZUString& outPixelTemplate, int32 inBlendMode);

  ZUVertexShader* mVertexShader = nullptr;
  ZUPixelShader* mPixelShaders[3] = {};
  ZUPlatformLinkedShader* mLinkedShaders[3] = {};

  ZREFL_REFLECTED_RECORD(ZCShaderPair)
};

// What the generator fills for one shader at a time.
class ZCShaderGenEnv
{
public:
  ZCShaderGenEnv();
  ~ZCShaderGenEnv() = default;

  // Empties the generated texts, sets the register starts and the kind, and loads the base
  // defines and the template text.
  void Begin(const ZChar* inTemplateFileName, int32 inIsVertexShader);
  // The permutation's define list, rebuilt.
  ZUArray<ZCShaderDefine>& BuildDefines(int32 inIsVertexShader);

  // The expression adapted from inFrom to inTo float components (missing ones filled with 0);
  // with inAllowScalar a scalar stays a scalar.
  static ZUString ConvertComponents(const ZUString& inCode, int32 inFrom, int32 inTo, bool inAllowScalar);
  // Declares a sampler for a texture parameter of the material and returns its register.
  int32 DeclareSampler(ZODerivedMaterial* inMaterial, const ZUID& inParamID, ZOObject* inTexture, bool inIsCube);
  // The complete source text: header, base defines, declarations, template, functions.
  ZUString GetShaderHeaderAndText(const ZUID& inMaterialID) const;
  // The name under which "dumpshaders" writes a shader.
  static ZUString GetDumpFileName(bool inIsVertexShader);

  ZUString mShaderText;
  ZUString mBaseDefinesText;
  ZUString mDeclarations;
  ZUString mFunctions;
  int32 mNextConstantRegister = 0;
  int32 mNextSamplerRegister = 0;
  int32 mIsVertexShader = 0;
  int32 mUseHalfPrecisionPixel = 0;
  int32 mUseHalfPrecisionVertex = 0;
  int32 mVdaType = 0;
  int32 mLightType = 0;
  int32 mShadowType = 0;
  ZUArray<ZCShaderDefine> mDefines;
  int32 mUsesWorldReflection = 0;
  int32 mBlendMode = 0;
  int32 mIsPreview = 0;

  // While a color function is written, each node output its graph reaches is made once: a long
  // text goes into a named local of the function and its users read the name, so a node shared
  // by many users (or read twice by one) costs its text once, not once per path to it.
  struct ZCNodeValue
  {
    const void* mNode;
    int32 mOutput;
    ZUString mCode;
    int32 mCount;
  };
  // Starts (or ends, with false) the node values of one color function.
  void BeginNodeValues(bool inBinds);
  // The value already made for a node output, or null.
  const ZCNodeValue* FindNodeValue(const void* inNode, int32 inOutput) const;
  // Keeps a node output's code (bound to a local when long); returns the code its users read.
  // Past kMaxNodeGraphChars of node text the graph counts as too long and "0.0" comes back.
  ZUString AddNodeValue(const void* inNode, int32 inOutput, const ZUString& inCode, int32 inCount);

  // Node texts of at most this many characters are pasted into their users.
  static constexpr int32 kLongNodeValueChars = 64;
  // The node text one color function may make.
  static constexpr int32 kMaxNodeGraphChars = 32 * 1024;

  int32 mBindsNodeValues = 0;
  int32 mNodeGraphTooLong = 0;
  int32 mNodeGraphChars = 0;
  int32 mNodeLocalCount = 0;
  ZUArray<ZCNodeValue> mNodeValues;
  ZUString mNodeLocals;
};

// The material shader compiles of the program run and the seconds spent in them.
extern int32 gShaderGenerationCount;
extern float gShaderGenerationSeconds;

// Template file name -> text; entries are never removed.
extern ZUMap<ZUString, ZUString> gShaderTemplateCache;

// The cached text of a template file in the shader-code folder (empty when the file is missing).
const ZUString& ZFGetShaderTemplateText(const ZChar* inFileName, ZUString& outText);
// Appends "IS_D3D" and "IS_3D_DRIVER_SUPPORTED".
void ZFAddPlatformDefines(ZUArray<ZCShaderDefine>& ioDefines);
// The HLSL float vector type of 1 to 4 components ("" for any other count).
const ZChar* ZFGetHLSLVectorTypeName(int32 inComponentCount);
