/*
 * Connects the scripts of the vector-graphics interface to the engine. ZFInitVGScript builds the
 * interpreter, the sprite and button class objects and the ExternalInterface object; a script's
 * call on that object reaches ZFVGExternalCall, which pops the function's name and argument and
 * picks the host function by name. The helpers before it work on the top screen, profiles, the
 * next game's slots, sound and display settings. A stepped resolution waits in the pending globals
 * until SaveVideoOptions applies it. The two operations at the end go the other way, from visual
 * scripts into the interpreter, and do nothing before it exists.
 */
#include "engine/ui/VectorGraphicsHost.h"

#include <cmath>

#include "d3d/D3D.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderView.h"
#include "engine/script/EditNetworkNode.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsInput.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_CLASS(ZOSOUIGetVGVariable, ZOSOUIGETVGVARIABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUIRunVGScript, ZOSOUIRUNVGSCRIPT_MEMBERS)

ZUVGAObject* gVGExternalInterface = nullptr;
int32 gLastSelectedShipIndex = 0;
// The size chosen but not yet applied. SetResolution steps from it, ResetResolution sets it back
// to the screen's size and SaveVideoOptions applies it.
int32 gVGPendingWidth = 0;
int32 gVGPendingHeight = 0;
// The physics choice last made by a script; the engine keeps running with
// gUseExternalPhysicsEngine, which nothing here changes.
int32 gVGPendingExternalPhysics = 0;

void ZFInitVGScript()
{
  // Clearing away the earlier set first lets this run again without leaking it.
  ZFShutdownVGScript();
  // Has to exist before the class objects, whose environments are built on its global one.
  gVGInterpreter = new ZUVGInterpreter;
  // The class objects' variables sit under the global ones, so instances see globals too.
  gVGSpriteClass = new ZUVGAObject(nullptr);
  gVGSpriteClass->mEnvironment = new ZUVGEnvironment(gVGInterpreter->GetGlobalEnvironment());
  gVGSpriteClass->BindNative(u"gotoAndPlay", ZFVGGotoAndPlay);
  gVGSpriteClass->BindNative(u"gotoAndStop", ZFVGGotoAndStop);
  gVGSpriteClass->BindNative(u"play", ZFVGPlay);
  gVGButtonClass = new ZUVGAObject(nullptr);
  gVGButtonClass->mEnvironment = new ZUVGEnvironment(gVGInterpreter->GetGlobalEnvironment());
  gVGExternalInterface = new ZUVGAObject(nullptr);
  ZUVGEnvironment* own = gVGExternalInterface->GetOrCreateEnvironment();
  own->Define(ZUID(u"call"), ZUVGValue::Native(ZFVGExternalCall));
  // A plain value, not a function, so scripts read it without a call.
  own->Define(ZUID(u"available"), ZUVGValue::Bool(true));
  // From here on scripts can reach the object by name. The pointer in gVGExternalInterface is the
  // one the shutdown deletes.
  gVGInterpreter->GetGlobalEnvironment()->Define(ZUID(u"ExternalInterface"), ZUVGValue::Object(gVGExternalInterface));
  ZRSetClearVectorGraphicsCachesHandler(ZFClearVGRenderCaches);
}

void ZFShutdownVGScript()
{
  // Taken out first, so no request to clear the caches is passed on while the objects go away.
  ZRSetClearVectorGraphicsCachesHandler(nullptr);
  delete gVGExternalInterface;
  gVGExternalInterface = nullptr;
  delete gVGButtonClass;
  gVGButtonClass = nullptr;
  delete gVGSpriteClass;
  gVGSpriteClass = nullptr;
  // Deleted last, because the class objects' environments were built on its global environment.
  // Each pointer is set to null, so a second shutdown does nothing.
  delete gVGInterpreter;
  gVGInterpreter = nullptr;
}

