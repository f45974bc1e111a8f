// Animation event tracks as a container stores them, fired by a skinned mesh donk without an owner
// (shown in a thumbnail view): events of any type, time, name and data (none, a sound, an object
// of a class no event plays), a mesh whose attachment points name any bone, and a network whose
// transitions aim at nothing. (Effects made from real particle systems need the bound engine
// classes; the engine tests make them.)
// Input: u8 bone count (up to 6); u8 attachment count (up to 4), per point a u8 name and an i8
// bone; u8 event count (up to 16), per event a u8 type (mod 7), an i8 time / 16, a u8 name (mod
// 4; 0 the null name) and a u8 data kind (mod 3); an i8 duration / 16; then calls until the
// input ends: i8 old and new positions / 16, an i8 rate / 8 and a u8 flag byte (bit 0 events on,
// bit 1 through HandleAnimEvent of one event, index in the upper bits).
// Checked: no event makes an effect from data that is not a particle system.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/audio/RawSoundData.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/particles/Particles.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzSkinnedTypes.h"

namespace fuzz_anim_events
{
int QuietBox(const ZChar*, const ZChar*, uint32)
{
  return 0;
}

void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  ZTEnsureSkinnedMeshDonkTypes();
  ZTEnsureClassType<ZOParticleSystemDonk>(u"ZOParticleSystemDonk", ZOVisibleDonk::sClass);
  ZTEnsureClassType<ZOParticleSystem>(u"ZOParticleSystem", ZOObject::sClass);
  ZTEnsureClassType<ZORawSoundData>(u"ZORawSoundData", ZOObject::sClass);
  ZTEnsureClassType<ZOBaseAnimSet>(u"ZOBaseAnimSet", ZOObject::sClass);
  ZTEnsureClassType<ZO3DAnimSet>(u"ZO3DAnimSet", ZOBaseAnimSet::sClass);
  ZTEnsureClassType<ZO3DAnimNetwork>(u"ZO3DAnimNetwork", ZOObject::sClass);
}

const ZChar* const kNames[4] = {nullptr, u"FuzzPointA", u"FuzzPointB", u"FuzzPointC"};

ZUID NameOf(uint8_t inIndex)
{
  const ZChar* name = kNames[inIndex % 4];
  return name ? ZUID(name) : ZUID();
}

// The one thumbnail view of the run: it shows the donk and collects its effects.
ZUArray<ZOVisibleDonk*>* sThumbnail = nullptr;
void ThumbnailOf(ZOVisibleDonk* inDonk, ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists)
{
  if (sThumbnail && sThumbnail->Find(inDonk) >= 0)
    outLists.Append(sThumbnail);
}

int FuzzAnimEvents(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZFSetMessageBoxResponder(QuietBox);
  ZTFuzzInput input(inData, inSize);

  ZOSkinnedMesh* mesh = ZTMakeLooseObject<ZOSkinnedMesh>();
  const int32 bones = input.Byte() % 7;
  for (int32 b = 0; b < bones; ++b)
  {
    ZCBone bone{};
    ZCMatrix identity;
    identity.SetIdentity();
    bone.SetFromParent(ZUID(), b - 1, identity, identity);
    mesh->mBones.Append(bone);
  }
  const int32 points = input.Byte() % 5;
  for (int32 p = 0; p < points; ++p)
  {
    ZCAttachmentPoint point{};
    point.mID = NameOf(input.Byte());
    point.mBoneIndex = input.Take<int8_t>();
    point.mOffsetRotation = ZCEulerRot(0, 0, 0);
    mesh->mAttachmentPoints.Append(point);
  }

  ZORawSoundData* sound = ZTMakeLooseObject<ZORawSoundData>();
  ZO3DAnimSet* other = ZTMakeLooseObject<ZO3DAnimSet>();
  ZOObject* data[3] = {nullptr, sound, other};

  ZC3DAnim anim{};
  const int32 events = input.Byte() % 17;
  for (int32 e = 0; e < events; ++e)
  {
    ZCAnimEvent event{};
    event.mType = input.Byte() % 7;
    event.mTime = float(input.Take<int8_t>()) / 16.0f;
    event.mID = NameOf(input.Byte());
    event.mData = data[input.Byte() % 3];
    anim.mEventTrack.mEvents.Append(event);
  }
  anim.mDuration = float(input.Take<int8_t>()) / 16.0f;

  ZO3DAnimNetwork* network = ZTMakeLooseObject<ZO3DAnimNetwork>();
  ZCAnimTransition transition{};
  transition.mID = NameOf(1);
  network->mTransitions.Append(transition);

  ZOSkinnedMeshDonk* donk = ZTMakeLooseObject<ZOSkinnedMeshDonk>();
  donk->mObjectToWorld.SetIdentity();
  donk->mSkinnedMesh = mesh;
  donk->m3DAnimNetwork = network;
  donk->ResetPoseToReference();
  ZUArray<ZOVisibleDonk*> thumbnail;
  thumbnail.Append(donk);
  sThumbnail = &thumbnail;
  gThumbnailDonkListsHook = &ThumbnailOf;

  int32 calls = 0;
  while (!input.AtEnd() && calls++ < 32)
  {
    const float from = float(input.Take<int8_t>()) / 16.0f;
    const float to = float(input.Take<int8_t>()) / 16.0f;
    const float rate = float(input.Take<int8_t>()) / 8.0f;
    const uint8_t flags = input.Byte();
    donk->mUseAnimationEvents = flags & 1;
    if ((flags & 2) && events > 0)
      donk->HandleAnimEvent(anim.mEventTrack.mEvents[(flags >> 2) % events], to, &anim);
    else
      donk->FireAnimEvents(from, to, rate, &anim);
  }

  ZT_FUZZ_CHECK(thumbnail.GetLength() == 1);

  gThumbnailDonkListsHook = nullptr;
  sThumbnail = nullptr;
  donk->ZOObject::Delete();
  network->Delete();
  other->Delete();
  sound->Delete();
  mesh->Delete();
  ZFSetMessageBoxResponder(nullptr);
  return 0;
}
}  // namespace fuzz_anim_events

ZT_FUZZ_TARGET(anim_events, fuzz_anim_events::FuzzAnimEvents)
