// The no-device forms of the device calls (see D3D.h).
#include "d3d/D3D.h"
#include "d3d/OptionalDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "compat/CompatSystem.h"
#include "compat/CompatText.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "d3d/D3DShaders.h"
#include "engine/particles/Particles.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/RenderView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/Textures.h"
#include "foundation/io/IniCache.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/core/Clock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"

bool gIsRendererReady = false;
IDirect3D9* gD3D = nullptr;
IDirect3DDevice9* gD3DDevice = nullptr;
IDirect3DSurface9* gBackBuffer = nullptr;
IDirect3DSurface9* gBackBufferDepthSurface = nullptr;
IDirect3DSurface9* gMSAARenderTarget = nullptr;
IDirect3DSurface9* gMSAADepthBuffer = nullptr;
ZUArray<ZCDisplayResolution> gDisplayResolutions;
bool gIsScreenShotRequested = false;
int32 gMovieFrameCounter = -1;
const D3DMULTISAMPLE_TYPE zSamplingType[5] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                              D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
                                              D3DMULTISAMPLE_16_SAMPLES};

namespace
{
struct ZCD3DResultName
{
  HRESULT mResult;
  const ZChar* mName;
};

#define ZR_RESULT_NAME(inName) \
  {                            \
    inName, u## #inName        \
  }
constexpr ZCD3DResultName kResultNames[] = {
    ZR_RESULT_NAME(D3D_OK),
    ZR_RESULT_NAME(D3DERR_WRONGTEXTUREFORMAT),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDCOLOROPERATION),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDCOLORARG),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDALPHAOPERATION),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDALPHAARG),
    ZR_RESULT_NAME(D3DERR_TOOMANYOPERATIONS),
    ZR_RESULT_NAME(D3DERR_CONFLICTINGTEXTUREFILTER),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDFACTORVALUE),
    ZR_RESULT_NAME(D3DERR_CONFLICTINGRENDERSTATE),
    ZR_RESULT_NAME(D3DERR_UNSUPPORTEDTEXTUREFILTER),
    ZR_RESULT_NAME(D3DERR_CONFLICTINGTEXTUREPALETTE),
    ZR_RESULT_NAME(D3DERR_DRIVERINTERNALERROR),
    ZR_RESULT_NAME(D3DERR_NOTFOUND),
    ZR_RESULT_NAME(D3DERR_MOREDATA),
    ZR_RESULT_NAME(D3DERR_DEVICELOST),
    ZR_RESULT_NAME(D3DERR_DEVICENOTRESET),
    ZR_RESULT_NAME(D3DERR_NOTAVAILABLE),
    ZR_RESULT_NAME(D3DERR_INVALIDDEVICE),
    ZR_RESULT_NAME(D3DERR_INVALIDCALL),
    ZR_RESULT_NAME(D3DERR_DRIVERINVALIDCALL),
    ZR_RESULT_NAME(D3DERR_OUTOFVIDEOMEMORY),
    ZR_RESULT_NAME(D3DXERR_INVALIDDATA),
    ZR_RESULT_NAME(E_OUTOFMEMORY),
};
#undef ZR_RESULT_NAME

// 8-bit text to wide, cut to the buffer.
void WidenCut(const char* inSrc, ZChar* outDest, int32 inDestLen)
{
  char cut[1024];
  const int32 limit =
      inDestLen < static_cast<int32>(sizeof(cut)) ? inDestLen : static_cast<int32>(sizeof(cut));
  int32 length = 0;
  for (; inSrc && length < limit - 1 && inSrc[length]; ++length)
    cut[length] = inSrc[length];
  cut[length] = 0;
  ZFNarrowToWide(cut, outDest, inDestLen);
}
}  // namespace

const ZChar* ZRGetD3DResultName(HRESULT inResult)
{
  for (const ZCD3DResultName& entry : kResultNames)
  {
    if (entry.mResult == inResult)
      return entry.mName;
  }
  return u"UNKNOWN!";
}

