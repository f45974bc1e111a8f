// The visual-script operations that steer a bot from the scripts of its AI state machine, the
// triggers the AI state machine component fires, and the lookups from a script environment to
// the bot's avatar and components. The operations are thin: they read pins, find the spotter or
// the state machine, compute one direction and one speed and hand them to the spotter.
//
// Context: environment -> owner state machine record -> its ZOAICStateMachine component -> the
// component's controller -> the controller's avatar. A broken link is a code error (assertion);
// a missing component is a data problem (one log line, nothing done).
#pragma once

#include "engine/ai/AIComponents.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"

class ZEEntity;
class ZOAICSpotter;
class ZOAICStateMachine;

// ---- Lookups ----

// The bot's avatar (asserting every link of the context).
ZOAvatar* ZFGetAIAvatar(ZCStrudelEnvironment* inEnvironment);
// The controller's first component of inClass, or null (asserting the links up to the controller).
ZOAIComponent* ZFGetAIComponent(ZCStrudelEnvironment* inEnvironment, ZOClass* inClass);
ZOAICStateMachine* ZFGetAIStateMachine(ZCStrudelEnvironment* inEnvironment);

// A data problem, not a code error: "ERROR: <operation class>::DoTheStrudel() tried to get an AI
// component that didn't exist (<component class>)" in the log.
void ZFLogMissingAIComponent(const ZOObject* inOperation, const ZChar* inComponentName);
// Pins by name: a read takes the first linked variable, a write goes to every linked one; an
// unlinked pin (or none of that name) reads as none and takes no write: null here.
ZCEditNetworkVariableIO* ZFGetLinkedPin(ZOStrudelOperation* inOperation, const ZChar* inName);
// The entity an object pin holds; none for any other object.
ZEEntity* ZFReadEntityPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName);
// A designer's error in an operation's settings: the text in a message box, then the fatal-error
// routine with it.
void ZFStopWithDesignerText(const ZChar* inText);

// The first component of inComponentClass narrowed to T (null when it is not a T, even when a
// later component would be); also stored in outComponent.
template <class T>
T* ZFGetStateMachineComponent(ZCStrudelEnvironment* inEnvironment, ZOClass* inComponentClass, T*& outComponent)
{
  ZOAIComponent* component = ZFGetAIComponent(inEnvironment, inComponentClass);
  outComponent = component && component->IsOfClass(T::sClass) ? static_cast<T*>(component) : nullptr;
  return outComponent;
}

// ---- Triggers fired by the AI state machine component ----

#define ZOSAIGOTATTACKED_MEMBERS(X)
class ZOSAIGotAttacked : public ZOStrudelTrigger
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override { outColor = ZCByteColor{76, 149, 36, 255}; }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Got Attacked Trigger"); }
  ZREFL_REFLECTED_CLASS(ZOSAIGotAttacked)
};

#define ZOSTAIENTERATTACKSTATE_MEMBERS(X)
class ZOSTAIEnterAttackState : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Enter Attack"); }
  ZREFL_REFLECTED_CLASS(ZOSTAIEnterAttackState)
};

#define ZOSTAIENTERDEFENDSTATE_MEMBERS(X)
class ZOSTAIEnterDefendState : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Enter Defend"); }
  ZREFL_REFLECTED_CLASS(ZOSTAIEnterDefendState)
};

#define ZOSTAIENTERROAMSTATE_MEMBERS(X)
class ZOSTAIEnterRoamState : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Enter Roam"); }
  ZREFL_REFLECTED_CLASS(ZOSTAIEnterRoamState)
};

// ---- Operations ----

// Every AI operation shows in green with its own name; none chooses outputs.
#define ZAI_OPERATION_BODY(Class, Name)                                                                  \
public:                                                                                                    \
  void GetNodeColor(ZCByteColor& outColor) const override { outColor = ZCByteColor{87, 178, 38, 255}; }   \
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(Name); }                     \
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override; \
  ZREFL_REFLECTED_CLASS(Class)

#define ZOSAIGETSPOTTEDENTITY_MEMBERS(X)                                    \
  X(Member, ZOClass*, mEntityClass, ZREFL_CLASS(ZOClass), 0x0)                  \
  X(Member, ZUArray<ZOObject*>, mEntityTemplates, ZREFL_CLASS(ZOObject), 0x0)   \
  X(Member, ZPUInt, mEntityFactionFlags, ZREFL_PRIM(UInt), 0x0)                 \
  X(Member, int32, mEntityFactionRelation, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mQueryMethod, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPBool, mAlsoQueryEnemies, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, int32, mIndexWeWantToGet, ZREFL_PRIM(Int), 0x0)
class ZOSAIGetSpottedEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIGETSPOTTEDENTITY_MEMBERS)
  // Class, templates, faction bit (1 << faction), then relation to the own avatar.
  virtual bool PassesFilter(ZEEntity* inOwnEntity, ZEEntity* inCandidate);
  ZAI_OPERATION_BODY(ZOSAIGetSpottedEntity, u"Get Spotted Entity")
};

#define ZOSAIMOVETOENTITY_MEMBERS(X) X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAIMoveToEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIMOVETOENTITY_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIMoveToEntity, u"Move To Entity")
};

