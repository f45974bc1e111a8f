// What a skinned mesh donk's sound events ask of the audio (engine/mesh/SkinnedMeshDonk.h): a mono
// raw sound played once where the donk stands.
#include "engine/audio/AudioDriver.h"
#include "engine/audio/RawSoundData.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "foundation/object/ObjectIterators.h"

bool ZFPlayAnimEventSound(ZOObject* inSound, const ZCVector3& inPosition)
{
  ZORawSoundData* data = DynamicCast<ZORawSoundData>(inSound);
  if (!data)
    return false;
  if (gAudioDriver)
    gAudioDriver->PlayPositionalRawSound(data, inPosition, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
  return true;
}
