// The recording device: its log, injected results, the real device's refusals that the back
// end relies on, and the memory behind locks, clears and copies.
#include "d3d/standin/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Drives a Direct3D 9 device that logs its calls and keeps its surfaces in memory, and compares
// log, states and pixels with what is expected. SetUp builds a device with a 64 by 48 back buffer
// and empties the log, so a test's log starts at its own first call. Tests make their calls
// through mDevice, while mRecording, obtained from that device, injects failures and reads the
// books behind it. TearDown demands that no resource is alive and that the last references to
// device and factory reach 0, so a test must release whatever it creates or fetches.
class RecordingDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Selected before Direct3DCreate9, whose one argument, the SDK version, leaves no room to name
    // a back end.
    D3DSetBackEnd(ED3DBE_Recording);
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(mD3D, nullptr);
    mParameters = {};
    mParameters.BackBufferWidth = 64;
    mParameters.BackBufferHeight = 48;
    mParameters.BackBufferCount = 1;
    mParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    mParameters.Windowed = 1;
    // The device makes its own depth surface. It takes a resource id next to the back buffer, and
    // tests that clear depth rely on its being bound.
    mParameters.EnableAutoDepthStencil = 1;
    mParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &mParameters,
                                 &mDevice),
              D3D_OK);
    mRecording = D3DAsRecordingDevice(mDevice);
    // Drops whatever creating the device has logged.
    mRecording->GetRecorder().ClearCalls();
  }

  void TearDown() override
  {
    // Every test releases what it made: a leak here is a reference-count fault.
    EXPECT_EQ(mRecording->GetLiveResourceCount(), 0u);
    // The device goes before the factory: a Direct3D 9 device holds a reference to the object that
    // made it, so the other order would not bring the factory's count to 0 on its Release.
    EXPECT_EQ(mDevice->Release(), 0u);
    EXPECT_EQ(mD3D->Release(), 0u);
  }

  std::vector<std::string> Calls() const { return mRecording->GetRecorder().GetCallTexts(); }

  // Level 0 of a render target read back through a system-memory texture, as 32-bit words.
  std::vector<uint32_t> ReadTarget(IDirect3DSurface9* inTarget)
  {
    D3DSURFACE_DESC desc;
    EXPECT_EQ(inTarget->GetDesc(&desc), D3D_OK);
    IDirect3DTexture9* copy = nullptr;
    // GetRenderTargetData wants a system-memory surface of the same size and format, so all three
    // come from the target's own description.
    EXPECT_EQ(
        mDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    IDirect3DSurface9* level = nullptr;
    EXPECT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(mDevice->GetRenderTargetData(inTarget, level), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> pixels(desc.Width * desc.Height);
    // Copies row by row because the pitch may be wider than the pixels: a row 4 pixels wide has 16
    // bytes but a pitch of 32. The factor 4 limits this helper to formats of 32 bits per pixel.
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], (uint8_t*)locked.pBits + y * locked.Pitch, desc.Width * 4);
    level->UnlockRect();
    // Level and copy are both released here, so a read leaves nothing behind in the live count or
    // in the surface bytes.
    level->Release();
    copy->Release();
    return pixels;
  }

  IDirect3D9* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
  // Not released on its own: TearDown gives back the one reference held through mDevice.
  D3DRecordingDevice* mRecording = nullptr;
  // Kept after SetUp because the Reset tests change the size in it and pass it in again.
  D3DPRESENT_PARAMETERS mParameters = {};
};

