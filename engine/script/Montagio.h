// Montagio, the engine's timelines. A timeline is one sustained script operation holding tracks;
// track i animates every object the script variables on the node's variable tab i deliver, through
// its subtracks (each one aspect: location, rotation, a member, a material parameter, a
// user-interface rectangle) evaluated from key curves. Beside the tracks sit camera cuts (which
// camera the main view looks through, by time) and output events (node outputs fired when the
// playhead passes them). Playing creates a run: the objects bound to it, one per-object record
// per subtrack, and the time of the last evaluation. A run restores nothing when it ends.
// Timelines come from containers: every index and member a subtrack uses is checked before use.
#pragma once

#include "engine/script/StrudelSustained.h"
#include "foundation/object/Interpolator.h"

class ZECamera;
class ZEEntity;
class ZOMSubTrack;
class ZOSOMontagio;
class ZOSustainedOperationTargetObject;
class ZUCameraView;
class ZUMontagioSustainedInstanceData;

// ---- Records of the node ----

#define ZCMTRACK_MEMBERS(X)                                                      \
  X(Member, ZUArray<ZOMSubTrack*>, mSubTracks, ZREFL_CLASS(ZOMSubTrack), 0x0) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)

// Holds references only: the subtracks belong to their container.
struct ZCMTrack
{
  ZREFL_DECLARE_MEMBERS(ZCMTRACK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMTrack)
};

// Covers the closed interval [mStartTime, mEndTime] of timeline time.
#define ZCMCAMERACUT_MEMBERS(X)                                   \
  X(Member, ZECamera*, mCamera, ZREFL_CLASS(ZECamera), 0x0)        \
  X(Member, float, mStartTime, ZREFL_PRIM(Float), 0x0)             \
  X(Member, float, mEndTime, ZREFL_PRIM(Float), 0x0)

struct ZCMCameraCut
{
  ZREFL_DECLARE_MEMBERS(ZCMCAMERACUT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMCameraCut)
};

// mOutputName is the text of one of the node's output identifiers.
#define ZCMOUTPUTEVENT_MEMBERS(X)                         \
  X(Member, ZUString, mOutputName, ZREFL_PRIM(String), 0x0) \
  X(Member, float, mTime, ZREFL_PRIM(Float), 0x0)

struct ZCMOutputEvent
{
  ZREFL_DECLARE_MEMBERS(ZCMOUTPUTEVENT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMOutputEvent)
};

// ---- Run data (not reflected) ----

// What one subtrack keeps per bound object; owned by the object's entry of the run.
class ZUMPerObjectSubTrackInstanceData
{
public:
  virtual ~ZUMPerObjectSubTrackInstanceData() = default;
};

class ZUMPerObjectLocationTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
};
class ZUMPerObjectRotationTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
};
class ZUMPerObjectMotionTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
};
class ZUMPerObjectUIBoundsTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
};
class ZUMPerObjectUIRotationTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
};

// Orbit and aim-at: the run whose track centre they follow; mTargetTrackIndex -1 when no track has
// the named ID.
class ZUMPerObjectOrbitTrackInstanceData : public ZUMPerObjectSubTrackInstanceData
{
public:
  ZUMontagioSustainedInstanceData* mRunData = nullptr;
  int32 mTargetTrackIndex = -1;
  // The node whose tracks the index counts.
  ZOSOMontagio* mNode = nullptr;
};

// One bound object of a track: its per-subtrack records, in the track's subtrack order.
struct ZCMPerObjectInstance
{
  ZOSustainedOperationTargetObject* mObject = nullptr;
  ZUArray<ZUMPerObjectSubTrackInstanceData*> mSubTrackData;
  // The subtrack each record was made by: a list edited during the run (in the editor) must not
  // hand a record to a subtrack of another kind.
  ZUArray<ZOMSubTrack*> mBoundSubTracks;

  ZCMPerObjectInstance() = default;
  ZCMPerObjectInstance(const ZCMPerObjectInstance&) = delete;
  ZCMPerObjectInstance& operator=(const ZCMPerObjectInstance&) = delete;
  // Deletes the records.
  ~ZCMPerObjectInstance();
};

