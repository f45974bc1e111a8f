#include "engine/net/EngineNetworking.h"

#include "engine/core/Zarnith.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/StreamFormat.h"

ZR_DEFINE_RECORD(ZCLevelContainerRequirement, ZCLEVELCONTAINERREQUIREMENT_MEMBERS)

ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow)
{
  if (!gZarnith || inIndex < 0 || inIndex >= gZarnith->mLevelContainerRequirements.GetLength())
  {
    ZFPrintf(gTextWriter, u"Level container %d is not in the requirement table", inIndex);
    return nullptr;
  }
  const ZCLevelContainerRequirement& requirement = gZarnith->mLevelContainerRequirements[inIndex];
  ZOContainer* container = requirement.mContainer;
  ZUStream* stream = container ? container->mStream : nullptr;
  if (!stream || !stream->mStreamInfo)
  {
    ZFPrintf(gTextWriter, u"Container '%ls' doesn't have a file attached to it or something",
             container ? container->GetName().GetCString() : requirement.mContainerIDString.GetCString());
    return nullptr;
  }
  const ZUArray<ZUStreamObjectTableRow>& rows = stream->mStreamInfo->mObjectTable;
  if (inRow <= 0 || inRow > rows.GetLength())
  {
    ZFPrintf(gTextWriter, u"Container '%ls' has no row %d", container->GetName().GetCString(), inRow);
    return nullptr;
  }
  // A row inside another object of the file can only be loaded with it.
  const ZUStreamObjectTableRow& row = rows[inRow - 1];
  ZOObject* object = row.mObject;
  if (!object && row.mLocalContainerRowNum == 0)
    object = stream->GetObjectOfRow(static_cast<uint16>(inRow));
  if (!object)
    ZFPrintf(gTextWriter, u"Row %d of container '%ls' could not be loaded", inRow,
             container->GetName().GetCString());
  return object;
}