namespace
{
ZOUIScreen* VGHostTopScreen()
{
  if (!gWindowManager || !gWindowManager->mMainWindow)
    return nullptr;
  return gWindowManager->mMainWindow->GetTopScreen();
}

ZOLocalBrain* OnlyLocalBrain()
{
  return gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
}

ZOGameLogic* EngineGameLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  // ZFGetGameLogic returns a plain object, so its class is checked before the cast; a logic of
  // another class counts as none.
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

void ShowLocalizedBox(const ZChar* inTextKey, const ZChar* inCaptionKey)
{
  // Held in a local string so that the pointer given to the message box stays valid during the
  // call.
  const ZUString text = gIniCache.GetLocalizedString(inTextKey);
  if (inCaptionKey)
  {
    const ZUString caption = gIniCache.GetLocalizedString(inCaptionKey);
    ZFShowMessageBox(text.GetCString(), caption.GetCString(), 0);
  }
  else
  {
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
  }
}

// Commander triggers of the main window's top screen, then of every loaded sector.
void FireCommanders(const ZUString& inText)
{
  // Raised to upper case once, then used both for the screen's triggers and for the names in the
  // sectors.
  const ZUString upper = inText.ToUpper();
  if (ZOUIScreen* top = VGHostTopScreen())
    top->FireCommanderTriggers(upper);
  if (!gUniverse)
    return;
  for (int32 i = 0; i < gUniverse->mSectors.GetLength(); ++i)
  {
    ZOSector* sector = gUniverse->mSectors[i];
    if (!sector)
      continue;
    // The search does not stop at a match: two commanders of the same name both fire, in one
    // sector or in several.
    for (int32 j = 0; j < sector->mStrudelPieces.GetLength(); ++j)
    {
      ZOStrudelPiece* piece = sector->mStrudelPieces[j];
      if (piece && piece->IsOfClass(ZOSTCommander::sClass) && static_cast<ZOSTCommander*>(piece)->mName == upper)
        static_cast<ZOSTCommander*>(piece)->Trigger(&gUniverse->mDefaultStrudelEnvironment, nullptr, nullptr, nullptr);
    }
  }
}

bool EnsureSignedIn(int32 inController)
{
  if (!gProfileManager)
    return false;
  int32 isSignedIn = 0;  // an answer not given counts as no
  gProfileManager->IsSignedIn(inController, isSignedIn);
  if (!isSignedIn)
  {
    // The outcome of the prompt is not read here. The call reports false either way, and the
    // script has to ask again.
    gProfileManager->ShowSignInPrompt();
    return false;
  }
  ZUPlatformProfileSettingsManager* settings = gProfileManager->GetSettingsManager();
  if (settings)
    settings->LoadSettings(inController);
  // Outside the editor the loaded settings are also passed to the pilot. A missing pilot raises an
  // assertion but does not change the answer, which is about the sign-in alone.
  if (!gIsEditor)
  {
    ZOLocalBrain* brain = OnlyLocalBrain();
    if (!brain)
      ZFAssertFailed("localBrain", __FILE__, __LINE__);
    else
      brain->LoadProfileSettings();
  }
  return true;
}

bool EnsureAllowedOnline(int32 inController)
{
  if (!gProfileManager)
    return false;
  const bool signedIn = gProfileManager->GetSignInState(inController) == 2;
  const bool allowed = gProfileManager->IsAllowedOnline(inController);
  // The sign-in is reported before the permission, so at most one box appears even when both are
  // lacking.
  if (!signedIn)
    ShowLocalizedBox(u"MustBeConnectedToLive", u"NotSignedIntoLive");
  else if (!allowed)
    ShowLocalizedBox(u"PleaseSignIn", u"NotAllowedOnline");
  return signedIn && allowed;
}

int32 SlotTotal(const ZOGameConfiguration& inNext)
{
  return inNext.mMultiplayerType == 1 ? 6 : 12;
}

int32 IncPrivateSlots(int32 inDelta)
{
  ZOGameConfiguration* next = ZFGetNextGame();
  if (!next)
    return 0;
  const int32 total = SlotTotal(*next);
  int32 value = next->mPrivateSlots + inDelta;
  // Private slots stop one short of the total, so one public slot is left. With 12 in all, 11
  // private plus 1 stays at 11 and public becomes 1; 2 private minus 3 gives 0 and public becomes
  // 12.
  if (value > total - 1)
    value = total - 1;
  if (value < 1)
    value = 0;
  next->mPrivateSlots = value;
  next->mPublicSlots = total - value;
  return value;
}

int32 IncPublicSlots(int32 inDelta)
{
  ZOGameConfiguration* next = ZFGetNextGame();
  if (!next)
    return 0;
  const int32 total = SlotTotal(*next);
  int32 value = next->mPublicSlots + inDelta;
  // Unlike the private slots, the public ones may take the whole total.
  if (value > total)
    value = total;
  if (value < 1)
    value = 0;
  next->mPublicSlots = value;
  // Private slots only give way here and do not grow. With 12 in all and 4 private, raising public
  // from 8 to 9 cuts private to 3, while lowering it to 7 leaves private at 4.
  int32 privateSlots = next->mPrivateSlots < total - value ? next->mPrivateSlots : total - value;
  if (privateSlots < 1)
    privateSlots = 0;
  next->mPrivateSlots = privateSlots;
  return value;
}

int32 GetMyPlayerIndex(bool* outHasUniverse)
{
  *outHasUniverse = gUniverse != nullptr;
  ZOLocalBrain* brain = OnlyLocalBrain();
  // No pilot or avatar gives 0, whereas an avatar without a team, or missing from its team's list,
  // gives -1. The caller needs outHasUniverse to tell the first case from a real index 0 when
  // there is no universe.
  if (!brain || !brain->mAvatar)
    return 0;
  ZOTeam* team = brain->mAvatar->mTeam;
  if (!team)
    return -1;
  for (int32 i = 0; i < team->mMembers.GetLength(); ++i)
  {
    if (team->mMembers[i] == brain->mAvatar)
      return i;
  }
  return -1;
}

float StepVolume(int32 inWhich, float inDelta)
{
  ZOLocalBrain* brain = OnlyLocalBrain();
  // Without a pilot (the front end's options) the profile's setting itself.
  if (!brain)
    return ZFStepProfileVolume(inWhich == 0   ? kSettingSFXVolume
                               : inWhich == 1 ? kSettingSPMusicVolume
                                              : kSettingMPMusicVolume,
                               inDelta);
  // A reference, so the stepped value is stored in the pilot's own field, which has to happen
  // before ApplyVolumeSettings is called.
  float& scaler = inWhich == 0   ? brain->mSFXVolumeScaler
                  : inWhich == 1 ? brain->mSPMusicVolumeScaler
                                 : brain->mMPMusicVolumeScaler;
  scaler = ZFStepVolumeScaler(scaler, inDelta);
  brain->ApplyVolumeSettings();
  return scaler;
}

void SetResolution(int32 inDelta)
{
  int32 width = gVGPendingWidth;
  int32 height = gVGPendingHeight;
  if (gWindowManager)
    gWindowManager->FitDisplayMode(width, height, true, 0, 0);
  const ZCDisplayResolution wanted{width, height};
  const int32 count = gDisplayResolutions.GetLength();
  for (int32 i = 0; i < count; ++i)
  {
    // Stepping needs a list entry equal to the wanted size; when none matches, the pending size
    // stays as it was.
    if (!(gDisplayResolutions[i] == wanted))
      continue;
    int32 index = i + inDelta;
    if (index < 0)
      index = 0;
    // The step stops at the ends of the list: with 5 modes, index 4 plus 1 stays at 4. Only the
    // pending size changes, not the display.
    if (index > count - 1)
      index = count - 1;
    gVGPendingWidth = gDisplayResolutions[index].mWidth;
    gVGPendingHeight = gDisplayResolutions[index].mHeight;
    return;
  }
}

void ApplyDisplayMode(int32 inWidth, int32 inHeight, int32 inFullscreen)
{
  if (gWindowManager)
    gWindowManager->SetDisplayMode(inWidth, inHeight, inFullscreen, false);
}

// Returns true when it pushed a result.
bool SetMSAALevel(ZUVGInterpreter* inInterpreter, int32 inDelta)
{
  // A step of 0 is a question: it pushes the current level and changes nothing.
  if (inDelta == 0)
  {
    inInterpreter->Push(ZUVGValue::Integer(gMSAALevel));
    return true;
  }
  int32 level = gMSAALevel + inDelta;
  if (level < 0)
    level = 0;
  // Levels run from 0 to 3. From 3 a step of 1 gives 4, is cut back to 3 and then counts as no
  // change, so nothing is stored or applied.
  if (level > 3)
    level = 3;
  if (level == gMSAALevel)
    return false;
  ZFPrintf(gTextWriter, u"AA: %d", level);
  // Set before the hook is called, because the hook is not handed the level.
  gMSAALevel = level;
  gIniCache.SetInt(u"Config", u"Display", u"MSAALevel", level);
  gVGHostHooks.mApplyMSAALevel();
  return false;
}

void SetExternalPhysics(int32 inValue)
{
  gVGPendingExternalPhysics = inValue;
  // The running value is not touched; the box only tells the player that the new choice differs
  // from it. The choice is written to the ini file at once.
  if (inValue != gUseExternalPhysicsEngine)
    ShowLocalizedBox(u"NeedToRestartForEffect", nullptr);
  gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", inValue);
}

void SaveVideoOptions()
{
  // Must come before the writes below: they store the screen's size as it stands after the change,
  // not the pending one.
  ApplyDisplayMode(gVGPendingWidth, gVGPendingHeight, gFullscreen);
  gIniCache.SetInt(u"Config", u"Display", u"Width", gScreenWidth);
  gIniCache.SetInt(u"Config", u"Display", u"Height", gScreenHeight);
  gIniCache.SetInt(u"Config", u"Display", u"UsePostProcessing", gVGHostHooks.mGetPostProcessing());
  gIniCache.SetInt(u"Config", u"Display", u"MSAALevel", gMSAALevel);
  gIniCache.SetInt(u"Config", u"Display", u"Fullscreen", gFullscreen);
  // Written only when it differs from the stored value; a missing entry reads as 0.
  if (gIniCache.GetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 0) != gVGPendingExternalPhysics)
    gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", gVGPendingExternalPhysics);
}

