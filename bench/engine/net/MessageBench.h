// The three timings of a message benchmark, for any model with Encode(ZUPacketOutputStream&),
// Decode(data, size) -> bool (false: the message was refused) and DecodedMembers() (the members
// of its target that hold the source's values): one message built into an output stream of 1024
// bytes, one read, and both. Items are messages, bytes the message's bytes; "message_bytes" the
// bytes each message took in its stream, "members_decoded" the members a read carried.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/net/PacketStream.h"

template <class Model>
void ZBEncodeMessages(benchmark::State& ioState)
{
  Model model;
  int64 bytes = 0;
  for (auto _ : ioState)
  {
    ZUPacketOutputStream out(1024);
    model.Encode(out);
    bytes += out.GetSize();
    benchmark::DoNotOptimize(out.GetData());
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetBytesProcessed(bytes);
  ioState.counters["message_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}

template <class Model>
void ZBDecodeMessages(benchmark::State& ioState)
{
  Model model;
  ZUPacketOutputStream out(1024);
  model.Encode(out);
  for (auto _ : ioState)
  {
    if (!model.Decode(out.GetData(), out.GetSize()))
      ioState.SkipWithError("the message was refused");
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetBytesProcessed(int64(ioState.iterations()) * out.GetSize());
  ioState.counters["members_decoded"] = double(model.DecodedMembers());
}

template <class Model>
void ZBEncodeDecodeMessages(benchmark::State& ioState)
{
  Model model;
  int64 bytes = 0;
  for (auto _ : ioState)
  {
    ZUPacketOutputStream out(1024);
    model.Encode(out);
    if (!model.Decode(out.GetData(), out.GetSize()))
      ioState.SkipWithError("the message was refused");
    bytes += out.GetSize();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetBytesProcessed(bytes);
  ioState.counters["message_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
  ioState.counters["members_decoded"] = double(model.DecodedMembers());
}
