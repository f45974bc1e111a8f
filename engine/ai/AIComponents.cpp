/*
 * Builds a controller's AI components from templates and passes ticks and attacks on to them.
 * SetComponents fills mComponents and points each new component back at its controller; the class
 * lookup and both broadcasts then walk that list in order. Only the broadcasts ask
 * ShouldRunComponents first.
 */
#include "engine/ai/AIComponents.h"

#include "engine/ai/NavMeshInteractor.h"
#include "engine/world/Avatar.h"

ZREFL_DEFINE_CLASS(ZOAIComponent, ZOAICOMPONENT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAIComponentController, ZCAICOMPONENTCONTROLLER_MEMBERS)

bool ZFIsOfClassNamed(const ZOObject* inObject, const ZUID& inClassName)
{
  // A null object starts the walk at a null record, so the answer is false.
  for (const ZORecord* record = inObject ? inObject->mClass : nullptr; record; record = record->mParent)
    if (record->mID == inClassName)
      return true;
  return false;
}

ZCAIComponentController* ZOAIComponent::SetOwnerController(ZCAIComponentController* inController)
{
  mOwnerController = inController;
  return inController;
}

void ZCAIComponentController::SetComponents(const ZUArray<ZOAIComponent*>* inTemplates)
{
  // The interactor goes with the list it belonged to.
  mComponents.Clear();
  mNavMeshInteractor = nullptr;
  if (!inTemplates)
    return;
  for (int32 i = 0; i < inTemplates->GetLength(); ++i)
  {
    ZOAIComponent* componentTemplate = (*inTemplates)[i];
    if (!componentTemplate)
      continue;
    ZOAIComponent* component = static_cast<ZOAIComponent*>(
        ZFCreateObject(componentTemplate->mClass, ZUID(), nullptr, componentTemplate, nullptr, 0));
    if (!component)
      continue;
    component->SetOwnerController(this);
    // Null templates and failed creations leave no gap, so indices can shift: templates A, null, B
    // put B's component at index 1.
    mComponents.Append(component);
    // With two interactors the later one stays here, whereas GetComponentOfClass returns the
    // earlier.
    if (component->IsOfClass(ZOAICNavMeshInteractor::sClass))
      mNavMeshInteractor = static_cast<ZOAICNavMeshInteractor*>(component);
  }
}

ZOAIComponent* ZCAIComponentController::GetComponentOfClass(ZOClass* inClass, int32& outIndex) const
{
  for (int32 i = 0; i < mComponents.GetLength(); ++i)
  {
    ZOAIComponent* component = mComponents[i];
    if (component && component->IsOfClass(inClass))
    {
      outIndex = i;
      return component;
    }
  }
  outIndex = mComponents.GetLength();
  return nullptr;
}

bool ZCAIComponentController::ShouldRunComponents() const
{
  // With the flag clear the avatar is not looked at, so components can run while mAvatar is null.
  if (!mShouldStallUntilHasEntity)
    return true;
  // Waiting for a ship without an avatar to carry it: nothing runs.
  return mAvatar && mAvatar->mMainEntity;
}

void ZCAIComponentController::TickComponents()
{
  if (!ShouldRunComponents())
    return;
  for (int32 i = 0; i < mComponents.GetLength(); ++i)
    if (mComponents[i])
      mComponents[i]->Tick();
}

void ZCAIComponentController::NotifyAttackedBy(ZOAvatar* inAttacker)
{
  if (!ShouldRunComponents())
    return;
  for (int32 i = 0; i < mComponents.GetLength(); ++i)
    if (mComponents[i])
      mComponents[i]->OnAttackedBy(inAttacker);
}