void ZRReportD3DFailure(const char* inCallText, HRESULT inResult, const char* inFile, int32 inLine)
{
  ZChar callText[1024];
  ZChar file[256];
  WidenCut(inCallText, callText, 1024);
  WidenCut(inFile, file, 256);
  ZFFatalError(u"Failure: %ls \n%ls(%i) \nD3D Error: %ls\n", callText, file, inLine,
               ZRGetD3DResultName(inResult));
}

double (*gStartupScreenClock)() = &ZFGetTime;
void (*gStartupScreenSleep)(int32 inMilliseconds) = &ZFSleep;

namespace
{
// One start-up frame: picture inIndex fitted into the back buffer, black around it. A picture
// that failed to load (or has no device texture) leaves the frame black.
void DrawStartupFrame(ZOObject* const* inTextures, int32 inIndex)
{
  ZRBeginScene();
  gD3DDevice->SetRenderTarget(0, gBackBuffer);
  ZRBindShaders(gUITextureVertexDeclaration, gUITextureVertexShader, gUITexturePixelShader);
  ZOTexture* texture = inTextures ? static_cast<ZOTexture*>(inTextures[inIndex]) : nullptr;
  IDirect3DBaseTexture9* deviceTexture =
      texture && texture->mPlatformTextureData ? texture->mPlatformTextureData->GetDeviceTexture() : nullptr;
  gD3DDevice->SetTexture(0, deviceTexture);
  ZRClear(1, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, static_cast<float>(gScreenWidth), static_cast<float>(gScreenHeight)));
  // The fitted quad winds clockwise on screen, which the device's start-up cull mode drops.
  ZRSetCullMode(0);
  // The user-interface vertex shader reads the colour multiplier; the pixel copy stays for
  // shaders that read it there.
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  ZRSetPixelShaderConstants(46, white, 1);
  ZRSetVertexShaderConstants(46, white, 1);
  if (deviceTexture && gScreenHeight > 0)
    ZRDrawFittedQuad(1280, 720, 1.7777778f, static_cast<float>(gScreenWidth) / static_cast<float>(gScreenHeight));
  ZREndScene();
  ZRPresent(nullptr);
}
}  // namespace

// Without a device the pictures cannot be shown; the class binding the caller waits for goes
// on regardless, so the start-up is not held up for them.
void ZRShowStartupScreens(ZOObject* const* inTextures, int32 inFirstIndex, int32 inCount, float inSecondsPerImage,
                          bool (*inShouldStop)())
{
  if (!gD3DDevice || inCount <= 0)
    return;
  gD3DDevice->SetDepthStencilSurface(nullptr);
  ZOObject* const* pictures = inTextures ? inTextures + inFirstIndex : nullptr;
  if (inSecondsPerImage <= 0.0f)
  {
    for (int32 i = 0; i < inCount; ++i)
    {
      DrawStartupFrame(pictures, i);
      if (inShouldStop && inShouldStop())
        break;
    }
  }
  else
  {
    const double start = gStartupScreenClock();
    const double end = start + static_cast<double>(inCount) * inSecondsPerImage;
    while (gStartupScreenClock() < end)
    {
      // A late frame can read the clock past the end: the last picture stays.
      const int32 elapsed = static_cast<int32>((gStartupScreenClock() - start) / inSecondsPerImage);
      DrawStartupFrame(pictures, elapsed < inCount - 1 ? elapsed : inCount - 1);
      if (inShouldStop && inShouldStop())
        break;
      gStartupScreenSleep(100);
    }
  }
  gD3DDevice->SetTexture(0, nullptr);
}

uint64 ZRQueryVideoMemory()
{
  // The adapter's own query (DirectDraw on Windows) has no counterpart here.
  return static_cast<uint64>(ZCompatQueryVideoMemory());
}

