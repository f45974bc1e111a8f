// A world with a recording device for the frame passes: test donks whose Draw records what it
// was given, the seams reporting into the device's call log, the engine switches the test sets,
// and a reader that turns the log into the few events the passes are about.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DShaders.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/PostEffects.h"
#include "engine/render/Shaders.h"
#include "engine/world/LightEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/WorldFixture.h"

// Records every draw into the device's call log as
// "Draw(donk, view, light type, shadow type, pick id, pass kind)": donk is the test's number for
// it, view 0 the test's camera view and 1 any other (a light view). In a pick pass it paints its
// identifier into render target 0 over its own 4 x 4 square at (8 x number, 8).
#define ZTRECORDINGDONK_MEMBERS(X)
class ZTRecordingDonk : public ZOVisibleDonk
{
public:
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZREFL_REFLECTED_CLASS(ZTRecordingDonk)
};

class ZTFramePassTest : public ZTWorldTest
{
public:
  static ZTFramePassTest* sCurrent;
  D3DRecordingDevice* mRecording = nullptr;

  void SetUp() override;
  void TearDown() override;

  // A test donk of its own entity at inLocation with the material flags, in draw layer inLayer.
  ZTRecordingDonk* AddDonk(int32 inNumber, uint32 inFlags, int32 inLayer, const ZCVector3& inLocation);
  ZOPointLightDonk* AddPointLight(const ZCVector3& inLocation, float inRadius, float inBrightness);
  ZODirectionalLightDonk* AddSun(float inBrightness);
  ZOLightDonk* AddPlainLight(float inBrightness);

  // The device log as pass events: draws, "Clear(flags)", "Depth(test, write)" (failing the test
  // when a compare other than less-or-equal is set), "Scissor(on)", "Bias(bias, slope)",
  // "ColorMask(m)", "DrawPrimitiveUP", the seams by name (SetTexture only with inWithTextures)
  // and the engine hooks ("hook:...").
  std::vector<std::string> Events(bool inWithTextures = false) const;
  void ClearCalls() { mRecording->GetRecorder().ClearCalls(); }
  const float* VertexRegister(int32 inIndex) const { return mRecording->GetVertexConstants() + 4 * inIndex; }
  const float* PixelRegister(int32 inIndex) const { return mRecording->GetPixelConstants() + 4 * inIndex; }

  static ZCShaderEngineSwitches sSwitches;
  ZUCameraView mView;
  std::map<const ZOVisibleDonk*, int32> mNumbers;
  // Named stand-ins for the engine textures, so the seams' calls show which one they bind.
  std::map<const ZOObject*, std::string> mTextureNames;
  std::vector<std::string> mFatals;
  // The near and far planes of the view at each lit draw (light type above 3).
  std::vector<std::pair<float, float>> mLitDrawPlanes;
  // The view's rectangle at each velocity draw (light type 2).
  std::vector<ZCRect> mVelocityRects;

private:
  static void RecordSeam(const ZCFrameSeamCall& inCall);
  static ZCShaderEngineSwitches ReadSwitches() { return sSwitches; }
  static void CollectFatal(const ZChar* inText);
  int32 mSavedLitAlpha = 0;
  int32 mSavedEditor = 0;
  int32 mSavedMSAA = 0;
  float mSavedBias = 0.0f;
  float mSavedSlope = 0.0f;
  ZCFrameEngineHooks mSavedEngineHooks = {};
  ZCEngineTextures mSavedTextures = {};
};
