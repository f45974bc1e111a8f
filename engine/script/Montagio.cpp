// The timeline node and its runs (binding, ticking, evaluation order, stop, pause and resume,
// deletion of a bound object) and the six transform subtracks. The member, material and
// user-interface subtracks live in MontagioSubTracks.cpp and UIMontagio.cpp.
//
// A run may be reached again while it evaluates: a swept move can run collision scripts that
// delete a bound entity. The entry of such an object is only emptied then and the lists are closed
// up once the evaluation is over, so no loop walks a list that changes under it.
#include "engine/script/Montagio.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/render/CameraView.h"
#include "engine/world/Entities.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"

// Binds the objects delivered by scripts to timeline tracks and drives them from key curves.
// CreateInstanceData builds a run, whose entries pair an object with one record per subtrack, and
// shows it at time 0. Tick turns running time into timeline time for Evaluate, which applies
// subtracks track by track, then camera cuts, then output events, and last stores the time that
// opens the next event window. Stops and deletions look at the run's evaluation depth: above zero,
// entries are emptied instead of removed and a stop waits. Orbit and aim-at subtracks read other
// tracks back through GetTrackCenter.
ZREFL_DEFINE_RECORD(ZCMTrack, ZCMTRACK_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMCameraCut, ZCMCAMERACUT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMOutputEvent, ZCMOUTPUTEVENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMontagio, ZOSOMONTAGIO_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMSubTrack, ZOMSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMLocationSubTrack, ZOMLOCATIONSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMRotationSubTrack, ZOMROTATIONSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMQuatRotationSubTrack, ZOMQUATROTATIONSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMMotionSubTrack, ZOMMOTIONSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMOrbitSubTrack, ZOMORBITSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMAimAtSubTrack, ZOMAIMATSUBTRACK_MEMBERS)

namespace
{
// Euler angles of the normalised quaternion.
ZCEulerRot QuatToEuler(ZCQuat ioQuat, ZCMatrix& outMatrix)
{
  // Blended key values need not have unit length, and the matrix is built from a unit quaternion.
  // ioQuat is a copy, so the caller's value stays as it was. The matrix goes out too because the
  // orbit subtrack takes its forward axis from it.
  ioQuat.Normalize();
  outMatrix.SetFromQuat(ioQuat);
  return outMatrix.GetEulerRot();
}

// Evaluation of a run in progress, so a deletion meanwhile only empties its entry.
struct ZCEvaluationScope
{
  // A counter rather than a flag, so that an evaluation nested inside another of the same run does
  // not mark the run idle when it ends. The scope keeps a reference into the run, so the run must
  // outlive it.
  explicit ZCEvaluationScope(int32& ioDepth) : mDepth(ioDepth) { ++mDepth; }
  ~ZCEvaluationScope() { --mDepth; }
  int32& mDepth;
};
}  // namespace

ZEEntity* ZFMontagioEntityOf(ZOSustainedOperationTargetObject* inObject)
{
  // static_cast checks nothing itself, so the class is tested first. inObject is dereferenced at
  // once and must not be null.
  ZFAssert(inObject->IsOfClass( ZEEntity::sClass ));
  return static_cast<ZEEntity*>(static_cast<ZOObject*>(inObject));
}

// ---- Run data ----

ZCMPerObjectInstance::~ZCMPerObjectInstance()
{
  for (int32 i = 0; i < mSubTrackData.GetLength(); ++i)
    delete mSubTrackData[i];
}

namespace
{
// Drops the entries whose object went while the run was evaluating.
void CloseUpEmptiedEntries(ZUMontagioSustainedInstanceData* ioRun)
{
  // A nested evaluation leaves the work to the outermost one, whose loops may still hold an entry.
  if (ioRun->mEvaluationDepth > 0 || !ioRun->mHasEmptiedEntries)
    return;
  ioRun->mHasEmptiedEntries = false;
  for (int32 t = 0; t < ioRun->mTrackInstances.GetLength(); ++t)
  {
    ZUArray<ZCMPerObjectInstance*>& list = ioRun->mTrackInstances[t];
    // Walked from the end, so a removal shifts only entries already looked at.
    for (int32 e = list.GetLastIndex(); e >= 0; --e)
      if (!list[e]->mObject)
      {
        delete list[e];
        list.RemoveAt(e);
      }
  }
}
}  // namespace

