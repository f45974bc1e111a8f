// Sprite particle units on the bound engine types: a system, a donk without an owner, units made
// with a constant lifetime and their nodes, a fixed step of 0.25 s and the generator seeded with
// 1. ZTParticleDrawTest adds a recording device with the shared particle buffers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "tests/engine/script/StrudelFixture.h"

// Sets up a minimal simulation for sprite unit tests and clears it away afterwards. SetUp makes
// one system and one donk that the helpers share: MakeUnit ties a new unit to that system, and
// DataFor asks a unit for its data on that donk. Unit data is kept in mData and deleted in
// TearDown, while objects from Make are rooted and left to the collector. The derived draw test
// wraps the same steps in a device, which has to exist before the particle buffers and outlast
// them.
class ZTParticleUnitTest : public ZTStrudelTest
{
protected:
  void SetUp() override
  {
    ZTStrudelTest::SetUp();
    ZFSRand(1);
    mSavedDelta = gFrameDeltaTime;
    gFrameDeltaTime = 0.25f;
    mSystem = Make<ZOParticleSystem>();
    // At 0.25 s a step this is 400 steps, so a short test does not reach the end of the system.
    mSystem->mDuration = 100.0f;
    mSystem->mTimeScale = 1.0f;
    mDonk = Make<ZOParticleSystemDonk>();
    // Nothing else starts or places this donk, so its spawning flag, transform and scale are set
    // by hand.
    mDonk->mParticleSystemData.mIsSpawning = 1;
    mDonk->mObjectToWorld.SetIdentity();
    mDonk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  }
  void TearDown() override
  {
    for (ZUParticleUnitDataBase* data : mData)
      delete data;
    // The step is a global, so the saved value goes back for whatever test runs next.
    gFrameDeltaTime = mSavedDelta;
    ZTStrudelTest::TearDown();
  }

  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    // Collected when the test ends, so nothing outlives the shared vertex declarations.
    mRooted.push_back(object);
    return object;
  }

  // A unit with a constant lifetime, the given rate and nodes; initialised (which bakes).
  template <class T = ZOParticleUnit>
  T* MakeUnit(float inParticlesPerSecond, float inLifetime, std::vector<ZOParticleInitNode*> inInit = {},
              std::vector<ZOParticleUpdateNode*> inUpdate = {}, int32 inMax = 100)
  {
    T* unit = Make<T>();
    unit->mParticleSystem = mSystem;
    unit->mMaxParticleCount = inMax;
    unit->mParticlesPerSecond = inParticlesPerSecond;
    unit->mTimeToLive.mFunctionType = EUFT_Constant;
    unit->mTimeToLive.mMin = inLifetime;
    for (ZOParticleInitNode* node : inInit)
      unit->mParticleInitNodes.Append(node);
    for (ZOParticleUpdateNode* node : inUpdate)
      unit->mParticleUpdateNodes.Append(node);
    // Init has not been called yet: a test that reads data offsets or the baked block calls it
    // after its last change to the unit.
    return unit;
  }

  ZUParticleSimpleSpriteUnitData* DataFor(ZOParticleUnit* inUnit)
  {
    // The cast is unchecked, so pass only units whose CreateUnitData returns simple sprite data.
    // The fixture owns the result; a test must not delete it.
    ZUParticleSimpleSpriteUnitData* data = static_cast<ZUParticleSimpleSpriteUnitData*>(inUnit->CreateUnitData(mDonk));
    mData.push_back(data);
    return data;
  }

  // Live particles newest first.
  static std::vector<ZCSpriteParticle*> Live(ZUParticleSimpleSpriteUnitData* inData)
  {
    std::vector<ZCSpriteParticle*> out;
    // mOlder is an index, not a pointer, and a negative one ends the chain. A negative
    // mNewestIndex therefore gives an empty list.
    for (int32 i = inData->mNewestIndex; i >= 0; i = inData->GetParticle(i)->mOlder)
      out.push_back(inData->GetParticle(i));
    return out;
  }

  static ZCFloatUserFunction Constant(float inValue)
  {
    // Only mMin is filled in; mFunctionType keeps its default, and the two overloads below do the
    // same.
    ZCFloatUserFunction function;
    function.mMin = inValue;
    return function;
  }
  static ZCZCVector3UserFunction Constant(const ZCVector3& inValue)
  {
    ZCZCVector3UserFunction function;
    function.mMin = inValue;
    return function;
  }
  static ZCZCFloatColorUserFunction Constant(const ZCFloatColor& inValue)
  {
    ZCZCFloatColorUserFunction function;
    function.mMin = inValue;
    return function;
  }

  // A noisy nozzle of inStyle, radius 2 and clamp inClamp over a two-octave noise mapped to
  // [0, 1] (the noise tables are made on first use); white, 3 by 4.
  ZOPUNNoisyNozzle* MakeNozzle(int32 inStyle, float inClamp)
  {
    if (!ZCNoiseSpec::AreNoiseTablesInitted())
      ZCNoiseSpec::InitNoiseTables();
    ZOPUNNoisyNozzle* nozzle = MakeNode<ZOPUNNoisyNozzle>();
    nozzle->mNozzleStyle = inStyle;
    nozzle->mRadius = 2.0f;
    nozzle->mEmissionClampLevel = inClamp;
    nozzle->mNoiseSpec.mScale = 1.0f;
    nozzle->mNoiseSpec.mThreshLow = 0.0f;
    nozzle->mNoiseSpec.mThreshHigh = 1.0f;
    nozzle->mNoiseSpec.mAlpha = 2.0f;
    nozzle->mNoiseSpec.mBeta = 2.0f;
    nozzle->mNoiseSpec.mIterations = 2;
    nozzle->mNoiseSpec.mMatrix.SetIdentity();
    nozzle->mColorRed = nozzle->mColorGreen = nozzle->mColorBlue = nozzle->mColorAlpha = 1.0f;
    nozzle->mParticleScaleX = 3.0f;
    nozzle->mParticleScaleY = 4.0f;
    return nozzle;
  }

  template <class T>
  static T Read(const uint8* inBase, uint32 inOffset)
  {
    // Copying the bytes lets a float or an integer be read at any offset without alignment or
    // aliasing trouble. There is no bounds check, so the offset must lie inside the block.
    T value;
    std::memcpy(&value, inBase + inOffset, sizeof(T));
    return value;
  }

  float mSavedDelta = 0.0f;
  ZOParticleSystem* mSystem = nullptr;
  ZOParticleSystemDonk* mDonk = nullptr;
  std::vector<ZUParticleUnitDataBase*> mData;
};

class ZTParticleDrawTest : public ZTParticleUnitTest
{
protected:
  void SetUp() override
  {
    ZTParticleUnitTest::SetUp();
    // The back end is chosen before Direct3DCreate9, because the device is later viewed as a
    // recording device.
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(gD3D, nullptr);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = 1;
    ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, &gD3DDevice),
              D3D_OK);
    // A view of the same device, not a second reference: TearDown releases only gD3DDevice, and
    // mRecording must not be used after that.
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    ZRCreateParticleBuffers();
  }
  void TearDown() override
  {
    ZRReleaseParticleBuffers();
    // Deleted here rather than left to the base TearDown, so the unit data goes while the device
    // still exists.
    for (ZUParticleUnitDataBase* data : mData)
      delete data;
    // Without this the base TearDown would delete the same pointers a second time.
    mData.clear();
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    ZTParticleUnitTest::TearDown();
  }
  std::vector<std::string> Calls() const { return mRecording->GetRecorder().GetCallTexts(); }

  D3DRecordingDevice* mRecording = nullptr;
};
