// Draw functions and render states on the recording device: the translation tables, the
// viewport's screen transform, scissor, clears and draws, the sampler-stage cache, unbinding,
// picking, and the failure report of every checked call.
#include "d3d/D3DRenderFunctions.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d/D3DShaders.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "foundation/core/RenderHooks.h"
#include "tests/d3d/D3DDeviceFixture.h"

namespace
{
// The sampler cache is global and would carry stage words from one test to the next. A stale word
// equal to a new one would suppress sampler calls that a test expects, so each test starts with
// the cache cleared.
class RenderFunctionsTest : public D3DDeviceFixture
{
protected:
  void SetUp() override
  {
    D3DDeviceFixture::SetUp();
    ZRClearSamplerStateCache();
  }

  std::string LastCall() const
  {
    const std::vector<std::string> calls = Calls();
    return calls.empty() ? std::string() : calls.back();
  }
};

// Builds text in the recorder's own format, so Call("SetRenderState", {7, 1}) gives
// "SetRenderState(7, 1)". Arguments are long long so that signed engine values and large unsigned
// device values both print unchanged.
std::string Call(const char* inName, std::initializer_list<long long> inArgs)
{
  std::string text = std::string(inName) + "(";
  bool first = true;
  for (long long arg : inArgs)
  {
    text += (first ? "" : ", ") + std::to_string(arg);
    first = false;
  }
  return text + ")";
}

TEST_F(RenderFunctionsTest, EveryTableMapsEachEngineValue)
{
  // One row covers one translation. Values 0 to mCount - 1 are passed to mSet, and mExpected
  // builds the full list of calls for the same value, so an extra, missing or reordered call fails
  // too.
  struct Table
  {
    const char* mName;
    int32 mCount;
    std::function<void(int32)> mSet;
    std::function<std::vector<std::string>(int32)> mExpected;
  };
  const Table tables[] = {
      {"compare (depth)", 8, [](int32 v) { ZRSetDepthState(1, 1, v); },
       [](int32 v)
       {
         return std::vector<std::string>{Call("SetRenderState", {7, 1}), Call("SetRenderState", {14, 1}),
                                         Call("SetRenderState", {23, v + 1})};
       }},
      {"depth test", 3, [](int32 v) { ZRSetDepthState(v, 0, 3); },
       [](int32 v)
       {
         std::vector<std::string> calls = {Call("SetRenderState", {7, v}), Call("SetRenderState", {14, 0})};
         // With the depth test off, no compare function is sent, so value 0 gives two calls and
         // values 1 and 2 give three. Engine function 3 becomes 4 because the device's compare
         // values start at 1.
         if (v != 0)
           calls.push_back(Call("SetRenderState", {23, 4}));
         return calls;
       }},
      {"compare (stencil)", 8, [](int32 v) { ZRSetStencil(1, v, 7, 0xFF); },
       [](int32 v)
       {
         return std::vector<std::string>{Call("SetRenderState", {52, 1}), Call("SetRenderState", {56, v + 1}),
                                         Call("SetRenderState", {57, 7}), Call("SetRenderState", {58, 255})};
       }},
      {"blend factor", 11, [](int32 v) { ZRSetBlendFactors(v, 10 - v); },
       [](int32 v)
       {
         // Source and destination run in opposite directions, so both positions see all 11
         // factors: value 0 expects 1 and 11, value 10 expects 11 and 1.
         return std::vector<std::string>{Call("SetRenderState", {19, v + 1}),
                                         Call("SetRenderState", {20, 11 - v})};
       }},
      {"stencil op", 8, [](int32 v) { ZRSetStencilOps(v, (v + 1) % 8, (v + 2) % 8); },
       [](int32 v)
       {
         // The three operations are rotated against each other, so a setter that mixed up its
         // arguments would fail. Value 7 passes 7, 0 and 1 and expects 8, 1 and 2.
         return std::vector<std::string>{Call("SetRenderState", {53, v + 1}),
                                         Call("SetRenderState", {54, (v + 1) % 8 + 1}),
                                         Call("SetRenderState", {55, (v + 2) % 8 + 1})};
       }},
      {"cull", 3, [](int32 v) { ZRSetCullMode(v); },
       [](int32 v) {
         return std::vector<std::string>{Call("SetRenderState", {22, v + 1})};
       }},
      {"fill", 3, [](int32 v) { ZRSetFillMode(v); },
       [](int32 v) {
         return std::vector<std::string>{Call("SetRenderState", {8, v + 1})};
       }},
      {"colour write mask", 16, [](int32 v) { ZRSetColorWriteMask(static_cast<uint32>(v)); },
       [](int32 v) {
         return std::vector<std::string>{Call("SetRenderState", {168, v})};
       }},
      {"clear flags", 8, [](int32 v) { ZRClear(static_cast<uint32>(v), ZCByteColor(1, 2, 3, 4), 1.0f, 0); },
       [](int32 v) {
         // The flags pass through unchanged. The colour's fourth component moves to the top byte,
         // so (1, 2, 3, 4) is packed as 0x04010203.
         return std::vector<std::string>{Call("Clear", {0, v, 0x04010203, 1, 0})};
       }},
      {"primitive type", 6,
       [](int32 v)
       {
         const float verts[3 * 3] = {};
         ZRDrawPrimitiveUP(v, 1, verts, 12);
       },
       [](int32 v) {
         return std::vector<std::string>{Call("DrawPrimitiveUP", {v + 1, 1, 12})};
       }},
      {"sampler addressing (U, V, W)", 9,
       [](int32 v) { ZRSetSamplerState(3, v / 3, static_cast<uint32>(v % 3)); },
       [](int32 v) {
         // The quotient picks the axis and the remainder the address mode, both shifted up by one
         // for the device. Value 7 is kind 2 with mode 1, giving SetSamplerState(3, 3, 2).
         return std::vector<std::string>{Call("SetSamplerState", {3, v / 3 + 1, v % 3 + 1})};
       }},
      {"sampler filter (mag, min, mip)", 12,
       [](int32 v) { ZRSetSamplerState(3, 4 + v / 4, static_cast<uint32>(v % 4)); },
       [](int32 v) {
         // Only the kind is shifted here; filter values already agree with the device's. Value 6
         // is kind 5 with filter 2, giving SetSamplerState(3, 6, 2).
         return std::vector<std::string>{Call("SetSamplerState", {3, 4 + v / 4 + 1, v % 4})};
       }},
      {"sampler raw kinds (3, 7, 8, 9)", 4,
       [](int32 v)
       {
         const int32 kinds[] = {3, 7, 8, 9};
         ZRSetSamplerState(3, kinds[v], 0xABCDu);
       },
       [](int32 v)
       {
         const int32 kinds[] = {3, 7, 8, 9};
         // For these kinds the value must arrive untouched, which an arbitrary number like 0xABCD
         // shows better than a small one that might also be a valid table entry.
         return std::vector<std::string>{Call("SetSamplerState", {3, kinds[v] + 1, 0xABCD})};
       }},
  };
  for (const Table& table : tables)
  {
    for (int32 value = 0; value < table.mCount; ++value)
    {
      SCOPED_TRACE(std::string(table.mName) + " " + std::to_string(value));
      ClearCalls();
      table.mSet(value);
      EXPECT_EQ(Calls(), table.mExpected(value));
    }
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(RenderFunctionsTest, DepthStateReadsBackWithNeverAndUnknownAsZero)
{
  struct Case
  {
    DWORD mZEnable, mZWrite, mZFunc;
    int32 mTest, mWrite, mFunc;
  };
  // Reading back subtracts one from the device's compare value, so D3DCMP_LESS gives 1. Values
  // with no engine counterpart, such as depth mode 3 or compare functions 0 and 9, come back as 0,
  // the same answer as D3DCMP_NEVER.
  const Case cases[] = {
      {D3DZB_FALSE, 0, D3DCMP_LESS, 0, 0, 1},
      {D3DZB_TRUE, 1, D3DCMP_LESSEQUAL, 1, 1, 3},
      {D3DZB_USEW, 1, D3DCMP_ALWAYS, 2, 1, 7},
      {D3DZB_TRUE, 1, D3DCMP_NEVER, 1, 1, 0},
      {3, 0, 0, 0, 0, 0},
      {D3DZB_TRUE, 0, 9, 1, 0, 0},
  };
  for (const Case& c : cases)
  {
    // The states are written straight to the device, since the engine's setter could not produce
    // the unknown values in the table.
    gD3DDevice->SetRenderState(D3DRS_ZENABLE, c.mZEnable);
    gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, c.mZWrite);
    gD3DDevice->SetRenderState(D3DRS_ZFUNC, c.mZFunc);
    // Starting from -1, which no row expects, exposes an output that is never written.
    int32 test = -1, write = -1, func = -1;
    ZRGetDepthState(test, write, func);
    EXPECT_EQ(test, c.mTest) << c.mZEnable;
    EXPECT_EQ(write, c.mWrite);
    EXPECT_EQ(func, c.mFunc) << c.mZFunc;
  }
  // Every compare function set through the table comes back as itself (NEVER aside).
  for (int32 func = 1; func < 8; ++func)
  {
    ZRSetDepthState(1, 1, func);
    int32 test = 0, write = 0, back = 0;
    ZRGetDepthState(test, write, back);
    EXPECT_EQ(back, func);
  }
}

TEST_F(RenderFunctionsTest, DepthTestOffLeavesTheCompareFunctionAlone)
{
  ZRSetDepthState(1, 1, 6);
  // The function passed along with a disabled test must be ignored, so the device still holds the
  // translation of 6 from the call before.
  ZRSetDepthState(0, 0, 1);
  DWORD func = 0;
  gD3DDevice->GetRenderState(D3DRS_ZFUNC, &func);
  EXPECT_EQ(func, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
}

TEST_F(RenderFunctionsTest, ViewportPublishesItsScreenTransformOnce)
{
  const ZCRect rect(10.0f, 20.0f, 210.0f, 120.0f);
  ZRSetViewport(rect);
  ZRSetViewport(rect);
  // The device viewport is set on both calls, but the transform constants go out only when the
  // rectangle differs from the last one published.
  const std::vector<std::string> expected = {"SetViewport(10, 20, 200, 100, 0, 1)",
                                             "SetVertexShaderConstantF(100, 4)",
                                             "SetViewport(10, 20, 200, 100, 0, 1)"};
  EXPECT_EQ(Calls(), expected);

  // Register 100 holds four floats like every other, so the matrix starts at float 400. Width 200
  // gives the scale 2 / 200 = 0.01 and the offset -1 - 10 * 0.01 = -1.1. Height 100 gives -0.02
  // and 1 + 20 * 0.02 = 1.4; y is negated because pixels count downwards and clip space upwards.
  const float* rows = mRecording->GetVertexConstants() + 100 * 4;
  const float expectedRows[16] = {0.01f, 0, 0, 0, 0, -0.02f, 0, 0, 0, 0, 1, 0, -1.1f, 1.4f, 0, 1};
  for (int32 i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(rows[i], expectedRows[i]) << i;
  // Pixel (10, 20) of the viewport lands on the clip-space corner (-1, 1).
  const float x = 10.0f * rows[0] + 20.0f * rows[4] + rows[12];
  const float y = 10.0f * rows[1] + 20.0f * rows[5] + rows[13];
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);

  ZCRect back;
  // Position and size are turned back into corners here: 10 + 200 = 210 and 20 + 100 = 120.
  ZRGetViewport(back);
  EXPECT_EQ(back.mTopLeft.mX, 10.0f);
  EXPECT_EQ(back.mTopLeft.mY, 20.0f);
  EXPECT_EQ(back.mBottomRight.mX, 210.0f);
  EXPECT_EQ(back.mBottomRight.mY, 120.0f);

  // Fractions are cut, and a different viewport publishes again.
  ClearCalls();
  // The size is taken from the uncut corners and cut afterwards: 64.7 - 0.9 = 63.8 gives 63, and
  // 32.2 - 0.5 = 31.7 gives 31. Cutting the corners first would give 64 and 32.
  ZRSetViewport(ZCRect(0.9f, 0.5f, 64.7f, 32.2f));
  const std::vector<std::string> second = {"SetViewport(0, 0, 63, 31, 0, 1)",
                                           "SetVertexShaderConstantF(100, 4)"};
  EXPECT_EQ(Calls(), second);
}

TEST_F(RenderFunctionsTest, ScissorCases)
{
  struct Case
  {
    const char* mName;
    ZCRect mRect;
    int32 mEnable;
    std::vector<std::string> mCalls;
  };
  // The rows run in order on one device. Only the first may set a rectangle: the second has no
  // width, as left and right are both 5, and the third switches the test off without using its
  // rectangle.
  const Case cases[] = {
      {"enable with a rect",
       ZCRect(1.5f, 2.9f, 30.7f, 40.2f),
       1,
       {"SetScissorRect(1, 2, 30, 40)", "SetRenderState(174, 1)"}},
      {"enable with an empty rect keeps the old one", ZCRect(5, 5, 5, 50), 1, {"SetRenderState(174, 1)"}},
      {"disable", ZCRect(1, 2, 3, 4), 0, {"SetRenderState(174, 0)"}},
  };
  for (const Case& c : cases)
  {
    ClearCalls();
    ZRSetScissor(c.mRect, c.mEnable);
    EXPECT_EQ(Calls(), c.mCalls) << c.mName;
  }
  const RECT& kept = mRecording->GetScissorRect();
  EXPECT_EQ(kept.left, 1);
  EXPECT_EQ(kept.bottom, 40);
}

TEST_F(RenderFunctionsTest, ClearRefusesFlagsPastStencil)
{
  // 8 is the first value past the three flag bits; 0 to 7 are covered by the table test.
  ZRClear(8, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
  ASSERT_FALSE(Fatals().empty());
  EXPECT_NE(Fatals()[0].find("inClearFlags < 8"), std::string::npos) << Fatals()[0];
}

TEST_F(RenderFunctionsTest, IndexedDrawsCountTheirVertices)
{
  const uint16 indices[6] = {2, 3, 4, 4, 3, 5};
  float verts[6 * 4] = {};
  ZRDrawIndexedPrimitiveUP(3, 2, 5, 2, indices, verts, 16);
  // Type 3 becomes 4. The vertex count is the highest index plus one, 5 + 1 = 6, although the
  // lowest index used is 2.
  EXPECT_EQ(LastCall(), Call("DrawIndexedPrimitiveUP", {4, 2, 6, 2, D3DFMT_INDEX16, 16}));

  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(gD3DDevice->CreateVertexBuffer(16 * 8, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  ASSERT_EQ(
      gD3DDevice->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
      D3D_OK);
  gD3DDevice->SetStreamSource(0, vb, 0, 16);
  gD3DDevice->SetIndices(ib);
  ZRDrawIndexedPrimitive(4, 2, 5, 1, 2);
  // When drawing from bound buffers the count covers only the range: 5 - 2 + 1 = 4 vertices from
  // index 2. The 0 is the base vertex, and the start index and primitive count follow unchanged.
  EXPECT_EQ(LastCall(), Call("DrawIndexedPrimitive", {5, 0, 2, 4, 1, 2}));
  vb->Release();
  ib->Release();
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(RenderFunctionsTest, StateSettersWriteWhatTheyAreGiven)
{
  struct Case
  {
    const char* mName;
    std::function<void()> mSet;
    std::vector<std::string> mCalls;
    float mAlphaReference;
  };
  // Only the low byte of the alpha value counts: 0x1FF leaves 255, while 0x300 leaves 0 and
  // switches the test off. Depth biases travel as raw float bits, so 1.0f is 0x3F800000, or
  // 1065353216. Instancing combines a flag with a count: 1073741831 is 0x40000000 with 7
  // particles.
  const Case cases[] = {
      {"alpha test keeps the low byte",
       [] { ZRSetAlphaTest(0x1FF); },
       {"SetRenderState(24, 255)", "SetRenderState(25, 7)", "SetRenderState(15, 1)"},
       255.0f},
      {"alpha test of a multiple of 256 is off",
       [] { ZRSetAlphaTest(0x300); },
       {"SetRenderState(15, 0)"},
       0.0f},
      {"stencil off sets nothing more", [] { ZRSetStencil(0, 3, 1, 2); }, {"SetRenderState(52, 0)"}, 0.0f},
      {"depth bias as float bits",
       [] { ZRSetDepthBias(1.0f, -2.0f); },
       {"SetRenderState(195, 1065353216)", "SetRenderState(175, 3221225472)"},
       0.0f},
      {"alpha blend", [] { ZRSetAlphaBlendEnable(1); }, {"SetRenderState(27, 1)"}, 0.0f},
      {"instancing",
       [] { ZRBeginParticleInstancing(7); },
       {"SetStreamSourceFreq(0, 1073741831)", "SetStreamSourceFreq(1, 2147483649)"},
       0.0f},
      {"instancing ends",
       [] { ZREndParticleInstancing(); },
       {"SetStreamSourceFreq(0, 1)", "SetStreamSourceFreq(1, 1)"},
       0.0f},
  };
  for (const Case& c : cases)
  {
    // The alpha reference outlasts a row, so it is set back to 0 first; rows that do not touch it
    // then expect 0. The calls are cleared afterwards to keep this reset out of the comparison.
    ZRSetAlphaTest(0);
    ClearCalls();
    c.mSet();
    EXPECT_EQ(Calls(), c.mCalls) << c.mName;
    EXPECT_EQ(ZRGetAlphaReference(), c.mAlphaReference) << c.mName;
  }
}

TEST_F(RenderFunctionsTest, RenderTargetSizeComesFromItsDescription)
{
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  EXPECT_EQ(size.mX, 320);
  EXPECT_EQ(size.mY, 240);
}

// Each checked call, failed by injection, stops with its source text, file and result name.
TEST_F(RenderFunctionsTest, FailedCheckedCallsStopWithTheirTexts)
{
  const float verts[12] = {};
  const uint16 indices[3] = {0, 1, 2};
  const float constants[4] = {};
  // The text must match the checked expression as the report prints it, spacing included. mFile is
  // only the beginning of the file part, but the two shader rows also include the number after the
  // name, so they need updating whenever that number changes.
  struct Case
  {
    const char* mInject;
    std::function<void()> mRun;
    std::string mText;
    std::string mFile;
  };
  const Case cases[] = {
      {"DrawPrimitiveUP", [&] { ZRDrawPrimitiveUP(3, 1, verts, 12); },
       "gD3DDevice->DrawPrimitiveUP( ZRTranslatePrimitiveType( inPrimitiveType ), inNumPrims, inVerts, "
       "vertSize )",
       "D3DRenderFunctions"},
      {"DrawIndexedPrimitiveUP", [&] { ZRDrawIndexedPrimitiveUP(3, 0, 2, 1, indices, verts, 12); },
       "gD3DDevice->DrawIndexedPrimitiveUP( ZRTranslatePrimitiveType( inPrimitiveType ), minVertIndex, "
       "maxVertIndex + 1, inNumPrims, inIndices, D3DFMT_INDEX16, inVerts, vertSize )",
       "D3DRenderFunctions"},
      {"DrawIndexedPrimitive", [&] { ZRDrawIndexedPrimitive(3, 0, 2, 0, 1); },
       "gD3DDevice->DrawIndexedPrimitive( ZRTranslatePrimitiveType( inPrimitiveType ), 0, inMinVertIndex, "
       "inMaxVertIndex - inMinVertIndex + 1, inStartIndex, inNumPrims )",
       "D3DRenderFunctions"},
      {"SetStreamSourceFreq", [&] { ZRBeginParticleInstancing(4); },
       "gD3DDevice->SetStreamSourceFreq( 0, ( D3DSTREAMSOURCE_INDEXEDDATA | inParticleCount ) )",
       "D3DRenderFunctions"},
      {"SetRenderState", [&] { ZRSetScissor(ZCRect(0, 0, 0, 0), 0); },
       "gD3DDevice->SetRenderState( D3DRS_SCISSORTESTENABLE, FALSE )", "D3DRenderFunctions"},
      {"SetRenderState", [&] { ZRSetScissor(ZCRect(0, 0, 4, 4), 1); },
       "gD3DDevice->SetRenderState( D3DRS_SCISSORTESTENABLE, TRUE )", "D3DRenderFunctions"},
      {"SetStreamSource", [&] { ZRUnbindAllFromDevice(); }, "gD3DDevice->SetStreamSource( 0, NULL, 0, 0 )",
       "D3DRenderFunctions"},
      {"SetIndices", [&] { ZRUnbindAllFromDevice(); }, "gD3DDevice->SetIndices( NULL )",
       "D3DRenderFunctions"},
      {"SetVertexShaderConstantF", [&] { ZRSetVertexShaderConstants(0, constants, 1); },
       "gD3DDevice->SetVertexShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
       "D3DShaders(351"},
      {"SetPixelShaderConstantF", [&] { ZRSetPixelShaderConstants(0, constants, 1); },
       "gD3DDevice->SetPixelShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
       "D3DShaders(359"},
  };
  for (const Case& c : cases)
  {
    Fatals().clear();
    Inject(c.mInject, D3DERR_INVALIDCALL);
    c.mRun();
    // Exactly one report is allowed: the failure is used up by one call, and the calls the
    // function makes after it must succeed.
    ASSERT_EQ(Fatals().size(), 1u) << c.mText;
    const std::string& text = Fatals()[0];
    EXPECT_EQ(text.rfind("Failure: " + c.mText + " \n" + c.mFile, 0), 0u) << text;
    EXPECT_NE(text.find(") \nD3D Error: D3DERR_INVALIDCALL\n"), std::string::npos) << text;
  }
  // The second stream frequency has a text of its own.
  Fatals().clear();
  // The last argument makes the second matching call fail, so stream 0 gets its frequency and the
  // failure falls on stream 1.
  Inject("SetStreamSourceFreq", D3DERR_DRIVERINTERNALERROR, 2);
  ZRBeginParticleInstancing(4);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find("( 1, ( D3DSTREAMSOURCE_INSTANCEDATA | 1 ) ) \nD3DRenderFunctions("),
            std::string::npos);
  EXPECT_NE(Fatals()[0].find("D3D Error: D3DERR_DRIVERINTERNALERROR"), std::string::npos);
}

TEST(D3DFailureReport, NamesEveryResultAndCutsLongTexts)
{
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(D3DERR_DEVICENOTRESET)), "D3DERR_DEVICENOTRESET");
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(D3DXERR_INVALIDDATA)), "D3DXERR_INVALIDDATA");
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(E_OUTOFMEMORY)), "E_OUTOFMEMORY");
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(D3D_OK)), "D3D_OK");
  // A result that the name lookup does not list gets a fixed text instead of an empty name.
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(E_FAIL)), "UNKNOWN!");
  EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(D3DERR_OUTOFVIDEOMEMORY)), "D3DERR_OUTOFVIDEOMEMORY");

  // The hook is a plain function pointer, so the lambda cannot capture anything. A static string
  // is the way to get the text out.
  static std::string sText;
  ZFSetFatalErrorHook([](const ZChar* inText) { sText = CFWideToUtf8(inText); });
  // Both texts are longer than the report allows: 3000 characters are cut to 1023 and 600 to 255,
  // and the number in brackets must still follow the shortened file name.
  const std::string longCall(3000, 'c');
  const std::string longFile(600, 'f');
  ZRReportD3DFailure(longCall.c_str(), E_FAIL, longFile.c_str(), 77);
  ZFSetFatalErrorHook(nullptr);
  // The whole report is bounded by the fatal-error routine's own limit; the call is cut first.
  EXPECT_EQ(sText.rfind("Failure: " + std::string(1023, 'c') + " \n" + std::string(255, 'f') + "(77) \n", 0),
            0u)
      << sText.substr(0, 40);
}
// Texture bindings over plain values: the word decides whether sampler states are set.
ZCTextureBinding Binding(int32 inFilter, uint32 inAnisotropy, int32 inU, int32 inV)
{
  // Packs the filter into bits 0 and 1, the anisotropy into the next four, U addressing into the
  // three from bit 6 and V from bit 9. Binding(3, 8, 2, 1) gives ((1 * 8 | 2) * 16 | 8) * 4 | 3 =
  // 675. The layout must agree with the cache's own, because the tests compare whole words.
  const int32 word = ((((inV * 8) | inU) * 16 | static_cast<int32>(inAnisotropy)) * 4) | inFilter;
  return ZCTextureBinding{nullptr, word, inFilter, inAnisotropy, inU, inV};
}

