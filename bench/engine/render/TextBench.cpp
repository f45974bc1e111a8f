// Text and debug shapes into their batches (no device: the batch is emptied between runs):
// ZRDrawRichText layout and batching of 10,000 glyphs on one page (goal at most 0.5 us a glyph),
// DrawText of 10,000 glyphs, and a 16-segment debug sphere.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Fonts.h"
#include "engine/render/RichText.h"
#include "foundation/io/TextExpander.h"
#include "foundation/math/TrigTables.h"

namespace
{
// Words repeats a five-character group, so this count must stay a multiple of five to match the
// text exactly: 10,000 is 2,000 groups, while 10,001 would produce 10,005 characters and skew the
// time per glyph.
constexpr int32 kGlyphs = 10000;

// A font of the printable ASCII codes on one page.
ZOFont* Font()
{
  // Built on the first call and shared by every benchmark here, so the object model and script
  // setup below run once per process.
  static ZOFont* sFont = nullptr;
  if (sFont)
    return sFont;
  ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor"});
  ZFLoadEngineDataTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  sFont = ZFCreateObjectOfClass<ZOFont>(ZUID(), nullptr);
  sFont->SetIsRoot(true);
  // The table maps a character code to an index into mChars, with -1 for codes that have no glyph:
  // 'A' is 65 and maps to 33, while 31 and 127 map to -1.
  for (int32 code = 0; code < 128; ++code)
    sFont->mCharIndices.Append(code >= 32 && code < 127 ? int16(code - 32) : int16(-1));
  // Glyphs must be appended in code order from 32, because the indices above are code - 32. 'A'
  // lands at index 33 with a U of 65/128.
  for (int32 code = 32; code < 127; ++code)
  {
    ZCFontChar glyph = {};
    glyph.mU = float(code) / 128.0f;
    glyph.mUL = 1.0f / 128.0f;
    glyph.mVL = 1.0f;
    glyph.mWidth = 7;
    glyph.mHeight = 16;
    sFont->mChars.Append(glyph);
  }
  sFont->mTextures.Append(ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), sFont));
  return sFont;
}

// Words of 4 letters and a blank: kGlyphs characters.
ZUString Words()
{
  std::u16string text;
  while (text.size() < size_t(kGlyphs))
    text += u"Abcd ";
  return ZUString(text.c_str());
}

void BM_RichTextLayoutAndBatch10kGlyphs(benchmark::State& ioState)
{
  ZOFont* font = Font();
  // The text is parsed once outside the loop, so the timing covers layout and batching but not
  // parsing.
  ZUTextExpanderNode node;
  Words().ParseIntoTextExpanderNode(node, 0);
  ZU2DDrawer drawer;
  int64_t vertices = 0;
  for (auto _ : ioState)
  {
    ZRDrawRichText(ZCRect(0.0f, 0.0f, 1280.0f, 100000.0f), &node, nullptr, font, ERTA_Left, &drawer);
    benchmark::DoNotOptimize(drawer.mVertices.GetBasePtr());
    // The length has to be read before Reset empties the batch.
    vertices += drawer.mVertices.GetLength();
    drawer.Reset();
  }
  ioState.counters["vertices"] = double(vertices);
  ioState.SetItemsProcessed(ioState.iterations() * kGlyphs);
}
BENCHMARK(BM_RichTextLayoutAndBatch10kGlyphs)->Unit(benchmark::kMicrosecond);

void BM_DrawText10kGlyphs(benchmark::State& ioState)
{
  ZOFont* font = Font();
  const ZUString text = Words();
  ZU2DDrawer drawer;
  drawer.SetFont(font);
  int64_t vertices = 0;
  for (auto _ : ioState)
  {
    drawer.DrawText(0.0f, 20.0f, text);
    benchmark::DoNotOptimize(drawer.mVertices.GetBasePtr());
    vertices += drawer.mVertices.GetLength();
    drawer.Reset();
  }
  ioState.counters["vertices"] = double(vertices);
  ioState.SetItemsProcessed(ioState.iterations() * kGlyphs);
}
BENCHMARK(BM_DrawText10kGlyphs)->Unit(benchmark::kMicrosecond);

void BM_DebugSphere16Segments(benchmark::State& ioState)
{
  // Called for its setup, which includes the trigonometry tables; the returned font is not used.
  Font();
  int64_t vertices = 0;
  for (auto _ : ioState)
  {
    ZRDrawDebugSphere(ZCVector3(1.0f, 2.0f, 3.0f), 5.0f, ZCByteColor(255, 255, 255, 255), 16);
    // The debug batch is global, so it is counted and then reset in each iteration; otherwise
    // later counts would include earlier spheres.
    vertices += gDebugDrawBatch.mVertices.GetLength();
    ZRResetDebugDraw();
  }
  ioState.counters["vertices/sphere"] = double(vertices) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_DebugSphere16Segments);
}  // namespace
