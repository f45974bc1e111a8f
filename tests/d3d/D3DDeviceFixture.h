// A recording device installed as the back end's device, with fatal errors (failure reports
// and assertions) collected instead of stopping the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "foundation/platform/PlatformFunctions.h"

// Installs a recording device as gD3D and gD3DDevice: a windowed 320 x 240 back buffer (of
// inBackBufferFormat) with a D24S8 depth buffer, made with inBehaviorFlags.
inline void D3DCreateRecordingTestDevice(DWORD inBehaviorFlags, D3DFORMAT inBackBufferFormat = D3DFMT_UNKNOWN)
{
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(gD3D, nullptr);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 320;
  parameters.BackBufferHeight = 240;
  parameters.BackBufferFormat = inBackBufferFormat;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = 1;
  parameters.EnableAutoDepthStencil = 1;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, inBehaviorFlags, &parameters, &gD3DDevice),
            D3D_OK);
}

class D3DDeviceFixture : public ::testing::Test
{
protected:
  static std::vector<std::string>& Fatals()
  {
    static std::vector<std::string> sFatals;
    return sFatals;
  }

  void SetUp() override
  {
    Fatals().clear();
    ZFSetFatalErrorHook(&CollectFatal);
    ASSERT_NO_FATAL_FAILURE(
        D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    mRecording->GetRecorder().ClearCalls();
  }

  void TearDown() override
  {
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    ZFSetFatalErrorHook(nullptr);
  }

  std::vector<std::string> Calls() const { return mRecording->GetRecorder().GetCallTexts(); }
  void ClearCalls() { mRecording->GetRecorder().ClearCalls(); }
  void Inject(const char* inName, HRESULT inResult, uint32_t inNth = 1)
  {
    mRecording->GetRecorder().InjectResult(inName, inNth, inResult);
  }

  D3DRecordingDevice* mRecording = nullptr;

private:
  static void CollectFatal(const ZChar* inText)
  {
    char utf8[8192];
    CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
    Fatals().push_back(utf8);
  }
};

// The failure report's text for a call, without its line.
inline std::string D3DFailurePrefix(const std::string& inCallText, const std::string& inFile)
{
  return "Failure: " + inCallText + " \n" + inFile + "(";
}
inline std::string D3DFailureSuffix(const std::string& inResultName)
{
  return ") \nD3D Error: " + inResultName + "\n";
}