int32 GetMicState(int32 inIndex)
{
  ZOGameLogic* logic = EngineGameLogic();
  if (!logic)
    return 0;
  // Indexes 0 to 5 are the first team's members and those from 6 on the second's, so 8 means
  // member 2 of team 1. A negative index falls to team 0 and is refused by the member check.
  const int32 teamIndex = inIndex <= 5 ? 0 : 1;
  const int32 member = inIndex <= 5 ? inIndex : inIndex - 6;
  if (teamIndex >= logic->mTeams.GetLength() || !logic->mTeams[teamIndex])
    return 0;
  ZOTeam* team = logic->mTeams[teamIndex];
  if (member < 0 || member >= team->mMembers.GetLength())
    return 0;
  return gProfileManager ? gProfileManager->GetVoiceChatState(team->mMembers[member]) : 0;
}

ZUString GetPlatform()
{
  // The ini entry overrides the platform name told to scripts; when it is empty they get PC.
  ZUString platform = gIniCache.GetString(u"Config", u"Flash", u"FakeFlashPlatform", u"");
  return platform.GetStringLength() == 0 ? ZUString(u"PC") : platform;
}

// The argument text as the host functions read it.
int32 ArgInt(const ZUString& inArg)
{
  // A call without an argument thus acts like one with 0: SetMSAALevel, for example, then just
  // reports the level.
  return inArg.GetStringLength() == 0 ? 0 : ZFStrToInt(inArg.GetCString());
}

