// The save offer before quitting, and the stand-in for the container save it calls (see
// ContainerSavePending.h).
#include "foundation/io/ContainerSavePending.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"

int32 ZFPromptSaveContainersBeforeQuit()
{
  if (!gIsEditor || !ZOContainer::sClass)
    return 1;
  // Collected first: saving may add objects to the table the walk reads.
  ZUArray<ZOContainer*> modified;
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, 0); it.IsValid(); it.Next())
  {
    ZOContainer* container = it.GetCurrent();
    if (container->mNeedsSave && !ZFStrStr(container->mID.GetName(), u"ShaderTable"))
      modified.Append(container);
  }
  int32 result = 1;
  for (ZOContainer* container : modified)
  {
    const int answer =
        ZFShowMessageWithButtons(3, u"Save '%ls' before quitting?", container->mID.ToString().GetCString());
    if (answer == 1)
      result = 0;
    else if (answer == 5 && !ZFSaveContainerBeforeQuit(container))
      result = 0;
  }
  return result;
}

int32 ZFSaveContainerBeforeQuit(ZOContainer* inContainer)
{
  ZFPrintf(gTextWriter, u"Containers cannot be saved yet: '%ls' keeps its changes unsaved.",
           inContainer->mID.ToString().GetCString());
  return 0;
}
