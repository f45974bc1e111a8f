// The pilot's faction messages. BM_FactionMessages: 64 messages of four priorities queued on a
// pilot whose HUD movie holds the "iFactionMSG" clip, then shown one after another until the
// queue is empty (each shown, held past its duration and removed); counter Shown. Its anchor
// BM_FactionMessagesAnchor: the same queue as a plain vector of records, drained by the same
// lowest-priority choice, text compare and removal. A figure is quoted as a time over its
// anchor's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/velmora/pilots/PilotWorldBench.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/core/FrameClock.h"
#include "velmora/ships/PilotMessages.h"

namespace
{
constexpr int32 kQueued = 64;

// The pilot's HUD screen with a movie holding a 40-frame "iFactionMSG" clip.
void GiveFactionClip(SkirmishLocalHumanBrain* ioBrain)
{
  if (!gVGSpriteClass)
    ZFInitVGScript();
  ZOUIScreen* hud = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  hud->SetIsRoot(true);
  ZOVGSprite* movie = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  movie->SetIsRoot(true);
  movie->mFrameCount = 1;
  movie->mSecondsPerFrame = 1.0f;
  ZOVGSprite* clip = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  clip->SetIsRoot(true);
  clip->mFrameCount = 40;
  clip->mSecondsPerFrame = 0.05f;
  ZCVGLayer layer{};
  layer.mDepth = 1;
  ZCVGFrameData data{};
  data.mCharacter = clip;
  data.mInstanceID = ZUID(u"iFactionMSG", 1);
  layer.mFrames.Append(data);
  movie->mLayers.Append(layer);
  hud->mVGSprite = movie;
  hud->RecreateSpriteInstanceData();
  ioBrain->mHUDScreen = hud;
}

void BM_FactionMessages(benchmark::State& ioState)
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  GiveFactionClip(brain);
  brain->mFactionMessageDuration = 1.0f;
  std::vector<ZUString> texts;
  for (int32 i = 0; i < kQueued; ++i)
    texts.push_back(ZUString::Format(u"Message %d", i));
  int64_t shown = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kQueued; ++i)
      brain->SetFactionMessage(texts[i], nullptr, i & 3);
    while (!brain->mQueuedFactionMessages.IsEmpty())
    {
      brain->UpdateFactionMessages();
      gGameTime += 2.0f;
      brain->UpdateFactionMessages();
      ++shown;
    }
  }
  if (shown == 0)
    ioState.SkipWithError("no message was shown");
  ioState.counters["Shown"] = static_cast<double>(shown);
  ioState.SetItemsProcessed(shown);
}
BENCHMARK(BM_FactionMessages)->Unit(benchmark::kMicrosecond);

struct ZBPlainMessage
{
  int32 mPriority;
  std::u16string mMessage;
  float mTimeReceived;
};

void BM_FactionMessagesAnchor(benchmark::State& ioState)
{
  std::vector<std::u16string> texts;
  for (int32 i = 0; i < kQueued; ++i)
    texts.push_back(u"Message " + std::u16string(1, char16_t(u'0' + i % 10)) + char16_t(u'a' + i / 10));
  std::vector<ZBPlainMessage> queue;
  std::u16string showing;
  float start = 0.0f;
  float now = 0.0f;
  int64_t shown = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kQueued; ++i)
      queue.push_back({i & 3, texts[i], now});
    while (!queue.empty())
    {
      for (int32 step = 0; step < 2; ++step)
      {
        if (step == 1)
          now += 2.0f;
        size_t best = 0;
        for (size_t i = 1; i < queue.size(); ++i)
          if (queue[i].mPriority < queue[best].mPriority)
            best = i;
        if (showing != queue[best].mMessage)
        {
          showing = queue[best].mMessage;
          start = now;
        }
        if (now > start + 1.0f)
        {
          for (size_t i = queue.size(); i-- > 0;)
            if (queue[i].mMessage == showing)
            {
              queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
              break;
            }
          showing.clear();
        }
      }
      ++shown;
    }
    benchmark::DoNotOptimize(showing);
  }
  ioState.counters["Shown"] = static_cast<double>(shown);
  ioState.SetItemsProcessed(shown);
}
BENCHMARK(BM_FactionMessagesAnchor)->Unit(benchmark::kMicrosecond);
}  // namespace
