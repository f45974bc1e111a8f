// The list container's per-frame rebuild (1,000 objects from a named source, sorted by two
// keys; goal at most 0.5 ms) and drawing a text edit of 200 characters with its caret (into
// the drawer's batch, flushed on the shared GL device).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine/render/GLBenchDevice.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "engine/script/StrudelVariables.h"
#include "engine/ui/UIListContainer.h"
#include "engine/ui/UITextEdit.h"
#include "foundation/object/NamedObjectRegistry.h"

namespace widget_bench
{
ZOFont* Font()
{
  static ZOFont* sFont = nullptr;
  if (sFont)
    return sFont;
  sFont = ZFCreateObjectOfClass<ZOFont>(ZUID(), nullptr);
  sFont->SetIsRoot(true);
  for (int32 code = 0; code < 128; ++code)
    sFont->mCharIndices.Append(code >= 32 && code < 127 ? int16(code - 32) : int16(-1));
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

// 1,000 elements with a float and a text key (ties on the float every ten objects), listed
// under "BenchPilots.mDefaultObjects", sorted by the float then the text.
void BM_ListRebuild(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOSVObjectArray* source = ZFCreateObjectOfClass<ZOSVObjectArray>(ZUID(), nullptr);
  source->SetIsRoot(true);
  for (int32 i = 0; i < 1000; ++i)
  {
    ZOUIElement* item = ZFCreateObjectOfClass<ZOUIElement>(ZUID(), source);
    item->mWidth = float((i * 7919) % 100);
    item->mTextData = ZUString(ZUString::Format(u"Pilot%d", (i * 104729) % 1000));
    source->mDefaultObjects.Append(item);
  }
  gNamedObjectRegistry.Register(u"BenchPilots", source);
  ZOUIListContainer* list = ZFCreateObjectOfClass<ZOUIListContainer>(ZUID(), nullptr);
  list->SetIsRoot(true);
  list->mListSources.Append(ZUString(u"BenchPilots.mDefaultObjects"));
  ZCListContainerSortStyle first;
  first.mSortOrder = 0;
  first.mMVPath = ZUString(u"mWidth");
  ZCListContainerSortStyle second;
  second.mSortOrder = 0;
  second.mMVPath = ZUString(u"mTextData");
  list->mSortStyles.Append(first);
  list->mSortStyles.Append(second);
  for (auto _ : ioState)
  {
    list->RebuildList();
    benchmark::DoNotOptimize(list->mCachedList.GetLength());
  }
  // The rows the last rebuild listed.
  ioState.counters["rows"] = double(list->mCachedList.GetLength());
  list->SetIsRoot(false);
  source->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}

void BM_TextEditDraw(benchmark::State& ioState)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  ZBEngineTypes();
  ZOUITextEdit* edit = ZFCreateObjectOfClass<ZOUITextEdit>(ZUID(), nullptr);
  edit->SetIsRoot(true);
  edit->mIsVisible = 1;
  edit->SetBounds(ZCRect(0, 0, 600, 20));
  ZCDrawStateInfo& state = edit->mDrawStateInfos.mDrawStateInfos[0];
  state.mShouldUseThisStateDrawInfo = 1;
  state.mTextFont = Font();
  state.mTextColor = ZCByteColor(255, 255, 255, 255);
  state.mTextCursorColor = ZCByteColor(0, 255, 0, 255);
  std::u16string text;
  while (text.size() < 200)
    text += u"Abcd ";
  edit->SetText(ZUString(text.c_str()));
  edit->mCursorPos = 200;
  edit->SetStateFlags(EUISF_KeyboardFocused);
  ZU2DDrawer drawer;
  // A colour the edit does not draw in: the pixels of another colour at the end are its draws'.
  constexpr uint32_t kClear = 0xFF2A5C93u;
  post_effects_bench::ClearBackBuffer(kClear);
  for (auto _ : ioState)
  {
    edit->mFirstCharToDrawIndex = 0;
    edit->Draw(&drawer);
    drawer.Flush();
  }
  post_effects_bench::Finish();
  ioState.counters["pixels_drawn"] = post_effects_bench::BackBufferPixelsNotOf(kClear);
  edit->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
// Registered first: the shared GL device makes the process's file manager.
BENCHMARK(BM_TextEditDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListRebuild)->Unit(benchmark::kMicrosecond);
}  // namespace widget_bench
