// The vector-graphics script host: the script world the engine makes at start-up, the
// ExternalInterface object through which menu scripts reach the game (call, available), and the
// two visual-script operations that run script functions and read script variables.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/ui/VectorGraphicsScript.h"

class ZOTexture;

// Creates gVGInterpreter, then gVGSpriteClass with gotoAndPlay, gotoAndStop and play, then
// gVGButtonClass (both under the global environment), then gVGExternalInterface, bound as the
// global ExternalInterface. Called once at start-up after the script classes are loaded; a
// second call starts a fresh world.
void ZFInitVGScript();
// Frees the script world (the instances must be gone first).
void ZFShutdownVGScript();

// ExternalInterface: call (native) and available (true).
extern ZUVGAObject* gVGExternalInterface;
// The ship kind last chosen by the game's ship-template operation (0 until then).
extern int32 gLastSelectedShipIndex;
// The choices menus edit before they are applied: the pending resolution and physics engine.
extern int32 gVGPendingWidth;
extern int32 gVGPendingHeight;
extern int32 gVGPendingExternalPhysics;

// ExternalInterface.call: pops the argument count, the name and (with a count of exactly 2) one
// argument, runs the host function and pushes its result.
void ZFVGExternalCall(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis);

// The front end's return to its menu: when the main window's top screen plays the graphic named
// "MainMenu", its function JumpToMainMenu runs with that graphic as this instance; true then.
bool ZFVGJumpToMainMenu();

// Steps game option inOption (0..5) of the next match down (inDirection < 0) or up; the
// universe refreshes its no-leaderboard warning in every case.
void ZFVGStepGameOption(int32 inOption, int32 inDirection);

// What the host needs of the engine object and the device (floor 4 sets them at start-up:
// engine/core/VectorGraphicsHostHooks.cpp); tests swap them.
struct ZCVGHostHooks
{
  // The engine object's mUsePostProcessing.
  int32 (*mGetPostProcessing)();
  void (*mSetPostProcessing)(int32 inValue);
  // After gMSAALevel changed: resize the render targets and reset the device for the current size.
  void (*mApplyMSAALevel)();
  // The engine object's mWhiteTexture (strokes without a fill draw with it).
  ZOTexture* (*mGetWhiteTexture)();
  // Plays a button sound (volume 1, pitch 1, deleted when done); null sounds are not passed.
  void (*mPlaySound)(ZOObject* inSound);
};
extern ZCVGHostHooks gVGHostHooks;
extern const ZCVGHostHooks kDefaultVGHostHooks;

// Writes the script variable mVarID (looked up from the interpreter's current environment) to
// the output pin "Var": integers, strings and floats; other values write nothing.
#define ZOSOUIGETVGVARIABLE_MEMBERS(X) X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0)
class ZOSOUIGetVGVariable : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUIGETVGVARIABLE_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUIGetVGVariable)
};

// Calls the script function mFunctionName with no arguments, as the main window's top screen's
// graphic when there is one.
#define ZOSOUIRUNVGSCRIPT_MEMBERS(X) X(Member, ZUString, mFunctionName, ZREFL_PRIM(String), 0x0)
class ZOSOUIRunVGScript : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUIRUNVGSCRIPT_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUIRunVGScript)
};
