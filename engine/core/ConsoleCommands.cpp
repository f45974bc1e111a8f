// The engine object's console commands: the first word, upper-cased, is looked up in the table
// below in order; a matching word returns 0 whatever its arguments. Every other line goes on to
// the universe (whose chain ends in the object model's interpreter), or straight to that
// interpreter before the universe exists. Only local console input arrives here (typed lines and
// start-up's own commands), which that interpreter requires.
#include "engine/core/Zarnith.h"

#include "engine/audio/AudioDriver.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/world/Universe.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ReflectionConsole.h"

namespace
{
// The rest of a "PHYS" line: the visualisation word, as typed.
void ExecutePhys(const ZChar* ioArguments)
{
  if (!gUseExternalPhysicsEngine)
    return;
  ZUString setting;
  ZFGetNextWord(setting, ioArguments);
  ZPhExecuteCommand(setting.GetCString());
}

// "SETGPV" and "SETGNPV": a global volume modifier of the driver, kept in the configuration; a
// missing number reads as 0.
float ReadAudioModifier(const ZChar* ioArguments)
{
  ZUString value;
  ZFGetNextWord(value, ioArguments);
  return ZFStrToFloat(value.GetCString());
}

void ExecuteSetGlobalPositionalVolume(const ZChar* ioArguments)
{
  const float value = ReadAudioModifier(ioArguments);
  if (gAudioDriver)
    gAudioDriver->mGlobalPositionalVolumeModifier = value;
  gIniCache.SetFloat(u"Config", u"Audio", u"GlobalPositionalVolumeModifier", value);
}

void ExecuteSetGlobalNonPositionalVolume(const ZChar* ioArguments)
{
  const float value = ReadAudioModifier(ioArguments);
  if (gAudioDriver)
    gAudioDriver->mGlobalNonPositionalVolumeModifier = value;
  gIniCache.SetFloat(u"Config", u"Audio", u"GlobalNonPositionalVolumeModifier", value);
}

struct ZCConsoleCommandRow
{
  const ZChar* mWord;
  void (*mRun)(const ZChar* inArguments);
};

// In the order the words are tested; the first match wins.
const ZCConsoleCommandRow kConsoleCommands[] = {
    {u"PHYS", ExecutePhys},
    {u"SETGPV", ExecuteSetGlobalPositionalVolume},
    {u"SETGNPV", ExecuteSetGlobalNonPositionalVolume},
};
}  // namespace

int32 ZOZarnith::ExecuteCommand(const ZChar* inCommand)
{
  const ZChar* cursor = inCommand ? inCommand : u"";
  ZUString word;
  ZFGetNextWord(word, cursor);
  word = word.ToUpper();
  for (const ZCConsoleCommandRow& row : kConsoleCommands)
  {
    if (word == row.mWord)
    {
      row.mRun(cursor);
      return 0;
    }
  }
  const int32 taken =
      gUniverse ? gUniverse->ExecuteCommand(inCommand) : ZFExecuteReflectionCommand(inCommand);
  // A line no interpreter took would otherwise vanish without a trace; a blank one says nothing.
  const ZChar* rest = inCommand;
  if (!taken && rest && !ZFSkipWhitespace(rest))
    ZFPrintf(gTextWriter, u"Unknown command: %ls", inCommand);
  return taken;
}
