// Sounds as designers place and play them: a ZOSound owns a small graph of sound nodes, which
// playing evaluates from the main node down into either one voice-backed source with a queue of
// buffers or a mixer of several voices. A ZODerivedSound plays another sound's graph with some
// of its named parameters (the raw sound data a parameter node plays) overridden. Each node
// writes the volume, pitch and loop count its child evaluates with into the child just before
// evaluating it. Editor data may link a node back to itself; such a graph plays nothing and
// says so instead of recursing without end.
#pragma once

#include "engine/audio/RawSoundData.h"
#include "engine/script/EditNetworkNode.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"

class ZUAudioSource;
class ZOSoundNode;
class ZOSoundNodeMain;

// A named parameter: type 0 none, 1 raw sound data.
#define ZCSOUNDPARAM_MEMBERS(X)                                                    \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                           \
  X(Member, ZORawSoundData*, mRawSoundDataValue, ZREFL_CLASS(ZORawSoundData), 0x0) \
  X(Member, int32, mParamType, ZREFL_PRIM(Int), 0x0)

struct ZCSoundParam
{
  ZREFL_DECLARE_MEMBERS(ZCSOUNDPARAM_MEMBERS)
  ZCSoundParam() : mRawSoundDataValue(nullptr), mParamType(0) {}
  ZREFL_REFLECTED_RECORD(ZCSoundParam)
};

// mParentSound is registered as a plain object reference: the class is its own parent type.
#define ZODERIVEDSOUND_MEMBERS(X)                                                  \
  X(Member, ZUArray<ZCSoundParam>, mSoundParams, ZREFL_RECORD(ZCSoundParam), 0x0)     \
  X(Member, ZODerivedSound*, mParentSound, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, int32, mPretendsToBeBackgroundMusic, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, int32, mSoundFlags, ZREFL_PRIM(Int), 0x0)

class ZODerivedSound : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZODERIVEDSOUND_MEMBERS)

  ZODerivedSound() : mParentSound(nullptr), mPretendsToBeBackgroundMusic(0), mSoundFlags(0) {}

  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  // A source playing the sound (inForSound's parameters when given), registered with the driver
  // when asked; null without a driver or a graph.
  virtual ZUAudioSource* CreateSource(int32 inShouldRegister, ZODerivedSound* inForSound);
  virtual void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inForSound);

  // Appends each of inFrom's parameters whose name this sound does not have yet.
  void MergeParams(const ZODerivedSound* inFrom);
  // The raw sound data this sound sets for the parameter, or null.
  ZORawSoundData* FindRawSoundDataParam(const ZUID& inID) const;

  ZREFL_REFLECTED_CLASS(ZODerivedSound)
};

#define ZOSOUND_MEMBERS(X)                                                       \
  X(Member, ZOSoundNodeMain*, mMainNode, ZREFL_CLASS(ZOSoundNodeMain), 0x0)         \
  X(Member, ZUArray<ZOSoundNode*>, mAllNodes, ZREFL_CLASS(ZOSoundNode), 0x0)

class ZOSound : public ZODerivedSound
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUND_MEMBERS)

  ZOSound() : mMainNode(nullptr) {}

  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  ZUAudioSource* CreateSource(int32 inShouldRegister, ZODerivedSound* inForSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inForSound) override;

  // Rebuilds mSoundParams from the parameter nodes and the mixer flags from the main node down.
  void RebuildParams();

  ZREFL_REFLECTED_CLASS(ZOSound)
};

#define ZOSOUNDNODE_MEMBERS(X)                                 \
  X(Member, ZUString, mSection, ZREFL_PRIM(String), 0x0)          \
  X(Member, ZUString, mSubSection, ZREFL_PRIM(String), 0x0)       \
  X(Member, float, mCalculatedVolume, ZREFL_PRIM(Float), 0x0)     \
  X(Member, float, mCalculatedPitch, ZREFL_PRIM(Float), 0x0)      \
  X(Member, int32, mCalculatedLoopCount, ZREFL_PRIM(Int), 0x0)    \
  X(Member, int32, mDoesRequireMixer, ZREFL_PRIM(Bool), 0x0)

