// The visual-scripting core: the environment a graph runs in (variable values, running
// sustained operations, the loop guard), the piece, operation and trigger bases, the trigger
// classes the engine fires itself, and the firing model. Firing is synchronous, depth-first and
// recursive on the main thread; the loop guard bounds it to 1024 output firings between two
// ticks of an environment, so the firing functions keep their frames small (the debug reports
// are built out of line) and a whole guarded chain fits the main thread's stack.
#pragma once

#include "engine/script/EditNetworkNode.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOStrudelOperation;
class ZOStrudelPiece;
class ZOStrudelSustainedOperation;
class ZOStrudelTrigger;

// The base of a sustained instance's own data (not reflected; owned by its instance record).
class ZUOperationInstanceData
{
public:
  // An object the instance works on is going away and must no longer be referenced.
  virtual void ForgetTarget(ZOObject*) {}
  virtual ~ZUOperationInstanceData() = default;
};

// Output firings allowed between two ticks of an environment.
static const int32 kStrudelMaxOperationsPerTick = 1024;

// The value maps: one record per variable name (keys compare name index and number).
#define ZCSTRUDELSTRINGMAPPING_MEMBERS(X) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)  \
  X(Member, ZUString, mString, ZREFL_PRIM(String), 0x0)
struct ZCStrudelStringMapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELSTRINGMAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelStringMapping)
};

#define ZCSTRUDELINTMAPPING_MEMBERS(X)   \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0) \
  X(Member, int32, mInt, ZREFL_PRIM(Int), 0x0)
struct ZCStrudelIntMapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELINTMAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelIntMapping)
};

#define ZCSTRUDELFLOATMAPPING_MEMBERS(X) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0) \
  X(Member, float, mFloat, ZREFL_PRIM(Float), 0x0)
struct ZCStrudelFloatMapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELFLOATMAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelFloatMapping)
};

#define ZCSTRUDELVECTOR3MAPPING_MEMBERS(X) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)   \
  X(Member, ZCVector3, mVector, ZREFL_RECORD(ZCVector3), 0x0)
struct ZCStrudelVector3Mapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELVECTOR3MAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelVector3Mapping)
};

#define ZCSTRUDELOBJECTMAPPING_MEMBERS(X) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)  \
  X(Member, ZOObject*, mObject, ZREFL_CLASS(ZOObject), 0x0)
struct ZCStrudelObjectMapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELOBJECTMAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelObjectMapping)
};

#define ZCSTRUDELOBJECTARRAYMAPPING_MEMBERS(X) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)       \
  X(Member, ZUArray<ZOObject*>, mObjects, ZREFL_CLASS(ZOObject), 0x0)
struct ZCStrudelObjectArrayMapping
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELOBJECTARRAYMAPPING_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelObjectArrayMapping)
};

// One running sustained operation; the record owns its instance data.
#define ZCSTRUDELSUSTAINEDOPERATIONINSTANCE_MEMBERS(X)                                             \
  X(Member, ZOStrudelSustainedOperation*, mSustainedOperation, ZREFL_CLASS(ZOStrudelSustainedOperation), 0x0) \
  X(Member, float, mDurationInstanced, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPBool, mIsPaused, ZREFL_PRIM(Bool), 0x0)                                                  \
  X(Member, int32, mInstancingInputIndex, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZUOperationInstanceData*, mOperationInstanceData, ZREFL_PRIM(PtrMirror), 0x3)

struct ZCStrudelSustainedOperationInstance
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELSUSTAINEDOPERATIONINSTANCE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStrudelSustainedOperationInstance)
};

#define ZCSTRUDELENVIRONMENT_MEMBERS(X)                                                                              \
  X(Member, ZUArray<ZCStrudelStringMapping>, mStringMappings, ZREFL_RECORD(ZCStrudelStringMapping), 0x0)                 \
  X(Member, ZUArray<ZCStrudelIntMapping>, mIntMappings, ZREFL_RECORD(ZCStrudelIntMapping), 0x0)                          \
  X(Member, ZUArray<ZCStrudelFloatMapping>, mFloatMappings, ZREFL_RECORD(ZCStrudelFloatMapping), 0x0)                    \
  X(Member, ZUArray<ZCStrudelVector3Mapping>, mVector3Mappings, ZREFL_RECORD(ZCStrudelVector3Mapping), 0x0)              \
  X(Member, ZUArray<ZCStrudelObjectMapping>, mObjectMappings, ZREFL_RECORD(ZCStrudelObjectMapping), 0x0)                 \
  X(Member, ZUArray<ZCStrudelObjectArrayMapping>, mObjectArrayMappings, ZREFL_RECORD(ZCStrudelObjectArrayMapping), 0x0)  \
  X(Member, int32, mOperationCount, ZREFL_PRIM(Int), 0x0)                                                                \
  X(Member, ZUArray<ZCStrudelSustainedOperationInstance>, mSustainedStrudelOperationInstances,                           \
    ZREFL_RECORD(ZCStrudelSustainedOperationInstance), 0x0)