#define ZOSAIMOVETOENTITYPREDICTIVE_MEMBERS(X) X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAIMoveToEntityPredictive : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIMOVETOENTITYPREDICTIVE_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIMoveToEntityPredictive, u"Move To Entity Predicted Position")
};

#define ZOSAIMOVEAWAYFROMENTITY_MEMBERS(X) X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAIMoveAwayFromEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIMOVEAWAYFROMENTITY_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIMoveAwayFromEntity, u"Move Away From Entity")
};

#define ZOSAIDEFENDTARGETENTITY_MEMBERS(X)                          \
  X(Member, float, mTetherFromTarget, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mWanderRadius, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mWanderSpeed, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAIDefendTargetEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIDEFENDTARGETENTITY_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIDefendTargetEntity, u"Defend Target Entity")
};

#define ZOSAIWANDERTARGETENTITY_MEMBERS(X)                          \
  X(Member, float, mWanderRadius, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, float, mWanderSpeed, ZREFL_PRIM(Float), 0x0)
class ZOSAIWanderTargetEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIWANDERTARGETENTITY_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIWanderTargetEntity, u"Wander Target Entity")
};

#define ZOSAIWANDER_MEMBERS(X)                                      \
  X(Member, float, mWanderSphereRadius, ZREFL_PRIM(Float), 0x0)        \
  X(Member, float, mWanderSphereOffset, ZREFL_PRIM(Float), 0x0)        \
  X(Member, float, mMaxChange, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, ZPBool, mXAxis, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mYAxis, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mZAxis, ZREFL_PRIM(Bool), 0x0)
class ZOSAIWander : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIWANDER_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIWander, u"Wander")
};

#define ZOSAIBRAINSETSPOTTEDOBSTACLESINTERVAL_MEMBERS(X) X(Member, float, mInterval, ZREFL_PRIM(Float), 0x0)
class ZOSAIBrainSetSpottedObstaclesInterval : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIBRAINSETSPOTTEDOBSTACLESINTERVAL_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIBrainSetSpottedObstaclesInterval, u"Set Update Spotted Obstacles Interval")
};

#define ZOSAIBRAINSETSPOTTEDENEMIESINTERVAL_MEMBERS(X) X(Member, float, mInterval, ZREFL_PRIM(Float), 0x0)
class ZOSAIBrainSetSpottedEnemiesInterval : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIBRAINSETSPOTTEDENEMIESINTERVAL_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIBrainSetSpottedEnemiesInterval, u"Set Update Spotted Enemies Interval")
};

#define ZOSAIBRAINSETVISIBILITYRADIUS_MEMBERS(X) X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)
class ZOSAIBrainSetVisibilityRadius : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIBRAINSETVISIBILITYRADIUS_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIBrainSetVisibilityRadius, u"Set Visibility Radius")
};

#define ZOSAIBRAINSETSPOTATTACKERRADIUS_MEMBERS(X) X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)
class ZOSAIBrainSetSpotAttackerRadius : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIBRAINSETSPOTATTACKERRADIUS_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIBrainSetSpotAttackerRadius, u"Set Spot Attacker Radius")
};

#define ZOSAIBRAINSETFOVHALFANGLE_MEMBERS(X) X(Member, float, mHalfAngle, ZREFL_PRIM(Float), 0x0)
class ZOSAIBrainSetFOVHalfAngle : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAIBRAINSETFOVHALFANGLE_MEMBERS)
  ZAI_OPERATION_BODY(ZOSAIBrainSetFOVHalfAngle, u"Set FOV Half Angle (Radians)")
};

#define ZOSAIDETERMINEBESTTARGET_MEMBERS(X)
class ZOSAIDetermineBestTarget : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIDetermineBestTarget, u"Determine Best Target")
};

#define ZOSAIBRAINUPDATESPOTTEDOBSTACLES_MEMBERS(X)
class ZOSAIBrainUpdateSpottedObstacles : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIBrainUpdateSpottedObstacles, u"Force Update Spotted Obstacles")
};

#define ZOSAIBRAINUPDATESPOTTEDENEMIES_MEMBERS(X)
class ZOSAIBrainUpdateSpottedEnemies : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIBrainUpdateSpottedEnemies, u"Force Update Spotted Enemies")
};

#define ZOSAIBRAINGETVISIBILITYRADIUS_MEMBERS(X)
class ZOSAIBrainGetVisibilityRadius : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIBrainGetVisibilityRadius, u"Get Visibility Radius")
};

#define ZOSAIBRAINGETFOVHALFANGLE_MEMBERS(X)
class ZOSAIBrainGetFOVHalfAngle : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIBrainGetFOVHalfAngle, u"Get FOV Half Angle")
};

#define ZOSAIGETLASTATTACKER_MEMBERS(X)
class ZOSAIGetLastAttacker : public ZOStrudelOperation
{
  ZAI_OPERATION_BODY(ZOSAIGetLastAttacker, u"Get Last Attacker")
};

// ---- The controlled entity as a variable ----

#define ZOSAIGETMAINENTITY_MEMBERS(X)
class ZOSAIGetMainEntity : public ZOStrudelOutVariable
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override { outColor = ZCByteColor{38, 178, 114, 255}; }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Get Controlled Entity"); }
  void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) override;
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  ZREFL_REFLECTED_CLASS(ZOSAIGetMainEntity)
};
