/*
 * Turns a sound's node graph into an audio source, or queues the graph's data into a source that
 * already exists. Evaluation starts at the main node; volume, pitch and loop count travel down
 * through the mCalculated fields of each child, and sources come back up as return values. The
 * sound being played is passed along unchanged so that the raw data nodes can look up its
 * parameters. The node path and the cycle flag are shared by the whole file, so one evaluation
 * must finish before the next begins. RebuildParams has to run after the graph changes, because
 * Concatenate and Mix choose between a mixer and a single voice by the flag it computes.
 */
#include "engine/audio/Sounds.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

#include <vector>

ZREFL_DEFINE_RECORD(ZCSoundParam, ZCSOUNDPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZODerivedSound, ZODERIVEDSOUND_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSound, ZOSOUND_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNode, ZOSOUNDNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeMain, ZOSOUNDNODEMAIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeLoop, ZOSOUNDNODELOOP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeConcatenate, ZOSOUNDNODEINPUTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeMix, ZOSOUNDNODEINPUTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeRandom, ZOSOUNDNODEINPUTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeVolume, ZOSOUNDNODEVOLUME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodePitch, ZOSOUNDNODEPITCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeParam, ZOSOUNDNODEPARAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSoundNodeRawSoundDataParam, ZOSOUNDNODERAWSOUNDDATAPARAM_MEMBERS)

