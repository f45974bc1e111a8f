// A subject and its anchor timed in one run. Each pass of one evicts the other's data from the
// caches, so passes taken in turns slow both (the anchor, whose data is smaller, the more) and
// their ratio flatters the subject. The figure to quote is each timed warm and alone: a pass to
// warm up, then the best of inRounds passes in a row, the subject's first and the anchor's after
// them. The ratio of passes in turns is kept beside it, named as such.
#pragma once

#include <algorithm>
#include <chrono>

struct ZBPairTimes
{
  double mSubjectNs = 0.0;    // best pass, warm and alone
  double mAnchorNs = 0.0;
  double mSubjectInTurnsNs = 0.0;  // best pass, the passes of the two in turns
  double mAnchorInTurnsNs = 0.0;

  double Ratio() const { return mAnchorNs > 0.0 ? mSubjectNs / mAnchorNs : 0.0; }
  double RatioInTurns() const { return mAnchorInTurnsNs > 0.0 ? mSubjectInTurnsNs / mAnchorInTurnsNs : 0.0; }
};

template <typename Subject, typename Anchor>
ZBPairTimes ZBTimePair(int inRounds, Subject&& inSubject, Anchor&& inAnchor)
{
  using Clock = std::chrono::steady_clock;
  const auto timed = [](auto&& inPass)
  {
    const Clock::time_point start = Clock::now();
    inPass();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  const auto bestAlone = [&](auto&& inPass)
  {
    inPass();
    double best = timed(inPass);
    for (int round = 1; round < inRounds; ++round)
      best = std::min(best, timed(inPass));
    return best;
  };
  ZBPairTimes times;
  times.mSubjectNs = bestAlone(inSubject);
  times.mAnchorNs = bestAlone(inAnchor);
  for (int round = 0; round < inRounds; ++round)
  {
    const double subject = timed(inSubject);
    const double anchor = timed(inAnchor);
    times.mSubjectInTurnsNs = round == 0 ? subject : std::min(times.mSubjectInTurnsNs, subject);
    times.mAnchorInTurnsNs = round == 0 ? anchor : std::min(times.mAnchorInTurnsNs, anchor);
  }
  return times;
}