class ZOSoundNode : public ZOEditNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODE_MEMBERS)

  ZOSoundNode() : mCalculatedVolume(1.0f), mCalculatedPitch(1.0f), mCalculatedLoopCount(1), mDoesRequireMixer(0) {}

  // The class name without "ZOSoundNode".
  void GetDisplayName(ZUString& outName) const override;
  virtual int32 GetLastOutputIndex() const { return mOutputs.GetLength() - 1; }
  virtual ZUAudioSource* CreateSource(ZODerivedSound*) { return nullptr; }
  virtual void QueueInto(ZUAudioSource*, ZODerivedSound*) {}
  // With inRecompute: whether anything below needs a mixer, cached in mDoesRequireMixer.
  virtual int32 UpdateRequiresMixer(int32 inRecompute);

  // The node on the first link of input pin inPin, or null when the pin has none.
  ZOSoundNode* GetInputChild(int32 inPin) const;
  int32 CountConnectedInputs() const;

  ZREFL_REFLECTED_CLASS(ZOSoundNode)
};

#define ZOSOUNDNODEMAIN_MEMBERS(X)

class ZOSoundNodeMain : public ZOSoundNode
{
public:
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  virtual int32 IsMainNode() { return 0; }
  ZREFL_REFLECTED_CLASS(ZOSoundNodeMain)
};

#define ZOSOUNDNODELOOP_MEMBERS(X) X(Member, int32, mLoops, ZREFL_PRIM(Int), 0x0)

class ZOSoundNodeLoop : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODELOOP_MEMBERS)
  ZOSoundNodeLoop() : mLoops(1) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeLoop)
};

#define ZOSOUNDNODEINPUTS_MEMBERS(X) X(Member, int32, mNumberOfInputs, ZREFL_PRIM(Int), 0x0)

class ZOSoundNodeConcatenate : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEINPUTS_MEMBERS)
  ZOSoundNodeConcatenate() : mNumberOfInputs(0) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeConcatenate)
};

class ZOSoundNodeMix : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEINPUTS_MEMBERS)
  ZOSoundNodeMix() : mNumberOfInputs(0) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  int32 UpdateRequiresMixer(int32 inRecompute) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeMix)
};

class ZOSoundNodeRandom : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEINPUTS_MEMBERS)
  ZOSoundNodeRandom() : mNumberOfInputs(0) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeRandom)
};

#define ZOSOUNDNODEVOLUME_MEMBERS(X)                           \
  X(Member, float, mVolumeMultiplier, ZREFL_PRIM(Float), 0x0)     \
  X(Member, float, mVolumeAbsolute, ZREFL_PRIM(Float), 0x0)       \
  X(Member, int32, mUseAbsolute, ZREFL_PRIM(Bool), 0x0)

class ZOSoundNodeVolume : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEVOLUME_MEMBERS)
  ZOSoundNodeVolume() : mVolumeMultiplier(1.0f), mVolumeAbsolute(1.0f), mUseAbsolute(0) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeVolume)
};

#define ZOSOUNDNODEPITCH_MEMBERS(X)                            \
  X(Member, float, mPitchMultiplier, ZREFL_PRIM(Float), 0x0)      \
  X(Member, float, mPitchAbsolute, ZREFL_PRIM(Float), 0x0)        \
  X(Member, int32, mUseAbsolute, ZREFL_PRIM(Bool), 0x0)

class ZOSoundNodePitch : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEPITCH_MEMBERS)
  ZOSoundNodePitch() : mPitchMultiplier(1.0f), mPitchAbsolute(1.0f), mUseAbsolute(0) {}
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  ZREFL_REFLECTED_CLASS(ZOSoundNodePitch)
};

#define ZOSOUNDNODEPARAM_MEMBERS(X) X(Member, ZUID, mParamID, ZREFL_PRIM(ID), 0x0)

class ZOSoundNodeParam : public ZOSoundNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODEPARAM_MEMBERS)
  virtual void GetSoundParam(ZCSoundParam& outParam);
  ZREFL_REFLECTED_CLASS(ZOSoundNodeParam)
};

#define ZOSOUNDNODERAWSOUNDDATAPARAM_MEMBERS(X) \
  X(Member, ZORawSoundData*, mDefaultRawSoundData, ZREFL_CLASS(ZORawSoundData), 0x0)

class ZOSoundNodeRawSoundDataParam : public ZOSoundNodeParam
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNDNODERAWSOUNDDATAPARAM_MEMBERS)
  ZOSoundNodeRawSoundDataParam() : mDefaultRawSoundData(nullptr) {}
  void GetSoundParam(ZCSoundParam& outParam) override;
  ZUAudioSource* CreateSource(ZODerivedSound* inSound) override;
  void QueueInto(ZUAudioSource* inSource, ZODerivedSound* inSound) override;
  // The sound's own data for the parameter, else the default.
  ZORawSoundData* ChooseData(ZODerivedSound* inSound) const;
  ZREFL_REFLECTED_CLASS(ZOSoundNodeRawSoundDataParam)
};