// Outside an evaluation the entry is deleted at once. During one, only its object pointer is
// cleared and CloseUpEmptiedEntries deletes it later. The object's own pointer back to the run is
// not touched, as the object is going away.
void ZUMontagioSustainedInstanceData::HandleTargetObjectDeleted(ZOObject* inObject)
{
  for (int32 t = 0; t < mTrackInstances.GetLength(); ++t)
  {
    ZUArray<ZCMPerObjectInstance*>& list = mTrackInstances[t];
    for (int32 e = list.GetLastIndex(); e >= 0; --e)
    {
      if (static_cast<ZOObject*>(list[e]->mObject) != inObject)
        continue;
      if (mEvaluationDepth > 0)
      {
        // The walk over this entry may still be under way: it is skipped from now on.
        list[e]->mObject = nullptr;
        mHasEmptiedEntries = true;
        continue;
      }
      delete list[e];
      list.RemoveAt(e);
    }
  }
}

// Entries emptied by a deletion have no object to unbind, but their records are still freed here.
// The back pointer is cleared only where it names this run; left set, it would dangle and make
// CreateInstanceData refuse the object later.
ZUMontagioSustainedInstanceData::~ZUMontagioSustainedInstanceData()
{
  for (int32 t = 0; t < mTrackInstances.GetLength(); ++t)
  {
    ZUArray<ZCMPerObjectInstance*>& list = mTrackInstances[t];
    for (int32 e = 0; e < list.GetLength(); ++e)
    {
      ZOSustainedOperationTargetObject* object = list[e]->mObject;
      if (object && object->mSustainedOperationInstanceData == this)
        object->mSustainedOperationInstanceData = nullptr;
      delete list[e];
    }
  }
}

// ---- The node ----

void ZOSOMontagio::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{255, 128, 255, 255};
}

ZCMTrack* ZOSOMontagio::AddTrack(const ZUID& inID)
{
  ::new (static_cast<void*>(mTracks.AddEmpty())) ZCMTrack();
  // Track i reads tab i. A node that already has a spare tab, say 3 tabs for what is now 2 tracks,
  // keeps using it instead of gaining another.
  if (mVariables.GetLength() < mTracks.GetLength())
  {
    // The tab only feeds objects in: it can be read through several connections and is never
    // written.
    ZCEditNetworkVariableIO tab;
    tab.mAllowMultipleConnections = 1;
    tab.mAllowRead = 1;
    tab.mAllowWrite = 0;
    tab.mWillRead = 1;
    tab.mWillWrite = 0;
    mVariables.InsertAt(mVariables.GetLength(), tab);
  }
  SetTrackID(mTracks.GetLastIndex(), inID);
  // Points into mTracks, so it is not to be kept across further edits of that list.
  return &mTracks.GetLast();
}

// Track and tab are checked separately, since either list may be the shorter one; the index pairs
// them and the shared ID keeps them recognisable as a pair.
void ZOSOMontagio::SetTrackID(int32 inIndex, const ZUID& inID)
{
  if (mTracks.IsValidIndex(inIndex))
    mTracks[inIndex].mID = inID;
  if (mVariables.IsValidIndex(inIndex))
    mVariables[inIndex].mID = inID;
}

ZCMTrack* ZOSOMontagio::FindTrack(const ZUID& inID, int32* outIndex)
{
  for (int32 i = 0; i < mTracks.GetLength(); ++i)
  {
    if (mTracks[i].mID == inID)
    {
      if (outIndex)
        *outIndex = i;
      return &mTracks[i];
    }
  }
  if (outIndex)
    *outIndex = -1;
  return nullptr;
}

bool ZOSOMontagio::GetTrackCenter(const ZUMontagioSustainedInstanceData* inRunData, int32 inTrackIndex,
                                  ZCVector3& outCenter) const
{
  // Both lists are checked because the node may have gained or lost tracks since the run was made.
  // Index -1, from an ID that named no track, fails here as well.
  if (!inRunData || inTrackIndex < 0 || inTrackIndex >= mTracks.GetLength() ||
      inTrackIndex >= inRunData->mTrackInstances.GetLength())
    return false;
  const ZUArray<ZCMPerObjectInstance*>& list = inRunData->mTrackInstances[inTrackIndex];
  // Uses the locations as they are now: entities at x = 2 and x = 6 give a centre at x = 4. Tracks
  // are evaluated in index order, so a follower on a later track sees this evaluation's positions,
  // while one on an earlier track sees those from before it.
  ZCVector3 sum(0.0f, 0.0f, 0.0f);
  int32 count = 0;
  for (int32 e = 0; e < list.GetLength(); ++e)
  {
    ZOSustainedOperationTargetObject* object = list[e]->mObject;
    if (object && object->IsOfClass(ZEEntity::sClass))
    {
      sum += static_cast<ZEEntity*>(static_cast<ZOObject*>(object))->mLocation;
      ++count;
    }
  }
  // A track without entities has no centre (the mean would divide by zero).
  if (count == 0)
    return false;
  outCenter = sum * (1.0f / float(count));
  return true;
}

