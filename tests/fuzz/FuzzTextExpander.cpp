// The text expander on arbitrary texts, with a registry value and a localised text that come
// from the input too: both may hold braces and brackets, and may name themselves. The parse
// and the walk must end, and a variable's value must come out exactly as it is stored.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/TextExpander.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/MemberVarTestTypes.h"

namespace
{
std::vector<ZChar> ExpanderTextOf(ZTFuzzInput& ioInput)
{
  std::vector<ZChar> text;
  while (!ioInput.AtEnd())
  {
    const ZChar unit = ioInput.Take<ZChar>();
    if (unit == 0)
      break;
    text.push_back(unit);
  }
  text.push_back(0);
  return text;
}

// Every piece of one walk (a walk that never ends is a timeout of the fuzzer).
std::vector<ZUString> Pieces(const ZUString& inText)
{
  ZUTextExpanderNode root;
  inText.ParseIntoTextExpanderNode(root, 0);
  std::vector<ZUString> pieces;
  ZUTextExpanderIterator it(&root);
  ZUString piece;
  while (it.GetNextText(piece))
    pieces.push_back(piece);
  return pieces;
}

ZTHolder* sPlayer = nullptr;

void InitOnce()
{
  if (sPlayer)
    return;
  ZTRegisterMemberVarTestTypesOnce();
  sPlayer = ZTMake<ZTHolder>(u"Player");
  sPlayer->SetIsRoot(true);
  sPlayer->mBest = ZTMake<ZTItem>(u"Item", sPlayer);
  gNamedObjectRegistry.Register(u"Player", sPlayer);
  gIniCache.mLocalizationFile = ZUString(u"EnglishLocalization");
  gIniCache.mLocalizationSection = ZUString(u"Localization");
}
}  // namespace

// Input: the player's name (the registry value), the localised text of the key "Loop", then
// the text to expand; UTF-16 each, ended by a 0 unit.
static int FuzzTextExpander(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  InitOnce();
  ZTFuzzInput input(inData, inSize);
  const std::vector<ZChar> name = ExpanderTextOf(input);
  const std::vector<ZChar> localised = ExpanderTextOf(input);
  const std::vector<ZChar> text = ExpanderTextOf(input);
  sPlayer->mBest->mName = ZUString(name.data());
  sPlayer->mValue = int32(name.size() * 977);
  gIniCache.SetString(u"EnglishLocalization", u"Localization", u"Loop", localised.data());

  (void)Pieces(ZUString(text.data()));
  (void)Pieces(ZUString(localised.data()));

  // A value is literal text, whatever it holds.
  const std::vector<ZUString> value = Pieces(ZUString(u"{Player.mBest.mName}"));
  ZT_FUZZ_CHECK(value.size() == 1 && ZFStrCmp(value[0].GetCString(), name.data()) == 0);
  (void)Pieces(ZUString(u"[Loop] {Player.mValue.t} {Player.mValue.i}"));
  return 0;
}

ZT_FUZZ_TARGET(expander, FuzzTextExpander)