struct ZCStrudelEnvironment : public ZCEditNetworkEnvironment
{
  ZREFL_DECLARE_MEMBERS(ZCSTRUDELENVIRONMENT_MEMBERS)

  ZCStrudelEnvironment() : mOperationCount(0) {}
  // Frees the instance data of what still runs (a game left mid-wave).
  ~ZCStrudelEnvironment();
  // The records own their instance data: a copy would free it twice.
  ZCStrudelEnvironment(const ZCStrudelEnvironment&) = delete;
  ZCStrudelEnvironment& operator=(const ZCStrudelEnvironment&) = delete;

  // Empties the six value maps and stops every running sustained instance.
  void Reset();
  // Starts an instance of inOperation unless it already runs here.
  void AddSustainedInstance(ZOStrudelSustainedOperation* inOperation, int32 inInput);
  // Stops inOperation's instance (deleting its data); false when it was not running.
  bool RemoveSustainedInstance(ZOStrudelSustainedOperation* inOperation);
  // Once per frame, by the environment's owner: resets the loop guard, then ticks the running
  // instances (engine/script/StrudelSustained.cpp).
  void TickSustainedOperations();
  // Stops the instances whose operation lies inside inContainer (directly or nested).
  void RemoveSustainedInstancesInContainer(ZOObject* inContainer);
  // Offers an input event to the running instances whose operation handles input, in order;
  // true at the first that consumes it (the rest are not offered it).
  bool DispatchInputEvent(int32 inController, int32 inCode, int32 inEventType, float inValue);
  bool DispatchInputEventEnd(int32 inController, int32 inCode, int32 inEventType, float inValue);

  // Value maps: find (false when the name was never written) and set (overwrite or append).
  bool FindString(const ZUID& inID, ZUString& outValue) const;
  bool FindInt(const ZUID& inID, int32& outValue) const;
  bool FindFloat(const ZUID& inID, float& outValue) const;
  bool FindVector3(const ZUID& inID, ZCVector3& outValue) const;
  bool FindObject(const ZUID& inID, ZOObject*& outValue) const;
  bool FindObjects(const ZUID& inID, ZUArray<ZOObject*>& outValue) const;
  void SetString(const ZUID& inID, const ZUString& inValue);
  void SetInt(const ZUID& inID, int32 inValue);
  void SetFloat(const ZUID& inID, float inValue);
  void SetVector3(const ZUID& inID, const ZCVector3& inValue);
  void SetObject(const ZUID& inID, ZOObject* inValue);
  void SetObjects(const ZUID& inID, const ZUArray<ZOObject*>& inValue);

  // Calls Trigger on every entry of inPieces that is of inStrudelClass or a subclass (null
  // entries skipped); the class must be a trigger class. inOutputs null: all outputs.
  static void FireTriggersOfClass(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOStrudelPiece*>& inPieces,
                                  ZOClass* inStrudelClass, ZOObject* inOwner, ZOObject* inTriggerer,
                                  const ZUArray<int32>* inOutputs);
  // Calls Trigger on every ZOSTImpulse (or subclass) of inPieces whose mImpulse equals inImpulse
  // (case-sensitive).
  static void FireImpulseTriggers(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOStrudelPiece*>& inPieces,
                                  const ZUString& inImpulse, ZOObject* inOwner, ZOObject* inTriggerer,
                                  const ZUArray<int32>* inOutputs);

  ZREFL_REFLECTED_RECORD(ZCStrudelEnvironment)
};

// ---- Pieces ----

// mDisplayDebugText: the piece reports its firing in the log and as on-screen debug text.
#define ZOSTRUDELPIECE_MEMBERS(X) X(Member, ZPBool, mDisplayDebugText, ZREFL_PRIM(Bool), 0x0)

class ZOStrudelPiece : public ZOEditNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELPIECE_MEMBERS)

  ZOStrudelPiece() : mDisplayDebugText(0) {}

  // The class identifier without its four-letter family prefix ("SetInt" for ZOSOSetInt).
  void GetDisplayName(ZUString& outName) const override;

  // The name debug reports use: mDescription, else the full path.
  ZUString GetDebugName() const;

  ZREFL_REFLECTED_CLASS(ZOStrudelPiece)
};

// mShouldTriggerAllOutputsByDefault: every output fires after the body, whatever it chose.
#define ZOSTRUDELOPERATION_MEMBERS(X) X(Member, ZPBool, mShouldTriggerAllOutputsByDefault, ZREFL_PRIM(Bool), 0x0)