// Binds in three steps: an empty list per track, then the objects with their records, then a first
// evaluation at time 0, so the start state shows before the first tick. The caller gets the new
// run.
ZUOperationInstanceData* ZOSOMontagio::CreateInstanceData(ZCStrudelEnvironment* ioEnvironment)
{
  ZUMontagioSustainedInstanceData* run = new ZUMontagioSustainedInstanceData();
  // All lists exist before anything is bound, so index t is valid in the run for every track while
  // the records are made.
  for (int32 t = 0; t < mTracks.GetLength(); ++t)
    ::new (static_cast<void*>(run->mTrackInstances.AddEmpty())) ZUArray<ZCMPerObjectInstance*>();
  for (int32 t = 0; t < mTracks.GetLength(); ++t)
  {
    // Tracks beyond the last tab have no source of objects and keep empty lists.
    if (!mVariables.IsValidIndex(t))
      break;
    ZUArray<ZOObject*> gathered;
    mVariables[t].GetObjects(ioEnvironment, gathered);
    for (int32 g = 0; g < gathered.GetLength(); ++g)
    {
      ZOObject* object = gathered[g];
      // Anything that cannot carry a run pointer is passed over, which is what makes the cast
      // below valid.
      if (!object || !object->IsOfClass(ZOSustainedOperationTargetObject::sClass))
        continue;
      ZOSustainedOperationTargetObject* target = static_cast<ZOSustainedOperationTargetObject*>(object);
      // An object belongs to one run and one entry at a time. This also catches an object
      // delivered twice to the same track or still held by another run; the first binding stays.
      if (target->mSustainedOperationInstanceData)
      {
        ZFShowMessage(u"It looks like %ls is connected to two tracks, which will break everything, so beware...",
                      target->GetName().GetCString());
        continue;
      }
      // Set before the records are made, so a second delivery of the object is already refused.
      target->mSustainedOperationInstanceData = run;
      ZCMPerObjectInstance* entry = new ZCMPerObjectInstance();
      entry->mObject = target;
      run->mTrackInstances[t].Append(entry);
      // The subtracks are read through the node's current list each time: making a record may
      // show a box, and nothing here is held across it but the entry.
      for (int32 s = 0; s < mTracks[t].mSubTracks.GetLength(); ++s)
      {
        ZOMSubTrack* subTrack = mTracks[t].mSubTracks[s];
        // A null subtrack or a subtrack without a record still takes a slot. Evaluate uses one
        // index for the track's subtracks, the records and the bound subtracks, so the three must
        // stay in step.
        entry->mSubTrackData.Append(subTrack ? subTrack->CreatePerObjectInstanceData(target, this, run) : nullptr);
        entry->mBoundSubTracks.Append(subTrack);
      }
    }
  }
  ZUArray<int32> discarded;
  Evaluate(0.0f, run, &discarded);
  return run;
}

// Returns true when the run is over. mDurationInstanced counts running time, and mSpeed scales it
// to timeline time.
bool ZOSOMontagio::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance* ioInstance,
                        ZUArray<int32>* ioOutputs)
{
  ZUMontagioSustainedInstanceData* run = static_cast<ZUMontagioSustainedInstanceData*>(ioInstance->mOperationInstanceData);
  if (run && run->mIsStopPending)
    return FinishPendingStop(run, ioOutputs);
  // With duration 4, speed 2 and 2.5 of running time, 4 < 5 ends the pass: output 0 is appended
  // and a looping timeline takes off 4 / 2 = 2, leaving 0.5, which is shown as timeline time 1.
  // Keeping the remainder instead of restarting at 0 stops loops from drifting.
  if (mDuration < mSpeed * ioInstance->mDurationInstanced)
  {
    ioOutputs->Append(0);
    if (!mShouldLoop)
      return true;
    ioInstance->mDurationInstanced -= mDuration / mSpeed;
  }
  if (!run)
    return false;
  Evaluate(mSpeed * ioInstance->mDurationInstanced, run, ioOutputs);
  // A script run by a swept move may have asked for the stop during the evaluation just made. That
  // evaluation has returned, so the run can end now instead of a tick later.
  return run->mIsStopPending ? FinishPendingStop(run, ioOutputs) : false;
}

