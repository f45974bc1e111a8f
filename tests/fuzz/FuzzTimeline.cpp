// Timelines as a container could hold them, played over a small world: the input builds one
// timeline (length, speed, looping, tracks of every subtrack class with keys unsorted, equal, NaN
// or of unknown kinds, any member of the entity or of its main donk, camera cuts and output
// events), binds tracks to entities, a mesh entity and a user-interface element, then runs a list
// of steps: start, frames, pause, resume, stop, jump, and the deletion of a bound entity. Tracks
// of the user-interface subtracks hold only the element and the other tracks only entities, as a
// wrong pairing stops the program by design.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/render/Materials.h"
#include "engine/script/Montagio.h"
#include "engine/script/MontagioSubTracks.h"
#include "engine/script/StrudelVariables.h"
#include "engine/script/UIMontagio.h"
#include "engine/ui/UIElements.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"

namespace
{
// Creates an object, roots it so that no garbage collection takes it, and notes it in ioMade. The
// caller ends its life by taking the root flag off each noted object and collecting, as the end of
// FuzzTimeline does.
template <class T>
T* Made(std::vector<ZOObject*>& ioMade, ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(u"FuzzTimeline", 2), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  ioMade.push_back(object);
  return object;
}

// Shared by all inputs and never freed. Its objects stay rooted, so the collections inside a run
// leave them in place.
struct World
{
  std::vector<ZEEntity*> mEntities;  // the last one shows a mesh with a root material
  ZOUIElement* mElement;
  ZECamera* mCamera;
  std::vector<ZCMemberVar*> mMembers;  // of the entity and its donk, any type
};

// The first call builds the world and later calls return the same pointer, so set-up that must
// hold afresh for each input belongs in FuzzTimeline, not here. The engine's types have to be
// loaded before the first use of an sClass further down.
World& WorldOnce()
{
  static World* sWorld = nullptr;
  if (sWorld)
    return *sWorld;
  ZTStartNetObjectFuzzing();
  // Answers message boxes at once with 0, so no run waits for a user.
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return 0; });
  ZTFuzzUseCompiledScripts({"Engine", "Editor", "Velmora"});
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  gIsEditor = 0;
  sWorld = new World;
  World& w = *sWorld;
  // Only the pointers in this vector go when the function returns. Nobody clears the root flags,
  // which is what keeps the material, element and camera alive for the whole process.
  std::vector<ZOObject*> kept;
  for (int32 i = 0; i < 3; ++i)
  {
    ZEEntity* entity = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(10.0f * float(i), 0.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZT_FUZZ_CHECK(entity != nullptr);
    entity->SetIsRoot(true);
    w.mEntities.push_back(entity);
  }
  ZEEntity* meshed = w.mEntities.back();
  ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), meshed);
  ZOMaterial* material = Made<ZOMaterial>(kept);
  ZCMaterialParam tint{};
  // The same name that EntitySubTrack can give a material subtrack, so a parameter track has
  // something to hit.
  tint.mID = ZUID(u"Tint", 1);
  material->mMaterialParams.Append(tint);
  donk->mMaterials.Append(material);
  // The donk is not rooted itself; it hangs on the rooted entity through this pointer.
  meshed->mMainDonk = donk;
  w.mElement = Made<ZOUIElement>(kept);
  w.mCamera = Made<ZECamera>(kept);
  w.mCamera->mFOV = 60.0f;
  // Walks both classes up through their parents, so inherited members are listed too. A parent
  // both share is walked twice, which merely lists its members twice. The pointers lead into the
  // classes' own member arrays.
  for (ZORecord* record : {static_cast<ZORecord*>(ZEEntity::sClass), static_cast<ZORecord*>(ZORigidMeshDonk::sClass)})
    for (ZORecord* r = record; r; r = r->mParent)
      for (ZCMemberVar& member : r->mMemberVars)
        w.mMembers.push_back(&member);
  gMontagioShouldUseCameraCuts = [] { return true; };
  return w;
}

float TimeFrom(uint8_t inByte)
{
  switch (inByte)
  {
    case 0xFF:
      return std::numeric_limits<float>::quiet_NaN();
    case 0xFE:
      return std::numeric_limits<float>::infinity();
    case 0xFD:
      return -1.0f;
    default:
      return float(inByte) / 64.0f;
  }
}

