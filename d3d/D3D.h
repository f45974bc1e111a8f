// The render device as start-up, the main loop and shutdown see it. Until the device exists
// (there is no window to draw into yet) every call here is the no-device form: nothing is
// drawn, the device is never usable, and shutdown has nothing to release. Every function here
// is defined once, in D3D.cpp; none is a hook (the foundation's hooks: RenderHooks.h).
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZOObject;
struct ZCRect;

// The Direct3D object and its device; every back-end call goes through gD3DDevice.
extern IDirect3D9* gD3D;
extern IDirect3DDevice9* gD3DDevice;

// Stops the program through the fatal-error routine with the call's source text (cut at 1024
// characters), the file name (cut at 256), the line and the result's name.
void ZRReportD3DFailure(const char* inCallText, HRESULT inResult, const char* inFile, int32 inLine);
// The SDK name of a result code, "UNKNOWN!" for any code without one.
const ZChar* ZRGetD3DResultName(HRESULT inResult);

// A checked device call: its result goes to the failure report with the text given, which is
// the call as the back end's source spells it (not the stringised C++ here).
#define ZR_CHECK_D3D(inCall, inText, inFile)                       \
  do                                                               \
  {                                                                \
    const HRESULT checkedResult = (inCall);                        \
    if (FAILED(checkedResult))                                     \
      ZRReportD3DFailure(inText, checkedResult, inFile, __LINE__); \
  } while (0)

// Set once the device exists and again after each reset.
extern bool gIsRendererReady;

// 1 when the device can draw this frame; 0 while it is lost or when there is none. A device
// that can be reset is reset at gScreenWidth x gScreenHeight (and still answers 0).
int32 ZRIsDeviceUsable();
// Releases the fixed shaders and layouts, then the device and its surfaces (engine shutdown).
void ZRShutdownDevice();

// ---- Device and frame ----
extern IDirect3DSurface9* gBackBuffer;
extern IDirect3DSurface9* gBackBufferDepthSurface;
extern IDirect3DSurface9* gMSAARenderTarget;
extern IDirect3DSurface9* gMSAADepthBuffer;
struct ZCDisplayResolution
{
  int32 mWidth;
  int32 mHeight;
  bool operator==(const ZCDisplayResolution& inOther) const
  {
    return mWidth == inOther.mWidth && mHeight == inOther.mHeight;
  }
};
// Every distinct display-mode size of the primary display, in enumeration order.
extern ZUArray<ZCDisplayResolution> gDisplayResolutions;
// Set by the "SCREENSHOT" command: the next present writes shot.bmp.
extern bool gIsScreenShotRequested;
// -1 normally; from 0 ("dumpmovie") every present writes shot<counter>.bmp and counts on.
extern int32 gMovieFrameCounter;
// Engine multisample level (0 off, 1-4) to device sample count.
extern const D3DMULTISAMPLE_TYPE zSamplingType[5];

// The present parameters for that size: windowed unless the window layer is full screen.
D3DPRESENT_PARAMETERS ZRBuildPresentParameters(int32 inWidth, int32 inHeight, HWND inWindow);
// Creates the device for the main window (a failure shows a box and stops); returns 1.
int32 ZRCreateDevice(HWND inWindow, int32 inWidth, int32 inHeight);
// Releases every default-pool resource, resets the device at that size and, when inRestore,
// creates them again; returns the result of the Present that follows.
HRESULT ZRResetDevice(int32 inWidth, int32 inHeight, bool inRestore);
// Brings a back-buffer size into what the device can make (at least 1 x 1, at most its largest
// surface), so a reset at that size is not refused. Without a device only the lower bound holds.
void ZRClampToDeviceSize(int32& ioWidth, int32& ioHeight);
void ZRGetBackBufferSurfaces();
void ZRBindMSAATargets();
void ZRBeginScene();
void ZREndScene();
class ZURenderView;
// Shows the frame, writes a requested screenshot or movie frame, clears the sampler-stage cache.
void ZRPresent(ZURenderView* inView);
// Secondary windows get no device of their own.
void ZRInitExtraWindow(HWND inWindow);

// ---- Steps the renderer owns (engine/render/FixedShaders.cpp, ParticleSprite.cpp) ----
// The masked, vector-graphics and unlit-colour layouts, once the device exists.
void ZRCreateFixedVertexDeclarations();
// First at device shutdown (after the shader table was saved): the user-interface, masked and
// vector-graphics shaders and layouts and the distortion pixel shader.
void ZRReleaseStartupShaders();
// The shared particle buffers (engine/particles/ParticleSprite.cpp); nothing without a device.
void ZRReleaseParticleBuffers();
void ZRCreateParticleBuffers();
void ZRWaitForParticleTicker();
// Empties every vector-graphics shape's render units (their buffers live in the default pool)
// through the handler the engine installs (none: nothing to empty).
void ZRClearVectorGraphicsCaches();
typedef void (*ZRClearVectorGraphicsCachesHandler)();
void ZRSetClearVectorGraphicsCachesHandler(ZRClearVectorGraphicsCachesHandler inHandler);
void ZRClearFrameHistoryTextures();

// "BaseDefines.hlsl" into gBaseDefinesText, then the user-interface texture shaders and layout
// the start-up pictures are drawn with (before any data is loaded).
void ZRInitStartupScreenShaders();
// Draws inTextures[inFirstIndex + i] for inCount x inSecondsPerImage seconds, one frame every
// 100 ms, i being the elapsed time over inSecondsPerImage (clamped to the last picture); with
// 0 seconds one frame per picture. Without a device nothing can be shown, so it returns at once.
// inShouldStop (may be null) is asked after every frame; true ends the pictures there.
void ZRShowStartupScreens(ZOObject* const* inTextures, int32 inFirstIndex, int32 inCount,
                          float inSecondsPerImage, bool (*inShouldStop)() = nullptr);
// The clock and sleep the start-up pictures are timed with (tests replace them).
extern double (*gStartupScreenClock)();
extern void (*gStartupScreenSleep)(int32 inMilliseconds);

// The "buildshaders" run (engine/render/FixedShaders.cpp): loads each of the file manager's
// containers but the skipped ones, builds every permutation of its materials, unloads it.
void ZRBuildShaders();

// Total local video memory of the display adapter in bytes; 0 when it cannot be found out.
uint64 ZRQueryVideoMemory();

// Render targets the device can bind at once (0 without a device).
uint32 ZRGetNumSimultaneousRenderTargets();
// 0: depth-stencil textures, 1: 16-bit float render targets, 2: 32-bit float render targets;
// any other feature answers 1. Needs the Direct3D object.
int32 ZRIsFeatureSupported(int32 inFeature);
// Lowers gMSAALevel until the scene texture's format takes that many samples; 1 when it was
// lowered (and written to [Display] "MSAALevel"), 0 when unchanged, off or without a scene texture.
int32 ZRValidateMSAALevel();
// At the end of loading the shader table: each fixed shader it holds gets its device shader,
// each missing one is compiled and stored (the table's container then needs a save).
void ZRInitFixedShaders();
// Pixel size of render target 0; 0 x 0 without a device.
void ZRGetRenderTarget0Size(int32& outWidth, int32& outHeight);
// Sets the device viewport to inPixels and the 2D projection to the same rectangle given as
// fractions of render target 0; nothing without a device.
void ZRSetViewportAnd2DProjection(const ZCRect& inPixels, const ZCRect& inFractions);
