// Material graphs built in code: nodes in a material, named input pins and links.
#pragma once

#include <initializer_list>
#include <string>

#include "compat/CompatText.h"
#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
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
      ZCEditNetworkNodeIO pin{};
      pin.mID = ZUID(name);
      node->mInputs.Append(pin);
    }
    mMaterial->mAllNodes.Append(node);
    return node;
  }
  // Links output inOutput of inFrom into inTo's input inName (made when missing).
  // A film-strip texture of inFrameCount frames of inFrameSize, inside the material.
  ZO2DTextureFilmStrip* FilmStrip(int32 inFrameCount, const ZCVector2& inFrameSize)
  {
    auto* strip = ZFCreateObjectOfClass<ZO2DTextureFilmStrip>(ZUID(), mMaterial);
    strip->mFrameCount = inFrameCount;
    strip->mFrameDimensions = inFrameSize;
    return strip;
  }
  static void Link(ZOMaterialNode* inTo, const char16_t* inName, ZOMaterialNode* inFrom, int32 inOutput)
  {
    ZCEditNetworkNodeIO* pin = inTo->FindInput(ZUID(inName));
    if (!pin)
    {
      ZCEditNetworkNodeIO added{};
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
  // A graph on inMain that uses every node class once at least, each input of the main node
  // fed: the material every template must compile with. Its film strip has four frames of
  // 0.5 x 0.5.
  void BuildEveryNodeGraph(ZOMaterialNodeMain* inMain)
  {
    auto param = [this](auto* inNode, const char16_t* inName) {
      inNode->mParamID = ZUID(inName);
      return inNode;
    };
    auto* tex = param(Node<ZOMaterialNode2DTextureParam>(), u"Albedo");
    auto* strip = param(Node<ZOMaterialNodeFilmStripTextureParam>(), u"Strip");
    strip->mDefaultTexture = FilmStrip(4, ZCVector2(0.5f, 0.5f));
    auto* cube = param(Node<ZOMaterialNodeCubeTextureParam>(), u"Sky");
    auto* relief = Node<ZOMaterialNode2DReliefParam>();
    relief->mParamID = ZUID(u"Relief");
    auto* scene = Node<ZOMaterialNode2DSceneTexture>();
    scene->mSceneTextureID = ZUID(u"SceneColor");
    auto* tint = param(Node<ZOMaterialNodeVectorParam>(), u"Tint");

    // diffuse: lerp( texture, cube, saturate( dot( tangent light, tangent reflection ) ) ) * particle colour
    auto* dot = Node<ZOMaterialNodeDotProduct>();
    Link(dot, u"A", Node<ZOMaterialNodeTangentLight>(), 0);
    Link(dot, u"B", Node<ZOMaterialNodeTangentReflection>(), 0);
    auto* sat = Node<ZOMaterialNodeSaturate>();
    Link(sat, u"In", dot, 0);
    auto* lerp = Node<ZOMaterialNodeLerp>();
    Link(lerp, u"A", tex, 4);
    Link(lerp, u"B", cube, 4);
    Link(lerp, u"Scalar", sat, 0);
    auto* mul = Node<ZOMaterialNodeMultiply>();
    Link(mul, u"A", lerp, 0);
    Link(mul, u"B", Node<ZOMaterialNodeParticleColor>(), 4);
    Link(inMain, u"diffuse", mul, 0);

    // specular: clamp( strip sampled at panned, rotated coordinates, tint, 1 )
    auto* pan = Node<ZOMaterialNodePan>();
    Link(pan, u"UV", Node<ZOMaterialNodeTexCoords>(), 0);
    auto* rotate = Node<ZOMaterialNodeRotate>();
    Link(rotate, u"UV", pan, 0);
    Link(rotate, u"Amount", Node<ZOMaterialNodeTime>(), 1);
    Link(strip, u"UV", rotate, 0);
    Link(strip, u"FrameIndex", Node<ZOMaterialNodeTime>(), 0);
    auto* clamp = Node<ZOMaterialNodeClamp>();
    Link(clamp, u"In", strip, 4);
    Link(clamp, u"Min", tint, 4);
    Link(clamp, u"Max", Node<ZOMaterialNodeVectorConstant1>(), 0);
    Link(inMain, u"specular", clamp, 0);

    // specular power: pow( abs( sin ), cos ) + tan + frac
    auto* sine = Node<ZOMaterialNodeSin>();
    Link(sine, u"In", Node<ZOMaterialNodePixelDepth>(), 0);
    auto* cosine = Node<ZOMaterialNodeCos>();
    Link(cosine, u"In", Node<ZOMaterialNodeDistToMainEntity>(), 0);
    auto* pow = Node<ZOMaterialNodePow>();
    Link(pow, u"Base", sine, 0);
    Link(pow, u"Exp", cosine, 0);
    auto* tangent = Node<ZOMaterialNodeTan>();
    Link(tangent, u"In", Node<ZOMaterialNodeVectorConstant>(), 2);
    auto* frac = Node<ZOMaterialNodeFrac>();
    Link(frac, u"In", tangent, 0);
    auto* add = Node<ZOMaterialNodeAdd>();
    Link(add, u"A", pow, 0);
    Link(add, u"B", frac, 0);
    Link(inMain, u"specularPower", add, 0);

    // normal: the relief's normal at its own coordinates
    Link(relief, u"UV", Node<ZOMaterialNodeSceneTexCoords>(), 0);
    Link(inMain, u"normal", relief, 1);

    // emissive: concat( swizzle( constant3 ), abs( constant2 ) ) of scene texture
    auto* swizzle = Node<ZOMaterialNodeSwizzleAndMask>();
    swizzle->mOut[0] = 2;
    swizzle->mOut[1] = 4;
    swizzle->mOut[2] = 4;
    swizzle->mOut[3] = 4;
    Link(swizzle, u"In", Node<ZOMaterialNodeVectorConstant3>(), 3);
    auto* abs = Node<ZOMaterialNodeAbs>();
    Link(abs, u"In", Node<ZOMaterialNodeVectorConstant2>(), 2);
    auto* concat = Node<ZOMaterialNodeConcatVector>();
    Link(concat, u"A", swizzle, 0);
    Link(concat, u"B", abs, 0);
    auto* emissive = Node<ZOMaterialNodeMultiply>();
    Link(emissive, u"A", concat, 0);
    Link(emissive, u"B", scene, 4);
    Link(inMain, u"emissive", emissive, 0);

    // opacity: if( one minus reverse lerp > constant4 )
    auto* reverse = Node<ZOMaterialNodeReverseLerp>();
    Link(reverse, u"A", Node<ZOMaterialNodeVectorConstant4>(), 0);
    Link(reverse, u"B", Node<ZOMaterialNodeVectorConstant4>(), 1);
    Link(reverse, u"Scalar", relief, 0);
    auto* oneMinus = Node<ZOMaterialNodeOneMinus>();
    Link(oneMinus, u"In", reverse, 0);
    auto* ifThen = Node<ZOMaterialNodeIfThen>();
    ifThen->mCondition = 1;
    Link(ifThen, u"A", oneMinus, 0);
    Link(ifThen, u"B", Node<ZOMaterialNodeVectorConstant4>(), 4);
    Link(inMain, u"opacity", ifThen, 0);

    // custom: world reflection
    Link(inMain, u"custom", Node<ZOMaterialNodeWorldReflection>(), 0);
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
