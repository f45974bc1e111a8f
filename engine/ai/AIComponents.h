// The AI component framework: the controller a bot's brain holds, which makes its components
// from templates, ticks them each frame and tells them of attacks and AI state changes, and the
// component base class. The spotter (Spotter.h) and the state machine (StateMachine.h) derive
// from ZOAIComponent; the game derives its ship components from those.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

class ZOAvatar;
class ZOAIComponent;
class ZOAICNavMeshInteractor;
struct ZCAIComponentController;

// mOwnerController is not owned: the controller lives in the bot's brain.
#define ZOAICOMPONENT_MEMBERS(X) \
  X(Member, ZCAIComponentController*, mOwnerController, ZREFL_PRIM(PtrMirror), 0x3)

class ZOAIComponent : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICOMPONENT_MEMBERS)

  ZOAIComponent() : mOwnerController(nullptr) {}

  // Virtual operations, in slot order after those of ZOObject.
  virtual ZCAIComponentController* SetOwnerController(ZCAIComponentController* inController);
  virtual void Tick() {}
  virtual void OnAttackedBy(ZOAvatar* inAttacker) { (void)inAttacker; }
  // inKind: 0 attack, 1 defend, anything else roam.
  virtual void OnAIStateChanged(int32 inKind) { (void)inKind; }

  ZREFL_REFLECTED_CLASS(ZOAIComponent)
};

// mNavMeshInteractor is the last nav-mesh interactor among mComponents, or null.
#define ZCAICOMPONENTCONTROLLER_MEMBERS(X)                                          \
  X(Member, ZPBool, mShouldIgnoreHumans, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZPBool, mShouldStallUntilHasEntity, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZOAvatar*, mAvatar, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZUArray<ZOAIComponent*>, mComponents, ZREFL_CLASS(ZOAIComponent), 0x0)      \
  X(Member, ZOAICNavMeshInteractor*, mNavMeshInteractor, ZREFL_CLASS(ZOAICNavMeshInteractor), 0x0)

struct ZCAIComponentController
{
  ZREFL_DECLARE_MEMBERS(ZCAICOMPONENTCONTROLLER_MEMBERS)

  ZCAIComponentController()
      : mShouldIgnoreHumans(0), mShouldStallUntilHasEntity(0), mAvatar(nullptr), mNavMeshInteractor(nullptr)
  {
  }

  void SetAvatar(ZOAvatar* inAvatar) { mAvatar = inAvatar; }
  ZOAvatar* GetAvatar() const { return mAvatar; }
  // Drops the old components (to the collector) and the interactor with them, then makes one
  // new component per template, in order, each with a fresh identifier and no container.
  void SetComponents(const ZUArray<ZOAIComponent*>* inTemplates);
  // The first component of inClass (or derived) with its index; (null, count) when none.
  ZOAIComponent* GetComponentOfClass(ZOClass* inClass, int32& outIndex) const;
  ZOAIComponent* GetComponentOfClass(ZOClass* inClass) const
  {
    int32 index = 0;
    return GetComponentOfClass(inClass, index);
  }
  // Both run only when the controller need not wait for a ship, or its avatar has one.
  void TickComponents();
  void NotifyAttackedBy(ZOAvatar* inAttacker);

  ZREFL_REFLECTED_RECORD(ZCAIComponentController)

private:
  bool ShouldRunComponents() const;
};

// inObject's class or one of its parents is named inClassName: for classes of other series that
// are known here by name only.
bool ZFIsOfClassNamed(const ZOObject* inObject, const ZUID& inClassName);

// The component of inClass held by inController, cast; null when none.
template <class T>
T* ZFGetControllerComponent(const ZCAIComponentController* inController)
{
  return inController ? static_cast<T*>(inController->GetComponentOfClass(T::sClass)) : nullptr;
}
