#include "engine/script/StrudelOperations.h"

ZREFL_DEFINE_CLASS(ZOStrudelOperation, ZOSTRUDELOPERATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetVisible, ZOSOSETVISIBLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleEntity, ZOSOTOGGLEENTITY_MEMBERS)

ZUString ZOStrudelOperation::GetDisplayName() const
{
  if (!mClass)
    return ZUString();
  const ZUString name = mClass->mID.ToString();
  if (name.GetStringLength() <= 4)
    return name;
  return ZUString(name.GetCString() + 4);
}