namespace
{
constexpr const char* kFile = "D3D";

HWND sDeviceWindow = nullptr;

uint32 sNumSimultaneousRenderTargets = 0;

void ReleaseSurface(IDirect3DSurface9*& ioSurface)
{
  if (ioSurface)
    ioSurface->Release();
  ioSurface = nullptr;
}

void SetInitialRenderStates()
{
  gD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  gD3DDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  gD3DDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

void ReleaseDeviceResources()
{
  ReleaseSurface(gBackBuffer);
  ReleaseSurface(gBackBufferDepthSurface);
  ReleaseSurface(gMSAARenderTarget);
  ReleaseSurface(gMSAADepthBuffer);
  ZRReleaseAllPlatformResources();
  ZRReleaseParticleBuffers();
  ZFReleaseAllParticleUnitData();
  ZRClearVectorGraphicsCaches();
}

void RestoreDeviceResources()
{
  ZRCreateAllPlatformResources();
  ZRWaitForParticleTicker();
  ZFRecreateAllParticleUnitData();
  ZRCreateParticleBuffers();
  ZRClearFrameHistoryTextures();
}

// Appends each display-mode size not yet listed.
void EnumerateDisplayResolutions()
{
  int width = 0;
  int height = 0;
  for (int mode = 0; ZCompatGetDisplayMode(mode, &width, &height); ++mode)
    gDisplayResolutions.AddUnique(ZCDisplayResolution{width, height});
}

void WriteScreenShot()
{
  if (!gIsScreenShotRequested && gMovieFrameCounter < 0)
    return;
  gIsScreenShotRequested = false;
  if (!gFileManager || !gBackBuffer)
    return;
  const ZUString folder = gFileManager->GetScreenShotFolder();
  // A fresh game folder has none yet; one that exists is left as it is.
  gFileManager->CreateFolder(folder.GetCString());
  // ZARNITH_SCREENSHOT_PNG=1 writes PNG pictures a viewer reads anywhere (tests read them back).
  const char* png = std::getenv("ZARNITH_SCREENSHOT_PNG");
  const bool asPNG = png && png[0] == '1' && png[1] == 0;
  const ZChar* extension = asPNG ? u"png" : u"bmp";
  ZUString name;
  if (gMovieFrameCounter < 0)
  {
    name = ZUString::Format(u"%ls\\shot.%ls", folder.GetCString(), extension);
  }
  else
  {
    name = ZUString::Format(u"%ls\\shot%05i.%ls", folder.GetCString(), gMovieFrameCounter, extension);
    ++gMovieFrameCounter;
  }
  const HRESULT result =
      D3DXSaveSurfaceToFileW(name.GetCString(), asPNG ? D3DXIFF_PNG : D3DXIFF_BMP, gBackBuffer, nullptr, nullptr);
  // Said where a person looks, once until a shot is written again: a movie writes a frame each
  // frame, and a full disk would otherwise fill the log as well.
  static bool sFailureReported = false;
  if (SUCCEEDED(result))
  {
    sFailureReported = false;
  }
  else if (!sFailureReported)
  {
    sFailureReported = true;
    ZFPrintf(gTextWriter, u"Screenshot not written: cannot write %ls", name.GetCString());
    std::fprintf(stderr, "Screenshot not written: cannot write %s\n", CFWideToUtf8(name.GetCString()).c_str());
  }
}
}  // namespace

D3DPRESENT_PARAMETERS ZRBuildPresentParameters(int32 inWidth, int32 inHeight, HWND inWindow)
{
  const bool fullScreen = gFullscreen != 0;
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = static_cast<UINT>(inWidth);
  parameters.BackBufferHeight = static_cast<UINT>(inHeight);
  parameters.BackBufferFormat = fullScreen ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
  parameters.BackBufferCount = 1;
  // Multisampling goes through gMSAARenderTarget, never the back buffer.
  parameters.MultiSampleType = zSamplingType[0];
  parameters.MultiSampleQuality = 0;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = inWindow;
  parameters.Windowed = fullScreen ? 0 : 1;
  parameters.EnableAutoDepthStencil = 1;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return parameters;
}

namespace
{
bool sIsDeviceOffscreen = false;

// Makes gD3D and gD3DDevice; on failure both are null again and the result says why.
HRESULT MakeDevice(HWND inWindow, int32 inWidth, int32 inHeight)
{
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  ZFAssert(gD3D);
  if (!gD3D)
    return D3DERR_NOTAVAILABLE;
  sDeviceWindow = inWindow;
  D3DPRESENT_PARAMETERS parameters = ZRBuildPresentParameters(inWidth, inHeight, inWindow);
  const HRESULT result = gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, inWindow,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            &parameters, &gD3DDevice);
  if (FAILED(result))
  {
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
  }
  return result;
}

// A size the device refuses mostly comes from Config.ini's [Display] Width and Height: says so,
// with the values as written there, on standard error as well as in the log, since the run then
// goes on (or ends) without a picture and the log is not where a person looks first.
void ReportRefusedSize(int32 inWidth, int32 inHeight, const char* inOutcome)
{
  const int32 largest = static_cast<int32>(kStandInMaxDimension);
  if (inWidth >= 1 && inWidth <= largest && inHeight >= 1 && inHeight <= largest)
    return;
  const ZUString width = gIniCache.GetString(u"Config", u"Display", u"Width", u"");
  const ZUString height = gIniCache.GetString(u"Config", u"Display", u"Height", u"");
  const ZUString text = ZUString::Format(
      u"No render device: the display size %d x %d is refused ([Display] Width = '%ls', Height = '%ls' in "
      u"Config.ini; each must be a whole number from 1 to %d): %hs",
      inWidth, inHeight, width.GetCString(), height.GetCString(), largest, inOutcome);
  ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  std::fprintf(stderr, "%s\n", CFWideToUtf8(text.GetCString()).c_str());
}

// What every new device gets before the first frame.
void PrepareNewDevice()
{
  D3DCAPS9 caps = {};
  gD3DDevice->GetDeviceCaps(&caps);
  gMaxAnisotropy = caps.MaxAnisotropy;
  sNumSimultaneousRenderTargets = caps.NumSimultaneousRTs;
  ZRGetBackBufferSurfaces();
  SetInitialRenderStates();
  ZRClearSamplerStateCache();
  // The foundation's ZRUnbindAll hook (foundation/core/RenderHooks.h) reaches the device now.
  ZRSetUnbindAllHook(&ZRUnbindAllFromDevice);
  ZRCreateAllPlatformResources();
  // The fixed layouts come with the fixed shaders (ZRInitFixedShaders), which need them first.
  EnumerateDisplayResolutions();
}
}  // namespace

