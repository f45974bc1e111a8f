// Shaft units from untrusted sizes and node members: a static ribbon (sphere holders, points over
// holder length, a sine wave) or a dynamic trail, ticked behind a donk that moves as the bytes
// say, its ribbons built into buffers of the unit's own capacity and then drawn on the recording
// device.
// Input: u8 kind (bit 0 trail, bit 1 sizes past 16 bits); u8 holders; u8 shafts; i8 spacing,
// fold speed, maximum length, wave amplitude; u8 point count; u8 face-camera and blend bits; then
// per tick i8 dx, dy, dz of the donk.
// Checked: refused sizes make no unit data; live segments match the segment pool and the shafts;
// no index names a vertex past the capacity; the pools never exceed their capacity.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <new>
#include <vector>

#include "d3d/D3D.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace fuzz_particle_shafts
{
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  ZTEnsureClassType<ZOParticleUnitBase>(u"ZOParticleUnitBase", ZOObject::sClass);
  ZTEnsureClassType<ZOShaftParticleUnit>(u"ZOShaftParticleUnit", ZOParticleUnitBase::sClass);
  ZTEnsureClassType<ZOParticleSystemDonk>(u"ZOParticleSystemDonk", ZOObject::sClass);
  ZTEnsureClassType<ZOPHUTrail>(u"ZOPHUTrail", ZOObject::sClass);
  ZTEnsureClassType<ZOPHISphereUserFunction>(u"ZOPHISphereUserFunction", ZOObject::sClass);
  ZTEnsureClassType<ZOPPIOverHolderLength>(u"ZOPPIOverHolderLength", ZOObject::sClass);
  ZTEnsureClassType<ZOPHUSin>(u"ZOPHUSin", ZOObject::sClass);
}

// Zeroed, then constructed, as the object model's creation does, outside any container.
template <class T>
T* Construct(ZOClass* inClass)
{
  void* memory = ZFAlloc(int32(sizeof(T)), 8);
  std::memset(memory, 0, sizeof(T));
  T* object = new (memory) T();
  object->mClass = inClass;
  return object;
}

template <class T>
void Destroy(T* inObject)
{
  inObject->~T();
  ZFFree(inObject);
}

void Check(ZUShaftParticleUnitData* inData, const std::vector<uint16>& inIndices)
{
  int32 segments = 0;
  for (const ZCShaftParticleShaft& shaft : inData->mShafts)
  {
    int32 count = 0;
    for (const ZCShaftParticleSegment* s = shaft.mFirst; s; s = s->mNext)
      ++count;
    ZT_FUZZ_CHECK(count == shaft.mSegmentCount);
    segments += count;
  }
  ZT_FUZZ_CHECK(segments == inData->mLiveCount);
  ZT_FUZZ_CHECK(inData->mSegmentPool.mUsedCount == inData->mLiveCount);
  ZT_FUZZ_CHECK(inData->mPointPool.mUsedCount <= inData->mPointPool.mCapacity);
  for (const uint16 index : inIndices)
    ZT_FUZZ_CHECK(index == 0xFFFF || index < inData->mVertexCapacity);
}

