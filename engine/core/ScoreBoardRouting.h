// The world's part of the Tab scoreboard test, which the window asks through its input hooks:
// a loaded sector after the transient one that is not the start sector ("StartSector" of the
// Config's [Game], "SkirmishStart" by default), and the first local player's brain showing its HUD
// as the main window's top screen (so no menu, selection screen or dialog is up); or the game
// logic's scoreboard showing, which covers the HUD, so that Tab takes it off again.
#pragma once

class ZUPlatformWindow;

// Installs ZFIsScoreBoardAllowed as the windows' scoreboard test (engine start-up).
void ZFInstallScoreBoardRoute();

bool ZFIsScoreBoardAllowed(ZUPlatformWindow* inMainWindow);
