// The vector-graphics script runtime: a loop of 1,000 instructions (goal: at least 20 million
// instructions a second), a script function called by name from the host, and the tick of 200
// sprite instances (a root placing 200 ten-frame sprites).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine/world/WorldBench.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "tools/zvggen/VGAssembler.h"

namespace vg_bench
{
// Turns a text listing into a runnable script by value. A listing the assembler rejects ends the
// process, so no benchmark can time an empty or half-built script.
ZCVGActionsConstantsFunctions Assemble(const std::string& inText)
{
  ZCVGActionsConstantsFunctions script{};
  std::string error;
  if (!ZFVGAssemble(inText, script, &error))
    std::abort();
  return script;
}

// 8 instructions a pass, 100 passes: i counts down from 100.
const char* const kLoop = R"(
push string "i", int 100
setVariable
top:
push string "i", string "i"
getVariable
push int -1
add
setVariable
push string "i"
getVariable
if top
)";

void BM_VGInterpret(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZFInitVGScript();
  // In the loop's doubled push of "i", getVariable takes the upper name and setVariable later
  // takes the lower one with the sum. Each pass pops all it pushes, so repeated runs don't pile up
  // values on the shared stack.
  const ZCVGActionsConstantsFunctions script = Assemble(kLoop);
  for (auto _ : ioState)
  {
    gVGInterpreter->RunActions(&script, nullptr);
    benchmark::DoNotOptimize(gVGInterpreter->mStack.GetLength());
  }
  // Items: the instructions run, as the interpreter counts them (802 a run).
  const int32 instructions = gVGInterpreter->GetInstructionsRun();
  // One run's count stands for all of them, because the script sets i back to 100 first: 2 setup
  // instructions + 100 passes * 8 = 802.
  ioState.counters["instructions/run"] = double(instructions);
  ioState.SetItemsProcessed(ioState.iterations() * instructions);
  ZFShutdownVGScript();
}
BENCHMARK(BM_VGInterpret);

void BM_CallFunctionByName(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZFInitVGScript();
  const ZCVGActionsConstantsFunctions script =
      Assemble("function Sum 2 param a 1 param b 0\n  push string \"total\", register 0, string \"b\"\n"
               "  getVariable\n  add\n  setVariable\nend\ndefineFunction 0 0");
  // Run once, untimed: executing defineFunction is what makes Sum callable by name in the loop.
  gVGInterpreter->RunActions(&script, nullptr);
  const ZUID name(u"Sum");
  for (auto _ : ioState)
  {
    // Pushed anew for each call; the two values must match the argument count of 2 passed below.
    gVGInterpreter->Push(ZUVGValue::Integer(3));
    gVGInterpreter->Push(ZUVGValue::Integer(2));
    gVGInterpreter->CallFunctionByName(name, 2, nullptr);
  }
  ioState.counters["instructions/call"] = double(gVGInterpreter->GetInstructionsRun());
  ioState.SetItemsProcessed(ioState.iterations());
  ZFShutdownVGScript();
}
BENCHMARK(BM_CallFunctionByName);

void BM_VGSpriteTick(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZFInitVGScript();
  ZOVGSprite* child = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOVGSprite* root = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  child->SetIsRoot(true);
  root->SetIsRoot(true);
  child->mFrameCount = 10;
  // Equal to the tick's time step, so a tick is worth exactly one frame.
  child->mSecondsPerFrame = 1.0f / 30.0f;
  root->mFrameCount = 1;
  root->mSecondsPerFrame = 1.0f / 30.0f;
  for (int32 i = 0; i < 200; ++i)
  {
    // One single-frame layer per placement. All 200 share the same child sprite, while the frame
    // position is held by each placement's own instance data.
    ZCVGLayer layer{};
    ZCVGFrameData placed{};
    placed.mCharacter = child;
    layer.mFrames.Append(placed);
    root->mLayers.Append(layer);
  }
  ZUVGCharacterInstanceData* instance = root->CreateInstanceData(nullptr);
  for (auto _ : ioState)
    instance->Tick(1.0f / 30.0f);
  // Each tick steps every child one of its ten frames.
  const int32 expected = static_cast<int32>(ioState.iterations() % 10);
  // The frame wraps at ten: after 1,234 iterations a child should stand on frame 4.
  int64_t onFrame = 0;
  // The cast relies on the root placing nothing but sprites; an entry without a child counts as 0.
  for (const ZCVGDisplayListEntry& entry : static_cast<ZUVGSpriteInstanceData*>(instance)->mDisplayList)
    onFrame += entry.mChild && static_cast<ZUVGSpriteInstanceData*>(entry.mChild)->mCurrentFrame == expected ? 1 : 0;
  ioState.counters["children_on_frame"] = double(onFrame);
  // The instance tree belongs to this function and goes before the script runtime is shut down.
  delete instance;
  ZFShutdownVGScript();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_VGSpriteTick)->Unit(benchmark::kMicrosecond);
}  // namespace vg_bench