TEST(D3DStandInValues, NumbersTheBackEndStoresAndPrints)
{
  // Result codes (printed with %X by the failure report), in the order of its name list.
  const HRESULT codes[] = {D3DERR_WRONGTEXTUREFORMAT,
                           D3DERR_UNSUPPORTEDCOLOROPERATION,
                           D3DERR_UNSUPPORTEDCOLORARG,
                           D3DERR_UNSUPPORTEDALPHAOPERATION,
                           D3DERR_UNSUPPORTEDALPHAARG,
                           D3DERR_TOOMANYOPERATIONS,
                           D3DERR_CONFLICTINGTEXTUREFILTER,
                           D3DERR_UNSUPPORTEDFACTORVALUE,
                           D3DERR_CONFLICTINGRENDERSTATE,
                           D3DERR_UNSUPPORTEDTEXTUREFILTER,
                           D3DERR_CONFLICTINGTEXTUREPALETTE,
                           D3DERR_DRIVERINTERNALERROR,
                           D3DERR_NOTFOUND,
                           D3DERR_MOREDATA,
                           D3DERR_DEVICELOST,
                           D3DERR_DEVICENOTRESET,
                           D3DERR_NOTAVAILABLE,
                           D3DERR_INVALIDDEVICE,
                           D3DERR_INVALIDCALL,
                           D3DERR_DRIVERINVALIDCALL,
                           D3DERR_OUTOFVIDEOMEMORY};
  // Matches codes index by index, so an entry added to one array needs its partner in the other.
  // Entry 14, for example, pairs D3DERR_DEVICELOST with 2152, which is 0x868 and gives 0x88760868.
  const uint32_t low[] = {2072, 2073, 2074, 2075, 2076, 2077, 2078, 2079, 2081, 2082, 2086,
                          2087, 2150, 2151, 2152, 2153, 2154, 2155, 2156, 2157, 380};
  for (size_t i = 0; i < sizeof(low) / sizeof(low[0]); ++i)
  {
    EXPECT_EQ((uint32_t)codes[i], 0x88760000u | low[i]) << i;
    // FAILED looks at the sign, so the top bit must survive in the signed type.
    EXPECT_TRUE(FAILED(codes[i]));
  }
  EXPECT_EQ((uint32_t)E_OUTOFMEMORY, 0x8007000Eu);
  EXPECT_EQ((uint32_t)E_FAIL, 0x80004005u);

  // Most of these are plain enumeration numbers. The DXT formats are four-character codes with the
  // first letter in the lowest byte, which is why their values are so large.
  const std::pair<uint32_t, uint32_t> formats[] = {
      {D3DFMT_A8R8G8B8, 21},     {D3DFMT_X8R8G8B8, 22},       {D3DFMT_G16R16, 34},
      {D3DFMT_D32, 71},          {D3DFMT_D24S8, 75},          {D3DFMT_INDEX16, 101},
      {D3DFMT_INDEX32, 102},     {D3DFMT_G16R16F, 112},       {D3DFMT_A16B16G16R16F, 113},
      {D3DFMT_R32F, 114},        {D3DFMT_A32B32G32R32F, 116}, {D3DFMT_DXT1, 0x31545844u},
      {D3DFMT_DXT5, 0x35545844u}};
  for (const auto& [format, value] : formats)
    EXPECT_EQ(format, value);
  EXPECT_EQ(D3DDECLTYPE_UNUSED, 17);
  // The two flags sit in the top two bits, which leaves the lower bits free for the instance count
  // or step that is or-ed in.
  EXPECT_EQ(D3DSTREAMSOURCE_INDEXEDDATA, 1u << 30);
  EXPECT_EQ(D3DSTREAMSOURCE_INSTANCEDATA, 2u << 30);
  EXPECT_EQ(D3DVERTEXTEXTURESAMPLER0, 257u);
}

