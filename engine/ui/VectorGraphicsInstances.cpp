/*
 * Builds, advances and tears down the instance tree of a playing graphic. The sprite and button
 * constructors call CreateChild for their layers, so making one instance makes the whole branch
 * below it, and the destructors delete that branch again. Time enters through Tick: a sprite turns
 * it into whole frame steps, and in a step it refreshes the display list, ticks its children and
 * then runs the new frame's script. The go-to natives do not move the timeline themselves; they
 * leave a pending frame that the next step picks up.
 */
#include "engine/ui/VectorGraphicsInstances.h"

#include <cmath>

ZUVGAObject* gVGSpriteClass = nullptr;
ZUVGAObject* gVGButtonClass = nullptr;

// ---- Instances -------------------------------------------------------------------------------

ZUVGCharacterInstanceData::ZUVGCharacterInstanceData(ZUVGAObject* inClass, ZUVGCharacterInstanceData* inParent)
    : ZUVGAObject(inClass), mParent(inParent)
{
  if (mParent)
  {
    // The root has depth 0. The count goes up here, before the derived constructor makes its own
    // children, so the bounds in CreateChild already include this instance.
    mDepth = mParent->mDepth + 1;
    ++GetRoot()->mTreeCount;
  }
}

ZUVGCharacterInstanceData::~ZUVGCharacterInstanceData()
{
  // The derived destructor deletes the children first, so each child can still walk up its parent
  // links to lower the root's count.
  if (mParent)
    --GetRoot()->mTreeCount;
  // The interpreter keeps the instance whose script ran last; it must not outlive it.
  if (gVGInterpreter && gVGInterpreter->GetThisInstance() == this)
    gVGInterpreter->SetThisInstance(nullptr);
}

ZUVGCharacterInstanceData* ZUVGCharacterInstanceData::GetRoot()
{
  ZUVGCharacterInstanceData* root = this;
  while (root->mParent)
    root = root->mParent;
  return root;
}

void ZUVGCharacterInstanceData::SetVariable(const ZUID& inName, const ZUVGValue& inValue)
{
  static const ZUID sStereoDepth(u"mStereoDepth");
  if (inName == sStereoDepth)
  {
    mStereoDepth = inValue.ToNumber();
    return;
  }
  ZUVGAObject::SetVariable(inName, inValue);
}

ZUVGCharacterInstanceData* ZUVGCharacterInstanceData::CreateChild(ZOVGCharacter* inCharacter)
{
  // An instance at depth 31 gets no children, since 31 + 1 reaches the bound of 32. The callers
  // here store the null and skip it when they tick or delete.
  if (!inCharacter || mDepth + 1 >= kVGMaxInstanceDepth || GetRoot()->mTreeCount >= kVGMaxInstancesPerTree)
    return nullptr;
  return inCharacter->CreateInstanceData(this);
}

// ---- Sprite instances ------------------------------------------------------------------------

ZUVGSpriteInstanceData::ZUVGSpriteInstanceData(ZOVGSprite* inSprite, ZUVGCharacterInstanceData* inParent)
    : ZUVGCharacterInstanceData(gVGSpriteClass, inParent), mSprite(inSprite)
{
  const int32 layers = mSprite ? mSprite->mLayers.GetLength() : 0;
  for (int32 i = 0; i < layers; ++i)
  {
    ZCVGDisplayListEntry entry;
    entry.mFrameData = mSprite->mLayers[i].GetFrameData(0);
    // Append comes before CreateChild, and the child is stored through the array, because the
    // local entry has already been copied.
    mDisplayList.Append(entry);
    if (entry.mFrameData && entry.mFrameData->mCharacter)
      mDisplayList[i].mChild = CreateChild(entry.mFrameData->mCharacter);
  }
}

ZUVGSpriteInstanceData::~ZUVGSpriteInstanceData()
{
  for (int32 i = 0; i < mDisplayList.GetLength(); ++i)
  {
    delete mDisplayList[i].mChild;
    mDisplayList[i].mChild = nullptr;
  }
}

void ZUVGSpriteInstanceData::SetPlaying(bool inPlaying, bool inRecursive)
{
  mIsPlaying = inPlaying ? 1 : 0;
  if (!inRecursive)
    return;
  for (int32 i = 0; i < mDisplayList.GetLength(); ++i)
  {
    if (mDisplayList[i].mChild)
      mDisplayList[i].mChild->SetPlaying(inPlaying, true);
  }
}

