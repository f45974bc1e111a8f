/*
 * Puts two lines before the user through ZFTellUser: what the run does, then where its log goes.
 * DescribeRun picks the first from the command word, the tool-run test, gIsEditor and the start
 * sector; the second comes from gRunLogPath and gLogEnabled. These globals are read at the time of
 * the call, so start-up has to settle them, and gFileManager, beforehand.
 */
#include "engine/core/RunBanner.h"

#include "engine/core/EngineStartup.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// The executable's name, which starts each line as a command-line tool's would.
constexpr const ZChar* kProgramName = u"velmora";

bool HasSectorFile(const ZUString& inName)
{
  // The length is checked before a ZUID is built from the name, so an empty or overlong name
  // counts as having no file, as does a run without a file manager.
  if (!gFileManager || inName.GetStringLength() == 0 || inName.GetStringLength() > ZUID_MAX_NAME_LENGTH)
    return false;
  return gFileManager->GetContainerFileName(ZUID(inName.GetCString(), 1)).GetStringLength() > 0;
}

// What the run does, as the first line says it.
ZUString DescribeRun(const ZUString& inFirstWord, const ZChar* inRest, const ZUString& inStartSector)
{
  ZUString next;
  ZFGetNextWord(next, inRest);
  // Tested ahead of ZFIsToolRun, so a test run is named by its suite even if it counts as a tool
  // run too; "test" alone reads as suite 'all'.
  if (inFirstWord == u"test")
    return ZUString::Format(u"test run of suite '%ls'; it ends when the suite is done",
                            next.GetStringLength() > 0 ? next.GetCString() : u"all");
  if (ZFIsToolRun())
    return ZUString(u"tool run; it ends by itself");

  ZUString mode(gIsEditor ? u"editor run" : u"game run");
  if (!gIsEditor && inFirstWord == u"host")
    mode = ZUString(u"host run");
  ZUString sector;
  if (!gIsEditor && inFirstWord == u"join")
  {
    mode = ZUString(u"join run");
    sector = ZUString::Format(u"joining %ls, whose sector loads once joined",
                              next.GetStringLength() > 0 ? next.GetCString() : u"127.0.0.1");
  }
  else if (HasSectorFile(inStartSector))
    sector = ZUString::Format(u"loading sector '%ls'", inStartSector.GetCString());
  else if (inStartSector.GetStringLength() > 0)
    sector = ZUString::Format(u"no file for sector '%ls': nothing is loaded", inStartSector.GetCString());
  else
    sector = ZUString(u"no sector found: nothing is loaded");
  return ZUString::Format(u"%ls, %ls; Ctrl-C quits", mode.GetCString(), sector.GetCString());
}
}  // namespace

void ZFTellUserHowTheRunStarts(const ZUString& inFirstWord, const ZChar* inRest,
                               const ZUString& inStartSector)
{
  const ZUString run = DescribeRun(inFirstWord, inRest, inStartSector);
  ZFTellUser(ZUString::Format(u"%ls: %ls", kProgramName, run.GetCString()).GetCString());
  ZUString log;
  if (gRunLogPath.GetStringLength() == 0)
    log = ZUString(u"no run log could be opened");
  else if (!gLogEnabled)
    log = ZUString::Format(u"run log %ls (empty: logging is off)",
                           ZFGetHostPath(gRunLogPath.GetCString()).GetCString());
  else
    log = ZUString::Format(u"run log %ls", ZFGetHostPath(gRunLogPath.GetCString()).GetCString());
  ZFTellUser(ZUString::Format(u"%ls: %ls", kProgramName, log.GetCString()).GetCString());
}