// Runs a fixed script and compares the whole log, so a missing, extra or reordered entry fails.
// The state getters are checked afterwards, since a call could be logged without being stored.
TEST_F(RecordingDeviceTest, CallScriptGivesItsLog)
{
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(mDevice->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3D_OK);
  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  mDevice->SetStreamSource(0, buffer, 0, 24);
  // The flag is 1073741824, so the log shows 1073741829 once 5 is or-ed in.
  mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 5);
  mDevice->SetVertexShaderConstantF(100, constants, 2);
  mDevice->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Unbound before the Release, so the log shows a null buffer as id 0.
  mDevice->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();

  // Arguments are logged as decimal numbers, so the clear colour 0xFF000000 reads 4278190080.
  // Resources appear as ids, constant data as start and count, and the buffer's Release has no
  // entry.
  const std::vector<std::string> expected = {
      "CreateVertexBuffer(96, 8, 0, 0)",    "SetRenderState(22, 2)",
      "SetStreamSource(0, 3, 0, 24)",  // ids 1 and 2 are the back buffer and its depth surface
      "SetStreamSourceFreq(0, 1073741829)", "SetVertexShaderConstantF(100, 2)",
      "SetSamplerState(257, 6, 2)",         "Clear(0, 1, 4278190080, 1, 0)",
      "SetStreamSource(0, 0, 0, 0)",
  };
  EXPECT_EQ(Calls(), expected);
  // A register holds four floats, so c100 starts at float 400 and two registers end before 408.
  EXPECT_EQ(
      std::vector<float>(mRecording->GetVertexConstants() + 400, mRecording->GetVertexConstants() + 408),
      std::vector<float>(constants, constants + 8));
  EXPECT_EQ(mRecording->GetStreamFrequency(0), D3DSTREAMSOURCE_INDEXEDDATA | 5u);
  EXPECT_EQ(mRecording->GetSamplerStateValue(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER),
            (DWORD)D3DTEXF_LINEAR);
}

// Calls are counted by name: the SetSamplerState in between does not use up the second
// SetRenderState. The injection strikes once, so the third call succeeds again.
TEST_F(RecordingDeviceTest, InjectedResultComesBackFromTheNthCallOfItsName)
{
  mRecording->GetRecorder().InjectResult("SetRenderState", 2, D3DERR_DEVICELOST);
  mRecording->GetRecorder().InjectResult("CreateTexture", 1, E_OUTOFMEMORY);
  EXPECT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
  EXPECT_EQ(mDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
  EXPECT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, 1), D3DERR_DEVICELOST);
  EXPECT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, 2), D3D_OK);

  // A failed call does nothing: the state keeps the first value, no texture comes out.
  DWORD value = 99;
  EXPECT_EQ(mDevice->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  EXPECT_EQ(value, 2u);
  // Starts as a non-null dummy, so the null found afterwards must have been written by the failed
  // call.
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            E_OUTOFMEMORY);
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 0u);
}

// Holds one resource at a time across a Reset. Default-pool resources and a held back buffer must
// make it fail, while a managed texture must not.
TEST_F(RecordingDeviceTest, ResetWaitsForTheLastDefaultPoolResource)
{
  struct Case
  {
    const char* mName;
    // Returns the common base type so that buffers, textures and surfaces fit in one table and can
    // be released alike.
    std::function<IUnknownStandIn*(IDirect3DDevice9*)> mCreate;
    bool mBlocks;
  };
  const Case cases[] = {
      {"vertex buffer",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DVertexBuffer9* out = nullptr;
         inDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &out,
                                      nullptr);
         return (IUnknownStandIn*)out;
       },
       true},
      {"index buffer",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DIndexBuffer9* out = nullptr;
         inDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &out, nullptr);
         return (IUnknownStandIn*)out;
       },
       true},
      {"render-target texture",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DTexture9* out = nullptr;
         inDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &out,
                                 nullptr);
         return (IUnknownStandIn*)out;
       },
       true},
      {"multisampled depth surface",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DSurface9* out = nullptr;
         inDevice->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &out,
                                             nullptr);
         return (IUnknownStandIn*)out;
       },
       true},
      {"held back buffer",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DSurface9* out = nullptr;
         // Nothing is created here; GetBackBuffer hands out a reference, and that alone is enough
         // to block the Reset.
         inDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &out);
         return (IUnknownStandIn*)out;
       },
       true},
      {"managed texture",
       [](IDirect3DDevice9* inDevice)
       {
         IDirect3DTexture9* out = nullptr;
         inDevice->CreateTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &out, nullptr);
         return (IUnknownStandIn*)out;
       },
       false},
  };
  for (const Case& test : cases)
  {
    IUnknownStandIn* resource = test.mCreate(mDevice);
    ASSERT_NE(resource, nullptr) << test.mName;
    // A refused Reset must leave the device usable, since the same device is reset again below
    // once the resource is gone.
    EXPECT_EQ(mDevice->Reset(&mParameters), test.mBlocks ? D3DERR_INVALIDCALL : D3D_OK) << test.mName;
    // The managed texture has lived through a successful Reset by now and still has to release
    // normally.
    resource->Release();
    EXPECT_EQ(mDevice->Reset(&mParameters), D3D_OK) << test.mName;
  }
}