float ArgFloat(const ZUString& inArg)
{
  return inArg.GetStringLength() == 0 ? 0.0f : ZFStrToFloat(inArg.GetCString());
}

bool NameIs(const ZUString& inName, const ZChar* inText)
{
  return inName == inText;
}
}  // namespace

bool ZFVGJumpToMainMenu()
{
  ZOUIScreen* top = VGHostTopScreen();
  // Every link is checked, so the script function is called only while the main menu's sprite is
  // on top and has its instance.
  if (!gVGInterpreter || !top || !top->mSpriteInstanceData || !top->mVGSprite ||
      !(top->mVGSprite->GetName() == u"MainMenu"))
    return false;
  // Set before the call, so that the function runs against the menu's instance. True means the
  // call was made, not that the script did anything.
  gVGInterpreter->SetThisInstance(static_cast<ZUVGCharacterInstanceData*>(top->mSpriteInstanceData));
  gVGInterpreter->CallFunctionByName(ZUID(u"JumpToMainMenu"), 0, nullptr);
  return true;
}

void ZFVGStepGameOption(int32 inOption, int32 inDirection)
{
  ZOGameLogic* logic = EngineGameLogic();
  // Options outside 0 to 5, or a missing game logic, skip the step but still reach the warning
  // update at the end.
  if (gUniverse && logic && inOption >= 0 && inOption <= 5 && inOption < gUniverse->mGameOptions.GetLength())
  {
    int32& index = gUniverse->mGameOptions[inOption].mIndex;
    // Stands for option 2, which has no table: its index is itself the value, from 0 to 2.
    int32 limit = 2;
    switch (inOption)
    {
    case 0: limit = logic->mValidGameDurations.GetLength() - 1; break;
    case 1: limit = logic->mGoalKills.GetLength() - 1; break;
    case 3: limit = logic->mAssaultStartTimes.GetLength() - 1; break;
    case 4: limit = logic->mAssaultBonusTimes.GetLength() - 1; break;
    case 5: limit = logic->mSuddenDeathTimes.GetLength() - 1; break;
    default: break;
    }
    bool changed = false;
    // A direction of 0 counts as up. With four durations the limit is 3, so neither a step up from
    // 3 nor one down from 0 changes anything. An empty table gives a limit of -1 and allows no
    // step up.
    if (inDirection < 0 && index > 0)
    {
      --index;
      changed = true;
    }
    else if (inDirection >= 0 && index < limit)
    {
      ++index;
      changed = true;
    }
    // An index a stored file put outside its table changes nothing.
    if (changed && index >= 0 && (inOption == 2 || index <= limit))
    {
      // Has to name the field assigned in the same case, since replication is asked for by this
      // name.
      const ZChar* member = nullptr;
      switch (inOption)
      {
      case 0:
        logic->mGameDuration = logic->mValidGameDurations[index];
        member = u"mGameDuration";
        break;
      case 1:
        logic->mMaxTeamScore = logic->mGoalKills[index];
        member = u"mMaxTeamScore";
        break;
      case 2:
        logic->mBotDifficulty = index;
        member = u"mBotDifficulty";
        break;
      case 3:
        // The same field that option 0 sets, so whichever of the two was stepped last decides the
        // duration.
        logic->mGameDuration = logic->mAssaultStartTimes[index];
        member = u"mGameDuration";
        break;
      case 4:
        logic->mGameDurationIncreaseValue = logic->mAssaultBonusTimes[index];
        member = u"mGameDurationIncreaseValue";
        break;
      default:
        logic->mSuddenDeathIncreaseValue = logic->mSuddenDeathTimes[index];
        member = u"mSuddenDeathIncreaseValue";
        break;
      }
      if (ZFGetNetPlayType() == 1)
        logic->ReplicateMemberVar(ZUID(member), true);
    }
  }
  // Runs on every call with a universe, even when no option changed.
  if (gUniverse)
    gUniverse->UpdateNoLeaderboardWarning();
}