// Whole numbers from -128 to 126, with 0x80 as zero; 0xFF is NaN.
float ValueFrom(ZTFuzzInput& ioInput)
{
  const uint8_t byte = ioInput.Byte();
  return byte == 0xFF ? std::numeric_limits<float>::quiet_NaN() : float(int32(byte) - 128);
}

// Keys straight into the curve's array, in input order (unsorted, equal and NaN times stay).
template <class T>
void Keys(ZCInterpolator<T>& ioCurve, ZTFuzzInput& ioInput)
{
  const int32 count = ioInput.Byte() % 5;
  for (int32 k = 0; k < count; ++k)
  {
    ZCInterpolationPoint<T> point;
    point.mInputValue = TimeFrom(ioInput.Byte());
    point.mInterpolationType = ioInput.Byte() % 4;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&point.mPoint);
    // Four-byte components other than int32 are written as floats through ValueFrom, one input
    // byte each, so values stay small or NaN. A type of three floats reads three bytes for the
    // point and three for the tangent. Everything else is filled byte by byte and reads twice
    // sizeof(T).
    if constexpr (sizeof(typename ZCComponents<T>::C) == 4 && !std::is_same_v<typename ZCComponents<T>::C, int32>)
    {
      float* components = reinterpret_cast<float*>(bytes);
      for (size_t c = 0; c < sizeof(T) / 4; ++c)
        components[c] = ValueFrom(ioInput);
      float* tangents = reinterpret_cast<float*>(&point.mTangent);
      for (size_t c = 0; c < sizeof(T) / 4; ++c)
        tangents[c] = ValueFrom(ioInput);
    }
    else
    {
      for (size_t c = 0; c < sizeof(T); ++c)
        bytes[c] = ioInput.Byte();
      uint8_t* tangent = reinterpret_cast<uint8_t*>(&point.mTangent);
      for (size_t c = 0; c < sizeof(T); ++c)
        tangent[c] = ioInput.Byte();
    }
    ioCurve.mCurveData.Append(point);
  }
}

// Just four names for up to four tracks, so two tracks can ask for the same one, and an orbit or
// aim subtrack can name its own track or one that does not exist.
ZUID TrackName(uint8_t inByte)
{
  static const ZChar* const kNames[] = {u"T0", u"T1", u"T2", u"T3"};
  return ZUID(kNames[inByte % 4], 1);
}

// Kind and detail are read first for every kind, even where detail goes unused, then the keys. The
// result may be null, and the caller appends it as it is.
ZOMSubTrack* EntitySubTrack(World& w, ZTFuzzInput& ioInput, std::vector<ZOObject*>& ioMade)
{
  const uint8_t kind = ioInput.Byte() % 15;
  const uint8_t detail = ioInput.Byte();
  // The member is picked without looking at its type, so a curve can name a member of quite
  // another type. One byte picks it, so only the first 256 listed members can be reached.
  auto generic = [&](auto* inSubTrack) {
    inSubTrack->mMVID = w.mMembers[detail % w.mMembers.size()]->mID;
    Keys(inSubTrack->mInterpolator, ioInput);
    return inSubTrack;
  };
  switch (kind)
  {
    case 0:
    {
      auto* s = Made<ZOMLocationSubTrack>(ioMade);
      Keys(s->mInterpolator, ioInput);
      return s;
    }
    case 1:
    {
      auto* s = Made<ZOMRotationSubTrack>(ioMade);
      Keys(s->mInterpolator, ioInput);
      return s;
    }
    case 2:
    {
      auto* s = Made<ZOMQuatRotationSubTrack>(ioMade);
      Keys(s->mInterpolator, ioInput);
      return s;
    }
    case 3:
    {
      auto* s = Made<ZOMMotionSubTrack>(ioMade);
      Keys(s->mLocationInterpolator, ioInput);
      Keys(s->mRotationInterpolator, ioInput);
      return s;
    }
    case 4:
    {
      auto* s = Made<ZOMOrbitSubTrack>(ioMade);
      s->mTrackToOrbit = TrackName(detail);
      Keys(s->mRotationInterpolator, ioInput);
      Keys(s->mDistInterpolator, ioInput);
      return s;
    }
    case 5:
    {
      auto* s = Made<ZOMAimAtSubTrack>(ioMade);
      s->mTrackToAimAt = TrackName(detail);
      return s;
    }
    case 6:
    {
      auto* s = Made<ZOMMatParamSubTrack>(ioMade);
      // Gives -1 to 2, while the mesh entity has one material, at index 0. A detail of 0x11 gives
      // index 0 and the Tint parameter, the pair that matches.
      s->mMaterialIndex = int32(detail % 4) - 1;
      s->mParameterID = (detail & 0x10) ? ZUID(u"Tint", 1) : ZUID();
      Keys(s->mInterpolator, ioInput);
      return s;
    }
    case 7:
      return generic(Made<ZOMZCVector2SubTrack>(ioMade));
    case 8:
      return generic(Made<ZOMZCVector3SubTrack>(ioMade));
    case 9:
      return generic(Made<ZOMZCVector4SubTrack>(ioMade));
    case 10:
      return generic(Made<ZOMZPFloatSubTrack>(ioMade));
    case 11:
      return generic(Made<ZOMZCByteColorSubTrack>(ioMade));
    case 12:
      return generic(Made<ZOMZCFloatColorSubTrack>(ioMade));
    case 13:
      return Made<ZOMGenericSubTrack>(ioMade);
    default:
      return (detail & 1) ? nullptr : Made<ZOMSubTrack>(ioMade);
  }
}