namespace
{
// The nodes on the path being evaluated: a node met again is a cycle in the editor data.
std::vector<const ZOSoundNode*> sPath;
// Raised by ZCNodeVisit and left standing until the next top-level call clears it. Nodes only
// return early on a cycle; ZOSound reads this flag after the walk and reports it.
bool sCycleFound = false;

// Keeps a node on sPath for as long as its method runs. For links A to B to A, the path holds A
// and B when A comes up again, so the flag is set. A node shared by two branches is no cycle,
// since the first visit has already removed it.
class ZCNodeVisit
{
public:
  explicit ZCNodeVisit(const ZOSoundNode* inNode)
  {
    for (const ZOSoundNode* node : sPath)
      if (node == inNode)
      {
        sCycleFound = true;
        return;
      }
    sPath.push_back(inNode);
    mEntered = true;
  }
  ~ZCNodeVisit()
  {
    // A refused visit pushed nothing, so popping here would remove the entry of a node that is
    // still being evaluated.
    if (mEntered)
      sPath.pop_back();
  }
  bool IsCycle() const { return !mEntered; }

private:
  bool mEntered = false;
};

// Accepts null. The source is deleted only if PrepareForDeletion agrees; otherwise it is left as
// it is.
void DiscardSource(ZUAudioSource* inSource)
{
  if (inSource && inSource->PrepareForDeletion())
    delete inSource;
}

void ComplainCycle(const ZOObject* inSound)
{
  const ZUString path = ZOObject::GetFullPath(inSound);
  ZFShowMessage(u"DESIGNER:\n\nThe sound %ls has a node that leads back to itself, so it plays nothing. Please fix it!",
                path.GetCString());
}

// The child must not be null. Its mCalculated fields are scratch space that another parent may
// overwrite, so they are written right before the call that reads them.
ZUAudioSource* EvaluateChild(ZOSoundNode* inChild, float inVolume, float inPitch, int32 inLoopCount,
                             ZODerivedSound* inSound)
{
  inChild->mCalculatedVolume = inVolume;
  inChild->mCalculatedPitch = inPitch;
  inChild->mCalculatedLoopCount = inLoopCount;
  return inChild->CreateSource(inSound);
}

// Sets no loop count, and the QueueInto methods do not read one: a repeat is expressed by queueing
// the same child again.
void QueueChild(ZOSoundNode* inChild, float inVolume, float inPitch, ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  inChild->mCalculatedVolume = inVolume;
  inChild->mCalculatedPitch = inPitch;
  inChild->QueueInto(inSource, inSound);
}

// Main and Loop with two or more pins: every connected child's source joins layer 0.
ZUAudioSource* MixChildrenInOneLayer(ZOSoundNode* inNode, int32 inChildLoopCount, ZODerivedSound* inSound,
                                     ZUAudioSourceMixer* ioMixer)
{
  for (int32 pin = 0; pin < inNode->mInputs.GetLength(); ++pin)
  {
    ZOSoundNode* child = inNode->GetInputChild(pin);
    if (!child)
      continue;
    ZUAudioSource* source =
        EvaluateChild(child, inNode->mCalculatedVolume, inNode->mCalculatedPitch, inChildLoopCount, inSound);
    // Layer 0 is used without a call to AddBuffer, so the mixer passed in must already have it. A
    // child without a source is left out, and the mixer is returned even if it stays empty.
    if (source)
      ioMixer->mBuffers[0].AddVoiceSource(source);
  }
  return ioMixer;
}

// Main and Loop with fewer than two pins: the one child's source.
ZUAudioSource* SingleChild(ZOSoundNode* inNode, int32 inChildLoopCount, ZODerivedSound* inSound)
{
  // The callers come here with fewer than two pins, so the loop runs at most once. With more pins
  // a later child would replace an earlier source that nobody owns.
  ZUAudioSource* result = nullptr;
  for (int32 pin = 0; pin < inNode->mInputs.GetLength(); ++pin)
    if (ZOSoundNode* child = inNode->GetInputChild(pin))
      result = EvaluateChild(child, inNode->mCalculatedVolume, inNode->mCalculatedPitch, inChildLoopCount, inSound);
  return result;
}

// A voice without data of its own, meant to be filled through QueueInto. It starts at volume and
// pitch 1 because each queued entry brings its own values.
ZUAudioSource* CreateEmptyVoice()
{
  return gAudioDriver ? gAudioDriver->CreateSource(nullptr, 1.0f, 1.0f, 0) : nullptr;
}

// Goes in pin order, which is therefore the order of the entries in the queue.
void QueueEveryChild(ZOSoundNode* inNode, float inVolume, float inPitch, ZUAudioSource* inSource,
                     ZODerivedSound* inSound)
{
  for (int32 pin = 0; pin < inNode->mInputs.GetLength(); ++pin)
    if (ZOSoundNode* child = inNode->GetInputChild(pin))
      QueueChild(child, inVolume, inPitch, inSource, inSound);
}

// Skips unconnected pins: with pin 0 empty and pin 1 linked, the node on pin 1 is returned.
ZOSoundNode* FirstChild(const ZOSoundNode* inNode)
{
  for (int32 pin = 0; pin < inNode->mInputs.GetLength(); ++pin)
    if (ZOSoundNode* child = inNode->GetInputChild(pin))
      return child;
  return nullptr;
}

// Random: the child of a randomly drawn pin; null for no pins or an unconnected pin.
ZOSoundNode* RandomChild(const ZOSoundNode* inNode)
{
  const int32 pins = inNode->mInputs.GetLength();
  // Also keeps the modulo below from dividing by zero.
  if (pins == 0)
    return nullptr;
  // The draw covers unconnected pins too: with 3 pins a draw of 7 picks pin 1, and if that pin has
  // no link the result is null.
  return inNode->GetInputChild(ZFRand() % pins);
}
}  // namespace

// ---- Derived sounds ----

void ZODerivedSound::MergeParams(const ZODerivedSound* inFrom)
{
  if (!inFrom || inFrom == this)
    return;
  // A parameter this sound already has keeps its own value, so overrides survive repeated merges.
  // If inFrom lists an ID twice, the first entry wins, because the second one finds it already
  // appended.
  for (const ZCSoundParam& param : inFrom->mSoundParams)
  {
    bool known = false;
    for (const ZCSoundParam& own : mSoundParams)
      if (own.mID == param.mID)
        known = true;
    if (!known)
      mSoundParams.Append(param);
  }
}

// The first entry with this ID and type 1 decides, even when its value is null; ChooseData then
// falls back to the node's default.
ZORawSoundData* ZODerivedSound::FindRawSoundDataParam(const ZUID& inID) const
{
  for (const ZCSoundParam& param : mSoundParams)
    if (param.mID == inID && param.mParamType == 1)
      return param.mRawSoundDataValue;
  return nullptr;
}

void ZODerivedSound::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrStr(inPath, u"mParentSound"))
  {
    // Merging comes before the parent is replaced. If B derives from C and B is chosen as parent,
    // B's parameters are copied first and then C becomes the parent, so B's overrides are not
    // lost.
    MergeParams(mParentSound);
    if (mParentSound && mParentSound->mParentSound)
      mParentSound = mParentSound->mParentSound;
  }
  ZOObject::OnMemberVarChanged(inPath);
}

