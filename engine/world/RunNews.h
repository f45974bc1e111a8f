// What a game run tells whoever started it, as the match goes: a player joined or left, the
// match ended and who won, back to the start sector, a join that failed and why. Each is one
// line on standard error (silenced by ZARNITH_QUIET=1, as the run's first lines) and in the log.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// A name a peer chose, fit for one terminal line: control characters (a terminal's escape
// sequences, line breaks) become '?', and a name past 64 characters is cut with "...".
ZUString ZFTerminalSafeName(const ZUString& inName);

// The lines, each starting "velmora: ".
ZUString ZFPlayerJoinedLine(const ZUString& inPlayerName);
ZUString ZFPlayerLeftLine(const ZUString& inPlayerName);
// inReason as the game logic gives it: 0 time ran out, 1 a player reached the goal, 2 a team did.
// A winner of faction 0 is no one (a tie, or nobody scored); inWinnerName is then only quoted.
ZUString ZFMatchEndedLine(int32 inReason, const ZUString& inWinnerName, int32 inWinnerFaction);
ZUString ZFBackToStartSectorLine(const ZUString& inSector);
ZUString ZFJoinedHostLine(const ZUString& inAddress, int32 inPort, const ZUString& inSector);
ZUString ZFJoinFailedLine(const ZUString& inAddress, const ZUString& inReason);

// Writes inLine to the log and, unless the run is quiet, to standard error.
void ZFTellRunNews(const ZUString& inLine);