ZOMSubTrack* ElementSubTrack(ZTFuzzInput& ioInput, std::vector<ZOObject*>& ioMade)
{
  if (ioInput.Byte() & 1)
  {
    auto* s = Made<ZOMUIRotationSubTrack>(ioMade);
    Keys(s->mInterpolator, ioInput);
    return s;
  }
  auto* s = Made<ZOMUIBoundsSubTrack>(ioMade);
  Keys(s->mInterpolator, ioInput);
  return s;
}

// Binds by index: tab inTab must already exist, so AddTrack has to run before this. The new
// variable is the last entry of ioMade afterwards, which the caller relies on.
void Link(ZOSOMontagio* ioTimeline, int32 inTab, ZOObject* inObject, std::vector<ZOObject*>& ioMade)
{
  ZOSVObject* variable = Made<ZOSVObject>(ioMade);
  variable->mVarID = ZUID(u"FuzzTimelineVar", 2);
  variable->mDefaultObject = inObject;
  ioTimeline->mVariables[inTab].mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
}

int FuzzTimeline(const uint8_t* inData, size_t inSize)
{
  World& w = WorldOnce();
  ZTFuzzInput input(inData, inSize);
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment environment;

  ZOSOMontagio* timeline = Made<ZOSOMontagio>(made);
  timeline->mDuration = TimeFrom(input.Byte());
  timeline->mSpeed = TimeFrom(input.Byte());
  timeline->mShouldLoop = input.Byte() & 1;
  static const ZChar* const kOutputs[] = {u"Finished", u"Stopped", u"Half", u""};
  // Events further down pick from all four names whatever this count is. With two outputs only
  // Finished and Stopped have pins, so an event named Half finds none.
  const int32 outputs = input.Byte() % 5;
  for (int32 o = 0; o < outputs; ++o)
  {
    ZCEditNetworkNodeIO pin{};
    pin.mID = ZUID(kOutputs[o % 4][0] ? kOutputs[o % 4] : u"Extra", 1);
    timeline->mOutputs.Append(pin);
  }

  // A loose entity that the steps may delete while it is bound.
  ZEEntity* loose = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(u"FuzzLoose", 2), nullptr, nullptr, nullptr, 0));
  // Set at most once, so a single variable refers to the loose entity, which is never rooted.
  // Clearing that variable is then enough to let it be collected.
  ZOSVObject* looseHolder = nullptr;

  const int32 tracks = input.Byte() % 5;
  for (int32 t = 0; t < tracks; ++t)
  {
    // Bit 0 chooses element or entities, bits 1 to 3 the world's entities, bit 4 the loose one,
    // and the high half the name. 0x16 is track T1 bound to the first two entities and, if not yet
    // bound elsewhere, the loose one.
    const uint8_t kind = input.Byte();
    timeline->AddTrack(TrackName(kind >> 4));
    if (kind & 1)
    {
      Link(timeline, t, w.mElement, made);
      const int32 count = input.Byte() % 3;
      for (int32 s = 0; s < count; ++s)
        timeline->mTracks[t].mSubTracks.Append(ElementSubTrack(input, made));
      continue;
    }
    for (int32 e = 0; e < int32(w.mEntities.size()); ++e)
      if (kind & (2 << e))
        Link(timeline, t, w.mEntities[size_t(e)], made);
    if ((kind & 0x10) && !looseHolder)
    {
      Link(timeline, t, loose, made);
      looseHolder = static_cast<ZOSVObject*>(made.back());
    }
    const int32 count = input.Byte() % 4;
    for (int32 s = 0; s < count; ++s)
      timeline->mTracks[t].mSubTracks.Append(EntitySubTrack(w, input, made));
  }
  // Start and end are read independently, so a cut may end before it starts, and its camera may be
  // null.
  const int32 cuts = input.Byte() % 3;
  for (int32 c = 0; c < cuts; ++c)
  {
    ZCMCameraCut cut;
    cut.mCamera = (input.Byte() & 1) ? w.mCamera : nullptr;
    cut.mStartTime = TimeFrom(input.Byte());
    cut.mEndTime = TimeFrom(input.Byte());
    timeline->mCameraCutTrack.Append(cut);
  }
  const int32 events = input.Byte() % 4;
  for (int32 v = 0; v < events; ++v)
  {
    ZCMOutputEvent event;
    event.mOutputName = kOutputs[input.Byte() % 4];
    event.mTime = TimeFrom(input.Byte());
    timeline->mOutputEventTrack.Append(event);
  }
  // Out-of-range lists the data may also hold: a tab without track and a track without tab.
  if (input.Byte() & 1)
    timeline->mVariables.Append(ZCEditNetworkVariableIO());
  // Appended after the track loop, since that loop needs tab t and track t to belong together.
  if (input.Byte() & 1)
    timeline->mTracks.Append(ZCMTrack());

  for (int32 step = 0; step < 32 && !input.AtEnd(); ++step)
  {
    const uint8_t action = input.Byte();
    switch (action % 7)
    {
      case 0:
        timeline->FireInput(&environment, 0);
        break;
      case 1:
      case 2:
        // Frames last up to 0.984375 seconds: byte 0x80 gives 0.5. Infinity and NaN are replaced
        // below, but 0xFD stays as a frame of -0.25.
        gFrameDeltaTime = TimeFrom(input.Byte()) * 0.25f;
        if (!std::isfinite(gFrameDeltaTime))
          gFrameDeltaTime = 0.1f;
        environment.TickSustainedOperations();
        break;
      case 3:
        // Picks inputs 1 to 3 from the higher bits: action 10 is case 3 and fires input 2.
        timeline->FireInput(&environment, 1 + (action >> 3) % 3);
        break;
      case 4:
        // Reads one time byte per running instance of this timeline, and none when it is not
        // running. The time goes in unfiltered, NaN included.
        for (ZCStrudelSustainedOperationInstance& instance : environment.mSustainedStrudelOperationInstances)
          if (instance.mSustainedOperation == timeline)
            timeline->JumpToTime(&instance, TimeFrom(input.Byte()));
        break;
      case 5:
        // The only reference to the loose entity goes: collection deletes it while it is bound.
        if (looseHolder && loose)
        {
          looseHolder->mDefaultObject = nullptr;
          // Makes a later step of this kind do nothing.
          loose = nullptr;
          ZFCollectGarbage();
        }
        break;
      default:
        // Switches the editor flag in mid-play: action 20 sets it, action 6 clears it.
        gIsEditor = action & 0x10 ? 1 : 0;
        break;
    }
  }
  // The flag outlives the run and WorldOnce sets it only once, so the next input would otherwise
  // start with whatever this one left.
  gIsEditor = 0;
  // Running instances can still point at the timeline, so the environment is reset before the
  // objects lose their roots and are collected.
  environment.Reset();
  for (ZOObject* object : made)
    object->SetIsRoot(false);
  if (looseHolder)
    looseHolder->mDefaultObject = nullptr;
  ZFCollectGarbage();
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(timeline, FuzzTimeline)
