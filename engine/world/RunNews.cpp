/*
 * Builds the one-line messages about a run and writes them out. Names go through
 * ZFTerminalSafeName, mostly by way of QuotedForTerminal, before they are formatted into a line.
 * The line builders only return text; ZFTellRunNews does the output.
 */
#include "engine/world/RunNews.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
constexpr int32 kMaxTerminalNameLength = 64;

// The quotes show where a name begins and ends, so an empty one still appears as ''.
ZUString QuotedForTerminal(const ZUString& inName)
{
  return ZUString::Format(u"'%ls'", ZFTerminalSafeName(inName).GetCString());
}
}  // namespace

// A name of 70 characters keeps 64 and gains three dots, 67 in all. If the 64th is the first half
// of a surrogate pair, 63 are kept and the result has 66.
ZUString ZFTerminalSafeName(const ZUString& inName)
{
  const int32 length = inName.GetStringLength();
  int32 kept = length > kMaxTerminalNameLength ? kMaxTerminalNameLength : length;
  // A cut never leaves half of a surrogate pair.
  if (kept < length && inName.GetCString()[kept - 1] >= 0xD800 && inName.GetCString()[kept - 1] <= 0xDBFF)
    --kept;
  ZUString safe(inName.GetCString(), kept);
  // Each replacement is one for one, so the length stays the same.
  for (int32 i = 0; i < kept; ++i)
  {
    const ZChar c = safe[i];
    // C0 and C1 controls and DEL: ESC and CSI start a terminal's commands.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
      safe[i] = u'?';
  }
  // The dots are added only after a cut: a name of exactly 64 characters stays whole.
  if (kept < length)
    safe += ZUString(u"...");
  return safe;
}

ZUString ZFPlayerJoinedLine(const ZUString& inPlayerName)
{
  return ZUString::Format(u"velmora: player %ls joined the match", QuotedForTerminal(inPlayerName).GetCString());
}

ZUString ZFPlayerLeftLine(const ZUString& inPlayerName)
{
  return ZUString::Format(u"velmora: player %ls left the match", QuotedForTerminal(inPlayerName).GetCString());
}

ZUString ZFMatchEndedLine(int32 inReason, const ZUString& inWinnerName, int32 inWinnerFaction)
{
  // The reason is the index into this table, so the order of the texts must follow the reason
  // numbers.
  static const ZChar* const kWhy[] = {u"time ran out", u"a player reached the score goal",
                                      u"a team reached the score goal"};
  // The reason may come from the host: any other number is only shown.
  const ZUString why = inReason >= 0 && inReason <= 2 ? ZUString(kWhy[inReason])
                                                      : ZUString::Format(u"end reason %d", inReason);
  // Faction 0 means nobody won, so the name is shown in brackets and not as the winner.
  if (inWinnerFaction == 0)
    return ZUString::Format(u"velmora: match over, %ls: no winner (%ls)", why.GetCString(),
                            QuotedForTerminal(inWinnerName).GetCString());
  return ZUString::Format(u"velmora: match over, %ls: %ls won (faction %d)", why.GetCString(),
                          QuotedForTerminal(inWinnerName).GetCString(), inWinnerFaction);
}

ZUString ZFBackToStartSectorLine(const ZUString& inSector)
{
  return ZUString::Format(u"velmora: back to the start sector %ls", QuotedForTerminal(inSector).GetCString());
}

ZUString ZFJoinedHostLine(const ZUString& inAddress, int32 inPort, const ZUString& inSector)
{
  return ZUString::Format(u"velmora: joined the host at %ls port %d, loading its sector %ls",
                          ZFTerminalSafeName(inAddress).GetCString(), inPort, QuotedForTerminal(inSector).GetCString());
}

ZUString ZFJoinFailedLine(const ZUString& inAddress, const ZUString& inReason)
{
  return ZUString::Format(u"velmora: cannot join %ls: %ls", QuotedForTerminal(inAddress).GetCString(), inReason.GetCString());
}

void ZFTellRunNews(const ZUString& inLine)
{
  // The line is passed as an argument and not as the format, so a percent sign in a name prints as
  // plain text.
  ZFPrintf(gTextWriter, u"%ls", inLine.GetCString());
  ZFTellUser(inLine.GetCString());
}
