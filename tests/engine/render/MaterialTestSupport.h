// Material graphs built in code: nodes in a material, named input pins and links.
#pragma once

#include <initializer_list>
#include <string>

#include "compat/CompatText.h"
#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Shaders.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/EngineTypesFixture.h"

class ZTMaterialTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mMaterial = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
    mMaterial->SetIsRoot(true);
    mEnv.mLightType = 3;
    mEnv.mNextConstantRegister = 7;
    mEnv.mNextSamplerRegister = 1;
  }
  void TearDown() override
  {
    mMaterial->SetIsRoot(false);
    ZFCollectGarbage();
    ZTEngineTypesTest::TearDown();
  }

  // A node in the material with the named input pins.
  template <class T>
  T* Node(std::initializer_list<const char16_t*> inInputs = {})
  {
    T* node = ZFCreateObjectOfClass<T>(ZUID(), mMaterial);
    for (const char16_t* name : inInputs)
    {
      ZCEditNetworkNodeIO pin;
      pin.mID = ZUID(name);
      node->mInputs.Append(pin);
    }
    mMaterial->mAllNodes.Append(node);
    return node;
  }
  // Links output inOutput of inFrom into inTo's input inName (made when missing).
  static void Link(ZOMaterialNode* inTo, const char16_t* inName, ZOMaterialNode* inFrom, int32 inOutput)
  {
    ZCEditNetworkNodeIO* pin = inTo->FindInput(ZUID(inName));
    if (!pin)
    {
      ZCEditNetworkNodeIO added;
      added.mID = ZUID(inName);
      inTo->mInputs.Append(added);
      pin = &inTo->mInputs[inTo->mInputs.GetLength() - 1];
    }
    ZCEditNetworkNodeIOConnection connection;
    connection.mConnectedToNode = inFrom;
    connection.mConnectedToNodeIndex = inOutput;
    pin->mConnections.Append(connection);
  }
  // A stand-in operand of inCount components whose code is inText (a vector parameter's whole
  // value would declare; a constant is plain text).
  ZOMaterialNode* Operand(int32 inCount, float inValue = 1.0f)
  {
    switch (inCount)
    {
      case 1:
      {
        auto* node = Node<ZOMaterialNodeVectorConstant1>();
        node->mValue = inValue;
        return node;
      }
      case 2:
        return Node<ZOMaterialNodeTexCoords>();
      case 3:
        return Node<ZOMaterialNodeTangentView>();
      default:
      {
        auto* node = Node<ZOMaterialNodeVectorConstant4>();
        node->mValue = ZCVector4(inValue, inValue, inValue, inValue);
        return node;
      }
    }
  }
  // The code of inNode's output and its count.
  std::string Code(ZOMaterialNode* inNode, int32 inOutput, int32* outCount)
  {
    return CFWideToUtf8(inNode->GetCode(inOutput, outCount, mMaterial, &mEnv).GetCString());
  }
  static std::string Utf8(const ZUString& inText) { return CFWideToUtf8(inText.GetCString()); }

  ZOMaterial* mMaterial = nullptr;
  ZCShaderGenEnv mEnv;
};

// Small templates that compile quickly, for tests that only need some shader in each slot.
struct ZTStubShaderTemplates
{
  ZTStubShaderTemplates()
  {
    Set(u"BaseDefines.hlsl",
        u"#define DeclarePixelGlobal( type, name, reg ) type name : register( reg );\n"
        u"struct ZUColorCalculationParams { float4 mUVs; };\n"
        u"float4 gSelectionColorAndDistToMainEntity : register( c5 );\n");
    for (const char16_t* name : kVertexTemplates)
      Set(name, u"float4 main( float4 p : POSITION ) : POSITION { return p; }\n");
    for (const char16_t* name : kPixelTemplates)
      Set(name, u"float4 main() : COLOR0 { return 1.0; }\n");
  }
  ~ZTStubShaderTemplates()
  {
    Set(u"BaseDefines.hlsl", u"");
    for (const char16_t* name : kVertexTemplates)
      Set(name, u"");
    for (const char16_t* name : kPixelTemplates)
      Set(name, u"");
  }
  static constexpr const char16_t* kVertexTemplates[] = {u"RigidMeshVertexShader.hlsl", u"SpriteParticleVertexShader.hlsl",
                                                         u"ShaftParticleVertexShader.hlsl"};
  static constexpr const char16_t* kPixelTemplates[] = {u"RigidMeshPixelShader.hlsl", u"SpriteParticlePixelShader.hlsl",
                                                        u"ShaftParticlePixelShader.hlsl"};
  static void Set(const char16_t* inName, const char16_t* inText)
  {
    gShaderTemplateCache.Set(ZUString(inName), ZUString(inText));
  }
};
