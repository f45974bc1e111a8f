// Timelines on the script-operation world (three entities at x = 0, 10, 20): a rooted timeline node
// with the four inputs and named outputs, tracks whose variable tab holds the given objects,
// subtracks with keys, and the running instance driven frame by frame (Tick) the way the
// environment drives it, with the outputs each frame chose.
#pragma once

#include <vector>

#include "engine/script/Montagio.h"
#include "engine/script/MontagioSubTracks.h"
#include "engine/script/StrudelSustained.h"
#include "engine/script/UIMontagio.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/script/StrudelOpsFixture.h"

#include <string>

// A name as plain text for test messages.
inline std::string ZTMontagioText(const ZUString& inText)
{
  std::string text;
  for (const ZChar* c = inText.GetCString(); *c; ++c)
    text += static_cast<char>(*c);
  return text;
}

class ZTMontagioTest : public ZTStrudelOpsTest
{
protected:
  void TearDown() override
  {
    gMontagioShouldUseCameraCuts = sSavedCameraCuts;
    ZTStrudelOpsTest::TearDown();
  }

  // A timeline of length inDuration at speed inSpeed; outputs "Finished", "Stopped", then inExtra.
  ZOSOMontagio* Timeline(float inDuration, float inSpeed = 1.0f, std::vector<const char16_t*> inExtra = {})
  {
    ZOSOMontagio* timeline = Op<ZOSOMontagio>();
    timeline->mDuration = inDuration;
    timeline->mSpeed = inSpeed;
    for (const char16_t* name : {u"Start", u"Stop", u"Pause", u"Resume"})
      AddPin(timeline->mInputs, name);
    for (const char16_t* name : {u"Finished", u"Stopped"})
      AddPin(timeline->mOutputs, name);
    for (const char16_t* name : inExtra)
      AddPin(timeline->mOutputs, name);
    return timeline;
  }
  static void AddPin(ZUArray<ZCEditNetworkNodeIO>& ioPins, const char16_t* inName)
  {
    ZCEditNetworkNodeIO pin{};
    pin.mID = ZUID(inName, 1);
    pin.mAllowMultipleConnections = 1;
    ioPins.Append(pin);
  }

  // A new track named inName whose tab holds inObjects, through one object variable each.
  int32 Track(ZOSOMontagio* ioTimeline, const char16_t* inName, std::vector<ZOObject*> inObjects)
  {
    ioTimeline->AddTrack(ZUID(inName, 1));
    const int32 index = ioTimeline->mTracks.GetLastIndex();
    for (ZOObject* object : inObjects)
    {
      ZOSVObject* variable = static_cast<ZOSVObject*>(
          ZFCreateObject(ZOSVObject::sClass, ZUID(u"Var", 2), nullptr, nullptr, nullptr, 0));
      variable->SetIsRoot(true);
      mRootedOps.push_back(variable);
      variable->mVarID = ZUID(ZUString::Format(u"V%i", mVarCount++).GetCString(), 1);
      variable->mDefaultObject = object;
      ZCEditNetworkNodeIOConnection connection = {variable, 0};
      ioTimeline->mVariables[index].mConnections.Append(connection);
    }
    return index;
  }

  template <class T>
  T* SubTrack(ZOSOMontagio* ioTimeline, int32 inTrack)
  {
    T* subTrack = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(u"Sub", 2), nullptr, nullptr, nullptr, 0));
    subTrack->SetIsRoot(true);
    mRootedOps.push_back(subTrack);
    ioTimeline->mTracks[inTrack].mSubTracks.Append(subTrack);
    return subTrack;
  }

  template <class T>
  static void Key(ZCInterpolator<T>& ioCurve, float inTime, const T& inValue, int32 inType = EIT_Linear,
                  const T& inTangent = T())
  {
    ioCurve.mCurveData.Append(ZCInterpolationPoint<T>(inTime, inValue, inTangent, inType));
  }

  // Fires input inInput of the timeline the way the script does.
  void Input(ZOSOMontagio* ioTimeline, int32 inInput) { ioTimeline->FireInput(&mEnv, inInput); }

  ZCStrudelSustainedOperationInstance* Instance(ZOSOMontagio* inTimeline)
  {
    ZUArray<ZCStrudelSustainedOperationInstance>& instances = mEnv.mSustainedStrudelOperationInstances;
    for (int32 i = instances.GetLastIndex(); i >= 0; --i)
      if (instances[i].mSustainedOperation == inTimeline)
        return &instances[i];
    return nullptr;
  }
  ZUMontagioSustainedInstanceData* Run(ZOSOMontagio* inTimeline)
  {
    ZCStrudelSustainedOperationInstance* instance = Instance(inTimeline);
    return instance ? static_cast<ZUMontagioSustainedInstanceData*>(instance->mOperationInstanceData) : nullptr;
  }

  // One frame of inSeconds for a running timeline, as the environment runs it: the outputs the
  // frame chose, and whether it finished (the instance is then removed).
  std::vector<int32> Tick(ZOSOMontagio* ioTimeline, float inSeconds, bool* outFinished = nullptr)
  {
    ZCStrudelSustainedOperationInstance* instance = Instance(ioTimeline);
    if (outFinished)
      *outFinished = false;
    if (!instance || instance->mIsPaused)
      return {};
    instance->mDurationInstanced += inSeconds;
    ZUArray<int32> outputs;
    const bool finished = ioTimeline->Tick(&mEnv, instance, &outputs);
    if (finished)
      mEnv.RemoveSustainedInstance(ioTimeline);
    if (outFinished)
      *outFinished = finished;
    return std::vector<int32>(outputs.begin(), outputs.end());
  }

  static inline bool (*sSavedCameraCuts)() = gMontagioShouldUseCameraCuts;
};