bool ZOSOMontagio::FinishPendingStop(ZUMontagioSustainedInstanceData* ioRunData, ZUArray<int32>* ioOutputs)
{
  ioRunData->mIsStopPending = false;
  // Puts the objects back to their state at time 0 before the run goes.
  Evaluate(0.0f, ioRunData, ioOutputs);
  // Drops what this tick had gathered, such as output 0 or timeline events, so that a stop reports
  // only output 1.
  ioOutputs->Clear();
  ioOutputs->Append(1);
  return true;
}

void ZOSOMontagio::Evaluate(float inTime, ZUMontagioSustainedInstanceData* ioRunData, ZUArray<int32>* outOutputs)
{
  if (!ioRunData)
    return;
  {
    // The inner block ends the scope before CloseUpEmptiedEntries is called; with the depth still
    // raised, that call would do nothing.
    ZCEvaluationScope scope(ioRunData->mEvaluationDepth);
    // Counts are read anew every step: the node's lists may be edited, and entries emptied, while
    // a subtrack runs.
    for (int32 t = 0; t < mTracks.GetLength() && t < ioRunData->mTrackInstances.GetLength(); ++t)
    {
      for (int32 e = 0; e < ioRunData->mTrackInstances[t].GetLength(); ++e)
      {
        // The pointer stays good through the subtrack loop, because a deletion during evaluation
        // clears mObject but does not free the entry.
        ZCMPerObjectInstance* entry = ioRunData->mTrackInstances[t][e];
        for (int32 s = 0; s < mTracks[t].mSubTracks.GetLength() && s < entry->mSubTrackData.GetLength(); ++s)
        {
          ZOMSubTrack* subTrack = mTracks[t].mSubTracks[s];
          // mObject is tested again for each subtrack, since the one before may have led to the
          // object's deletion. The comparison with the bound subtrack guards the casts of the
          // record: after an edit of the list, a subtrack in another's place is skipped.
          if (subTrack && entry->mObject && subTrack == entry->mBoundSubTracks[s])
            subTrack->Evaluate(inTime, ioRunData->mLastTime, entry->mObject, entry->mSubTrackData[s]);
        }
      }
    }
  }
  CloseUpEmptiedEntries(ioRunData);

  // Comes after the subtracks, so a camera that this timeline moves is looked through at its new
  // place.
  if (gMontagioShouldUseCameraCuts())
    ApplyCameraCuts(inTime, ZFGetMainWindowEyeView());

  if (!gIsEditor && outOutputs)
  {
    for (int32 v = 0; v < mOutputEventTrack.GetLength(); ++v)
    {
      const ZCMOutputEvent& event = mOutputEventTrack[v];
      // The window is open at the old time and closed at the new one, so an event fires once as
      // the playhead passes. Going from 1.0 to 1.5 fires an event at 1.5 but not one at 1.0, which
      // belonged to the step before.
      if (!(ioRunData->mLastTime < event.mTime && event.mTime <= inTime))
        continue;
      for (int32 o = 0; o < mOutputs.GetLength(); ++o)
      {
        // The first output whose ID text matches is fired by its index; a name that matches none
        // fires nothing.
        if (mOutputs[o].mID.ToString() == event.mOutputName)
        {
          outOutputs->Append(o);
          break;
        }
      }
    }
  }
  // Stored last, because both the subtracks and the event window above need the previous time.
  ioRunData->mLastTime = inTime;
}