class ZOStrudelOperation : public ZOStrudelPiece
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELOPERATION_MEMBERS)

  ZOStrudelOperation() : mShouldTriggerAllOutputsByDefault(0) {}

  // Whether the default body hands the operation to the entities of its "Targets" pin.
  virtual bool ShouldSendToTargets() const { return false; }
  // Fires input inInput: the body, then the outputs it chose (all of them by default).
  virtual void FireInput(ZCStrudelEnvironment* ioEnvironment, int32 inInput);
  // The body: appends the indices of the outputs to fire to ioOutputs.
  virtual void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs);

  // Appends the index of every output named inName, in ascending order; ioIndices is not
  // emptied first.
  void GetOutputIndices(const ZChar* inName, ZUArray<int32>& ioIndices);
  // Whether the variable pin inName (one the operation has) has a connection.
  bool IsVariableConnected(const ZChar* inName);

  // Counts one firing against the loop guard, then fires the listed outputs (null: all).
  void FireOutputs(ZCStrudelEnvironment* ioEnvironment, const ZUArray<int32>* inOutputs);

  ZREFL_REFLECTED_CLASS(ZOStrudelOperation)
};

#define ZOSTRUDELTRIGGER_MEMBERS(X)                                        \
  X(Member, ZPBool, mIsTriggerable, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, float, mTriggerDelay, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, int32, mTriggerCount, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, float, mLastTimeTriggered, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZPBool, mHasTriggered, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, int32, mPrevTriggers, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, ZUArray<ZOObject*>, mWatchedObjects, ZREFL_CLASS(ZOObject), 0x0)

class ZOStrudelTrigger : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELTRIGGER_MEMBERS)

  ZOStrudelTrigger()
      : mIsTriggerable(0), mTriggerDelay(0.0f), mTriggerCount(0), mLastTimeTriggered(0.0f), mHasTriggered(0),
        mPrevTriggers(0)
  {
  }

  // Fires the trigger when its delay and count allow: the owner and triggerer go to the
  // "TriggerOwner" and "Triggerer" pins, then the outputs fire (inOutputs null: all).
  virtual void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                       const ZUArray<int32>* inOutputs);

  ZREFL_REFLECTED_CLASS(ZOStrudelTrigger)
};

// ---- The triggers the engine fires ----

#define ZOSTSTARTUP_MEMBERS(X) X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)
class ZOSTStartup : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTSTARTUP_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSTStartup)
};

#define ZOSTGAMESTARTED_MEMBERS(X)
class ZOSTGameStarted : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTGameStarted)
};

#define ZOSTGAMEENDED_MEMBERS(X)
class ZOSTGameEnded : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTGameEnded)
};

// Fires only for a triggerer whose own class (not a subclass) is listed, or for any with
// mShouldAllClassesTrigger.
#define ZOSTCOLLISION_MEMBERS(X)                                      \
  X(Member, ZPBool, mShouldAllClassesTrigger, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZUArray<ZOClass*>, mClassesThatTrigger, ZREFL_CLASS(ZOClass), 0x0)
class ZOSTCollision : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTCOLLISION_MEMBERS)

  ZOSTCollision() : mShouldAllClassesTrigger(0) {}

  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;

  ZREFL_REFLECTED_CLASS(ZOSTCollision)
};

#define ZOSTDESTROYED_MEMBERS(X)
class ZOSTDestroyed : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTDestroyed)
};

#define ZOSTLOCALBRAINSPAWNED_MEMBERS(X) X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)
class ZOSTLocalBrainSpawned : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTLOCALBRAINSPAWNED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSTLocalBrainSpawned)
};

#define ZOSTIMPULSE_MEMBERS(X) X(Member, ZUString, mImpulse, ZREFL_PRIM(String), 0x0)
class ZOSTImpulse : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTIMPULSE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSTImpulse)
};

#define ZOSTNAMEDTRIGGER_MEMBERS(X) X(Member, ZUString, mTriggerName, ZREFL_PRIM(String), 0x0)
class ZOSTNamedTrigger : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTNAMEDTRIGGER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSTNamedTrigger)
};

// mName is held in upper case so command words match whatever their case.
#define ZOSTCOMMANDER_MEMBERS(X) X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)
class ZOSTCommander : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTCOMMANDER_MEMBERS)

  void OnMemberVarChanged(const ZChar* inPath) override;

  ZREFL_REFLECTED_CLASS(ZOSTCommander)
};

// ---- Operations handed to their target entities ----

// Shows (mIsVisible set) or hides the entities of its "Targets" pin.
#define ZOSOSETVISIBLE_MEMBERS(X) X(Member, ZPBool, mIsVisible, ZREFL_PRIM(Bool), 0x0)

class ZOSOSetVisible : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETVISIBLE_MEMBERS)

  ZOSOSetVisible() : mIsVisible(0) {}

  bool ShouldSendToTargets() const override { return true; }

  ZREFL_REFLECTED_CLASS(ZOSOSetVisible)
};

// Switches the entities of its "Targets" pin; the input that fired is the kind.
#define ZOSOTOGGLEENTITY_MEMBERS(X)

enum EToggleEntityKind : int32
{
  ETEK_On = 0,
  ETEK_Off = 1,
  ETEK_Toggle = 2,
};

class ZOSOToggleEntity : public ZOStrudelOperation
{
public:
  bool ShouldSendToTargets() const override { return true; }

  ZREFL_REFLECTED_CLASS(ZOSOToggleEntity)
};
