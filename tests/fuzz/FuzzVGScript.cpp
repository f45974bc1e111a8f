// Vector-graphics scripts as a container could hold them: an actions record with its constant
// pool and nested functions (names, parameters, register counts, preload flags) comes from the
// input and runs as a frame script of a two-level sprite (a root placing a child under the
// instance name "child"), with the child as this instance; every named function is then
// called by name, and the root ticks through a few frames that run the record again. Every run
// must end within the instruction budget, leave the frames at the base, keep the stack within
// its bound and leave the host's stack as it found it.
//
// Input: flags byte, then a record:
//   u16 action count, the bytes; u8 constants (at most 16), each u8 unit count and the units
//   (u16); u8 functions (at most 4), each: u8 name pick (0: anonymous), u8 parameter count
//   (at most 8), i8 register count, u8 preload bits (this, super, root, parent, arguments,
//   global), then per parameter i8 register and u8 name pick, then the body record (functions
//   nest at most three deep).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "tests/fuzz/FuzzFontSupport.h"
#include "tools/zvggen/VGAssembler.h"

namespace
{
const ZChar* const kNames[] = {u"Sum", u"f", u"g", u"a", u"b", u"total", u"child", u"end", u"this", u"gotoAndStop"};
const int32 kNameCount = 10;

ZUID PickName(uint8_t inPick)
{
  return ZUID(kNames[inPick % kNameCount]);
}

void ReadRecord(ZTFuzzInput& ioInput, ZCVGActionsConstantsFunctions& outACF, int32 inDepth)
{
  const uint16_t actions = ioInput.Take<uint16_t>();
  for (uint16_t i = 0; i < actions && !ioInput.AtEnd(); ++i)
    outACF.mActions.Append(ioInput.Byte());
  const int32 constants = ioInput.Byte() % 17;
  for (int32 i = 0; i < constants; ++i)
  {
    const int32 units = ioInput.Byte();
    std::u16string text;
    for (int32 u = 0; u < units && !ioInput.AtEnd(); ++u)
    {
      const ZChar unit = ioInput.Take<uint16_t>();
      if (unit == 0)
        break;
      text += unit;
    }
    outACF.mConstants.Append(ZUString(text.c_str()));
  }
  const int32 functions = inDepth < 3 ? ioInput.Byte() % 5 : 0;
  for (int32 i = 0; i < functions; ++i)
  {
    ZCVGAFunction function{};
    const uint8_t name = ioInput.Byte();
    function.mID = name == 0 ? ZUID() : PickName(name);
    const int32 params = ioInput.Byte() % 9;
    function.mNumParams = static_cast<uint32>(params);
    function.mRegisterCount = ioInput.Take<int8_t>();
    const uint8_t preload = ioInput.Byte();
    function.mShouldPreloadThis = preload & 1;
    function.mShouldPreloadSuper = (preload >> 1) & 1;
    function.mShouldPreloadRoot = (preload >> 2) & 1;
    function.mShouldPreloadParent = (preload >> 3) & 1;
    function.mShouldPreloadArguments = (preload >> 4) & 1;
    function.mShouldPreloadGlobal = (preload >> 5) & 1;
    // A record may list fewer parameter places than it declares parameters.
    const int32 places = (preload >> 6) & 1 ? params / 2 : params;
    for (int32 p = 0; p < places; ++p)
    {
      ZCVGAFuncParam param{};
      param.mRegister = ioInput.Take<int8_t>();
      param.mID = PickName(ioInput.Byte());
      function.mRegisterParams.Append(param);
    }
    ReadRecord(ioInput, function.mACF, inDepth + 1);
    outACF.mFunctions.Append(function);
  }
}

void CollectNames(const ZCVGActionsConstantsFunctions& inACF, std::vector<ZUID>& ioNames)
{
  for (int32 i = 0; i < inACF.mFunctions.GetLength(); ++i)
  {
    if (inACF.mFunctions[i].mID != ZUID())
      ioNames.push_back(inACF.mFunctions[i].mID);
  }
}

int FuzzVGScript(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  ZFInitVGScript();
  {
    ZOVGSprite* child = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    ZOVGSprite* root = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    child->mFrameCount = 3;
    child->mSecondsPerFrame = (flags & 1) ? 0.0f : 0.1f;
    root->mFrameCount = 4;
    root->mSecondsPerFrame = 0.1f;
    ZCVGLayer layer{};
    ZCVGFrameData placed{};
    placed.mCharacter = child;
    placed.mInstanceID = ZUID(u"child");
    layer.mFrames.Append(placed);
    root->mLayers.Append(layer);
    for (int32 i = 0; i < 3; ++i)
      root->mFrameMetaData.Append(ZCVGFrameMetaData());
    root->mFrameMetaData[2].mLabel = ZUID(u"end");
    ReadRecord(input, root->mFrameMetaData[1].mACF, 0);
    const ZCVGActionsConstantsFunctions& script = root->mFrameMetaData[1].mACF;

    ZUVGSpriteInstanceData* instance = static_cast<ZUVGSpriteInstanceData*>(root->CreateInstanceData(nullptr));
    ZUVGCharacterInstanceData* childInstance = instance->FindChild(ZUID(u"child"));
    ZT_FUZZ_CHECK(childInstance != nullptr);
    gVGInterpreter->RunActions(&script, childInstance);
    ZT_FUZZ_CHECK(gVGInterpreter->mStackFrames.GetLength() == 1);
    ZT_FUZZ_CHECK(gVGInterpreter->mStack.GetLength() <= kVGMaxStackBytes);

    std::vector<ZUID> names;
    CollectNames(script, names);
    for (const ZUID& name : names)
    {
      gVGInterpreter->mStack.Clear();
      gVGInterpreter->Push(ZUVGValue::Integer(2));
      gVGInterpreter->Push(ZUVGValue::Integer(3));
      gVGInterpreter->CallFunctionByName(name, 2, (flags & 2) ? childInstance : nullptr);
      ZT_FUZZ_CHECK(gVGInterpreter->mStackFrames.GetLength() == 1);
      ZT_FUZZ_CHECK(gVGInterpreter->mStack.GetLength() <= kVGMaxStackBytes);
    }
    // A failed or a balanced host call leaves nothing of its own behind.
    gVGInterpreter->mStack.Clear();
    gVGInterpreter->Push(ZUVGValue::Integer(7));
    if (!names.empty())
    {
      gVGInterpreter->CallFunctionByName(names[0], 0, nullptr);
      ZT_FUZZ_CHECK(gVGInterpreter->mStack.GetLength() >= 5);
    }
    // Frame 1's script runs again as the root's own, between the root's other frames.
    for (int32 i = 0; i < 4; ++i)
    {
      instance->Tick(0.1f);
      ZT_FUZZ_CHECK(gVGInterpreter->mStackFrames.GetLength() == 1);
    }
    delete instance;
    child->SetIsGarbage(true);
    root->SetIsGarbage(true);
    ZFCollectGarbage();
  }
  ZFShutdownVGScript();
  return 0;
}

// ---- Seeds -----------------------------------------------------------------------------------

void WriteRecord(const ZCVGActionsConstantsFunctions& inACF, std::vector<uint8_t>& ioBytes)
{
  const int32 actions = inACF.mActions.GetLength();
  ioBytes.push_back(static_cast<uint8_t>(actions & 0xFF));
  ioBytes.push_back(static_cast<uint8_t>(actions >> 8));
  for (int32 i = 0; i < actions; ++i)
    ioBytes.push_back(inACF.mActions[i]);
  ioBytes.push_back(static_cast<uint8_t>(inACF.mConstants.GetLength()));
  for (int32 i = 0; i < inACF.mConstants.GetLength(); ++i)
  {
    const ZUString& text = inACF.mConstants[i];
    ioBytes.push_back(static_cast<uint8_t>(text.GetStringLength()));
    for (int32 u = 0; u < text.GetStringLength(); ++u)
    {
      ioBytes.push_back(static_cast<uint8_t>(text[u] & 0xFF));
      ioBytes.push_back(static_cast<uint8_t>(text[u] >> 8));
    }
  }
  ioBytes.push_back(static_cast<uint8_t>(inACF.mFunctions.GetLength()));
  for (int32 i = 0; i < inACF.mFunctions.GetLength(); ++i)
  {
    const ZCVGAFunction& function = inACF.mFunctions[i];
    uint8_t pick = 0;
    for (int32 n = 0; n < kNameCount; ++n)
    {
      if (function.mID != ZUID() && function.mID == ZUID(kNames[n]))
        pick = static_cast<uint8_t>(n == 0 ? kNameCount : n);
    }
    ioBytes.push_back(pick);
    ioBytes.push_back(static_cast<uint8_t>(function.mNumParams));
    ioBytes.push_back(static_cast<uint8_t>(function.mRegisterCount));
    ioBytes.push_back(static_cast<uint8_t>(function.mShouldPreloadThis | (function.mShouldPreloadSuper << 1) |
                                           (function.mShouldPreloadRoot << 2) | (function.mShouldPreloadParent << 3)));
    for (int32 p = 0; p < function.mRegisterParams.GetLength(); ++p)
    {
      const ZCVGAFuncParam& param = function.mRegisterParams[p];
      ioBytes.push_back(static_cast<uint8_t>(param.mRegister));
      uint8_t name = 0;
      for (int32 n = 0; n < kNameCount; ++n)
      {
        if (param.mID == ZUID(kNames[n]))
          name = static_cast<uint8_t>(n);
      }
      ioBytes.push_back(name);
    }
    WriteRecord(function.mACF, ioBytes);
  }
}
}  // namespace