int FuzzParticleShafts(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = device.Device();
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 1.0f / 30.0f;

  ZTFuzzInput input(inData, inSize);
  const uint8_t kind = input.Byte();
  const bool trail = kind & 1;
  ZOShaftParticleUnit* unit = Construct<ZOShaftParticleUnit>(ZOShaftParticleUnit::sClass);
  unit->mMaxHolderCount = (kind & 2) ? 20000 + input.Byte() : (trail ? 2 : 0) + input.Byte() % 40;
  unit->mMaxShaftCount = (kind & 2) ? 4 + input.Byte() : input.Byte() % 6;
  const float spacing = float(input.Take<int8_t>()) / 4.0f;
  const float fold = float(input.Take<int8_t>());
  const float maxLength = float(input.Take<int8_t>());
  const float amplitude = float(input.Take<int8_t>()) / 8.0f;
  const int32 points = input.Byte() % 8;
  const uint8_t drawBits = input.Byte();
  unit->mFaceCamera = drawBits & 1;
  unit->mUsedMaterialFlags = (drawBits & 2) ? 0x2 : 0;
  unit->mTextureScale = 1.0f;

  ZOPHUTrail* trailNode = Construct<ZOPHUTrail>(ZOPHUTrail::sClass);
  ZOPHISphereUserFunction* sphere = Construct<ZOPHISphereUserFunction>(ZOPHISphereUserFunction::sClass);
  ZOPPIOverHolderLength* pointInit = Construct<ZOPPIOverHolderLength>(ZOPPIOverHolderLength::sClass);
  ZOPHUSin* wave = Construct<ZOPHUSin>(ZOPHUSin::sClass);
  if (trail)
  {
    trailNode->mTrailHolderMaxSpacing = spacing;
    trailNode->mTrailHolderMinSpacing = spacing / 2.0f;
    trailNode->mAdjustSpacingForCurvature = drawBits & 4;
    trailNode->mTrailFoldSpeed = fold;
    trailNode->mTrailMaxLength = maxLength;
    trailNode->mShaftCount = points;
    trailNode->mPointSize = 1.0f;
    unit->mHolderUpdateNodes.Append(trailNode);
  }
  else
  {
    sphere->mSphereLocation.mFunctionType = EUFT_Random;
    sphere->mSphereLocation.mFunctionFlags = 1;
    sphere->mSphereLocation.mMax = ZCVector3(spacing, fold, maxLength);
    pointInit->mPointCount = points;
    pointInit->mPointSize.mMin = 1.0f;
    wave->mWaveAmplitude = ZCVector3(0.0f, amplitude, 0.0f);
    wave->mWaveSpeed = 1.0f;
    wave->mMultiplyByOriginal = drawBits & 8;
    unit->mHolderInitNodes.Append(sphere);
    unit->mPointInitNodes.Append(pointInit);
    unit->mHolderUpdateNodes.Append(wave);
  }

  // One donk for the whole run (a donk's destruction reaches the world).
  static ZOParticleSystemDonk* sDonk = Construct<ZOParticleSystemDonk>(ZOParticleSystemDonk::sClass);
  ZOParticleSystemDonk* donk = sDonk;
  donk->mParticleSystemData.mIsSpawning = 1;
  donk->mObjectToWorld.SetIdentity();
  unit->Init();
  auto* data = static_cast<ZUShaftParticleUnitData*>(unit->CreateUnitData(donk));
  ZT_FUZZ_CHECK((data != nullptr) == unit->HasSupportedSizes());
  // The nodes' reach from the same members: a refused unit's holders reach nothing.
  const float sphereReach = sphere->GetBoundingRadius(unit, donk, nullptr);
  ZT_FUZZ_CHECK(!(sphereReach < 0.0f) && (unit->HasSupportedSizes() || sphereReach == 0.0f));
  ZT_FUZZ_CHECK(!(trailNode->GetBoundingRadius(unit, donk, nullptr) < trailNode->mHolderRadius - 1e-3f) ||
                trailNode->mTrailMaxLength < 0.0f);
  if (data)
  {
    std::vector<uint8> vertices(size_t(data->mVertexCapacity) * ZUShaftParticleUnitData::kVertexSize);
    std::vector<uint16> indices(size_t(data->mIndexCapacity), 0xFFFF);
    ZCVector3 location(0.0f, 0.0f, 0.0f);
    for (int32 tick = 0; tick < 64 && !input.AtEnd(); ++tick)
    {
      location += ZCVector3(float(input.Take<int8_t>()), float(input.Take<int8_t>()), float(input.Take<int8_t>()));
      donk->mObjectToWorld.SetFromTranslation(location);
      unit->Tick(data);
      data->BuildGeometry(vertices.data(), indices.data(), ZCVector3(0.0f, 100.0f, -50.0f));
      Check(data, indices);
    }
    delete data;
  }

  Destroy(wave);
  Destroy(pointInit);
  Destroy(sphere);
  Destroy(trailNode);
  Destroy(unit);
  device.EndInput();
  gFrameDeltaTime = savedDelta;
  gD3DDevice = savedDevice;
  return 0;
}
}  // namespace fuzz_particle_shafts

ZT_FUZZ_TARGET(particle_shafts, fuzz_particle_shafts::FuzzParticleShafts)