TEST_F(RecordingDeviceTest, ResetResizesTheBackBufferAndForgetsStates)
{
  // Differs from the default, so reading D3DCULL_CCW at the end shows that Reset put the default
  // back.
  mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  mParameters.BackBufferWidth = 100;
  mParameters.BackBufferHeight = 30;
  ASSERT_EQ(mDevice->Reset(&mParameters), D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  // Given back as soon as it is described: the live count in TearDown must be 0, and a held back
  // buffer would block any later Reset.
  backBuffer->Release();
  EXPECT_EQ(desc.Width, 100u);
  EXPECT_EQ(desc.Height, 30u);
  D3DVIEWPORT9 viewport;
  mDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 100u);
  DWORD cull = 0;
  mDevice->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, (DWORD)D3DCULL_CCW);
}

TEST_F(RecordingDeviceTest, LocksHoldTheRowsAtAnAlignedPitch)
{
  // mRows and mRowBytes count rows of texels for plain formats and rows of 4 by 4 blocks for DXT
  // formats.
  struct Case
  {
    D3DFORMAT mFormat;
    UINT mSize;
    int32_t mPitch;
    UINT mRows;
    UINT mRowBytes;
  };
  // All three cases have 16 bytes to a row, rounded up to a pitch of 32. Four texels take 4 * 4
  // bytes, two DXT1 blocks 2 * 8, and one DXT5 block 16. The 8 by 8 DXT1 texture has two rows of
  // blocks, not eight rows.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 4, 32, 4, 16}, {D3DFMT_DXT1, 8, 32, 2, 16}, {D3DFMT_DXT5, 4, 32, 1, 16}};
  for (const Case& test : cases)
  {
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain, which is three levels for size 4 and four for
    // size 8.
    ASSERT_EQ(mDevice->CreateTexture(test.mSize, test.mSize, 0, 0, test.mFormat, D3DPOOL_MANAGED, &texture,
                                     nullptr),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), D3DGetFullMipCount(test.mSize, test.mSize));
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, test.mPitch) << test.mFormat;
    // Fills each row with its own number, so rows that overlapped or were stored at a wrong pitch
    // would read back wrong.
    for (UINT row = 0; row < test.mRows; ++row)
      std::memset((uint8_t*)locked.pBits + row * locked.Pitch, (int)(row + 1), test.mRowBytes);
    D3DLOCKED_RECT second;
    // A surface takes one lock at a time, and the refused second lock leaves the first in force:
    // the first unlock below succeeds and the next has nothing to undo.
    EXPECT_EQ(level->LockRect(&second, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(level->UnlockRect(), D3D_OK);
    EXPECT_EQ(level->UnlockRect(), D3DERR_INVALIDCALL);

    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The last byte of a row is the one lost first if rows were cut short, so that is the byte
    // compared after locking again.
    for (UINT row = 0; row < test.mRows; ++row)
      EXPECT_EQ(((uint8_t*)locked.pBits)[row * locked.Pitch + test.mRowBytes - 1], row + 1) << row;
    level->UnlockRect();
    level->Release();
    texture->Release();
  }
}