void ZODerivedSound::PostLoad()
{
  // Picks up parameters the parent has and this sound lacks; values already set here stay.
  if (!IsTemplate() && mParentSound)
    MergeParams(mParentSound);
  ZOObject::PostLoad();
}

ZUAudioSource* ZODerivedSound::CreateSource(int32 inShouldRegister, ZODerivedSound* inForSound)
{
  if (!mParentSound || mParentSound == this)
    return nullptr;
  // The outermost sound wins: if D1 derives from D2 and D2 from a ZOSound, D1 passes itself, D2
  // hands it on, and the nodes look up their parameters in D1.
  return mParentSound->CreateSource(inShouldRegister, inForSound ? inForSound : this);
}

void ZODerivedSound::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inForSound)
{
  if (mParentSound && mParentSound != this)
    mParentSound->QueueInto(inSource, inForSound ? inForSound : this);
}

// ---- Sounds ----

ZUAudioSource* ZOSound::CreateSource(int32 inShouldRegister, ZODerivedSound* inForSound)
{
  if (!mMainNode || !gAudioDriver)
    return nullptr;
  sCycleFound = false;
  // The main node has no parent to fill in its volume, pitch and loop count, so it runs with the
  // values it holds, which its constructor sets to 1.
  ZUAudioSource* source = mMainNode->CreateSource(inForSound ? inForSound : this);
  // A cycle in one branch can still leave a source built from the others, so the whole result is
  // thrown away.
  if (sCycleFound)
  {
    DiscardSource(source);
    ComplainCycle(this);
    return nullptr;
  }
  if (!source)
    return nullptr;
  // Records the sound that owns the graph, even when a derived sound asked for the source.
  source->mSound = this;
  source->mPretendsToBeBackgroundMusic = mPretendsToBeBackgroundMusic;
  // Registered last, so a source discarded because of a cycle never reaches the driver's list.
  if (inShouldRegister)
    gAudioDriver->RegisterSource(source);
  return source;
}

void ZOSound::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inForSound)
{
  if (!mMainNode)
    return;
  sCycleFound = false;
  mMainNode->QueueInto(inSource, inForSound ? inForSound : this);
  if (sCycleFound)
    ComplainCycle(this);
}

void ZOSound::RebuildParams()
{
  // Starts from nothing, so values held in this sound's own list are dropped. The parameters
  // rebuilt from raw data nodes carry an ID and a type but a null value, which makes those nodes
  // play their defaults.
  mSoundParams.Clear();
  for (ZOSoundNode* node : mAllNodes)
  {
    if (!node || !node->IsOfClass(ZOSoundNodeParam::sClass))
      continue;
    ZCSoundParam param;
    static_cast<ZOSoundNodeParam*>(node)->GetSoundParam(param);
    mSoundParams.Append(param);
  }
  if (mMainNode)
  {
    sCycleFound = false;
    // Works from the main node down; nodes it cannot reach keep the flag they had.
    mMainNode->UpdateRequiresMixer(1);
    if (sCycleFound)
      ComplainCycle(this);
  }
}

void ZOSound::OnMemberVarChanged(const ZChar* inPath)
{
  // An exact match, unlike the substring test in ZODerivedSound: a longer path that merely
  // contains this name does not trigger a rebuild.
  if (inPath && ZFStrCmp(inPath, u"mAllNodes") == 0)
    RebuildParams();
  ZODerivedSound::OnMemberVarChanged(inPath);
}