void ZOSOMontagio::ApplyCameraCuts(float inTime, ZUCameraView* ioView) const
{
  if (!ioView)
    return;
  for (int32 c = 0; c < mCameraCutTrack.GetLength(); ++c)
  {
    const ZCMCameraCut& cut = mCameraCutTrack[c];
    // Both ends count, and the first match in list order wins: with cuts 0 to 2 and 2 to 4, time 2
    // shows the first. A matching cut without a camera still ends the search and leaves the view
    // alone.
    if (!(cut.mStartTime <= inTime && inTime <= cut.mEndTime))
      continue;
    const ZCRect viewport = ioView->mViewportRect;
    const float width = viewport.GetWidth();
    // A viewport without width has no aspect to give the camera: the view is left alone.
    if (cut.mCamera && width != 0.0f)
    {
      // Turns degrees into radians and scales the angle by height over width: 90 degrees in a 1600
      // by 900 viewport gives 1.571 * 0.5625, about 0.884 radians.
      const float fov = cut.mCamera->mFOV * 0.017453292f * viewport.GetHeight() / width;
      ioView->SetProjection(ECPK_Perspective, viewport, fov, ioView->mNearPlane, ioView->mFarPlane);
      ioView->SetLocationAndRotation(cut.mCamera->mLocation, cut.mCamera->mRotation);
    }
    return;
  }
}

// The list is held by reference, so the loops below see instances that scripts add or remove
// meanwhile.
void ZOSOMontagio::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs)
{
  ZUArray<ZCStrudelSustainedOperationInstance>& instances = ioEnvironment->mSustainedStrudelOperationInstances;
  switch (inInput)
  {
    case 1:
    {
      // The latest run is evaluating further up this very call chain: it goes at its next tick.
      for (int32 i = instances.GetLastIndex(); i >= 0; --i)
      {
        if (instances[i].mSustainedOperation != this)
          continue;
        ZUMontagioSustainedInstanceData* run =
            static_cast<ZUMontagioSustainedInstanceData*>(instances[i].mOperationInstanceData);
        if (run && run->mEvaluationDepth > 0)
        {
          // Removing the run now would free it under the Evaluate that is still using it. Tick
          // sees the flag and finishes the stop.
          run->mIsStopPending = true;
          return;
        }
        break;
      }
      // Back to the start state before the run goes; evaluation may change the list, so each
      // step looks it up again.
      for (int32 i = instances.GetLastIndex(); i >= 0; --i)
      {
        // Evaluating a later instance may have run scripts that shortened the list, so the index
        // is checked before it is used.
        if (i >= instances.GetLength() || instances[i].mSustainedOperation != this)
          continue;
        Evaluate(0.0f, static_cast<ZUMontagioSustainedInstanceData*>(instances[i].mOperationInstanceData), ioOutputs);
      }
      // Output 1 fires only if an instance was really removed; stopping a timeline that is not
      // running leaves the outputs alone.
      if (ioEnvironment->RemoveSustainedInstance(this))
      {
        ioOutputs->Clear();
        ioOutputs->Append(1);
      }
      return;
    }
    case 2:
    case 3:
      // Pausing and resuming act on the latest instance of this node only.
      for (int32 i = instances.GetLastIndex(); i >= 0; --i)
      {
        if (instances[i].mSustainedOperation == this)
        {
          instances[i].mIsPaused = inInput == 2 ? 1 : 0;
          return;
        }
      }
      return;
    default:
      return;
  }
}

// inTime is running time, so at speed 2 a jump to 1.5 shows timeline time 3. Events passed over by
// the jump go into the discarded list, and since Evaluate stores the new time, the next tick does
// not fire them either.
void ZOSOMontagio::JumpToTime(ZCStrudelSustainedOperationInstance* ioInstance, float inTime)
{
  if (!ioInstance)
    return;
  ioInstance->mDurationInstanced = inTime;
  ioInstance->mIsPaused = 0;
  ZUArray<int32> discarded;
  Evaluate(mSpeed * inTime, static_cast<ZUMontagioSustainedInstanceData*>(ioInstance->mOperationInstanceData),
           &discarded);
}

// ---- Subtrack base ----

bool ZOMSubTrack::CanAnimateClass(ZOClass* inClass)
{
  // A null class, or an entity class that is not set up yet, answers false instead of being
  // dereferenced.
  return inClass && ZEEntity::sClass && inClass->IsChildOf(ZEEntity::sClass);
}

void ZOMSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"A Subtrack";
}

ZUMPerObjectSubTrackInstanceData* ZOMSubTrack::CreatePerObjectInstanceData(ZOSustainedOperationTargetObject*,
                                                                           ZOSOMontagio*,
                                                                           ZUMontagioSustainedInstanceData*)
{
  // No record is needed by default; the null still fills the subtrack's slot in the entry.
  return nullptr;
}