TEST_F(RenderFunctionsTest, SamplerCacheSkipsEqualWordsOnCachedStagesOnly)
{
  // This packs to word 0, which is what a cleared cache holds, so all 16 stages count as already
  // set and only the texture calls appear.
  const ZCTextureBinding zero = Binding(0, 0, 0, 0);
  for (uint32 stage = 0; stage < 16; ++stage)
    ZRSetTextureBinding(stage, &zero);
  for (const std::string& call : Calls())
    EXPECT_EQ(call.rfind("SetTexture(", 0), 0u) << call;

  // The vertex sampler is never cached.
  for (int32 round = 0; round < 2; ++round)
  {
    // The second round expects the same six calls as the first, which would fail if this stage's
    // word were remembered.
    ClearCalls();
    ZRSetTextureBinding(D3DVERTEXTEXTURESAMPLER0, &zero);
    const std::vector<std::string> expected = {"SetTexture(257, 0)",         "SetSamplerState(257, 6, 0)",
                                               "SetSamplerState(257, 5, 0)", "SetSamplerState(257, 7, 0)",
                                               "SetSamplerState(257, 1, 1)", "SetSamplerState(257, 2, 1)"};
    EXPECT_EQ(Calls(), expected);
  }

  // A new word sets the states once; anisotropic filtering adds the maximum anisotropy.
  const ZCTextureBinding anisotropic = Binding(3, 8, 2, 1);
  ClearCalls();
  ZRSetTextureBinding(2, &anisotropic);
  ZRSetTextureBinding(2, &anisotropic);
  // Filter 3 reaches only the minifying state (6); the magnifying and mip states (5 and 7) get 2.
  // Addresses are shifted by one, so U 2 becomes 3 and V 1 becomes 2. The repeated binding adds
  // just the final texture call.
  const std::vector<std::string> expected = {"SetTexture(2, 0)",          "SetSamplerState(2, 6, 3)",
                                             "SetSamplerState(2, 5, 2)",  "SetSamplerState(2, 7, 2)",
                                             "SetSamplerState(2, 10, 8)", "SetSamplerState(2, 1, 3)",
                                             "SetSamplerState(2, 2, 2)",  "SetTexture(2, 0)"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(gSamplerStateCache[2], anisotropic.mSamplerWord);

  // Clearing the cache (as every present does) makes a word-0 texture set nothing again.
  ZRClearSamplerStateCache();
  ClearCalls();
  ZRSetTextureBinding(2, &zero);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetTexture(2, 0)"});
  ClearCalls();
  // A null binding removes the texture and has no word to compare, so no sampler state may be
  // sent.
  ZRSetTextureBinding(2, nullptr);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetTexture(2, 0)"});
}

TEST_F(RenderFunctionsTest, SamplerStatesKeepTheStageWordHonest)
{
  // Address and filter kinds write their field of the word: a texture with the resulting word
  // rightly sets nothing.
  const ZCTextureBinding linear = Binding(2, 0, 0, 0);
  // The stage's word starts at 2. U addressing 2 adds 2 * 64 to make 130, V addressing 1 adds 512
  // to make 642, and the filter change replaces the low two bits, giving 641, the word of the
  // matching binding below.
  ZRSetTextureBinding(1, &linear);
  ZRSetSamplerState(1, 0, 2);  // U clamp
  ZRSetSamplerState(1, 1, 1);  // V mirror
  ZRSetSamplerState(1, 5, 1);  // min point
  const ZCTextureBinding matching = Binding(1, 0, 2, 1);
  EXPECT_EQ(gSamplerStateCache[1], matching.mSamplerWord);
  ClearCalls();
  ZRSetTextureBinding(1, &matching);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SetTexture(1, 0)"});

  // The mip filter, W addressing, LOD bias and anisotropy are not in the word: after any of them
  // the next texture sets its states, whatever word it has (the stage's old word may match it).
  for (int32 kind : {2, 6, 7, 9})
  {
    ZRClearSamplerStateCache();
    ZRSetTextureBinding(1, &linear);
    ZRSetSamplerState(1, kind, 2);
    EXPECT_EQ(gSamplerStateCache[1], kUnknownSamplerWord) << kind;
    // This is the word the stage had before the single state was changed. Had the cache kept it,
    // the binding would be skipped and the changed state would stay on the device.
    const ZCTextureBinding likeTheRawValue = Binding(2, 0, 0, 0);  // word 2
    ClearCalls();
    ZRSetTextureBinding(1, &likeTheRawValue);
    // One texture call and five sampler states; the anisotropy state is missing because the filter
    // is not 3.
    EXPECT_EQ(Calls().size(), 6u) << kind;
  }
  // Address state on an unknown word keeps it unknown.
  ZRSetSamplerState(1, 0, 1);
  ZRSetSamplerState(1, 6, 1);
  ZRSetSamplerState(1, 0, 0);
  // Only the marker bit is tested, since writing an address field may change other bits of an
  // unknown word.
  EXPECT_NE(gSamplerStateCache[1] & kUnknownSamplerWord, 0);
}

TEST_F(RenderFunctionsTest, UnbindAllIsTheFoundationHookAndNeedsADevice)
{
  // The hook is global, so the previous one is kept and put back at the end for whatever runs
  // later.
  const ZFUnbindAllHook previous = ZRSetUnbindAllHook(&ZRUnbindAllFromDevice);
  ZRUnbindAll();
  std::vector<std::string> expected = {"SetStreamSource(0, 0, 0, 0)", "SetStreamSource(1, 0, 0, 0)",
                                       "SetIndices(0)"};
  for (int32 stage = 0; stage < 16; ++stage)
    expected.push_back(Call("SetTexture", {stage, 0}));
  expected.insert(expected.end(), {"SetVertexDeclaration(0)", "SetVertexShader(0)", "SetPixelShader(0)"});
  EXPECT_EQ(Calls(), expected);

  IDirect3DDevice9* device = gD3DDevice;
  // The device pointer is taken away only for this one call and restored before the check, so that
  // the fixture finds its device again whatever the outcome.
  gD3DDevice = nullptr;
  ClearCalls();
  ZRUnbindAll();
  gD3DDevice = device;
  EXPECT_TRUE(Calls().empty());
  ZRSetUnbindAllHook(previous);
}

// A 32 x 24 identifier surface at a padded pitch.
class PickingSurface
{
public:
  static constexpr int32 kWidth = 32;
  static constexpr int32 kHeight = 24;
  // Rows are 160 bytes apart while their pixels fill only 128, so a reader that stepped by width
  // instead of pitch would land on the wrong pixels.
  static constexpr int32 kPitch = kWidth * 4 + 32;
  // Copies the bytes because the storage is a plain byte array. Coordinates are not checked, so
  // callers must stay within columns 0 to 31 and rows 0 to 23.
  void Set(int32 inX, int32 inY, uint32 inPixel) { std::memcpy(&mBits[inY * kPitch + inX * 4], &inPixel, 4); }
  int32 Read(float inX, float inY, int32 inFormat = 0) const
  {
    return ZRReadDonkIDFromPixels(mBits.data(), kPitch, kWidth, kHeight, inFormat, ZCVector2(inX, inY));
  }

private:
  std::vector<uint8> mBits = std::vector<uint8>(kPitch * kHeight, 0);
};

TEST(DonkPicking, ReadsTheIdentifierOrTheNearestAround)
{
  PickingSurface surface;
  surface.Set(16, 12, 0xFF000000u);  // alpha only: identifier 0
  surface.Set(11, 12, 0xFF000005u);  // 5 to the left
  surface.Set(17, 9, 0xFF000009u);   // 3 up, 1 right
  // The point is cut to pixel (16, 12), whose identifier is 0 once alpha is ignored, so the search
  // starts. Identifier 9 lies 3 + 1 = 4 away and beats identifier 5 at distance 5.
  EXPECT_EQ(surface.Read(16.7f, 12.9f), 9);
  EXPECT_EQ(surface.Read(11.0f, 12.0f), 5);
  EXPECT_EQ(surface.Read(11.0f, 12.0f, 3), 5);
  // Not a 32-bit colour format: nothing is read.
  EXPECT_EQ(surface.Read(11.0f, 12.0f, 2), 0);
  // Outside the surface: no search, even with identifiers next to the point.
  surface.Set(31, 0, 0x00ABCDEFu);
  EXPECT_EQ(surface.Read(32.0f, 0.0f), 0);
  surface.Set(0, 20, 0x77u);
  EXPECT_EQ(surface.Read(-0.5f, 20.0f), 0x77);  // truncation toward zero gives column 0
  // Row 24 is the first one below the surface, so it is refused just like column 32 above.
  EXPECT_EQ(surface.Read(31.0f, 24.0f), 0);
  EXPECT_EQ(surface.Read(31.0f, 0.0f), 0xABCDEF);
}

TEST(DonkPicking, SearchKeepsScanOrderOnTiesAndStaysInItsSquare)
{
  PickingSurface surface;
  // Equal distance 2 from (16, 12): (14, 12) is scanned before (16, 14).
  surface.Set(16, 14, 0x22);
  // Written after the other pixel but expected to win: a later candidate at equal distance does
  // not replace the one already found.
  surface.Set(14, 12, 0x11);
  EXPECT_EQ(surface.Read(16, 12), 0x11);

  PickingSurface far;
  far.Set(6, 2, 0x33);    // (-10, -10): in the square, distance 20 is not below 2r
  // The square covers offsets -10 to +9. This pixel is only 10 away and would win easily if the
  // last column were included.
  far.Set(26, 12, 0x44);  // +10 is past the square's last column
  EXPECT_EQ(far.Read(16, 12), 0);
  // Distance is the sum of both offsets and must be below 20, so 9 + 9 = 18 is accepted where 10 +
  // 10 was not.
  far.Set(7, 3, 0x55);  // (-9, -9): distance 18
  EXPECT_EQ(far.Read(16, 12), 0x55);
  // Near the edges the square is clipped to the surface.
  far.Set(0, 0, 0x66);
  // Around (1, 1) the square would begin at column and row -9. It has to start at 0 instead, or
  // the search would read in front of the pixel data.
  EXPECT_EQ(far.Read(1, 1), 0x66);
}
}  // namespace