// One run of one timeline.
class ZUMontagioSustainedInstanceData : public ZUOperationInstanceData
{
public:
  // One list per track of the node, in the node's track order. The entries are allocated one by
  // one so that removing one never copies another.
  ZUArray<ZUArray<ZCMPerObjectInstance*>> mTrackInstances;
  float mLastTime = 0.0f;
  // Bookkeeping for a deletion that arrives while the run evaluates (engine/script/Montagio.cpp).
  int32 mEvaluationDepth = 0;
  bool mHasEmptiedEntries = false;
  // A stop that arrived while the run evaluated (a swept move can run scripts); the next tick
  // carries it out, as the run cannot go while it is in use.
  bool mIsStopPending = false;

  // A bound object is being deleted: its entries and their records go.
  void ForgetTarget(ZOObject* inObject) override { HandleTargetObjectDeleted(inObject); }
  void HandleTargetObjectDeleted(ZOObject* inObject);
  // Unbinds the objects still bound to this run (their state stays as last evaluated).
  ~ZUMontagioSustainedInstanceData() override;
};

// ---- The timeline node ----

// Whether the engine object wants camera cuts (its mShouldUseCameraCuts; engine/core defines the
// default, tests swap it).
extern bool (*gMontagioShouldUseCameraCuts)();

#define ZOSOMONTAGIO_MEMBERS(X)                                                                  \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                                   \
  X(Member, ZPBool, mShouldLoop, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, float, mDuration, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, float, mSpeed, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZPBool, mShouldSwitchYAndZOnImport, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZUArray<ZCMCameraCut>, mCameraCutTrack, ZREFL_RECORD(ZCMCameraCut), 0x0)                \
  X(Member, ZUArray<ZCMOutputEvent>, mOutputEventTrack, ZREFL_RECORD(ZCMOutputEvent), 0x0)          \
  X(Member, ZUArray<ZCMTrack>, mTracks, ZREFL_RECORD(ZCMTrack), 0x0)

class ZOSOMontagio : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOMONTAGIO_MEMBERS)

  ZOSOMontagio() : mShouldLoop(0), mDuration(0.0f), mSpeed(0.0f), mShouldSwitchYAndZOnImport(0) {}

  void GetNodeColor(ZCByteColor& outColor) const override;

  // Appends an empty track; gives the node a variable tab for it when tabs are fewer than tracks.
  virtual ZCMTrack* AddTrack(const ZUID& inID);
  // Names track inIndex and its variable tab inID; an index outside either list changes nothing
  // there.
  virtual void SetTrackID(int32 inIndex, const ZUID& inID);
  // The first track named inID, or null (outIndex -1).
  ZCMTrack* FindTrack(const ZUID& inID, int32* outIndex = nullptr);
  // The mean location of the entities bound to track inTrackIndex of the run; false for an index
  // outside the tracks, and for a track holding no entity.
  bool GetTrackCenter(const ZUMontagioSustainedInstanceData* inRunData, int32 inTrackIndex,
                      ZCVector3& outCenter) const;

  // Input 1 stops, 2 pauses, 3 resumes; input 0 starts through the sustained firing.
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  bool ShouldInstance(int32 inInput) override { return inInput == 0; }
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment) override;

  // Applies the timeline at inTime: subtracks, camera cut, output events (appended to outOutputs),
  // then the run's last time.
  void Evaluate(float inTime, ZUMontagioSustainedInstanceData* ioRunData, ZUArray<int32>* outOutputs);
  // Carries out a stop that arrived during the run's evaluation: time zero, then output 1 only.
  bool FinishPendingStop(ZUMontagioSustainedInstanceData* ioRunData, ZUArray<int32>* ioOutputs);
  // Points ioView through the camera of the first cut holding inTime (null view: nothing).
  void ApplyCameraCuts(float inTime, ZUCameraView* ioView) const;
  // Puts a running instance at inTime of running time, playing, and shows it there.
  void JumpToTime(ZCStrudelSustainedOperationInstance* ioInstance, float inTime);

  ZREFL_REFLECTED_CLASS(ZOSOMontagio)
};

// ---- Subtracks ----

#define ZOMSUBTRACK_MEMBERS(X)

class ZOMSubTrack : public ZOObject
{
public:
  virtual bool CanAnimateClass(ZOClass* inClass);
  virtual void GetDisplayName(ZUString& outName) const;
  virtual ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                        ZOSOMontagio* inNode,
                                                                        ZUMontagioSustainedInstanceData* inRunData);
  virtual void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                        ZUMPerObjectSubTrackInstanceData* inData);
  virtual float GetPreviousKeyTime(float inTime) const;
  virtual int32 GetPreviousKeyIndex(float inTime) const;
  virtual float GetNextKeyTime(float inTime) const;
  virtual int32 GetNextKeyIndex(float inTime) const;
  virtual int32 GetKeyIndexAtTime(float inTime) const;
  virtual float GetKeyTime(int32 inIndex) const;
  virtual int32 GetKeyInterpolationType(int32 inIndex) const;
  virtual int32 GetKeyCount() const;
  virtual bool IsSpecialSubTrack() const { return false; }

  ZREFL_REFLECTED_CLASS(ZOMSubTrack)
};

