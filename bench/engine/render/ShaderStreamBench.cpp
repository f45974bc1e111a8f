// The shader table's share of a load and a save: 100 shaders (1 KB of byte code and six
// constants each) written to a stream and read back.
#include "engine/render/Shaders.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"
#include "tests/common/ShaderStreamTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The name table, started once unless an earlier benchmark's object model already keeps its names
// there: starting it again would leave that model's names pointing past the table's end.
void StartNames()
{
  static bool sStarted = false;
  if (sStarted || ZOObject::sClass)
    return;
  sStarted = true;
  ZFInitCRCTable();
  ZFInitIDTable();
}

void BM_ShaderStreamWriteRead100(benchmark::State& ioState)
{
  StartNames();
  std::vector<ZUVertexShader> shaders(100);
  const ZChar* names[] = {u"gWorldViewProj", u"gTint", u"gLightPosition", u"gLightColor", u"gEye", u"gTime_2"};
  for (ZUVertexShader& shader : shaders)
  {
    shader.mShaderByteCode.InsertZeroed(0, 1024);
    for (int32 i = 0; i < 6; ++i)
      shader.mConstants.Append(ZUVertexShaderConstant(ZUID(names[i], 1), i * 4, 4));
  }
  std::vector<ZUVertexShader> read(100);
  int64_t constantsRead = 0;
  for (auto _ : ioState)
  {
    ZTShaderStream out(ZUStream::EM_Output);
    for (ZUVertexShader& shader : shaders)
      shader.Serialize(&out);
    ZTShaderStream in(ZUStream::EM_Input, out.mBytes, &out.Names());
    for (ZUVertexShader& shader : read)
      shader.Serialize(&in);
    benchmark::DoNotOptimize(read.back().mConstants.GetLength());
    constantsRead += read.back().mConstants.GetLength();
  }
  ioState.counters["constants_read"] = double(constantsRead);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ShaderStreamWriteRead100)->Unit(benchmark::kMicrosecond);
}  // namespace