// Looks at direct children only and returns the first match in layer order.
ZUVGCharacterInstanceData* ZUVGSpriteInstanceData::FindChild(const ZUID& inInstanceName)
{
  for (int32 i = 0; i < mDisplayList.GetLength(); ++i)
  {
    const ZCVGDisplayListEntry& entry = mDisplayList[i];
    if (entry.mChild && entry.mFrameData && entry.mFrameData->mInstanceID == inInstanceName)
      return entry.mChild;
  }
  return nullptr;
}

void ZUVGSpriteInstanceData::UpdateDisplayList()
{
  for (int32 i = 0; i < mDisplayList.GetLength() && i < mSprite->mLayers.GetLength(); ++i)
  {
    const ZCVGFrameData* next = mSprite->mLayers[i].GetFrameData(mCurrentFrame);
    ZCVGDisplayListEntry& entry = mDisplayList[i];
    // A child survives as long as its layer keeps showing the same character, so its own timeline
    // runs on across the parent's frames. A different character, or no frame data, ends it, and a
    // new character starts afresh at its frame 0.
    if (!entry.mFrameData || !next || next->mCharacter != entry.mFrameData->mCharacter)
    {
      delete entry.mChild;
      entry.mChild = nullptr;
      if (next && next->mCharacter)
      {
        ZUVGCharacterInstanceData* child = CreateChild(next->mCharacter);
        mDisplayList[i].mChild = child;
      }
    }
    mDisplayList[i].mFrameData = next;
  }
}

void ZUVGSpriteInstanceData::SetCurrentFrame(int32 inFrame)
{
  if (inFrame == mCurrentFrame || inFrame < 0)
    return;
  mCurrentFrame = inFrame;
  UpdateDisplayList();
}

void ZUVGSpriteInstanceData::TickChildren(float inSeconds)
{
  for (int32 i = 0; i < mDisplayList.GetLength(); ++i)
  {
    if (mDisplayList[i].mChild)
      mDisplayList[i].mChild->Tick(inSeconds);
  }
}

void ZUVGSpriteInstanceData::RunFrameScript()
{
  // A frame without metadata has no script and leaves mLastFrameScriptRun as it was.
  if (mCurrentFrame < mSprite->mFrameMetaData.GetLength())
  {
    const ZCVGActionsConstantsFunctions& script = mSprite->mFrameMetaData[mCurrentFrame].mACF;
    if (script.mActions.GetLength() > 0 && gVGInterpreter)
      gVGInterpreter->RunActions(&script, this);
    mLastFrameScriptRun = mCurrentFrame;
  }
}

void ZUVGSpriteInstanceData::Tick(float inSeconds)
{
  const int32 frameCount = mSprite->mFrameCount;
  if (frameCount < 1)
    return;
  // The marker starts at -1, so frame 0's script runs on the first Tick before any time passes.
  // The zero-second tick then lets the children run their first scripts without moving on.
  if (mCurrentFrame != mLastFrameScriptRun)
  {
    RunFrameScript();
    TickChildren(0.0f);
  }
  const float frameSeconds = mSprite->mSecondsPerFrame;
  // A frame duration of 0 or less (or not a number) would never leave the stepping loop.
  if (!(frameSeconds > 0.0f) || !std::isfinite(inSeconds) || inSeconds < 0.0f)
    return;
  // Time short of a frame is carried over: with frames of 0.04 s, 0.01 s left over plus 0.08 s
  // gives two steps and leaves about 0.01 s.
  mTimeAccumulator += inSeconds;
  int32 steps = 0;
  while (mTimeAccumulator >= frameSeconds)
  {
    if (++steps > kVGMaxStepsPerTick)
    {
      // Drops the whole frames still owed and keeps only the fraction, so the backlog does not
      // return at the next Tick.
      mTimeAccumulator = std::fmod(mTimeAccumulator, frameSeconds);
      break;
    }
    mTimeAccumulator -= frameSeconds;
    // A stopped sprite holds its own frame while its children still receive the time.
    if (!mIsPlaying && mPendingFrame == -1)
    {
      TickChildren(frameSeconds);
      continue;
    }
    // A requested frame wins over the normal advance and applies to a stopped sprite too, which is
    // how gotoAndStop shows its target. Otherwise playback wraps: with 10 frames, 8 goes to 9 and
    // then to 0.
    if (mPendingFrame >= 0)
    {
      mCurrentFrame = mPendingFrame;
      mPendingFrame = -1;
    }
    else if (mIsPlaying)
      mCurrentFrame = mCurrentFrame >= frameCount - 1 ? 0 : mCurrentFrame + 1;
    UpdateDisplayList();
    TickChildren(frameSeconds);
    // Children tick first, so new sprite children have started when this script runs. A one-frame
    // sprite, or a go-to the current frame, does not run the script again.
    if (mCurrentFrame != mLastFrameScriptRun)
    {
      if (mCurrentFrame < mSprite->mFrameMetaData.GetLength() &&
          mSprite->mFrameMetaData[mCurrentFrame].mACF.mActions.GetLength() > 0 && gVGInterpreter)
        gVGInterpreter->RunActions(&mSprite->mFrameMetaData[mCurrentFrame].mACF, this);
      mLastFrameScriptRun = mCurrentFrame;
    }
  }
}

