// What the GL checks of generated materials share: the rigid-mesh vertex and a fixture that
// binds the engine's types and caches the shader templates the materials generate from.
#pragma once

#include "tests/d3d/gl/GLDeviceFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Shaders.h"
#include "engine/render/VertexDeclaration.h"
#include "tests/common/FileManagerFixture.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/ReflectionTestSupport.h"

// The rigid-mesh layout: position, normal, tangent, binormal, colour, coordinates.
struct RigidMeshVertex
{
  float mPosition[3];
  float mNormal[3];
  float mTangent[3];
  float mBinormal[3];
  uint32_t mColor;
  float mUV[2];
};

inline std::u16string ReadShaderCode(const char* inName)
{
  std::ifstream file(std::string(ZT_ENGINE_FOLDER) + "/ShaderCode/" + inName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return CFUtf8ToWide(text.str().c_str());
}

// The engine draws through a test's device while this lives: the engine's device, its ready
// flag and, given a size, the screen's size are put back when it ends, also when a failed
// assertion ends the test early.
class ZTEngineOnGLDevice
{
public:
  explicit ZTEngineOnGLDevice(IDirect3DDevice9* inDevice, int32 inScreenSize = 0)
      : mSavedDevice(gD3DDevice), mSavedReady(gIsRendererReady), mSavedScreen{gScreenWidth, gScreenHeight}
  {
    gD3DDevice = inDevice;
    gIsRendererReady = true;
    if (!gCosTable)
      ZFInitTrigTables();
    // The view's viewport is a part of the screen: the test's target stands in for it.
    if (inScreenSize > 0)
    {
      gScreenWidth = inScreenSize;
      gScreenHeight = inScreenSize;
    }
  }
  ~ZTEngineOnGLDevice()
  {
    gScreenWidth = mSavedScreen[0];
    gScreenHeight = mSavedScreen[1];
    gIsRendererReady = mSavedReady;
    gD3DDevice = mSavedDevice;
  }
  ZTEngineOnGLDevice(const ZTEngineOnGLDevice&) = delete;
  ZTEngineOnGLDevice& operator=(const ZTEngineOnGLDevice&) = delete;

private:
  IDirect3DDevice9* mSavedDevice;
  bool mSavedReady;
  int32 mSavedScreen[2];
};

// Starts the ambient-and-emissive pass a donk test draws in: no blending state cached, depth
// neither tested nor written, a black ambient colour. Returns the pass's white light.
inline ZCRenderLight ZTBeginAmbientEmissivePass()
{
  ZRResetBlendCache();
  ZRSetDepthState(0, 0, 7);
  const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ZRSetPixelShaderConstants(4, ambient, 1);
  return {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive, EST_NoShadow, 0};
}

// Drops a material's built shader programs (they belong to the device a test is ending), so a
// later test's device builds its own.
inline void ZTForgetShaderPairs(ZOMaterial* inMaterial)
{
  for (ZCShaderShadowSet& shadowSet : inMaterial->mShaderShadowSets)
    for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
      for (ZCShaderPair& pair : lightSet.mShaderPairs)
        pair = ZCShaderPair();
}

// The GL device with a file manager over a temporary tree, the engine's types bound once and
// the rigid-mesh shader templates cached: what drawing a generated material needs.
class ZTMaterialGLTest : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    std::filesystem::create_directories(mTree / std::string("bin"));
    mManager = new ZUWindowsFileManager(ZTEnginePath(mTree / std::string("bin")).c_str());
    mManager->Init(u"Velmora");
    ZTInitReflectionOnce();
    for (const char* module : {"Engine", "Editor"})
    {
      const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/" + module + ".zo";
      mManager->SetContainerFileName(ZUID(CFUtf8ToWide(module).c_str(), 1),
                                     ZUString(ZTEnginePath(file).c_str()));
    }
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFLoadEngineDataTypes();
    }
    for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
      gShaderTemplateCache.Set(ZUString(CFUtf8ToWide(name).c_str()), ZUString(ReadShaderCode(name).c_str()));
  }
  void TearDown() override
  {
    if (mManager)
      ZFDestroyFileManager();
    GLDeviceTest::TearDown();
  }

  // A root material whose main node's emissive input reads one vector parameter,
  // "EmissiveColor"; the parameter node is handed back for its default.
  static ZOMaterial* MakeEmissiveMaterial(ZOMaterialNodeVectorParam*& outEmissive)
  {
    ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
    material->SetIsRoot(true);
    ZOMaterialNodeMain* main = ZFCreateObjectOfClass<ZOMaterialNodeMain>(ZUID(), material);
    outEmissive = ZFCreateObjectOfClass<ZOMaterialNodeVectorParam>(ZUID(), material);
    outEmissive->mParamID = ZUID(u"EmissiveColor");
    material->mMainNode = main;
    material->mAllNodes.Append(main);
    material->mAllNodes.Append(outEmissive);
    ZCEditNetworkNodeIO pin{};
    pin.mID = ZUID(u"emissive");
    ZCEditNetworkNodeIOConnection connection;
    connection.mConnectedToNode = outEmissive;
    connection.mConnectedToNodeIndex = 4;
    pin.mConnections.Append(connection);
    main->mInputs.Append(pin);
    return material;
  }

  // An unlit material of one emissive colour that culls no face.
  static ZOMaterial* MakeUnlitEmissiveMaterial(const ZCVector4& inColour)
  {
    ZOMaterialNodeVectorParam* emissive = nullptr;
    ZOMaterial* material = MakeEmissiveMaterial(emissive);
    emissive->mDefaultValue = inColour;
    material->mIsUnlit = 1;
    material->mCullMode = 0;
    return material;
  }

  // A shader table of the test's own, rooted until the test lets it go.
  static ZOShaderTable* MakeRootedShaderTable()
  {
    ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
    table->SetIsRoot(true);
    return table;
  }

  // The rigid mesh vertex's layout, made on the device.
  static void MakeRigidMeshDeclaration(ZUVertexDeclaration& ioDeclaration)
  {
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Normal, 0);
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Tangent, 0);
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Binormal, 0);
    ioDeclaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
    ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
    ioDeclaration.CreatePlatformData();
  }

  TempFolder mTree;
  ZUWindowsFileManager* mManager = nullptr;
};
