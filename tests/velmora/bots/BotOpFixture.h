// The scene every bot script operation test needs: a flying bot (skirmish avatar, bot brain,
// ship) whose AI controller holds a running AI state machine, a ship spotter and a ship
// navigation interactor (either left out for the missing-component cases, or replaced by a test
// subclass), and operations made the way the data makes them: variable pins linked to script
// variables of the state machine's environment, outputs linked to probes that note each firing.
//
// Fire runs an operation as the engine does (FireInput: the body, then the outputs it chose or
// all of them); Body runs only DoTheStrudel and names the outputs it chose. Both answer the
// output names in firing order and the log lines written meanwhile. Message boxes and fatal
// errors are recorded (Boxes, Fatals); the generator is seeded and the game clock is the
// fixture's (ZTShipWorldTest starts it at 100 s, 0.5 s frames).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/StateMachine.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelStateMachine.h"
#include "engine/script/StrudelVariables.h"
#include "foundation/core/Random.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotFixture.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishShipAI.h"
#include "velmora/ships/SkirmishShip.h"

#define ZTOUTPUTPROBE_MEMBERS(X)

// Linked to one output of the operation under test; notes its mDescription (the output's name)
// each time that output fires. The object has its registered layout alone, so the log lives
// outside it.
class ZTOutputProbe : public ZOStrudelOperation
{
public:
  static std::vector<std::u16string>& Log()
  {
    static std::vector<std::u16string> sLog;
    return sLog;
  }
  void DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*) override
  {
    Log().push_back(std::u16string(mDescription.GetCString()));
  }
  ZREFL_REFLECTED_CLASS(ZTOutputProbe)
};

// What one firing did.
struct ZTFiring
{
  std::vector<std::u16string> mOutputs;  // output names, in firing order (a twice-listed name twice)
  std::vector<std::u16string> mLog;      // log lines written during the firing
  bool Fired(const char16_t* inName) const
  {
    for (const std::u16string& output : mOutputs)
      if (output == inName)
        return true;
    return false;
  }
  bool None() const { return mOutputs.empty(); }
};

enum class ZTPinKind
{
  Object,
  Int,
  Float,
  Vector,
  String
};

// A variable pin of an operation: its name, the kind of variable linked to it and that
// variable's name in the environment (the pin's own name when null).
struct ZTPin
{
  const char16_t* mPin;
  ZTPinKind mKind;
  const char16_t* mVariable = nullptr;
};

// Which AI components a bot gets besides its state machine.
enum : uint32
{
  kBotOpSpotter = 1u << 0,
  kBotOpInteractor = 1u << 1,
  kBotOpAllComponents = kBotOpSpotter | kBotOpInteractor,
};

class ZTBotOpTest : public ZTBotTest
{
public:
  static constexpr uint32 kSeed = 12345u;

  void SetUp() override
  {
    ZTBotTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTOutputProbe>(u"ZTOutputProbe", ZOStrudelOperation::sClass);
    ZTOutputProbe::Log().clear();
    ZFSRand(kSeed);
    mBot = MakeOpBot(0);
    ASSERT_NE(mBot, nullptr);
    mShip = mBot->GetShip();
    ASSERT_NE(mShip, nullptr);
    mMachine = MachineOf(mBot);
    mSpotter = ZFGetControllerComponent<ZOAICSkirmishShipSpotter>(&mBot->mAIController);
    mInteractor = ZFGetControllerComponent<ZOAICSkirmishShipNavMeshInteractor>(&mBot->mAIController);
    ASSERT_NE(mMachine, nullptr);
    ASSERT_TRUE(mMachine->mStateMachineInstance.IsRunning());
    ASSERT_NE(mSpotter, nullptr);
    ASSERT_NE(mInteractor, nullptr);
    Boxes().clear();
    Fatals().clear();
  }

  // ---- The scene ----

  // A bot of team inTeam (0: faction 1, 1: faction 2) flying a fighter at the origin, its
  // controller holding a running state machine, then (as inComponents says) a spotter of
  // inSpotterClass and an interactor of inInteractorClass (the ship kinds when null).
  SkirmishLocalAIBrain* MakeOpBot(int32 inTeam, uint32 inComponents = kBotOpAllComponents,
                                  ZOClass* inSpotterClass = nullptr, ZOClass* inInteractorClass = nullptr)
  {
    SkirmishLocalAIBrain* bot = SpawnBot(inTeam);
    if (!bot)
      return nullptr;
    ZCSkirmishShipAIBrainShipSpawnInfo record;
    record.mMatchingShipTemplates.Append(mFighter);
    record.mComponentTemplates.Append(ComponentTemplate(ZOAICStateMachine::sClass));
    if (inComponents & kBotOpSpotter)
      record.mComponentTemplates.Append(
          ComponentTemplate(inSpotterClass ? inSpotterClass : ZOAICSkirmishShipSpotter::sClass));
    if (inComponents & kBotOpInteractor)
      record.mComponentTemplates.Append(
          ComponentTemplate(inInteractorClass ? inInteractorClass : ZOAICSkirmishShipNavMeshInteractor::sClass));
    bot->mShipSpawnInformation.Clear();
    bot->mShipSpawnInformation.Append(record);
    if (!Fly(bot))
      return nullptr;
    if (ZOAICStateMachine* machine = MachineOf(bot))
      machine->SetStateMachine(StateMachineAsset());
    return bot;
  }

