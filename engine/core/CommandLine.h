// The developer's command line: a one-line field across the main window at four fifths of its
// height, on the "CommanderScreen" that Tab pushes. Enter hands the text to the engine object
// for its next frame; the last 32 commands form a history that Up and Down walk, kept between
// runs in "EditorCmdHistory.txt" in the configuration folder.
#pragma once

#include "engine/ui/UIElements.h"

constexpr int32 kCommanderHistorySize = 32;

#define ZOUICOMMANDEREDIT_MEMBERS(X)                                  \
  X(Member, int32, mShouldHideCommanderWhenDone, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mMyHistoryHeadIndex, ZREFL_PRIM(Int), 0x0)

class ZOUICommanderEdit : public ZOUITextEdit
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUICOMMANDEREDIT_MEMBERS)

  // Stores the field's text as the newest entry; an empty text adds nothing.
  void AddToHistory();
  // The entry at mMyHistoryHeadIndex becomes the text, the caret after its end.
  void ShowHistoryEntry();

  bool HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  // The history is read the first time the command line is opened.
  void OnBecameTopScreen() override;
  // Saves the history first.
  void Delete() override;

  ZREFL_REFLECTED_CLASS(ZOUICommanderEdit)
};

// The program's one history ring: slot sCommanderHistoryHead takes the next command (the oldest
// entry when the ring is full); the newest is the slot before it.
extern ZUString sCommanderHistory[kCommanderHistorySize];
extern int32 sCommanderHistoryHead;
extern int32 sIsCommanderHistoryLoaded;

// Builds the command-line screen and stores it in the engine object's mCommanderScreen.
void ZFCreateCommanderScreen();
// Replaces the history file by the ring, oldest first, once the history has been read; a run
// that never opened the command line leaves the file as it was.
void ZFSaveCommanderHistory();
// Reads the history file into the ring (a missing file gives an empty history).
void ZFLoadCommanderHistory();
// "%ls\EditorCmdHistory.txt" in the configuration folder.
ZUString ZFGetCommanderHistoryFileName();
