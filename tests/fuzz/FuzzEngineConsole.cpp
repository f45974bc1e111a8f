// Console lines at the head of the chain, for the engine object's own words whose effects stay
// inside the engine object and the clocks (no universe, net manager, window or profile manager
// exists): setters, the time scale, the net knobs, SIZE, the XBL and front-end words. Lines whose
// first word is another go elsewhere (the object model's console has a target of its own) and
// are skipped.
// Input: u8 total time in 1/50 s, then UTF-16 text, lines separated by '\n'.
// Checked: every word answers 0; the time scale stays finite and never negative, and is never
// made 0 before 3 s of total time; FAKEGLYPH leaves nothing seen or a glyph of the search list.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/script/GlyphRecognizer.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/fuzz/FuzzNetObjects.h"

namespace
{
const ZChar* const kLocalWords[] = {
    u"SPEEDUPIDLESHIPANIMATION", u"PROCEEDTOMAINMENU", u"SETSTANDARDEARSHEIGHT", u"SETUNIVERSEMAPEARSHEIGHT",
    u"SETMINFALLOFF",            u"SETMAXFALLOFF",     u"FAKEVOICE",             u"FAKEGLYPH",
    u"SETSFXVOLUME",             u"SETSPMUSICVOLUME",  u"SETMPMUSICVOLUME",      u"SETPACKETLOSS",
    u"SETSPEED",                 u"SETLATENCY",        u"PACKETLOSSDECAY",       u"STATSMOOTHING",
    u"XBL",                      u"DRAWAXES",          u"SIZE",                  u"GETRES",
    u"PHYS",                     u"SGT",               u"SCREENSHOT",
};

// A recognizer searching for "Star" and "Moon", when the glyph classes are bound.
ZOGlyphRecognizer* sRecognizer = nullptr;

void MakeRecognizer()
{
  if (!ZOGlyphRecognizer::sClass || !ZOGlyph::sClass)
    return;
  sRecognizer = static_cast<ZOGlyphRecognizer*>(
      ZFCreateObject(ZOGlyphRecognizer::sClass, ZUID(u"Recognizer", 1), nullptr, nullptr, nullptr, 0));
  sRecognizer->SetIsRoot(true);
  for (const ZChar* name : {u"Star", u"Moon"})
    sRecognizer->mGlyphSearchList.Append(
        static_cast<ZOGlyph*>(ZFCreateObject(ZOGlyph::sClass, ZUID(name, 1), sRecognizer, nullptr, nullptr, 0)));
  gGetGlyphRecognizer = [] { return sRecognizer; };
}

ZOZarnith* EngineOnce()
{
  static ZOZarnith* sEngine = nullptr;
  if (!sEngine)
  {
    ZTStartNetObjectFuzzing();
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    sEngine = new ZOZarnith;
    sEngine->mGlyphRecognizer = nullptr;
    MakeRecognizer();
  }
  return sEngine;
}

bool IsLocalWord(const ZUString& inWord)
{
  for (const ZChar* word : kLocalWords)
    if (inWord == word)
      return true;
  return false;
}
}  // namespace

static int FuzzEngineConsole(const uint8_t* inData, size_t inSize)
{
  ZOZarnith* engine = EngineOnce();
  ZOZarnith* savedEngine = gZarnith;
  gZarnith = engine;
  ZTFuzzInput input(inData, inSize);
  gTotalTime = float(input.Byte()) / 50.0f;
  gTimeScale = 1.0f;
  std::vector<ZChar> text;
  while (!input.AtEnd() && text.size() < 4096)
    text.push_back(input.Take<ZChar>());
  text.push_back(0);

  const ZChar* line = text.data();
  for (int32 lines = 0; lines < 16 && *line; ++lines)
  {
    const ZChar* end = line;
    while (*end && *end != u'\n')
      ++end;
    const ZUString command(line, int32(end - line));
    line = *end ? end + 1 : end;
    const ZChar* cursor = command.GetCString();
    ZUString word;
    ZFGetNextWord(word, cursor);
    if (!IsLocalWord(word.ToUpper()))
      continue;
    const float scaleBefore = gTimeScale;
    ZT_FUZZ_CHECK(engine->ExecuteCommand(command.GetCString()) == 0);
    ZT_FUZZ_CHECK(std::isfinite(gTimeScale) && gTimeScale >= 0.0f);
    ZT_FUZZ_CHECK(gTimeScale != 0.0f || gTotalTime >= 3.0f || scaleBefore == 0.0f);
    ZOGlyph* seen = ZOGlyphRecognizer::GetSeenGlyph();
    ZT_FUZZ_CHECK(!seen || (sRecognizer && sRecognizer->mGlyphSearchList.Contains(seen)));
  }
  gZarnith = savedEngine;
  return 0;
}

ZT_FUZZ_TARGET(engine_console, FuzzEngineConsole)