  // Removes every component of inClass (or a subclass) from inBot's controller (mBot's when null).
  void DropComponent(ZOClass* inClass, SkirmishLocalAIBrain* inBot = nullptr)
  {
    ZCAIComponentController& controller = (inBot ? inBot : mBot)->mAIController;
    for (int32 i = controller.mComponents.GetLength() - 1; i >= 0; --i)
      if (controller.mComponents[i] && controller.mComponents[i]->IsOfClass(inClass))
      {
        if (controller.mComponents[i] == controller.mNavMeshInteractor)
          controller.mNavMeshInteractor = nullptr;
        controller.mComponents.RemoveAt(i);
      }
  }

  static ZOAICStateMachine* MachineOf(SkirmishLocalAIBrain* inBot)
  {
    return inBot ? ZFGetControllerComponent<ZOAICStateMachine>(&inBot->mAIController) : nullptr;
  }

  // The script environment of inBot's state machine (mBot's when null).
  ZCStrudelEnvironment* Env(SkirmishLocalAIBrain* inBot = nullptr)
  {
    return &MachineOf(inBot ? inBot : mBot)->mStateMachineInstance.mStrudelEnvironment;
  }

  // A one-state machine asset ("Idle", no pieces): enough for the instance to run.
  ZOStateMachine* StateMachineAsset()
  {
    if (mAsset)
      return mAsset;
    mAsset = static_cast<ZOStateMachine*>(ZFCreateObject(ZOStateMachine::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    mAsset->mEntryState = ZUString(u"Idle");
    ZOStrudelStateMachineState* state = static_cast<ZOStrudelStateMachineState*>(
        ZFCreateObject(ZOStrudelStateMachineState::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    state->mName = ZUString(u"Idle");
    mAsset->mStrudelStates.Append(state);
    return mAsset;
  }

  // ---- Operations ----

  // An operation of class T with the given variable pins and outputs (a name may be listed
  // twice); each output is linked to a probe of its own.
  template <class T>
  T* MakeOp(std::initializer_list<ZTPin> inPins = {}, std::initializer_list<const char16_t*> inOutputs = {})
  {
    return static_cast<T*>(MakeOpOfClass(T::sClass, inPins, inOutputs));
  }

  ZOStrudelOperation* MakeOpOfClass(ZOClass* inClass, std::initializer_list<ZTPin> inPins = {},
                                    std::initializer_list<const char16_t*> inOutputs = {})
  {
    ZOStrudelOperation* operation = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(inClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    if (!operation)
      return nullptr;
    for (const ZTPin& pin : inPins)
      LinkPin(operation, pin);
    for (const char16_t* name : inOutputs)
      AddOutput(operation, name);
    return operation;
  }

  // A variable of the pin's kind, named as the pin says, linked to the operation's pin.
  ZOStrudelInOutVariable* LinkPin(ZOEditNetworkNode* inNode, const ZTPin& inPin)
  {
    ZOClass* variableClass = inPin.mKind == ZTPinKind::Object  ? ZOSVObject::sClass
                             : inPin.mKind == ZTPinKind::Int   ? ZOSVInt::sClass
                             : inPin.mKind == ZTPinKind::Float ? ZOSVFloat::sClass
                             : inPin.mKind == ZTPinKind::Vector ? ZOSVVector3::sClass
                                                                : ZOSVString::sClass;
    ZOStrudelInOutVariable* variable = static_cast<ZOStrudelInOutVariable*>(
        ZFCreateObject(variableClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    const ZUID id(inPin.mVariable ? inPin.mVariable : inPin.mPin, 1);
    switch (inPin.mKind)
    {
    case ZTPinKind::Object: static_cast<ZOSVObject*>(variable)->mVarID = id; break;
    case ZTPinKind::Int: static_cast<ZOSVInt*>(variable)->mVarID = id; break;
    case ZTPinKind::Float: static_cast<ZOSVFloat*>(variable)->mVarID = id; break;
    case ZTPinKind::Vector: static_cast<ZOSVVector3*>(variable)->mVarID = id; break;
    case ZTPinKind::String: static_cast<ZOSVString*>(variable)->mVarID = id; break;
    }
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin.mPin, 1);
    pin.mAllowMultipleConnections = 1;
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    inNode->mVariables.Append(pin);
    return variable;
  }

  // An output named inName linked to a new probe.
  void AddOutput(ZOEditNetworkNode* inNode, const char16_t* inName)
  {
    ZTOutputProbe* probe = static_cast<ZTOutputProbe*>(
        ZFCreateObject(ZTOutputProbe::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    probe->mDescription = ZUString(inName);
    ZCEditNetworkNodeIO output{};
    output.mID = ZUID(inName, 1);
    output.mAllowMultipleConnections = 1;
    ZCEditNetworkNodeIOConnection connection = {probe, 0};
    output.mConnections.Append(connection);
    inNode->mOutputs.Append(output);
  }

  // Fires input inInput as the engine does, in inBot's environment (mBot's when null).
  ZTFiring Fire(ZOStrudelOperation* inOperation, SkirmishLocalAIBrain* inBot = nullptr, int32 inInput = 0)
  {
    ZTFiring firing;
    ZCStrudelEnvironment* environment = Env(inBot);
    // The loop guard counts every firing until the next tick; tests fire far more than a frame does.
    environment->mOperationCount = 0;
    ZTOutputProbe::Log().clear();
    {
      ZTestLogCapture log;
      inOperation->FireInput(environment, inInput);
      firing.mLog = log.Lines();
    }
    firing.mOutputs = ZTOutputProbe::Log();
    ZTOutputProbe::Log().clear();
    return firing;
  }

  // Runs only the body; the outputs it chose, by name.
  ZTFiring Body(ZOStrudelOperation* inOperation, SkirmishLocalAIBrain* inBot = nullptr, int32 inInput = 0)
  {
    ZTFiring firing;
    ZUArray<int32> chosen;
    {
      ZTestLogCapture log;
      inOperation->DoTheStrudel(Env(inBot), inInput, &chosen);
      firing.mLog = log.Lines();
    }
    for (int32 i = 0; i < chosen.GetLength(); ++i)
    {
      const int32 index = chosen[i];
      firing.mOutputs.push_back(index >= 0 && index < inOperation->mOutputs.GetLength()
                                    ? std::u16string(inOperation->mOutputs[index].mID.ToString().GetCString())
                                    : std::u16string(u"?"));
    }
    return firing;
  }

  // ---- Variables of the environment ----

  void SetObject(const char16_t* inVariable, ZOObject* inValue, SkirmishLocalAIBrain* inBot = nullptr)
  {
    Env(inBot)->SetObject(ZUID(inVariable, 1), inValue);
  }
  void SetInt(const char16_t* inVariable, int32 inValue, SkirmishLocalAIBrain* inBot = nullptr)
  {
    Env(inBot)->SetInt(ZUID(inVariable, 1), inValue);
  }
  void SetFloat(const char16_t* inVariable, float inValue, SkirmishLocalAIBrain* inBot = nullptr)
  {
    Env(inBot)->SetFloat(ZUID(inVariable, 1), inValue);
  }
  void SetVector(const char16_t* inVariable, const ZCVector3& inValue, SkirmishLocalAIBrain* inBot = nullptr)
  {
    Env(inBot)->SetVector3(ZUID(inVariable, 1), inValue);
  }
  void SetString(const char16_t* inVariable, const char16_t* inValue, SkirmishLocalAIBrain* inBot = nullptr)
  {
    Env(inBot)->SetString(ZUID(inVariable, 1), ZUString(inValue));
  }
  // The object a variable holds; null when it was never written.
  ZOObject* GetObject(const char16_t* inVariable, SkirmishLocalAIBrain* inBot = nullptr)
  {
    ZOObject* value = nullptr;
    Env(inBot)->FindObject(ZUID(inVariable, 1), value);
    return value;
  }
  // Whether the variable was written at all.
  bool HasObject(const char16_t* inVariable, SkirmishLocalAIBrain* inBot = nullptr)
  {
    ZOObject* value = nullptr;
    return Env(inBot)->FindObject(ZUID(inVariable, 1), value);
  }
  int32 GetInt(const char16_t* inVariable, int32 inDefault = 0, SkirmishLocalAIBrain* inBot = nullptr)
  {
    int32 value = inDefault;
    Env(inBot)->FindInt(ZUID(inVariable, 1), value);
    return value;
  }
  ZCVector3 GetVector(const char16_t* inVariable, SkirmishLocalAIBrain* inBot = nullptr)
  {
    ZCVector3 value(0.0f, 0.0f, 0.0f);
    Env(inBot)->FindVector3(ZUID(inVariable, 1), value);
    return value;
  }

  // ---- Clock and generator ----

  void AdvanceClock(float inSeconds) { gGameTime += inSeconds; }
  void Reseed(uint32 inSeed = kSeed) { ZFSRand(inSeed); }

  // ---- Texts ----

  // The line a body writes when it lacks a component.
  static std::u16string MissingComponentLine(const char16_t* inOperationClass, const char16_t* inComponentClass)
  {
    return u"ERROR: " + std::u16string(inOperationClass) +
           u"::DoTheStrudel() tried to get an AI component that didn't exist (" + inComponentClass + u")";
  }

  SkirmishLocalAIBrain* mBot = nullptr;
  SkirmishShip* mShip = nullptr;
  ZOAICStateMachine* mMachine = nullptr;
  ZOAICSkirmishShipSpotter* mSpotter = nullptr;
  ZOAICSkirmishShipNavMeshInteractor* mInteractor = nullptr;
  ZOStateMachine* mAsset = nullptr;
};
