// What the text targets share: the engine's types bound once, the recording device as the back
// end's for one input, and a small font whose glyph table and records come from the input or
// from a fixed recipe.
#pragma once

#include "d3d/D3D.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzD3DDevice.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzTarget.h"

inline void ZTStartFontFuzzing()
{
  static bool sStarted = false;
  if (sStarted)
    return;
  sStarted = true;
  ZTFuzzInitOnce();
  ZTRegisterTestTypesOnce();
  ZTFuzzUseCompiledScripts({"Engine", "Editor"});
  if (!ZOFont::sClass)
    ZFLoadEngineDataTypes();
  ZT_FUZZ_CHECK(ZOFont::sClass != nullptr);
}

// The recording device as the back end's while one input runs.
class ZTFontFuzzDevice
{
public:
  ZTFontFuzzDevice() : mSavedDevice(gD3DDevice) { gD3DDevice = ZTFuzzD3DDevice::Get().Device(); }
  ~ZTFontFuzzDevice()
  {
    ZTFuzzD3DDevice::Get().EndInput();
    gD3DDevice = mSavedDevice;
  }

private:
  IDirect3DDevice9* mSavedDevice;
};

// A font with glyphs for the printable ASCII codes (widths 3 to 9, one page); freed by
// ZTFreeFuzzFont.
inline ZOFont* ZTMakeFuzzFont()
{
  ZOFont* font = ZFCreateObjectOfClass<ZOFont>(ZUID(), nullptr);
  for (int32 code = 0; code < 128; ++code)
    font->mCharIndices.Append(code >= 32 && code < 127 ? int16(code - 32) : int16(-1));
  for (int32 code = 32; code < 127; ++code)
  {
    ZCFontChar glyph = {};
    glyph.mU = float(code) / 128.0f;
    glyph.mUL = 1.0f / 128.0f;
    glyph.mVL = 1.0f;
    glyph.mWidth = 3 + code % 7;
    glyph.mHeight = 12;
    glyph.mChar = uint16(code);
    font->mChars.Append(glyph);
  }
  font->mTextures.Append(ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), font));
  font->mDefaultChar = ZUString(u"?");
  font->PostLoad();
  return font;
}

inline void ZTFreeFuzzFont(ZOFont* inFont)
{
  for (ZO2DTexture* page : inFont->mTextures)
    if (page)
      page->SetIsGarbage(true);
  inFont->SetIsGarbage(true);
  ZFCollectGarbage();
}

// The rest of the input as UTF-16 text (two bytes a unit, zeros ended early), capped.
inline ZUString ZTFuzzText(ZTFuzzInput& ioInput, int32 inMaxUnits = 4096)
{
  ZUString text(u"");
  ZUArray<ZChar> units;
  while (!ioInput.AtEnd() && units.GetLength() < inMaxUnits)
  {
    const ZChar unit = ioInput.Take<uint16_t>();
    if (unit == 0)
      break;
    units.Append(unit);
  }
  if (!units.IsEmpty())
    text = ZUString(units.GetBasePtr(), units.GetLength());
  return text;
}

// Every vertex the batch holds is reachable by its indices, and both lists stay in bounds.
inline void ZTCheckBatch(const ZUPrimitiveBatch& inBatch)
{
  ZT_FUZZ_CHECK(inBatch.mVertices.GetLength() <= kMaxBatchVertexCount);
  for (uint16 index : inBatch.mTriangleIndices.mIndices)
    ZT_FUZZ_CHECK(index < inBatch.mVertices.GetLength());
  for (uint16 index : inBatch.mLineIndices.mIndices)
    ZT_FUZZ_CHECK(index < inBatch.mVertices.GetLength());
  ZT_FUZZ_CHECK(inBatch.mTriangleIndices.mIndices.GetLength() <= kMaxTriangleIndexCount + 3);
}
