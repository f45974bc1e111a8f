// Game-flow script operations given outside text: a console line built by ZOSOExecute from its
// own command word and "Args" texts (a player's or a peer's), and the next game's map lists
// read from "Config" entries (a user may edit the file), then named by index and drawn at
// random. The input is lines of text, one byte per unit (ISO-8859-1): the first line is the
// command word, the next ones are the args and, as "name:number" values, the map entries; the
// first byte also picks host type, multiplayer type and mode.
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

#include "engine/script/SectorLoadingStrudel.h"
#include "engine/script/StrudelOperations.h"
#include "engine/world/GameConfiguration.h"
#include "engine/script/StrudelVariables.h"
#include "foundation/io/IniCache.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
std::vector<std::u16string> sExecuted;

// The class chain the pins' class checks walk, without members: the target's objects are made
// by hand and only asked what they are.
template <class T>
T* Made()
{
  T* object = new T;
  object->mClass = T::sClass;
  return object;
}

void MakeClassTypes()
{
  ZTInitReflectionOnce();
  ZTEnsureClassType<ZOEditNetworkNode>(u"ZOEditNetworkNode", ZOObject::sClass);
  ZTEnsureClassType<ZOStrudelPiece>(u"ZOStrudelPiece", ZOEditNetworkNode::sClass);
  ZTEnsureClassType<ZOStrudelOperation>(u"ZOStrudelOperation", ZOStrudelPiece::sClass);
  ZTEnsureClassType<ZOSOExecute>(u"ZOSOExecute", ZOStrudelOperation::sClass);
  ZTEnsureClassType<ZOSOSetRandomNextGameSectorName>(u"ZOSOSetRandomNextGameSectorName", ZOStrudelOperation::sClass);
  ZTEnsureClassType<ZOStrudelOutVariable>(u"ZOStrudelOutVariable", ZOStrudelPiece::sClass);
  ZTEnsureClassType<ZOStrudelInOutVariable>(u"ZOStrudelInOutVariable", ZOStrudelOutVariable::sClass);
  ZTEnsureClassType<ZOSVString>(u"ZOSVString", ZOStrudelInOutVariable::sClass);
  ZTEnsureClassType<ZOGameConfiguration>(u"ZOGameConfiguration", ZOObject::sClass);
}

int FuzzScriptFlow(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  static const bool sTypes = (MakeClassTypes(), true);
  (void)sTypes;
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < inSize && i < 512; ++i)
  {
    if (inData[i] == '\n')
    {
      if (lines.size() == 8)
        break;
      lines.emplace_back();
      continue;
    }
    lines.back() += inData[i] ? static_cast<char16_t>(inData[i]) : u' ';
  }
  const uint8_t pick = inSize > 0 ? inData[0] : 0;

  // The console line: the command word only from the node's own data.
  static ZOSOExecute* sExecute = Made<ZOSOExecute>();
  static ZOSVString* sArgs[7] = {};
  for (ZOSVString*& arg : sArgs)
    if (!arg)
      arg = Made<ZOSVString>();
  sExecute->mVariables.Clear();
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(u"Args", 1);
  for (size_t i = 1; i < lines.size(); ++i)
  {
    sArgs[i - 1]->mDefaultString = lines[i].c_str();
    pin.mConnections.Append(ZCEditNetworkNodeIOConnection{sArgs[i - 1], 0});
  }
  sExecute->mVariables.Append(pin);
  sExecute->mToExecute = lines[0].c_str();
  sExecuted.clear();
  gFlowOperationHooks.mExecuteCommand = [](const ZChar* inLine) { sExecuted.push_back(inLine); };
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  sExecute->DoTheStrudel(&environment, 0, &outputs);
  std::u16string word = lines[0];
  const char16_t* blanks = u" \t\r\n";
  word.erase(0, word.find_first_not_of(blanks) == std::u16string::npos ? word.size() : word.find_first_not_of(blanks));
  word.erase(word.find_last_not_of(blanks) + 1);
  ZT_FUZZ_CHECK(sExecuted.size() == (word.empty() ? 0u : 1u));
  if (!word.empty())
  {
    std::u16string expected = word;
    for (size_t i = 1; i < lines.size(); ++i)
      expected += u" " + lines[i];
    ZT_FUZZ_CHECK(sExecuted[0] == expected);
  }
  ZT_FUZZ_CHECK(outputs.IsEmpty());

  // The map lists, named by index and drawn at random.
  if (ZUIniSection* section = gIniCache.FindSection(u"Config", u"DeathmatchSectors"))
    section->mValues.Clear();
  for (size_t i = 1; i < lines.size(); ++i)
    gIniCache.SetString(u"Config", u"DeathmatchSectors", ZUString::Format(u"Map%i", int32(i)).GetCString(),
                        lines[i].c_str());
  static ZOGameConfiguration* sNext = Made<ZOGameConfiguration>();
  sNext->CacheSectorsForModes();
  ZT_FUZZ_CHECK(sNext->mSectorsForModes.GetLength() == 3);
  ZT_FUZZ_CHECK(sNext->mSectorsForModes[0].mSectors.GetLength() == int32(lines.size()) - 1);
  sNext->mHostType = pick & 1;
  sNext->mMultiplayerType = (pick >> 1) & 1;
  sNext->mMultiplayerMode = (pick >> 2) & 3;
  const int32 count = sNext->GetSectorCount();
  ZT_FUZZ_CHECK(count >= 0 && count <= int32(lines.size()));
  for (int32 index = -2; index < count + 2; ++index)
  {
    const ZUID name = sNext->GetSectorName(index);
    if (index < 0 || index >= count)
      ZT_FUZZ_CHECK(name == ZUID::sNullID);
  }
  static ZOSOSetRandomNextGameSectorName* sRandom = Made<ZOSOSetRandomNextGameSectorName>();
  gSectorLoadingHooks.mGetNextGame = [] { return sNext; };
  sNext->mNextSectorName = u"Before";
  sRandom->DoTheStrudel(&environment, 0, &outputs);
  ZT_FUZZ_CHECK(!(sNext->mNextSectorName == u"Any"));
  gSectorLoadingHooks = kDefaultSectorLoadingHooks;
  gFlowOperationHooks = kDefaultFlowOperationHooks;
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(script_flow, FuzzScriptFlow)