// Covers the level count a texture reports, the lock that the default pool refuses, and the
// combinations of size, level count and pool that creation turns down.
TEST_F(RecordingDeviceTest, LevelCountsAndPools)
{
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(256, 64, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_RENDERTARGET,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  // A full chain for 256 by 64 would have nine levels, but with automatic mipmaps the texture
  // reports just the one the caller can reach.
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  // Default-pool levels belong to the card: no lock.
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  // The failed lock clears the pointer, so locked, which was never initialised here, holds no
  // stray address.
  EXPECT_EQ(locked.pBits, nullptr);
  level->Release();
  texture->Release();

  // A 4 by 4 texture has levels of 4, 2 and 1, so a fourth cannot exist.
  EXPECT_EQ(mDevice->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // Render targets are accepted in the default pool alone, not in system memory.
  EXPECT_EQ(mDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                   &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // Past the largest side the device supports, while the zero width above falls below the
  // smallest.
  EXPECT_EQ(mDevice->CreateTexture(16384, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, BufferLocksAreBoundedAndSingle)
{
  IDirect3DIndexBuffer9* buffer = nullptr;
  ASSERT_EQ(
      mDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer, nullptr),
      D3D_OK);
  void* data = nullptr;
  // 60 + 8 = 68 runs past the 64 bytes of the buffer.
  EXPECT_EQ(buffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
  // A size of 0 means the rest of the buffer, and from offset 64 there is no rest.
  EXPECT_EQ(buffer->Lock(64, 0, &data, 0), D3DERR_INVALIDCALL);
  // Offset 0 with size 0 locks everything, which is why all 64 bytes may be written next.
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  std::memset(data, 0xAB, 64);
  // Refused because the first lock is still open, although the range itself is valid. The unlock
  // that follows therefore belongs to the first lock.
  EXPECT_EQ(buffer->Lock(0, 4, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
  buffer->Release();
  // Just the two index formats are accepted; a colour format is not.
  EXPECT_EQ(mDevice->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &buffer, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, ConstantRegistersStopAtTheEndOfTheFile)
{
  // Sixteen floats make four registers, the largest count used in the table, so no accepted call
  // reads past the array.
  const float four[16] = {};
  struct Case
  {
    bool mVertex;
    UINT mStart;
    UINT mCount;
    HRESULT mResult;
  };
  // A range may end exactly at the limit, 256 registers for vertex and 224 for pixel constants:
  // 220 + 4 passes and 221 + 4 does not. An empty range at 256 passes too. 0xFFFFFFFF + 2 wraps to
  // 1 in 32 bits, so a plain sum would wrongly let that case through.
  const Case cases[] = {{true, 255, 1, D3D_OK},  {true, 255, 2, D3DERR_INVALIDCALL},
                        {true, 256, 0, D3D_OK},  {true, 0xFFFFFFFFu, 2, D3DERR_INVALIDCALL},
                        {false, 223, 1, D3D_OK}, {false, 224, 1, D3DERR_INVALIDCALL},
                        {false, 220, 4, D3D_OK}, {false, 221, 4, D3DERR_INVALIDCALL}};
  for (const Case& test : cases)
  {
    HRESULT result = test.mVertex ? mDevice->SetVertexShaderConstantF(test.mStart, four, test.mCount)
                                  : mDevice->SetPixelShaderConstantF(test.mStart, four, test.mCount);
    EXPECT_EQ(result, test.mResult) << test.mVertex << " " << test.mStart << " " << test.mCount;
  }
}

TEST_F(RecordingDeviceTest, ClearFillsViewportAndScissorWhateverTheWriteMasks)
{
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  // Paints the whole target first, so pixels that the second clear must not touch have a known
  // colour.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);

  // Turns off all colour writes. Draws obey this mask but Clear does not, so the second clear must
  // still show.
  mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  D3DVIEWPORT9 viewport = {8, 4, 16, 8, 0.0f, 1.0f};
  ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
  // The viewport covers x 8 to 23 and y 4 to 11, and the scissor starts at x 12. The clear should
  // fill their overlap, x 12 to 23 and y 4 to 11; the points below test its first and last pixel
  // and the neighbours outside it.
  RECT scissor = {12, 0, 64, 48};
  mDevice->SetScissorRect(&scissor);
  mDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0000u, 1.0f, 0), D3D_OK);

  std::vector<uint32_t> pixels = ReadTarget(backBuffer);
  auto at = [&pixels](int inX, int inY) { return pixels[inY * 64 + inX]; };
  // The clear colour has alpha 0x80, yet 0xFF comes back.
  EXPECT_EQ(at(12, 4), 0xFFFF0000u);  // the back buffer has no alpha: X8R8G8B8
  EXPECT_EQ(at(23, 11), 0xFFFF0000u);
  EXPECT_EQ(at(11, 4), 0xFF102030u);   // left of the scissor
  EXPECT_EQ(at(24, 4), 0xFF102030u);   // right of the viewport
  EXPECT_EQ(at(12, 12), 0xFF102030u);  // below the viewport

  // Without a depth surface a depth clear fails and clears nothing, the target included.
  mDevice->SetDepthStencilSurface(nullptr);
  EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0),
            D3DERR_INVALIDCALL);
  // Pixel (12, 4) lies inside the cleared area, so green here would mean the refused call had
  // still touched the target.
  EXPECT_EQ(ReadTarget(backBuffer)[12 + 4 * 64], 0xFFFF0000u);
  backBuffer->Release();
}

// The main window's targets follow each of its resizes up to the largest back buffer. A surface
// holds its rows only once something draws into it or reads it, and a clear of the whole surface
// keeps one pixel (as a real device's fast clear does), so a reset and a frame's clears at the
// largest size cost no memory; what is read back is what was cleared, whole or in part.
TEST_F(RecordingDeviceTest, SurfacesHoldTheirRowsOnlyOnceDrawnIntoOrRead)
{
  mParameters.BackBufferWidth = kRecordingMaxDimension;
  mParameters.BackBufferHeight = kRecordingMaxDimension;
  ASSERT_EQ(mDevice->Reset(&mParameters), D3D_OK);
  IDirect3DTexture9* largest = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(kRecordingMaxDimension, kRecordingMaxDimension, 1, D3DUSAGE_RENDERTARGET,
                                   D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT, &largest, nullptr),
            D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030u, 1.0f, 7),
            D3D_OK);
  // Clears depth but not stencil, which held 7. Because the clear covers the whole surface, the
  // two together still fit in one stored pixel.
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  IDirect3DSurface9* largestLevel = nullptr;
  ASSERT_EQ(largest->GetSurfaceLevel(0, &largestLevel), D3D_OK);
  ASSERT_EQ(mDevice->SetRenderTarget(0, largestLevel), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060u, 1.0f, 0), D3D_OK);
  // Zero for the back buffer, the depth surface and the large target alike: creating, binding and
  // clearing them whole has allocated no rows.
  EXPECT_EQ(mRecording->GetSurfaceBytes(), 0u);
  // Both references must go before the Reset below, which a live default-pool texture would block.
  largestLevel->Release();
  largest->Release();
  mParameters.BackBufferWidth = 64;
  mParameters.BackBufferHeight = 48;
  ASSERT_EQ(mDevice->Reset(&mParameters), D3D_OK);

  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  // Binding the target also sets the viewport to its 16 by 16 size, so the next clear counts as
  // one of the whole surface.
  ASSERT_EQ(mDevice->SetRenderTarget(0, level), D3D_OK);
  const std::vector<uint32_t> zeros(256, 0u);
  const std::vector<uint32_t> cleared(256, 0x11223344u);
  // A target that nothing has cleared or drawn into reads as zeros.
  EXPECT_EQ(ReadTarget(level), zeros);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadTarget(level), cleared);
  EXPECT_EQ(mRecording->GetSurfaceBytes(), 0u);  // the read's copy is gone, the target is one pixel

  // A clear of a part: the rest keeps the whole clear's pixel.
  D3DVIEWPORT9 viewport = {4, 2, 8, 3, 0.0f, 1.0f};
  ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  // Two colours no longer fit in one pixel, so the rows must exist now.
  EXPECT_GT(mRecording->GetSurfaceBytes(), 0u);
  std::vector<uint32_t> expected = cleared;
  // The same rectangle as the viewport: x from 4 to 11 and y from 2 to 4.
  for (int y = 2; y < 5; ++y)
    for (int x = 4; x < 12; ++x)
      expected[y * 16 + x] = 0xFFFF0000u;
  EXPECT_EQ(ReadTarget(level), expected);

  // A whole clear again lets the rows go.
  viewport = {0, 0, 16, 16, 0.0f, 1.0f};
  // With the viewport back at full size the next clear covers the surface again; left small, it
  // would be another partial clear and the rows would stay.
  ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(mRecording->GetSurfaceBytes(), 0u);
  EXPECT_EQ(ReadTarget(level), cleared);
  // Target 0 cannot be unbound with null, so the texture is released below while it is still
  // bound.
  ASSERT_EQ(mDevice->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  level->Release();
  target->Release();
}

TEST_F(RecordingDeviceTest, ReadBackAndCopiesCheckTheirSurfaces)
{
  IDirect3DTexture9* target = nullptr;
  IDirect3DTexture9* small = nullptr;
  IDirect3DTexture9* other = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &target, nullptr),
            D3D_OK);
  // Same format as the target but a different size.
  ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
  // R32F has the target's size and also 32 bits per pixel, so this pair can be refused by
  // comparing the formats themselves, not their widths.
  ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, 0, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &other, nullptr), D3D_OK);
  IDirect3DSurface9 *targetLevel, *smallLevel, *otherLevel;
  target->GetSurfaceLevel(0, &targetLevel);
  small->GetSurfaceLevel(0, &smallLevel);
  other->GetSurfaceLevel(0, &otherLevel);
  EXPECT_EQ(mDevice->GetRenderTargetData(targetLevel, smallLevel), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->GetRenderTargetData(targetLevel, otherLevel), D3DERR_INVALIDCALL);
  // Source and destination swapped: the copy runs from a render target into system memory, not the
  // other way.
  EXPECT_EQ(mDevice->GetRenderTargetData(smallLevel, targetLevel), D3DERR_INVALIDCALL);

  // Binding target 0 covers it with the viewport; the copy reaches the texture.
  ASSERT_EQ(mDevice->SetRenderTarget(0, targetLevel), D3D_OK);
  D3DVIEWPORT9 viewport;
  mDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344u, 1.0f, 0);
  // The last of the 256 pixels, so the clear and the copy must both have reached the far corner.
  EXPECT_EQ(ReadTarget(targetLevel)[255], 0x11223344u);
  EXPECT_EQ(mDevice->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);

  // The levels are released before their textures, so that target->Release() below drops the last
  // reference.
  smallLevel->Release();
  otherLevel->Release();
  targetLevel->Release();
  // Releasing a bound resource unbinds it: nothing dangles in the device.
  target->Release();
  IDirect3DSurface9* bound = nullptr;
  // Target 0 is now empty, and the getter reports this as D3DERR_NOTFOUND instead of handing out a
  // freed surface.
  EXPECT_EQ(mDevice->GetRenderTarget(0, &bound), D3DERR_NOTFOUND);
  small->Release();
  other->Release();
}

