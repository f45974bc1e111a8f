// The sounds a test's code plays: real one-node sound graphs played on the recording back end,
// read back as (sound, place) in the order they started.
#pragma once

#include <memory>
#include <vector>

#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"

class ZTPlayedSounds
{
public:
  struct Played
  {
    ZOObject* mSound;
    ZCVector3 mLocation;
  };

  // A playable sound of its own, kept for the object's life.
  ZOObject* MakeSound()
  {
    mGraphs.push_back(std::make_unique<ZTSoundGraph>());
    ZTSoundGraph& graph = *mGraphs.back();
    ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Sample", ZTMakeRawSoundData()));
    return graph.Finish();
  }

  std::vector<Played> Sounds()
  {
    std::vector<Played> played;
    for (ZUAudioSource* source : mDriver->mSources)
      played.push_back({source->mSound, source->mPosition});
    return played;
  }

  void Clear() { mDriver->DestroyAllSources(); }

private:
  ZTScopedRecordingDriver mDriver;
  std::vector<std::unique_ptr<ZTSoundGraph>> mGraphs;
};