int32 ZRCreateDevice(HWND inWindow, int32 inWidth, int32 inHeight)
{
  sIsDeviceOffscreen = false;
  const HRESULT result = MakeDevice(inWindow, inWidth, inHeight);
  if (FAILED(result))
  {
    ReportRefusedSize(inWidth, inHeight, "the program stops");
    ZFShowMessage(u"Failed to Initialize Direct3D, CreateDevice returned %X", static_cast<uint32>(result));
    ZFFatalError(u"Failed to Initialize Direct3D, CreateDevice returned %X", static_cast<uint32>(result));
    return 0;
  }
  PrepareNewDevice();
  return 1;
}

int32 ZRCreateOptionalDevice(HWND inWindow, int32 inWidth, int32 inHeight)
{
  // Asked first so that a machine without a GL driver says why in the run log, not on stderr.
  std::string reason;
  if (D3DGetBackEnd() == ED3DBE_GL && !D3DGLDeviceAvailable(&reason))
  {
    ZFPrintf(gTextWriter, u"No render device (%hs): the run goes on without one", reason.c_str());
    return 0;
  }
  const HRESULT result = MakeDevice(inWindow, inWidth, inHeight);
  if (FAILED(result))
  {
    ZFPrintf(gTextWriter, u"No render device (CreateDevice returned %X): the run goes on without one",
             static_cast<uint32>(result));
    ReportRefusedSize(inWidth, inHeight, "the run goes on without one");
    return 0;
  }
  sIsDeviceOffscreen = true;
  PrepareNewDevice();
  return 1;
}