void ZOSound::PostLoad()
{
  // Repairs the graph of a sound that stands on its own: it needs a main node, that node must
  // belong to this sound, and the node list must contain it. Templates and sounds with a parent
  // skip this and go straight to RebuildParams.
  if (!IsTemplate() && !mParentSound)
  {
    if (!mMainNode)
    {
      if (ZOObject* container = GetAbsoluteContainer())
        container->SetFlags(EOF_IsLoadedForEditing);
      ZOSound* classTemplate = sClass ? static_cast<ZOSound*>(sClass->mObjectTemplate) : nullptr;
      ZOObject* nodeTemplate = classTemplate && classTemplate != this ? classTemplate->mMainNode : nullptr;
      mMainNode = static_cast<ZOSoundNodeMain*>(
          ZFCreateObject(ZOSoundNodeMain::sClass, ZUID(), this, nodeTemplate, nullptr, 0));
    }
    if (mMainNode && mMainNode->mLocalContainer != this)
    {
      mMainNode->mLocalContainer = this;
      MarkContainerNeedsSave();
    }
    bool foundMain = false;
    // Runs backwards so that RemoveAt does not shift entries still to be visited. It stops at the
    // main node, so entries in front of that are not looked at; RebuildParams has its own null
    // test for them.
    for (int32 i = mAllNodes.GetLength() - 1; i >= 0; --i)
    {
      ZOSoundNode* node = mAllNodes[i];
      if (!node)
      {
        mAllNodes.RemoveAt(i);
        continue;
      }
      node->mLocalContainer = this;
      // Compares the class name itself, so a node of a derived class would not count as the main
      // node.
      if (node->mClass && ZFStrCmp(node->mClass->mID.GetName(), u"ZOSoundNodeMain") == 0)
      {
        if (node != mMainNode)
          ZFAssertFailed("node == sound->mMainNode", "Sounds", __LINE__);
        foundMain = true;
        break;
      }
    }
    if (!foundMain && mMainNode)
    {
      // The loop can miss a main node whose class is not set or has another name, so the list is
      // searched by pointer before anything is appended.
      if (!mAllNodes.Contains(mMainNode))
        mAllNodes.Append(mMainNode);
      MarkContainerNeedsSave();
    }
  }
  // Comes after the repairs so that the parameters and mixer flags describe the final node list.
  RebuildParams();
  ZOObject::PostLoad();
}

// ---- Nodes ----

void ZOSoundNode::GetDisplayName(ZUString& outName) const
{
  ZUString name;
  ZOEditNetworkNode::GetDisplayName(name);
  const int32 length = name.GetStringLength();
  // The prefix has 11 characters: "ZOSoundNodeLoop" becomes "Loop", and a name of 11 characters or
  // fewer becomes empty.
  outName = length > 11 ? ZUString(name.GetCString() + 11) : ZUString();
}

// An index out of range gives null too, so callers need no check of their own. Further links on
// the pin are ignored, and the class test guards the cast, since a link may lead to another kind
// of network node.
ZOSoundNode* ZOSoundNode::GetInputChild(int32 inPin) const
{
  if (!mInputs.IsValidIndex(inPin) || mInputs[inPin].mConnections.IsEmpty())
    return nullptr;
  ZOEditNetworkNode* node = mInputs[inPin].mConnections[0].mConnectedToNode;
  return node && node->IsOfClass(ZOSoundNode::sClass) ? static_cast<ZOSoundNode*>(node) : nullptr;
}

int32 ZOSoundNode::CountConnectedInputs() const
{
  int32 count = 0;
  for (int32 pin = 0; pin < mInputs.GetLength(); ++pin)
    if (GetInputChild(pin))
      ++count;
  return count;
}

int32 ZOSoundNode::UpdateRequiresMixer(int32 inRecompute)
{
  if (!inRecompute)
    return mDoesRequireMixer;
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return 0;
  int32 needsMixer = 0;
  // Does not stop at the first child that needs a mixer, because the call also refreshes the
  // cached flag of every node below.
  for (int32 pin = 0; pin < mInputs.GetLength(); ++pin)
    if (ZOSoundNode* child = GetInputChild(pin))
      if (child->UpdateRequiresMixer(1))
        needsMixer = 1;
  mDoesRequireMixer = needsMixer;
  return mDoesRequireMixer;
}

int32 ZOSoundNodeMix::UpdateRequiresMixer(int32 inRecompute)
{
  if (!inRecompute)
    return mDoesRequireMixer;
  // The base call overwrites the flag from the children, so the node's own reason for a mixer has
  // to be added afterwards. Two connected inputs need one even if both are plain raw data; a
  // single input needs one only if something below it does.
  ZOSoundNode::UpdateRequiresMixer(1);
  if (CountConnectedInputs() > 1)
    mDoesRequireMixer = 1;
  return mDoesRequireMixer;
}

