// Builds small sound graphs for tests: a root sound with its main node, nodes inside it and
// links from a parent's input pin to a child.
#pragma once

#include "engine/audio/RawSoundData.h"
#include "engine/audio/Sounds.h"

class ZTSoundGraph
{
public:
  // A root sound with a main node of inPins input pins.
  explicit ZTSoundGraph(int32 inMainPins = 1)
  {
    mSound = ZFCreateObjectOfClass<ZOSound>(ZUID(), nullptr);
    mSound->SetIsRoot(true);
    mSound->mMainNode = Add<ZOSoundNodeMain>(inMainPins);
  }
  ~ZTSoundGraph() { mSound->SetIsRoot(false); }

  template <class T>
  T* Add(int32 inPins = 1)
  {
    T* node = ZFCreateObjectOfClass<T>(ZUID(), mSound);
    for (int32 i = 0; i < inPins; ++i)
      node->mInputs.Append(ZCEditNetworkNodeIO());
    mSound->mAllNodes.Append(node);
    return node;
  }

  // A raw-sound-data parameter node named inParam that plays inData by default.
  ZOSoundNodeRawSoundDataParam* AddParam(const ZChar* inParam, ZORawSoundData* inData)
  {
    ZOSoundNodeRawSoundDataParam* node = Add<ZOSoundNodeRawSoundDataParam>(0);
    node->mParamID = ZUID(inParam, 1);
    node->mDefaultRawSoundData = inData;
    return node;
  }

  static void Link(ZOSoundNode* inParent, int32 inPin, ZOSoundNode* inChild)
  {
    while (inParent->mInputs.GetLength() <= inPin)
      inParent->mInputs.Append(ZCEditNetworkNodeIO());
    ZCEditNetworkNodeIOConnection link;
    link.mConnectedToNode = inChild;
    link.mConnectedToNodeIndex = 0;
    inParent->mInputs[inPin].mConnections.Append(link);
  }

  // The parameter table and the mixer flags, as loading leaves them.
  ZOSound* Finish()
  {
    mSound->PostLoad();
    return mSound;
  }

  ZOSound* mSound = nullptr;
};

// Mono 16-bit data of inFrames frames at 8000 Hz, as a loaded object.
inline ZORawSoundData* ZTMakeRawSoundData(int32 inChannels = 1, uint32 inFrames = 800)
{
  ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
  data->mChannelCount = inChannels;
  data->mFrequency = 8000;
  data->mOffset = 44;
  data->mSoundData.InsertZeroed(0, int32(44 + inFrames * 2 * uint32(inChannels)));
  data->UpdatePlayLength();
  return data;
}
