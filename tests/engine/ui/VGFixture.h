// Vector-graphics scripts in tests: a fresh script world per test, scripts written with the
// assembler, the log captured (traces and script errors), and sprites built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "foundation/object/GarbageCollecting.h"
#include "tools/zvggen/VGAssembler.h"

class ZTVGTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_TRUE(ZOVGSprite::sClass);
    ZFInitVGScript();
    mLog = new ZTestLogCapture;
  }

  void TearDown() override
  {
    for (ZUVGCharacterInstanceData* instance : mInstances)
      delete instance;
    mInstances.clear();
    ZFShutdownVGScript();
    delete mLog;
    mLog = nullptr;
    for (ZCVGActionsConstantsFunctions* script : mScripts)
      delete script;
    mScripts.clear();
    ZTEngineTypesTest::TearDown();
  }

  // The script of the text (kept until the test ends); the test fails on an assembler error.
  ZCVGActionsConstantsFunctions* Script(const std::string& inText)
  {
    ZCVGActionsConstantsFunctions* script = new ZCVGActionsConstantsFunctions;
    mScripts.push_back(script);
    std::string error;
    EXPECT_TRUE(ZFVGAssemble(inText, *script, &error)) << error;
    return script;
  }

  // Assembles and runs the text in the base frame as inThis.
  void Run(const std::string& inText, ZUVGCharacterInstanceData* inThis = nullptr)
  {
    gVGInterpreter->RunActions(Script(inText), inThis);
  }

  // Log lines that start with the prefix, the prefix taken off.
  std::vector<std::u16string> LinesOf(const std::u16string& inPrefix) const
  {
    std::vector<std::u16string> result;
    for (const std::u16string& line : mLog->Lines())
    {
      if (line.compare(0, inPrefix.size(), inPrefix) == 0)
        result.push_back(line.substr(inPrefix.size()));
    }
    return result;
  }
  std::vector<std::u16string> Traces() const { return LinesOf(u"VGTrace: "); }
  std::vector<std::u16string> Errors() const { return LinesOf(u"VGScript error: "); }

  std::vector<uint8> StackBytes() const
  {
    const ZUArray<uint8>& stack = gVGInterpreter->mStack;
    return std::vector<uint8>(stack.GetBasePtr(), stack.GetBasePtr() + stack.GetLength());
  }

  ZOVGSprite* MakeSprite(int32 inFrameCount, float inSecondsPerFrame)
  {
    ZOVGSprite* sprite =
        static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    sprite->SetIsRoot(true);
    sprite->mFrameCount = inFrameCount;
    sprite->mSecondsPerFrame = inSecondsPerFrame;
    return sprite;
  }

  // Frame inFrame's script and label (metadata grows to reach it).
  void SetFrameScript(ZOVGSprite* ioSprite, int32 inFrame, const std::string& inText, const ZChar* inLabel = nullptr)
  {
    while (ioSprite->mFrameMetaData.GetLength() <= inFrame)
      ioSprite->mFrameMetaData.Append(ZCVGFrameMetaData());
    std::string error;
    EXPECT_TRUE(ZFVGAssemble(inText, ioSprite->mFrameMetaData[inFrame].mACF, &error)) << error;
    if (inLabel)
      ioSprite->mFrameMetaData[inFrame].mLabel = ZUID(inLabel);
  }

  // A layer placing the characters in order (null: empty), each under inName.
  void AddLayer(ZOVGSprite* ioSprite, std::vector<ZOVGCharacter*> inFrames, const ZChar* inName = u"child")
  {
    ZCVGLayer layer{};
    layer.mDepth = ioSprite->mLayers.GetLength() + 1;
    for (ZOVGCharacter* character : inFrames)
    {
      ZCVGFrameData data{};
      data.mCharacter = character;
      data.mInstanceID = ZUID(inName);
      layer.mFrames.Append(data);
    }
    ioSprite->mLayers.Append(layer);
  }

  ZUVGSpriteInstanceData* Instance(ZOVGSprite* inSprite)
  {
    ZUVGSpriteInstanceData* instance = static_cast<ZUVGSpriteInstanceData*>(inSprite->CreateInstanceData(nullptr));
    mInstances.push_back(instance);
    return instance;
  }

  ZTestLogCapture* mLog = nullptr;
  std::vector<ZCVGActionsConstantsFunctions*> mScripts;
  std::vector<ZUVGCharacterInstanceData*> mInstances;
};
