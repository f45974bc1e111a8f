// The trigger recorder of the game-world fixture: triggers of test classes derived from the
// engine's trigger classes, which write down every firing that gets past the trigger's rules.
#include "tests/engine/world/GameWorldFixture.h"


namespace
{
// Every ZTTriggerRecorder reads and clears this one list, since the recorder holds no data of its
// own. Entries keep raw pointers to environments, owners and triggerers, so they should be cleared
// before a test reuses the log after those objects are gone.
std::vector<ZTFiredTriggers> sFired;

// Runs after the base class's Trigger has returned. If that call makes another watched trigger
// fire before it returns, the inner firing therefore stands earlier in the log than the outer one.
void RecordFiring(ZOStrudelTrigger* inTrigger, int32 inPreviousTriggers, ZCStrudelEnvironment* inEnvironment,
                  ZOObject* inOwner, ZOObject* inTriggerer, const ZUArray<int32>* inOutputs)
{
  // An unchanged count means the trigger's own rules refused the firing, so a mere call to Trigger
  // leaves no entry.
  if (inTrigger->mPrevTriggers == inPreviousTriggers)
    return;
  // The object's own class is the test subclass, so the parent's name is logged: a
  // ZTWatchedCollision is written down as ZOSTCollision, which is what tests compare against.
  const ZUString name = inTrigger->mClass->mParent->GetName();
  // A null list and an empty one both give -1, while a list of 2 and 5 gives 2; the later entries
  // are not kept.
  const int32 first = inOutputs && !inOutputs->IsEmpty() ? (*inOutputs)[0] : -1;
  sFired.push_back({inEnvironment, std::u16string(name.GetCString()), inOwner, inTriggerer, first});
}
}  // namespace

// The count has to be read before Base::Trigger, because the comparison in RecordFiring is the
// only sign of a firing. The qualified call runs the real class's behaviour with the arguments
// unchanged.
#define ZT_WATCHED_TRIGGER(Name, Base)                                                                       \
  class Name : public Base                                                                                   \
  {                                                                                                          \
  public:                                                                                                    \
    void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,              \
                 const ZUArray<int32>* inOutputs) override                                                   \
    {                                                                                                        \
      const int32 before = mPrevTriggers;                                                                    \
      Base::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);                                         \
      RecordFiring(this, before, ioEnvironment, inOwner, inTriggerer, inOutputs);                            \
    }                                                                                                        \
    ZREFL_REFLECTED_CLASS(Name)                                                                              \
  };

// Empty because the test classes add no fields of their own to reflect.
#define ZTWATCHED_MEMBERS(X)
ZT_WATCHED_TRIGGER(ZTWatchedTrigger, ZOStrudelTrigger)
ZT_WATCHED_TRIGGER(ZTWatchedCollision, ZOSTCollision)
ZT_WATCHED_TRIGGER(ZTWatchedDestroyed, ZOSTDestroyed)
ZT_WATCHED_TRIGGER(ZTWatchedLocalBrainSpawned, ZOSTLocalBrainSpawned)
ZT_WATCHED_TRIGGER(ZTWatchedNamedTrigger, ZOSTNamedTrigger)
ZT_WATCHED_TRIGGER(ZTWatchedStartup, ZOSTStartup)
ZT_WATCHED_TRIGGER(ZTWatchedGameStarted, ZOSTGameStarted)
ZT_WATCHED_TRIGGER(ZTWatchedGameEnded, ZOSTGameEnded)
ZREFL_DEFINE_CLASS(ZTWatchedTrigger, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedCollision, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedDestroyed, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedLocalBrainSpawned, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedNamedTrigger, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedStartup, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedGameStarted, ZTWATCHED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTWatchedGameEnded, ZTWATCHED_MEMBERS)

void ZTTriggerRecorder::Clear()
{
  sFired.clear();
}

// Returns a copy, so a result taken earlier is not altered by later firings or by Clear.
std::vector<ZTFiredTriggers> ZTTriggerRecorder::All() const
{
  return sFired;
}

// Classes are matched by identity, not by ancestry: a class derived from ZOSTCollision gets the
// plain ZTWatchedTrigger, and its firings are logged as ZOStrudelTrigger.
ZOStrudelTrigger* ZTTriggerRecorder::Watch(ZOClass* inTriggerClass, ZOObject* inContainer)
{
  // The test classes are bound once per binding of the engine's classes.
  static ZOClass* sBoundFor = nullptr;
  // A changed ZOStrudelTrigger::sClass means the engine's classes were bound anew, so the test
  // classes must be registered again under the new parents. Otherwise they would still hang from
  // the earlier class objects.
  if (sBoundFor != ZOStrudelTrigger::sClass)
  {
    sBoundFor = ZOStrudelTrigger::sClass;
    // The parent passed in each of these calls must agree with the Base given to
    // ZT_WATCHED_TRIGGER, as RecordFiring takes the logged name from it.
    ZFRegisterCodeClass<ZTWatchedTrigger>(u"ZTWatchedTrigger", ZOStrudelTrigger::sClass);
    ZFRegisterCodeClass<ZTWatchedCollision>(u"ZTWatchedCollision", ZOSTCollision::sClass);
    ZFRegisterCodeClass<ZTWatchedDestroyed>(u"ZTWatchedDestroyed", ZOSTDestroyed::sClass);
    ZFRegisterCodeClass<ZTWatchedLocalBrainSpawned>(u"ZTWatchedLocalBrainSpawned", ZOSTLocalBrainSpawned::sClass);
    ZFRegisterCodeClass<ZTWatchedNamedTrigger>(u"ZTWatchedNamedTrigger", ZOSTNamedTrigger::sClass);
    ZFRegisterCodeClass<ZTWatchedStartup>(u"ZTWatchedStartup", ZOSTStartup::sClass);
    ZFRegisterCodeClass<ZTWatchedGameStarted>(u"ZTWatchedGameStarted", ZOSTGameStarted::sClass);
    ZFRegisterCodeClass<ZTWatchedGameEnded>(u"ZTWatchedGameEnded", ZOSTGameEnded::sClass);
  }
  ZOClass* watched = ZTWatchedTrigger::sClass;
  if (inTriggerClass == ZOSTStartup::sClass)
    watched = ZTWatchedStartup::sClass;
  else if (inTriggerClass == ZOSTGameStarted::sClass)
    watched = ZTWatchedGameStarted::sClass;
  else if (inTriggerClass == ZOSTGameEnded::sClass)
    watched = ZTWatchedGameEnded::sClass;
  else if (inTriggerClass == ZOSTCollision::sClass)
    watched = ZTWatchedCollision::sClass;
  else if (inTriggerClass == ZOSTDestroyed::sClass)
    watched = ZTWatchedDestroyed::sClass;
  else if (inTriggerClass == ZOSTLocalBrainSpawned::sClass)
    watched = ZTWatchedLocalBrainSpawned::sClass;
  else if (inTriggerClass == ZOSTNamedTrigger::sClass)
    watched = ZTWatchedNamedTrigger::sClass;
  ZOStrudelTrigger* trigger =
      static_cast<ZOStrudelTrigger*>(ZFCreateObject(watched, ZUID(), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
  trigger->mIsTriggerable = 1;
  trigger->mHasTriggered = 1;
  // The cast holds because this same class comparison chose ZTWatchedCollision above, which
  // derives from ZOSTCollision.
  if (inTriggerClass == ZOSTCollision::sClass)
    static_cast<ZOSTCollision*>(trigger)->mShouldAllClassesTrigger = 1;
  return trigger;
}