ZUAudioSource* ZOSoundNodeMain::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // The number of pins decides, not the number of links: two pins with one connected still give a
  // mixer. The children get the loop count here, so none is set on the mixer.
  if (mInputs.GetLength() < 2)
    return SingleChild(this, mCalculatedLoopCount, inSound);
  return MixChildrenInOneLayer(this, mCalculatedLoopCount, inSound, ZUAudioSourceMixer::CreateMixer());
}

void ZOSoundNodeMain::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (!visit.IsCycle())
    QueueEveryChild(this, mCalculatedVolume, mCalculatedPitch, inSource, inSound);
}

ZUAudioSource* ZOSoundNodeLoop::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // Nested loops multiply: 3 loops inside an outer count of 2 give 6.
  const int32 loops = mLoops * mCalculatedLoopCount;
  if (mInputs.GetLength() < 2)
    return SingleChild(this, loops, inSound);
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  // The mixer does the repeating and the children get a count of 1; passing them the product as
  // well would apply it twice.
  mixer->SetLoopCount(loops);
  return MixChildrenInOneLayer(this, 1, inSound, mixer);
}

void ZOSoundNodeLoop::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return;
  // A count of 0 or less still queues the children once.
  const int32 passes = mLoops > 0 ? mLoops : 1;
  for (int32 i = 0; i < passes; ++i)
    QueueEveryChild(this, mCalculatedVolume, mCalculatedPitch, inSource, inSound);
}

ZUAudioSource* ZOSoundNodeConcatenate::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // With a mixer each child gets a layer of its own, where Mix puts them all into layer 0. Without
  // one, the children are queued one after another into a single voice.
  if (mDoesRequireMixer)
  {
    ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
    mixer->SetLoopCount(mCalculatedLoopCount);
    for (int32 pin = 0; pin < mInputs.GetLength(); ++pin)
    {
      ZOSoundNode* child = GetInputChild(pin);
      if (!child)
        continue;
      ZUAudioSource* source = EvaluateChild(child, mCalculatedVolume, mCalculatedPitch, 1, inSound);
      // The layer is added even when the child gave no source, so such a child leaves an empty
      // layer.
      const int32 layer = mixer->AddBuffer();
      if (source)
        mixer->mBuffers[layer].AddVoiceSource(source);
    }
    return mixer;
  }
  ZUAudioSource* voice = CreateEmptyVoice();
  if (!voice)
    return nullptr;
  // Whole passes are repeated: children A and B with a count of 2 queue A, B, A, B. A Random node
  // below draws again on each pass. A count of 0 returns the voice with nothing queued.
  for (int32 pass = 0; pass < mCalculatedLoopCount; ++pass)
    QueueEveryChild(this, mCalculatedVolume, mCalculatedPitch, voice, inSound);
  return voice;
}

void ZOSoundNodeConcatenate::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (!visit.IsCycle())
    QueueEveryChild(this, mCalculatedVolume, mCalculatedPitch, inSource, inSound);
}

ZUAudioSource* ZOSoundNodeMix::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  if (mDoesRequireMixer)
  {
    ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
    mixer->SetLoopCount(mCalculatedLoopCount);
    return MixChildrenInOneLayer(this, 1, inSound, mixer);
  }
  ZUAudioSource* voice = CreateEmptyVoice();
  if (!voice)
    return nullptr;
  // A computed flag of 0 means at most one input is connected, so queueing the first child leaves
  // none out.
  if (ZOSoundNode* child = FirstChild(this))
    for (int32 pass = 0; pass < mCalculatedLoopCount; ++pass)
      QueueChild(child, mCalculatedVolume, mCalculatedPitch, voice, inSound);
  return voice;
}

void ZOSoundNodeMix::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return;
  // Queues one child only, even if more are connected.
  if (ZOSoundNode* child = FirstChild(this))
    QueueChild(child, mCalculatedVolume, mCalculatedPitch, inSource, inSound);
}

ZUAudioSource* ZOSoundNodeRandom::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // One draw is made per evaluation, and the loop count goes to the chosen child, so a looping
  // source repeats the same choice.
  ZOSoundNode* child = RandomChild(this);
  return child ? EvaluateChild(child, mCalculatedVolume, mCalculatedPitch, mCalculatedLoopCount, inSound) : nullptr;
}

void ZOSoundNodeRandom::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return;
  if (ZOSoundNode* child = RandomChild(this))
    QueueChild(child, mCalculatedVolume, mCalculatedPitch, inSource, inSound);
}