void ZFVGExternalCall(ZUVGInterpreter* inInterpreter, ZUVGAObject*)
{
  int32 count = 0;
  // The count lies on top of the stack, then the function's name, then its argument, and the pops
  // below depend on that order.
  if (!inInterpreter->PopInteger(&count))
    return;
  if (count < 1)
  {
    inInterpreter->Fail(u"argCount >= 1");
    return;
  }
  // Looked at before the pop, since ToText would also turn other types into text and hide a wrong
  // call.
  if (inInterpreter->PeekType() != EVGDT_String)
  {
    inInterpreter->Fail(u"type == EVGDT_String");
    return;
  }
  const ZUString name = inInterpreter->Pop().ToText();
  ZUString arg;
  // Only a count of exactly 2 brings an argument; otherwise arg stays empty, which the number
  // helpers read as 0.
  if (count == 2)
    arg = inInterpreter->Pop().ToText();
  // Stops before any host function runs, so a failed pop has no effect on the engine.
  if (inInterpreter->HasFailed())
    return;

  const int32 controller = inInterpreter->mInputController;
  ZUVGInterpreter& vm = *inInterpreter;
  if (NameIs(name, u"DoStrudel"))
  {
    ZFPrintf(gTextWriter, u"Trigger Commander: %ls", arg.GetCString());
    FireCommanders(arg);
    vm.PushUndefined();
  }
  else if (NameIs(name, u"Execute"))
  {
    // The hook is optional; without it the command is dropped and the script still gets its
    // undefined result.
    if (gUIEngineHooks.mExecuteCommand)
      gUIEngineHooks.mExecuteCommand(arg.GetCString());
    vm.PushUndefined();
  }
  else if (NameIs(name, u"EnsureSignedIn"))
    vm.Push(ZUVGValue::Bool(EnsureSignedIn(controller)));
  else if (NameIs(name, u"EnsureAllowedOnline"))
    vm.Push(ZUVGValue::Bool(EnsureAllowedOnline(controller)));
  else if (NameIs(name, u"GetGameStage"))
  {
    ZOGameLogic* logic = EngineGameLogic();
    vm.Push(ZUVGValue::Integer(logic ? logic->mGameStage : 0));
  }
  else if (NameIs(name, u"GetNetPlayType"))
    vm.Push(ZUVGValue::Integer(ZFGetNetPlayType()));
  else if (NameIs(name, u"GetGameMode"))
  {
    ZOGameConfiguration* next = ZFGetNextGame();
    vm.Push(ZUVGValue::Integer(next ? next->mMultiplayerMode : 0));
  }
  else if (NameIs(name, u"GetGameType"))
  {
    ZOGameConfiguration* next = ZFGetNextGame();
    vm.Push(ZUVGValue::Integer(next ? next->mMultiplayerType : 0));
  }
  else if (NameIs(name, u"CanInvite"))
    vm.Push(ZUVGValue::Bool(gProfileManager && gProfileManager->CanInvite(controller)));
  else if (NameIs(name, u"IsInParty"))
    vm.Push(ZUVGValue::Bool(gProfileManager && gProfileManager->IsInParty(controller)));
  else if (NameIs(name, u"IncPrivateSlotCount"))
    vm.Push(ZUVGValue::Integer(IncPrivateSlots(ArgInt(arg))));
  else if (NameIs(name, u"IncPublicSlotCount"))
    vm.Push(ZUVGValue::Integer(IncPublicSlots(ArgInt(arg))));
  else if (NameIs(name, u"HilightButton"))
    ZFVGHilightButton(ZUID(arg.GetCString()));  // pushes undefined
  else if (NameIs(name, u"GetSectorCount"))
  {
    ZOGameConfiguration* next = ZFGetNextGame();
    vm.Push(ZUVGValue::Integer(next ? next->GetSectorCount() : 0));
  }
  else if (NameIs(name, u"GetMyFaction"))
  {
    ZOAvatar* avatar = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
    vm.Push(ZUVGValue::Integer(avatar ? avatar->mFaction : 0));
  }
  else if (NameIs(name, u"GetMyPlayerIndex"))
  {
    bool hasUniverse = false;
    const int32 index = GetMyPlayerIndex(&hasUniverse);
    // Without a universe the script gets undefined instead of the 0 the helper returns.
    vm.Push(hasUniverse ? ZUVGValue::Integer(index) : ZUVGValue::Undefined());
  }
  else if (NameIs(name, u"GetExpansionAsInt") || NameIs(name, u"GetExpansionAsBool"))
  {
    ZUString text;
    // The argument is the registry name to look up. As a number an empty text gives 0; as a bool
    // only a text equal to TRUE gives true, so 1 counts as false.
    gNamedObjectRegistry.GetValueAsString(arg.GetCString(), text);
    if (NameIs(name, u"GetExpansionAsInt"))
      vm.Push(ZUVGValue::Integer(ArgInt(text)));
    else
      vm.Push(ZUVGValue::Bool(text == u"TRUE"));
  }
  else if (NameIs(name, u"HasMoreBrainMessages"))
    vm.Push(ZUVGValue::Bool(OnlyLocalBrain() && ZFHasMoreBrainMessages()));
  else if (NameIs(name, u"PopBrainMessage"))
    vm.Push(ZUVGValue::Bool(OnlyLocalBrain() && ZFPopBrainMessage()));
  else if (NameIs(name, u"IncSFX"))
    vm.Push(ZUVGValue::Float(StepVolume(0, ArgFloat(arg))));
  else if (NameIs(name, u"IncSPMusic"))
    vm.Push(ZUVGValue::Float(StepVolume(1, ArgFloat(arg))));
  else if (NameIs(name, u"IncMPMusic"))
    vm.Push(ZUVGValue::Float(StepVolume(2, ArgFloat(arg))));
  else if (NameIs(name, u"SetFullscreen"))
  {
    const int32 n = ArgInt(arg);
    // Zero or more sets the mode and pushes nothing; a negative number asks for the current mode
    // and pushes it.
    if (n >= 0)
      ApplyDisplayMode(gScreenWidth, gScreenHeight, n);
    else
      vm.Push(ZUVGValue::Integer(gFullscreen));
  }
  else if (NameIs(name, u"SetResolution"))
    SetResolution(ArgInt(arg));
  else if (NameIs(name, u"SetNewResolution"))
  {
    // Applied at once, past the pending size, unlike SetResolution, whose argument is a step and
    // not an index.
    const int32 i = ArgInt(arg);
    // An index a script made up names no mode.
    if (i >= 0 && i < gDisplayResolutions.GetLength())
      ApplyDisplayMode(gDisplayResolutions[i].mWidth, gDisplayResolutions[i].mHeight, gFullscreen);
  }
  else if (NameIs(name, u"ResetResolution"))
  {
    // Drops a stepped but unsaved size, so the next step starts from what is on screen.
    gVGPendingWidth = gScreenWidth;
    gVGPendingHeight = gScreenHeight;
  }
  else if (NameIs(name, u"SetPostProcess"))
  {
    const int32 n = ArgInt(arg);
    // As with SetFullscreen, a negative number asks and any other sets.
    if (n >= 0)
      gVGHostHooks.mSetPostProcessing(n);
    else
      vm.Push(ZUVGValue::Integer(gVGHostHooks.mGetPostProcessing()));
  }
  else if (NameIs(name, u"SetMSAALevel"))
    SetMSAALevel(inInterpreter, ArgInt(arg));
  else if (NameIs(name, u"SetExternalPhysics"))
    SetExternalPhysics(ArgInt(arg));
  else if (NameIs(name, u"ResetExternalPhysics"))
    gVGPendingExternalPhysics = gUseExternalPhysicsEngine;
  else if (NameIs(name, u"SaveVideoOptions"))
    SaveVideoOptions();
  else if (NameIs(name, u"GetMicState"))
    vm.Push(ZUVGValue::Integer(GetMicState(ArgInt(arg))));
  else if (NameIs(name, u"GetLastSelectedShipIndex"))
    vm.Push(ZUVGValue::Integer(gLastSelectedShipIndex));
  else if (NameIs(name, u"DecreaseSelectedGameOption"))
    ZFVGStepGameOption(ArgInt(arg), -1);
  else if (NameIs(name, u"IncreaseSelectedGameOption"))
    ZFVGStepGameOption(ArgInt(arg), 1);
  else if (NameIs(name, u"PrepareToSetInputKey"))
  {
    // The action's name is written through the pointer into storage owned elsewhere; when there is
    // none the call does nothing.
    if (ZUString* action = ZFGetActionAwaitingKey())
      *action = arg;
  }
  else if (NameIs(name, u"GetPlatform"))
    vm.Push(ZUVGValue::String(GetPlatform()));
  else if (NameIs(name, u"GetPreviousButtonName"))
    vm.Push(ZUVGValue::String(vm.mPreviousButtonName.ToString()));
  else if (NameIs(name, u"WasButtonHilightedByController"))
    vm.Push(ZUVGValue::Bool(vm.mWasButtonHilightedByController != 0));
  else
  {
    // An unknown name is shown to the user, but the interpreter is not failed: the script goes on
    // with undefined.
    const ZUString message =
        ZUString::Format(u"VectorGraphicScript: Don't have externally callable function '%ls'", name.GetCString());
    ZFShowMessageBox(message.GetCString(), nullptr, 0);
    vm.PushUndefined();
  }
}

