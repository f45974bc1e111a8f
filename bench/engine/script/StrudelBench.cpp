// Script firing: a chain that spends the loop guard's whole budget from one trigger (per
// firing, the goal is under 100 ns), one int lookup among 100 names in an environment, and
// firing one trigger class over 1,000 pieces of which 10 match; then the stock operations' costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelEntityOperations.h"
#include "engine/script/StrudelMathOperations.h"
#include "engine/script/StrudelPins.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"

namespace
{
// Creates a node of T's class, marks it as a root and gives it the requested number of input and
// output pins. Pins of one kind all share a name, so callers connect them by index. The engine
// types are set up before T::sClass is read.
template <class T>
T* MakeRooted(int32 inInputs, int32 inOutputs)
{
  ZBEngineTypes();
  T* node = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  node->SetIsRoot(true);
  for (int32 i = 0; i < inInputs; ++i)
    node->mInputs.Append(ZCEditNetworkNodeIO{ZUID(u"In", 1), 0, {}});
  for (int32 i = 0; i < inOutputs; ++i)
    node->mOutputs.Append(ZCEditNetworkNodeIO{ZUID(u"Out", 1), 1, {}});
  return node;
}

// Builds a straight line of nodes, output 0 of each leading to input 0 of the next, and fires it
// from the trigger at its head. The trigger counts towards the length: with 1,024 there is one
// trigger and 1,023 operations.
void BM_StrudelChain(benchmark::State& ioState)
{
  const int32 length = static_cast<int32>(ioState.range(0));
  ZOStrudelTrigger* trigger = MakeRooted<ZOStrudelTrigger>(0, 1);
  trigger->mIsTriggerable = 1;
  ZOStrudelOperation* previous = trigger;
  for (int32 i = 1; i < length; ++i)
  {
    ZOStrudelOperation* next = MakeRooted<ZOStrudelOperation>(1, 1);
    // The plain operation has to pass the firing on through its output, or the chain would end at
    // its first link.
    next->mShouldTriggerAllOutputsByDefault = 1;
    previous->mOutputs[0].mConnections.Append(ZCEditNetworkNodeIOConnection{next, 0});
    previous = next;
  }
  ZCStrudelEnvironment environment;
  int64_t operations = 0;
  for (auto _ : ioState)
  {
    // The tick resets the operation count that the loop guard watches. Without it the second
    // firing would start with the budget already spent by the first.
    environment.TickSustainedOperations();
    trigger->Trigger(&environment, nullptr, nullptr, nullptr);
    operations += environment.mOperationCount;
  }
  // The count covers the last firing alone, so it equals the length only if that firing reached
  // the end of the chain. A shorter run would make the time per operation meaningless.
  if (environment.mOperationCount != length)
    ioState.SkipWithError("the chain did not run whole");
  ioState.counters["operations_run"] = double(operations);
  ioState.SetItemsProcessed(ioState.iterations() * length);
}
BENCHMARK(BM_StrudelChain)->Arg(1024);

// Stores the integers 0 to names - 1 under separate names and then looks them up in turn, so the
// result averages over all the entries instead of favouring one position.
void BM_EnvIntLookup(benchmark::State& ioState)
{
  ZBEngineTypes();
  const int32 names = static_cast<int32>(ioState.range(0));
  ZCStrudelEnvironment environment;
  std::vector<ZUID> ids;
  for (int32 i = 0; i < names; ++i)
  {
    // The names are built and kept before timing starts, which leaves string formatting and name
    // creation out of the measured lookup.
    ids.push_back(ZUID(ZUString::Format(u"Count%i", i).GetCString(), 1));
    environment.SetInt(ids.back(), i);
  }
  size_t next = 0;
  int32 sum = 0;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    int32 value = 0;
    found += environment.FindInt(ids[next], value) ? 1 : 0;
    sum += value;
    // Wraps to the first name after the last: with 100 names, index 99 is followed by 0.
    next = next + 1 == ids.size() ? 0 : next + 1;
  }
  benchmark::DoNotOptimize(sum);
  ioState.counters["found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_EnvIntLookup)->Arg(100);

// Offers a mixed list of triggers to the class filter. All of them are triggerable, so only their
// class decides which ones fire.
void BM_FireTriggersOfClass(benchmark::State& ioState)
{
  ZUArray<ZOStrudelPiece*> pieces;
  for (int32 i = 0; i < 1000; ++i)
  {
    // Picks i = 50, 150, up to 950, which spreads 10 matching triggers evenly among the 1,000
    // pieces.
    ZOStrudelTrigger* trigger = i % 100 == 50 ? static_cast<ZOStrudelTrigger*>(MakeRooted<ZOSTImpulse>(0, 0))
                                              : static_cast<ZOStrudelTrigger*>(MakeRooted<ZOSTNamedTrigger>(0, 0));
    trigger->mIsTriggerable = 1;
    pieces.Append(trigger);
  }
  ZCStrudelEnvironment environment;
  int64_t fired = 0;
  for (auto _ : ioState)
  {
    // Resets the operation count, so the value added below is this pass's firings alone.
    environment.TickSustainedOperations();
    ZCStrudelEnvironment::FireTriggersOfClass(&environment, pieces, ZOSTImpulse::sClass, nullptr, nullptr, nullptr);
    fired += environment.mOperationCount;
  }
  ioState.counters["triggers_fired"] = double(fired);
  if (environment.mOperationCount != 10)
    ioState.SkipWithError("10 triggers should fire");
  // An item here is one pass over the whole list, not one piece or one fired trigger.
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FireTriggersOfClass);
}  // namespace

namespace
{
// The stock operations: a chain of 1,024 integer multiplications (each reads two pins and
// writes one), a member read by name on every firing (the goal: under 200 ns), and the collision
// switch over 100 entities that alternate between two states.
template <class T>
T* RootedObject()
{
  // Unlike MakeRooted, this neither sets up the engine types nor adds pins. The caller must call
  // ZBEngineTypes or ZBEngineWorld first, so that T::sClass is ready.
  T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

// Appends a new variable pin named inPin with a single connection to inVariable. A second call
// with the same name would add another pin rather than extend the first one's connections.
void Link(ZOEditNetworkNode* inNode, const ZChar* inPin, ZOEditNetworkNode* inVariable)
{
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(inPin, 1);
  pin.mConnections.Append(ZCEditNetworkNodeIOConnection{inVariable, 0});
  inNode->mVariables.Append(pin);
}

// The same chain shape as BM_StrudelChain, with real work in each link. Input and result pins
// share one variable, so every operation reads what the one before it wrote.
void BM_IntMathChain(benchmark::State& ioState)
{
  ZBEngineTypes();
  const int32 length = static_cast<int32>(ioState.range(0));
  ZOSVInt* count = RootedObject<ZOSVInt>();
  count->mVarID = ZUID(u"ChainCount", 1);
  count->mDefaultInt = 1;
  ZOStrudelTrigger* trigger = RootedObject<ZOStrudelTrigger>();
  trigger->mIsTriggerable = 1;
  trigger->mOutputs.Append(ZCEditNetworkNodeIO{ZUID(u"Out", 1), 1, {}});
  ZOStrudelOperation* previous = trigger;
  for (int32 i = 1; i < length; ++i)
  {
    ZOSOIntMath* times = RootedObject<ZOSOIntMath>();
    times->mOperand1 = 1;
    times->mOperator = 1;
    times->mOperand2 = 0;
    times->mConstant = 3;
    times->mShouldTriggerAllOutputsByDefault = 1;
    times->mInputs.Append(ZCEditNetworkNodeIO{ZUID(u"In", 1), 0, {}});
    times->mOutputs.Append(ZCEditNetworkNodeIO{ZUID(u"Out", 1), 1, {}});
    Link(times, u"InputVar1", count);
    Link(times, u"Result", count);
    previous->mOutputs[0].mConnections.Append(ZCEditNetworkNodeIOConnection{times, 0});
    previous = times;
  }
  ZCStrudelEnvironment environment;
  int64_t operations = 0;
  for (auto _ : ioState)
  {
    environment.TickSustainedOperations();
    trigger->Trigger(&environment, nullptr, nullptr, nullptr);
    operations += environment.mOperationCount;
  }
  // Checks that the last firing ran every link; the value left in the variable is not checked.
  if (environment.mOperationCount != length)
    ioState.SkipWithError("the chain did not run whole");
  ioState.counters["operations_run"] = double(operations);
  ioState.SetItemsProcessed(ioState.iterations() * length);
}
BENCHMARK(BM_IntMathChain)->Arg(1024);

// Calls the operation directly instead of firing it through a trigger, so the cost is that of the
// member read and its pins, without the dispatch along a chain.
void BM_GetObjectMemberFloat(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOSOGetObjectMemberFloat* reader = RootedObject<ZOSOGetObjectMemberFloat>();
  // A member far down a deep class: the entity's health.
  reader->mVariableName = u"mHealth";
  ZOSVObject* in = RootedObject<ZOSVObject>();
  in->mVarID = ZUID(u"ReadFrom", 1);
  ZEEntity* entity = RootedObject<ZEEntity>();
  // 73.5 is exact in binary floating point, so the counter can show it without rounding.
  entity->mHealth = 73.5f;
  in->mDefaultObject = entity;
  ZOSVFloat* out = RootedObject<ZOSVFloat>();
  out->mVarID = ZUID(u"ReadInto", 1);
  Link(reader, u"InObject", in);
  Link(reader, u"OutFloat", out);
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  for (auto _ : ioState)
    reader->DoTheStrudel(&environment, 0, &outputs);
  // What the reads brought into the output variable: the entity's health, 73.5.
  ioState.counters["value_read"] = double(ZStrudelPins::ReadFloat(reader, &environment, u"OutFloat"));
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GetObjectMemberFloat);

// Applies two setters in turn to the same entities, so each iteration changes their state instead
// of writing back what is already there.
void BM_SetCollision(benchmark::State& ioState)
{
  ZOUniverse* universe = ZBEngineWorld();
  const int32 count = static_cast<int32>(ioState.range(0));
  ZOSVObjectArray* targets = RootedObject<ZOSVObjectArray>();
  targets->mVarID = ZUID(u"CollisionTargets", 1);
  for (int32 i = 0; i < count; ++i)
  {
    ZEEntity* entity = universe->SpawnEntity(ZEEntity::sClass, ZCVector3(float(i) * 5.0f, 0.0f, 0.0f),
                                             ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->SetIsRoot(true);
    // The donk must also become the main donk, because the final count reads its flags through
    // mMainDonk.
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
    entity->AddVisibleDonk(donk);
    entity->mMainDonk = donk;
    // Blocking but not colliding: a state neither setter leaves, so the count below is theirs.
    entity->mCanBlock = 1;
    targets->mDefaultObjects.Append(entity);
  }
  // This setter turns on both flags; the other is left as created, and both are linked to the same
  // target array.
  ZOSOSetCollision* on = RootedObject<ZOSOSetCollision>();
  on->mCollidable = on->mMovementBlocking = 1;
  ZOSOSetCollision* off = RootedObject<ZOSOSetCollision>();
  Link(on, u"EntitiesToSet", targets);
  Link(off, u"EntitiesToSet", targets);
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  // Names the setter to run next, not the one that ran last. After three iterations (on, off, on)
  // it is true, so the check below reads it the other way round and compares with the on setter.
  bool flip = false;
  for (auto _ : ioState)
  {
    (flip ? off : on)->DoTheStrudel(&environment, 0, &outputs);
    flip = !flip;
  }
  // The entities in the state the last setter gives.
  const ZOSOSetCollision* last = flip ? on : off;
  int64_t set = 0;
  for (ZOObject* object : targets->mDefaultObjects)
  {
    const ZEEntity* entity = static_cast<const ZEEntity*>(object);
    // An entity counts only if its own blocking flag and both flags of its main donk match the
    // last setter, so a partly applied change lowers the total.
    set += entity->mCanBlock == last->mMovementBlocking &&
                   entity->mMainDonk->mIsMovementBlocking == last->mMovementBlocking &&
                   entity->mMainDonk->mIsMovementColliding == last->mCollidable
               ? 1
               : 0;
  }
  ioState.counters["entities_set"] = double(set);
  // Items are entities, so the reported rate is per entity switched: 100 for each iteration.
  ioState.SetItemsProcessed(ioState.iterations() * count);
}
BENCHMARK(BM_SetCollision)->Arg(100);
}  // namespace