// ---- Button instances ------------------------------------------------------------------------

ZUVGButtonInstanceData::ZUVGButtonInstanceData(ZOVGButton* inButton, ZUVGCharacterInstanceData* inParent)
    : ZUVGCharacterInstanceData(gVGButtonClass, inParent), mButton(inButton)
{
  // Null children are appended too, so that mChildren[i] always belongs to mLayers[i].
  const int32 layers = mButton ? mButton->mLayers.GetLength() : 0;
  for (int32 i = 0; i < layers; ++i)
    mChildren.Append(CreateChild(mButton->mLayers[i].mCharacter));
}

ZUVGButtonInstanceData::~ZUVGButtonInstanceData()
{
  for (int32 i = 0; i < mChildren.GetLength(); ++i)
  {
    delete mChildren[i];
    mChildren[i] = nullptr;
  }
}

void ZUVGButtonInstanceData::Tick(float inSeconds)
{
  for (int32 i = 0; i < mChildren.GetLength() && i < mButton->mLayers.GetLength(); ++i)
  {
    // Layers not shown in the current state get no time, so their children pause until the state
    // returns.
    if (mChildren[i] && (mButton->mLayers[i].mStateMask & mState))
      mChildren[i]->Tick(inSeconds);
  }
}

void ZUVGButtonInstanceData::SetPlaying(bool inPlaying, bool inRecursive)
{
  // A button has no timeline of its own, so only a recursive call has an effect.
  if (!inRecursive)
    return;
  for (int32 i = 0; i < mChildren.GetLength(); ++i)
  {
    if (mChildren[i])
      mChildren[i]->SetPlaying(inPlaying, true);
  }
}

// ---- Sprite natives --------------------------------------------------------------------------

namespace
{
void GoToFrame(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis, bool inPlaying)
{
  int32 argCount = 0;
  if (!inInterpreter->PopInteger(&argCount))
    return;
  if (argCount != 1)
  {
    inInterpreter->Fail(u"argCount == 1");
    return;
  }
  if (!inThis || !inThis->IsSprite())
  {
    inInterpreter->Fail(u"inThis->IsSprite()");
    return;
  }
  ZUVGSpriteInstanceData* sprite = static_cast<ZUVGSpriteInstanceData*>(inThis);
  // The argument count lay on top of the stack, and the target is now next. An integer is a
  // zero-based frame index, so 3 means the fourth frame; a string is looked up as a label.
  const int32 type = inInterpreter->PeekType();
  if (type == EVGDT_Integer)
    sprite->mPendingFrame = inInterpreter->Pop().GetInt();
  else if (type == EVGDT_String)
  {
    ZUID label;
    if (!inInterpreter->PopName(&label, true))
      return;
    sprite->mPendingFrame = sprite->mSprite->FindFrameIndexByLabel(label);
  }
  else
  {
    inInterpreter->Fail(u"false");
    return;
  }
  // Not recursive: nested sprites keep playing or standing as they were.
  sprite->SetPlaying(inPlaying, false);
  inInterpreter->PushUndefined();
}
}  // namespace

void ZFVGGotoAndPlay(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis)
{
  GoToFrame(inInterpreter, inThis, true);
}

void ZFVGGotoAndStop(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis)
{
  GoToFrame(inInterpreter, inThis, false);
}

void ZFVGPlay(ZUVGInterpreter*, ZUVGAObject* inThis)
{
  if (inThis && inThis->IsSprite())
    static_cast<ZUVGSpriteInstanceData*>(inThis)->SetPlaying(true, false);
}