namespace
{
// Volume and Pitch: every connected child is evaluated; only the last one's source is kept.
ZUAudioSource* EvaluateEveryChildKeepLast(ZOSoundNode* inNode, float inVolume, float inPitch, ZODerivedSound* inSound)
{
  ZUAudioSource* result = nullptr;
  for (int32 pin = 0; pin < inNode->mInputs.GetLength(); ++pin)
  {
    ZOSoundNode* child = inNode->GetInputChild(pin);
    if (!child)
      continue;
    ZUAudioSource* source = EvaluateChild(child, inVolume, inPitch, inNode->mCalculatedLoopCount, inSound);
    // A later child without a source does not displace an earlier result.
    if (source)
    {
      // An earlier child's source would be owned by nobody.
      DiscardSource(result);
      result = source;
    }
  }
  return result;
}
}  // namespace

ZUAudioSource* ZOSoundNodeVolume::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // A multiplier of 0.5 under an incoming volume of 0.8 gives 0.4; an absolute volume ignores what
  // came from above. Nodes further down start from this result.
  const float volume = mUseAbsolute ? mVolumeAbsolute : mVolumeMultiplier * mCalculatedVolume;
  return EvaluateEveryChildKeepLast(this, volume, mCalculatedPitch, inSound);
}

void ZOSoundNodeVolume::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return;
  const float volume = mUseAbsolute ? mVolumeAbsolute : mVolumeMultiplier * mCalculatedVolume;
  QueueEveryChild(this, volume, mCalculatedPitch, inSource, inSound);
}

ZUAudioSource* ZOSoundNodePitch::CreateSource(ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return nullptr;
  // Same rule as for volume: a multiplier of 2 on an incoming pitch of 1.5 gives 3, while an
  // absolute pitch replaces it.
  const float pitch = mUseAbsolute ? mPitchAbsolute : mPitchMultiplier * mCalculatedPitch;
  return EvaluateEveryChildKeepLast(this, mCalculatedVolume, pitch, inSound);
}

void ZOSoundNodePitch::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZCNodeVisit visit(this);
  if (visit.IsCycle())
    return;
  const float pitch = mUseAbsolute ? mPitchAbsolute : mPitchMultiplier * mCalculatedPitch;
  QueueEveryChild(this, mCalculatedVolume, pitch, inSource, inSound);
}

// Yields an entry of type 0, which RebuildParams still appends but FindRawSoundDataParam passes
// over.
void ZOSoundNodeParam::GetSoundParam(ZCSoundParam& outParam)
{
  outParam = ZCSoundParam();
}

void ZOSoundNodeRawSoundDataParam::GetSoundParam(ZCSoundParam& outParam)
{
  // The value stays null on purpose of the lookup: the default remains in the node, and ChooseData
  // turns to it when no sound sets one.
  outParam = ZCSoundParam();
  outParam.mID = mParamID;
  outParam.mParamType = 1;
}

// A missing sound, a missing parameter and a parameter with a null value all lead to the default,
// which may itself be null.
ZORawSoundData* ZOSoundNodeRawSoundDataParam::ChooseData(ZODerivedSound* inSound) const
{
  ZORawSoundData* data = inSound ? inSound->FindRawSoundDataParam(mParamID) : nullptr;
  return data ? data : mDefaultRawSoundData;
}

ZUAudioSource* ZOSoundNodeRawSoundDataParam::CreateSource(ZODerivedSound* inSound)
{
  ZORawSoundData* data = ChooseData(inSound);
  if (!data || !gAudioDriver)
    return nullptr;
  // The end of the downward path: the volume and pitch gathered on the way are applied here, and
  // the loop count is set on the finished source.
  ZUAudioSource* source = gAudioDriver->CreateSource(data, mCalculatedVolume, mCalculatedPitch, 0);
  if (source)
    source->SetLoopCount(mCalculatedLoopCount);
  return source;
}

void ZOSoundNodeRawSoundDataParam::QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound)
{
  ZORawSoundData* data = ChooseData(inSound);
  // Without data or a source nothing is queued and no error is raised, so an unset parameter is
  // simply left out of the sequence.
  if (data && inSource)
    inSource->QueueSoundData(data, mCalculatedVolume, mCalculatedPitch);
}
