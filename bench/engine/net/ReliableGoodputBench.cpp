// Reliable goodput: 64 channels streaming 100-byte reliable messages from one manager to
// another over loopback UDP through the impairment layer (no loss, then 5 % of datagrams
// lost each way), the clock stepped 1/60 s per frame. One iteration is one frame of both
// managers. Reported: messages and megabytes delivered per simulated second, and messages per
// wall second. The window of 40 and acknowledgements about once a second hold a channel near
// 40 messages per simulated second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/common/BenchSmoke.h"
#include "engine/net/NetFunctions.h"
#include "tests/engine/net/TransportHarness.h"

namespace
{
void ReliableGoodput(benchmark::State& ioState)
{
  const int32 lossPercent = int32(ioState.range(0));
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(ECSB_UDP);
  char impairment[64];
  snprintf(impairment, sizeof(impairment), "loss=%.2f,seed=7", lossPercent / 100.0);
  CSSetImpairment(impairment);
  ZTSetTransportKeys();
  {
    ZTSteppedClock clock;
    ZTTrafficShape shape;
    shape.mFixedLength = 100;
    ZTTrafficRun run(clock, 64, 0xFFFFFFFFu, shape);
    if (!run.IsReady())
    {
      ioState.SkipWithError("could not bind loopback sockets");
      CSSetImpairment(nullptr);
      ZFStopSockets();
      return;
    }
    const double frame = 1.0 / 60.0;
    for (auto _ : ioState)
      run.Frame(frame, 1000, false);
    const double simulated = double(run.mFrames) * frame;
    const double messages = double(run.ReliableDelivered());
    ioState.counters["msgs_per_sim_s"] = messages / simulated;
    ioState.counters["MB_per_sim_s"] = double(run.ReliableBytes()) / 1e6 / simulated;
    ioState.counters["msgs_per_wall_s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    ioState.counters["MB_per_wall_s"] =
        benchmark::Counter(double(run.ReliableBytes()) / 1e6, benchmark::Counter::kIsRate);
  }
  CSSetImpairment(nullptr);
  ZFStopSockets();
}
// 60 simulated seconds per run; 10 in the smoke run, which checks that messages flow.
BENCHMARK(ReliableGoodput)
    ->Name("BM_ReliableGoodput")
    ->Arg(0)
    ->Arg(5)
    ->Iterations(ZBIsSmokeRun() ? 600 : 3600)
    ->Unit(benchmark::kMillisecond);
}  // namespace