int32 ZRIsDeviceOffscreen()
{
  return gD3DDevice && sIsDeviceOffscreen ? 1 : 0;
}

void ZRGetBackBufferSurfaces()
{
  gD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gBackBuffer);
  gD3DDevice->GetDepthStencilSurface(&gBackBufferDepthSurface);
}

void ZRBindMSAATargets()
{
  ZFAssert(gMSAARenderTarget);
  gD3DDevice->SetRenderTarget(0, gMSAARenderTarget);
  gD3DDevice->SetDepthStencilSurface(gMSAADepthBuffer);
}

HRESULT ZRResetDevice(int32 inWidth, int32 inHeight, bool inRestore)
{
  ReleaseDeviceResources();
  D3DPRESENT_PARAMETERS parameters = ZRBuildPresentParameters(inWidth, inHeight, sDeviceWindow);
  const HRESULT result = gD3DDevice->Reset(&parameters);
  if (FAILED(result))
  {
    ZFShowMessage(u"Failed to Reset Direct3D, Reset returned %X", static_cast<uint32>(result));
    ZFFatalError(u"Failed to Reset Direct3D, Reset returned %X", static_cast<uint32>(result));
    return result;
  }
  ZRGetBackBufferSurfaces();
  SetInitialRenderStates();
  if (inRestore)
    RestoreDeviceResources();
  return gD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

int32 ZRIsDeviceUsable()
{
  if (!gD3DDevice)
    return 0;
  const HRESULT level = gD3DDevice->TestCooperativeLevel();
  if (level == D3D_OK)
    return 1;
  if (level == D3DERR_DEVICENOTRESET)
    ZRResetDevice(gScreenWidth, gScreenHeight, true);
  return 0;
}

void ZRBeginScene()
{
  ZR_CHECK_D3D(gD3DDevice->BeginScene(), "gD3DDevice->BeginScene()", kFile);
  ZRResetBlendCache();
  ZRSetBlendMode(EBM_Translucent, 0.0f, 0);
}

void ZREndScene()
{
  gD3DDevice->EndScene();
}

void ZRPresent(ZURenderView* inView)
{
  if (!inView || gFullscreen)
  {
    gD3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
  }
  else
  {
    // The view's own corner of the back buffer to its own window. The device refuses a
    // rectangle beyond the back buffer, so a view larger than it shows what the buffer holds.
    int32 width = std::max(static_cast<int32>(inView->mWidth), 0);
    int32 height = std::max(static_cast<int32>(inView->mHeight), 0);
    IDirect3DSurface9* backBuffer = nullptr;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(gD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer)
    {
      if (SUCCEEDED(backBuffer->GetDesc(&desc)))
      {
        width = std::min(width, static_cast<int32>(desc.Width));
        height = std::min(height, static_cast<int32>(desc.Height));
      }
      backBuffer->Release();
    }
    const RECT rect = {0, 0, width, height};
    gD3DDevice->Present(&rect, &rect, static_cast<HWND>(inView->GetWindowHandle()), nullptr);
  }
  WriteScreenShot();
  ZRClearSamplerStateCache();
}

int32 ZRIsFeatureSupported(int32 inFeature)
{
  ZFAssert(gD3D);
  if (!gD3D)
    return 0;
  switch (inFeature)
  {
    case 0:
      return gD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_D24S8) != D3DERR_NOTAVAILABLE
                 ? 1
                 : 0;
    case 1:
      return gD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                     D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F) == D3D_OK
                 ? 1
                 : 0;
    case 2:
      return gD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                     D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F) == D3D_OK
                 ? 1
                 : 0;
    default:
      return 1;
  }
}