TEST_F(RecordingDeviceTest, DeclarationsAndInstancingRefuseWhatTheDeviceWould)
{
  const D3DVERTEXELEMENT9 good[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                    {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                    D3DDECL_END()};
  // The two elements differ in offset but share usage and index, so a shader's POSITION0 would
  // have two sources.
  const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     D3DDECL_END()};
  const D3DVERTEXELEMENT9 badType[] = {{0, 0, D3DDECLTYPE_UNUSED, 0, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(mDevice->CreateVertexDeclaration(good, &declaration), D3D_OK);
  // The count leaves out the closing D3DDECL_END entry.
  EXPECT_EQ(Calls().back(), "CreateVertexDeclaration(2)");
  declaration->Release();
  EXPECT_EQ(mDevice->CreateVertexDeclaration(twice, &declaration), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->CreateVertexDeclaration(badType, &declaration), D3DERR_INVALIDCALL);

  // Stream 0 carries the geometry and its instance count, and a later stream the data per
  // instance. Instance data on stream 0 is therefore refused, as is a frequency of 0; 1 is the
  // plain setting.
  EXPECT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 100), D3D_OK);
  EXPECT_EQ(mDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
  EXPECT_EQ(mDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->SetStreamSourceFreq(1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(mDevice->SetStreamSourceFreq(1, 1), D3D_OK);

  // An indexed draw needs its index buffer and enough indices in it.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  // Twelve bytes hold six 16-bit indices. One triangle from index 3 uses 3 to 5 and fits, while
  // from index 4 it would need 4 to 6.
  mDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr);
  // Three vertices at the stride of 12 set below, matching the vertex count passed to the draws.
  mDevice->CreateVertexBuffer(36, 0, 0, D3DPOOL_DEFAULT, &vertices, nullptr);
  mDevice->SetIndices(indices);
  mDevice->SetStreamSource(0, vertices, 0, 12);
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 3, 1), D3D_OK);
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 4, 1), D3DERR_INVALIDCALL);
  indices->Release();
  vertices->Release();
  // The vertex buffer was still bound when its last reference went, so the stream must now report
  // id 0.
  EXPECT_EQ(mRecording->GetStreamSourceId(0), 0u);
}
TEST_F(RecordingDeviceTest, CallsFromTwoThreadsKeepTheBooksStraight)
{
  // The loader thread makes textures while the main thread draws: every call takes the lock.
  auto work = [this](DWORD inState)
  {
    // Enough rounds for the two threads to interleave. Each round creates, writes, binds and
    // releases its own texture, so no pointer is shared between them.
    for (int i = 0; i < 200; ++i)
    {
      IDirect3DTexture9* texture = nullptr;
      ASSERT_EQ(mDevice->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                D3D_OK);
      IDirect3DSurface9* level = nullptr;
      texture->GetSurfaceLevel(1, &level);
      D3DLOCKED_RECT locked;
      EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
      // Level 1 of an 8 by 8 texture is 4 by 4, so it has four rows of one pitch each.
      std::memset(locked.pBits, i, (size_t)locked.Pitch * 4);
      level->UnlockRect();
      level->Release();
      mDevice->SetRenderState(D3DRS_STENCILREF, inState);
      // inState is also the texture stage, so the threads bind to stages 1 and 2 and do not
      // replace each other's texture.
      mDevice->SetTexture(inState, texture);
      // Drops the last reference while the texture is still bound, so the device has to clear the
      // stage as well.
      texture->Release();
    }
  };
  std::thread loader(work, 1);
  work(2);
  // Joined before the books are read, so both threads have finished their calls.
  loader.join();
  EXPECT_EQ(mRecording->GetTextureId(1), 0u);
  // Two threads, 200 rounds and six logged calls a round give 2400. A round makes eight calls, but
  // the two Releases are not logged; a lost log entry would lower the sum.
  EXPECT_EQ(mRecording->GetRecorder().GetCalls().size(), 2u * 200 * 6);
}
}  // namespace
