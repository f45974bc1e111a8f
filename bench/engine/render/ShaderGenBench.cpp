// Material shader generation for a 30-node graph: the text of one permutation (goal at most
// 100 us), and CompileShaders of one permutation with its vertex shader and both pixel
// variants (goal at most 6 ms, three times one compile).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/common/ObjectModelBench.h"
#include "d3d/D3DShaders.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Shaders.h"

namespace
{
// Times shader generation on one synthetic material. Whichever benchmark runs first builds the
// graph and fills the shader template cache before its timed loop, and the other reuses both
// through sMaterial. One benchmark then stops at the generated text, while the other goes on to
// compiled shaders and frees them in every pass.
ZOMaterial* sMaterial = nullptr;

// Needs sMaterial to be set, since the node is created in it and listed in its mAllNodes. Pins are
// appended in the order of inInputs, so a name's position there is the index Link takes: for {"A",
// "B"}, B is input 1.
template <class T>
T* AddNode(std::initializer_list<const char16_t*> inInputs = {})
{
  T* node = ZFCreateObjectOfClass<T>(ZUID(), sMaterial);
  for (const char16_t* name : inInputs)
  {
    ZCEditNetworkNodeIO pin;
    pin.mID = ZUID(name);
    node->mInputs.Append(pin);
  }
  sMaterial->mAllNodes.Append(node);
  return node;
}

// The connection is stored on the receiving node only. inInput must be a pin AddNode already made,
// as nothing is appended here.
void Link(ZOMaterialNode* inTo, int32 inInput, ZOMaterialNode* inFrom, int32 inOutput)
{
  ZCEditNetworkNodeIOConnection connection;
  connection.mConnectedToNode = inFrom;
  connection.mConnectedToNodeIndex = inOutput;
  inTo->mInputs[inInput].mConnections.Append(connection);
}

// Main, then 29 nodes: four parameters and a texture feed sums, products and lerps.
void BuildMaterial()
{
  ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor"});
  ZFLoadEngineDataTypes();
  for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
  {
    std::ifstream file(std::string(ZB_ENGINE_FOLDER).append("/ShaderCode/").append(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Keyed by the bare file name, the same form BM_GenerateText hands to Begin.
    gShaderTemplateCache.Set(ZUString(ZBWide(name).c_str()), ZUString(ZBWide(text.str()).c_str()));
  }
  sMaterial = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
  sMaterial->SetIsRoot(true);
  auto* main = AddNode<ZOMaterialNodeMain>({u"diffuse", u"specular", u"emissive", u"opacity"});
  sMaterial->mMainNode = main;
  // The newest node of each chain, starting as its parameter; each operator replaces the entry, so
  // chains grow from their ends.
  ZOMaterialNode* last[4] = {};
  const char16_t* const params[4] = {u"Tint", u"Glow", u"Shine", u"Fade"};
  for (int32 i = 0; i < 4; ++i)
  {
    auto* param = AddNode<ZOMaterialNodeVectorParam>();
    param->mParamID = ZUID(params[i]);
    last[i] = param;
  }
  auto* texture = AddNode<ZOMaterialNode2DTextureParam>({u"UV"});
  texture->mParamID = ZUID(u"Albedo");
  Link(texture, 0, AddNode<ZOMaterialNodeTexCoords>(), 0);
  // 23 operator nodes in four chains.
  for (int32 i = 0; i < 23; ++i)
  {
    // With main, four parameters, the texture and its coordinates making 7 nodes, 23 operators
    // bring the graph to 30. Chains 0 to 2 get six each and chain 3 gets five.
    const int32 chain = i % 4;
    ZOMaterialNode* node = nullptr;
    switch (i % 3)
    {
      case 0:
        node = AddNode<ZOMaterialNodeAdd>({u"A", u"B"});
        break;
      case 1:
        node = AddNode<ZOMaterialNodeMultiply>({u"A", u"B"});
        break;
      default:
        node = AddNode<ZOMaterialNodeSaturate>({u"In", u"B"});
        break;
    }
    Link(node, 0, last[chain], 4);
    // i and i % 4 have the same parity, so chains 1 and 3 always take the texture here, while 0
    // and 2 take the next chain's newest node. At i = 4, a multiply joins chain 0's add from i = 0
    // with chain 1's multiply from i = 1.
    Link(node, 1, i % 2 ? static_cast<ZOMaterialNode*>(texture) : last[(chain + 1) % 4], 4);
    last[chain] = node;
  }
  for (int32 i = 0; i < 4; ++i)
    Link(main, i, last[i], 0);
}

void BM_GenerateText(benchmark::State& ioState)
{
  if (!sMaterial)
    BuildMaterial();
  int64_t chars = 0;
  for (auto _ : ioState)
  {
    ZCShaderGenEnv env;
    env.mLightType = 4;
    env.Begin(u"RigidMeshPixelShader.hlsl", 0);
    // Main has no pins for specularPower, normal and custom, so the loop covers inputs without a
    // link as well as linked ones.
    for (const char16_t* input : {u"diffuse", u"specular", u"specularPower", u"normal", u"emissive", u"opacity",
                                  u"custom"})
      sMaterial->WriteColorFunction(ZUID(input), 3, u"CalcColor", u"0.0", env);
    const ZUString text = env.GetShaderHeaderAndText(sMaterial->mID);
    chars += text.GetStringLength();
    benchmark::DoNotOptimize(text);
  }
  ioState.counters["chars/text"] = double(chars) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GenerateText);

void BM_CompileShaders(benchmark::State& ioState)
{
  if (!sMaterial)
    BuildMaterial();
  int64_t codeBytes = 0;
  for (auto _ : ioState)
  {
    ZCShaderPair pair;
    sMaterial->CompileShaders(0, 4, 0, pair);
    codeBytes += pair.mVertexShader ? pair.mVertexShader->mShaderByteCode.GetLength() : 0;
    for (ZUPixelShader* shader : {pair.mPixelShaders[0], pair.mPixelShaders[1]})
      codeBytes += shader ? shader->mShaderByteCode.GetLength() : 0;
    // The pair belongs to this loop, so each pass must free it or the shaders would pile up. The
    // deletes are inside the timed part, and a null entry is harmless to delete.
    delete pair.mVertexShader;
    delete pair.mPixelShaders[0];
    delete pair.mPixelShaders[1];
    delete pair.mLinkedShaders[0];
  }
  ioState.counters["code_bytes/compile"] = double(codeBytes) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CompileShaders)->Unit(benchmark::kMillisecond);
}  // namespace