// The eight key queries over one curve member; an interpolation type asked of an index outside the
// keys answers 0.
#define ZOM_KEY_QUERIES(curve)                                                                                \
  float GetPreviousKeyTime(float inTime) const override { return curve.GetPreviousKeyInput(inTime); }        \
  int32 GetPreviousKeyIndex(float inTime) const override { return curve.GetPreviousKeyIndex(inTime); }       \
  float GetNextKeyTime(float inTime) const override { return curve.GetNextKeyInput(inTime); }                \
  int32 GetNextKeyIndex(float inTime) const override { return curve.GetNextKeyIndex(inTime); }               \
  int32 GetKeyIndexAtTime(float inTime) const override { return curve.GetKeyIndexAt(inTime); }               \
  float GetKeyTime(int32 inIndex) const override { return curve.GetKeyInput(inIndex); }                      \
  int32 GetKeyInterpolationType(int32 inIndex) const override                                                \
  {                                                                                                          \
    return curve.mCurveData.IsValidIndex(inIndex) ? curve.mCurveData[inIndex].mInterpolationType : 0;         \
  }                                                                                                          \
  int32 GetKeyCount() const override { return curve.mCurveData.GetLength(); }

// The transform subtracks: they animate entities (engine/script/Montagio.cpp).
#define ZOMLOCATIONSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCVector3Interpolator, mInterpolator, ZREFL_RECORD(ZCZCVector3Interpolator), 0x0)
class ZOMLocationSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMLOCATIONSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMLocationSubTrack)
};

#define ZOMROTATIONSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCEulerRotInterpolator, mInterpolator, ZREFL_RECORD(ZCZCEulerRotInterpolator), 0x0)
class ZOMRotationSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMROTATIONSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMRotationSubTrack)
};

#define ZOMQUATROTATIONSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCQuatInterpolator, mInterpolator, ZREFL_RECORD(ZCZCQuatInterpolator), 0x0)
class ZOMQuatRotationSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMQUATROTATIONSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMQuatRotationSubTrack)
};

// Key queries answer from the location curve.
#define ZOMMOTIONSUBTRACK_MEMBERS(X)                                                                          \
  X(Member, ZCZCVector3Interpolator, mLocationInterpolator, ZREFL_RECORD(ZCZCVector3Interpolator), 0x0)  \
  X(Member, ZCZCEulerRotInterpolator, mRotationInterpolator, ZREFL_RECORD(ZCZCEulerRotInterpolator), 0x0)
class ZOMMotionSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMMOTIONSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mLocationInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMMotionSubTrack)
};

// Circles the centre of another track's entities; key queries answer from the rotation curve.
#define ZOMORBITSUBTRACK_MEMBERS(X)                                                                       \
  X(Member, ZUID, mTrackToOrbit, ZREFL_PRIM(ID), 0x0)                                                     \
  X(Member, ZCZCQuatInterpolator, mRotationInterpolator, ZREFL_RECORD(ZCZCQuatInterpolator), 0x0)      \
  X(Member, ZCFloatInterpolator, mDistInterpolator, ZREFL_RECORD(ZCFloatInterpolator), 0x0)
class ZOMOrbitSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMORBITSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  bool IsSpecialSubTrack() const override { return true; }
  ZOM_KEY_QUERIES(mRotationInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMOrbitSubTrack)
};

// Turns entities toward the centre of another track's entities; it has no keys.
#define ZOMAIMATSUBTRACK_MEMBERS(X) X(Member, ZUID, mTrackToAimAt, ZREFL_PRIM(ID), 0x0)
class ZOMAimAtSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMAIMATSUBTRACK_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  bool IsSpecialSubTrack() const override { return true; }
  ZREFL_REFLECTED_CLASS(ZOMAimAtSubTrack)
};

// The entity a transform, member or material subtrack was handed; anything else stops the program
// (the binding lets only sustained-operation targets through, so that is a wrong subtrack class).
ZEEntity* ZFMontagioEntityOf(ZOSustainedOperationTargetObject* inObject);