int32 ZRValidateMSAALevel()
{
  ZFAssert(gD3D);
  ZOTexture* scene = static_cast<ZOTexture*>(ZFGetSceneTexture());
  if (!gD3D || !scene || gMSAALevel <= 0)
    return 0;
  const D3DFORMAT format = GetD3DFormat(scene->mPixelFormat);
  // A level past the sample table would index outside it: the highest level is tried instead.
  bool changed = gMSAALevel > 4;
  if (changed)
    gMSAALevel = 4;
  while (gMSAALevel > 0)
  {
    if (SUCCEEDED(gD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format,
                                                   gFullscreen ? 0 : 1, zSamplingType[gMSAALevel], nullptr)))
      break;
    --gMSAALevel;
    changed = true;
  }
  if (!changed)
    return 0;
  gIniCache.SetInt(u"Config", u"Display", u"MSAALevel", gMSAALevel);
  return 1;
}

void ZRClampToDeviceSize(int32& ioWidth, int32& ioHeight)
{
  ioWidth = std::max(ioWidth, 1);
  ioHeight = std::max(ioHeight, 1);
  D3DCAPS9 caps = {};
  if (!gD3DDevice || FAILED(gD3DDevice->GetDeviceCaps(&caps)))
    return;
  if (caps.MaxTextureWidth > 0)
    ioWidth = std::min(ioWidth, int32(std::min<DWORD>(caps.MaxTextureWidth, INT32_MAX)));
  if (caps.MaxTextureHeight > 0)
    ioHeight = std::min(ioHeight, int32(std::min<DWORD>(caps.MaxTextureHeight, INT32_MAX)));
}

uint32 ZRGetNumSimultaneousRenderTargets()
{
  return sNumSimultaneousRenderTargets;
}

void ZRShutdownDevice()
{
  // The fixed layouts and shaders exist without a device too.
  ZRReleaseFixedShaderData();
  if (!gD3D && !gD3DDevice)
    return;
  ReleaseSurface(gBackBuffer);
  ReleaseSurface(gBackBufferDepthSurface);
  ReleaseSurface(gMSAARenderTarget);
  ReleaseSurface(gMSAADepthBuffer);
  ZRSetUnbindAllHook(nullptr);
  if (gD3DDevice)
    gD3DDevice->Release();
  gD3DDevice = nullptr;
  if (gD3D)
    gD3D->Release();
  gD3D = nullptr;
  gIsRendererReady = false;
}

void ZRInitExtraWindow(HWND)
{
}

void ZRWaitForParticleTicker()
{
  WaitForParticleTicker();
}

namespace
{
ZRClearVectorGraphicsCachesHandler sClearVectorGraphicsCaches = nullptr;
}

void ZRClearVectorGraphicsCaches()
{
  if (sClearVectorGraphicsCaches)
    sClearVectorGraphicsCaches();
}

void ZRSetClearVectorGraphicsCachesHandler(ZRClearVectorGraphicsCachesHandler inHandler)
{
  sClearVectorGraphicsCaches = inHandler;
}

void ZRClearFrameHistoryTextures()
{
  if (!gD3DDevice)
    return;
  // Motion blur reads last frame's velocities: after a reset they start from no motion.
  bool cleared = false;
  for (ZOTexture* texture : gPixelVelocityTextures)
  {
    if (!texture || !texture->mPlatformTextureData || !texture->mPlatformTextureData->GetDeviceTexture())
      continue;
    ZRSetRenderTarget(0, texture, 0);
    ZRClear(1, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
    cleared = true;
  }
  if (cleared && gBackBuffer)
    ZRSetRenderTarget(0, nullptr, 0);
}

void ZRGetRenderTarget0Size(int32& outWidth, int32& outHeight)
{
  outWidth = 0;
  outHeight = 0;
  if (!gD3DDevice)
    return;
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  outWidth = size.mX;
  outHeight = size.mY;
}

void ZRSetViewportAnd2DProjection(const ZCRect& inPixels, const ZCRect&)
{
  if (!gD3DDevice)
    return;
  // The 2D projection is the screen transform that a viewport change publishes to the vertex
  // shaders, so the fractions add nothing here.
  ZRSetViewport(inPixels);
}