// ---- Visual-script operations ----------------------------------------------------------------

void ZOSOUIGetVGVariable::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (!gVGInterpreter)
    return;
  ZUVGEnvironment* environment = gVGInterpreter->GetCurrentEnvironment();
  // With no current environment the variable is looked up among the global ones.
  if (!environment)
    environment = gVGInterpreter->GetGlobalEnvironment();
  const ZUVGValue value = environment->LookUp(mVarID);
  ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Var", 1));
  if (!pin)
    return;
  // Only these three types are passed on; for any other the pin keeps the value it had.
  switch (value.mType)
  {
  case EVGDT_Integer: pin->SetInt(ioEnvironment, value.GetInt()); break;
  case EVGDT_String: pin->SetString(ioEnvironment, value.mText); break;
  case EVGDT_Float: pin->SetFloat(ioEnvironment, value.GetFloat()); break;
  default: break;
  }
}

void ZOSOUIRunVGScript::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!gVGInterpreter)
    return;
  // Without a top screen the interpreter keeps the instance it had, and the function is still
  // called.
  if (ZOUIScreen* top = VGHostTopScreen())
    gVGInterpreter->SetThisInstance(static_cast<ZUVGCharacterInstanceData*>(top->mSpriteInstanceData));
  // Called with no arguments, and no result is handed back to the visual script.
  gVGInterpreter->CallFunctionByName(ZUID(mFunctionName.GetCString()), 0, nullptr);
}