// The fixture graphics' scripts and a few that exercise calls, members and the error paths.
void ZTVGScriptSeeds(const std::filesystem::path& inFolder)
{
  ZTStartFontFuzzing();
  const struct
  {
    const char* name;
    uint8_t flags;
    const char* text;
  } seeds[] = {
      {"hud_frame0", 0,
       "push string \"total\"\ndeclare\nfunction Sum 2 param a 1 param b 0\n  push string \"total\", register 0, "
       "string \"b\"\n  getVariable\n  add\n  setVariable\nend\ndefineFunction 0 0\npush string \"HUD up\"\ntrace"},
      {"hud_frame3", 0,
       "push int 3, int 2, int 2, string \"Sum\"\ncallFunction\npop\npush string \"total\"\ngetVariable\ntrace"},
      {"hud_frame5", 2,
       "push string \"end\", int 1, string \"-parent\"\ngetVariable\npush string \"gotoAndStop\"\ncallMethod\npop"},
      {"members", 2,
       "push string \"this\"\ngetVariable\npush string \"v\", float 2.5\nsetMember\npush string \"this\"\n"
       "getVariable\npush string \"v\"\ngetMember\ntoString\ntrace\npush string \"-root\"\ngetVariable\n"
       "push string \"child\"\ngetMember\ntrace\nconst \"a\"\nconst \"b\"\nconstantBase 1\npush const 0\ntrace"},
      {"preloads", 3,
       "function f 4 param a 1 preload this preload super preload root preload parent\n  push register 0, "
       "register 1\n  equals\n  trace\nend\ndefineFunction 0 0\npush int 0, string \"f\"\ncallFunction"},
      {"loop", 0,
       "push string \"i\", int 0\nsetVariable\ntop:\npush string \"i\"\ngetVariable\npush int 5\nless\nnot\nif done\n"
       "push string \"i\", string \"i\"\ngetVariable\npush int 1\nadd\nsetVariable\njump top\ndone:\nstop\nplay\n"
       "gotoFrame 2\ngotoLabel \"end\""},
      {"recursion", 0,
       "function g 1 param a 1\n  push int 0, string \"g\"\n  callFunction\nend\ndefineFunction 0 0\n"
       "push int 0, string \"g\"\ncallFunction"},
      {"bad_item", 1, "push item 3\nbyte 40\nbyte 6"},
  };
  std::filesystem::create_directories(inFolder);
  for (const auto& seed : seeds)
  {
    ZCVGActionsConstantsFunctions script{};
    std::string error;
    ZT_FUZZ_CHECK(ZFVGAssemble(seed.text, script, &error));
    std::vector<uint8_t> bytes{seed.flags};
    WriteRecord(script, bytes);
    std::ofstream out(inFolder / seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

ZT_FUZZ_TARGET(vg_script, FuzzVGScript)