void ZOMSubTrack::Evaluate(float, float, ZOSustainedOperationTargetObject*, ZUMPerObjectSubTrackInstanceData*) {}

// The base answers describe a subtrack without keys: -1 for a time or an index, 0 for the
// interpolation type and the count. Subtracks with a curve override them through ZOM_KEY_QUERIES,
// while aim-at keeps them.
float ZOMSubTrack::GetPreviousKeyTime(float) const
{
  return -1.0f;
}
int32 ZOMSubTrack::GetPreviousKeyIndex(float) const
{
  return -1;
}
float ZOMSubTrack::GetNextKeyTime(float) const
{
  return -1.0f;
}
int32 ZOMSubTrack::GetNextKeyIndex(float) const
{
  return -1;
}
int32 ZOMSubTrack::GetKeyIndexAtTime(float) const
{
  return -1;
}
float ZOMSubTrack::GetKeyTime(int32) const
{
  return -1.0f;
}
int32 ZOMSubTrack::GetKeyInterpolationType(int32) const
{
  return 0;
}
int32 ZOMSubTrack::GetKeyCount() const
{
  return 0;
}

// ---- Transform subtracks ----

namespace
{
// The centre an orbit or aim-at record follows, when there is one.
bool CenterOf(ZUMPerObjectSubTrackInstanceData* inData, ZCVector3& outCenter)
{
  // The cast is unchecked. It holds because Evaluate hands a record only to the subtrack that made
  // it, and orbit and aim-at both make this kind.
  ZUMPerObjectOrbitTrackInstanceData* data = static_cast<ZUMPerObjectOrbitTrackInstanceData*>(inData);
  if (!data || !data->mRunData)
    return false;
  return data->mNode && data->mNode->GetTrackCenter(data->mRunData, data->mTargetTrackIndex, outCenter);
}

// The track ID is looked up once, at binding. A run therefore keeps the index it found, even if
// tracks are renamed or reordered while it plays. The run pointer stays valid because the record
// is owned by an entry of that same run.
ZUMPerObjectOrbitTrackInstanceData* MakeOrbitData(ZOSOMontagio* inNode, ZUMontagioSustainedInstanceData* inRunData,
                                                  const ZUID& inTrackID)
{
  ZUMPerObjectOrbitTrackInstanceData* data = new ZUMPerObjectOrbitTrackInstanceData();
  data->mRunData = inRunData;
  data->mNode = inNode;
  if (inNode)
    inNode->FindTrack(inTrackID, &data->mTargetTrackIndex);
  return data;
}
}  // namespace

void ZOMLocationSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Location";
}

ZUMPerObjectSubTrackInstanceData* ZOMLocationSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  // Called for its check alone: a wrong class is caught at binding rather than at the first
  // evaluation.
  ZFMontagioEntityOf(inObject);
  return new ZUMPerObjectLocationTrackInstanceData();
}

void ZOMLocationSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                   ZUMPerObjectSubTrackInstanceData*)
{
  ZCVector3 location;
  // Without a value the entity is not moved at all, so an empty curve does not send it to a
  // default location.
  if (!mInterpolator.Evaluate(inTime, location))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  entity->mCanNotBeMovementBlocked = 1;
  // The current rotation is passed back, so this subtrack and a rotation subtrack can share a
  // track without undoing each other. A move with collision checks may run scripts that delete the
  // entity, so nothing may touch it after this call.
  entity->SetLocationAndRotation(location, entity->mRotation, entity->mShouldCheckForMovementCollisions);
}

void ZOMRotationSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Rotation";
}

ZUMPerObjectSubTrackInstanceData* ZOMRotationSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  ZFMontagioEntityOf(inObject);
  return new ZUMPerObjectRotationTrackInstanceData();
}

void ZOMRotationSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                   ZUMPerObjectSubTrackInstanceData*)
{
  ZCEulerRot rotation;
  if (!mInterpolator.Evaluate(inTime, rotation))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  // Mirror of the location subtrack: the current location is passed back and only the rotation
  // changes. Here too the entity may be gone after the call.
  entity->SetLocationAndRotation(entity->mLocation, rotation, entity->mShouldCheckForMovementCollisions);
}

void ZOMQuatRotationSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Quat Rotation";
}

ZUMPerObjectSubTrackInstanceData* ZOMQuatRotationSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  ZFMontagioEntityOf(inObject);
  return new ZUMPerObjectRotationTrackInstanceData();
}

void ZOMQuatRotationSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                       ZUMPerObjectSubTrackInstanceData*)
{
  ZCQuat quat;
  if (!mInterpolator.Evaluate(inTime, quat))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  ZCMatrix matrix;
  // Passes 0 where the Euler version passes the entity's own collision setting.
  entity->SetLocationAndRotation(entity->mLocation, QuatToEuler(quat, matrix), 0);
}

void ZOMMotionSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Motion";
}

ZUMPerObjectSubTrackInstanceData* ZOMMotionSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  ZFMontagioEntityOf(inObject);
  return new ZUMPerObjectMotionTrackInstanceData();
}

void ZOMMotionSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                 ZUMPerObjectSubTrackInstanceData*)
{
  ZCVector3 location;
  // Location leads: without a location value the rotation curve is not applied either.
  if (!mLocationInterpolator.Evaluate(inTime, location))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  // Without a rotation value (no keys, or a key of no known kind) the entity keeps its rotation.
  ZCEulerRot rotation = entity->mRotation;
  mRotationInterpolator.Evaluate(inTime, rotation);
  entity->mCanNotBeMovementBlocked = 1;
  // Location and rotation go in as one move, so no state with only one of them updated is seen in
  // between.
  entity->SetLocationAndRotation(location, rotation, entity->mShouldCheckForMovementCollisions);
}

void ZOMOrbitSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"Orbit";
}

ZUMPerObjectSubTrackInstanceData* ZOMOrbitSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio* inNode, ZUMontagioSustainedInstanceData* inRunData)
{
  ZFMontagioEntityOf(inObject);
  return MakeOrbitData(inNode, inRunData, mTrackToOrbit);
}

void ZOMOrbitSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                ZUMPerObjectSubTrackInstanceData* inData)
{
  // Without rotation keys there is no direction to place the entity in, so the centre is not even
  // worked out.
  if (mRotationInterpolator.mCurveData.IsEmpty())
    return;
  ZCVector3 center;
  if (!CenterOf(inData, center))
    return;
  ZCQuat quat;
  if (!mRotationInterpolator.Evaluate(inTime, quat))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  ZCMatrix matrix;
  const ZCEulerRot rotation = QuatToEuler(quat, matrix);
  // Used when there are no distance keys.
  float distance = 2.0f;
  if (!mDistInterpolator.mCurveData.IsEmpty())
    mDistInterpolator.Evaluate(inTime, distance);
  // The forward axis of the rotation, the one aim-at puts in column 0. The entity is set back
  // along it, so it faces the centre: with no rotation, forward is (1, 0, 0), and a centre at (10,
  // 0, 0) with distance 2 puts it at (8, 0, 0).
  const ZCVector3 forward(matrix.mElements[0], matrix.mElements[4], matrix.mElements[8]);
  entity->SetLocationAndRotation(center - forward * distance, rotation, 0);
}

void ZOMAimAtSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"AimAt";
}

ZUMPerObjectSubTrackInstanceData* ZOMAimAtSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio* inNode, ZUMontagioSustainedInstanceData* inRunData)
{
  ZFMontagioEntityOf(inObject);
  return MakeOrbitData(inNode, inRunData, mTrackToAimAt);
}

// Ignores the time: the facing follows from where the target track's entities and this entity are
// now. Without a centre the rotation stays.
void ZOMAimAtSubTrack::Evaluate(float, float, ZOSustainedOperationTargetObject* inObject,
                                ZUMPerObjectSubTrackInstanceData* inData)
{
  ZCVector3 center;
  if (!CenterOf(inData, center))
    return;
  ZEEntity* entity = ZFMontagioEntityOf(inObject);
  // Comes out zero, for example, when a track holding a single entity aims at itself.
  const ZCVector3 direction = center - entity->mLocation;
  // At the centre there is no direction to face: the entity keeps its rotation.
  if (direction.IsZero())
    return;
  ZCMatrix matrix;
  matrix.SetIdentity();
  matrix.SetColumn(0, direction);
  matrix.SetColumn(1, ZCVector3(0.0f, 1.0f, 0.0f));
  matrix.SetColumn(2, ZCVector3(0.0f, 0.0f, 1.0f));
  entity->SetLocationAndRotation(entity->mLocation, matrix.GetEulerRot(), 0);
}
