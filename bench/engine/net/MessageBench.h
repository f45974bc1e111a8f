// The three timings of a message benchmark, for any model with Encode(ZUPacketOutputStream&) and
// Decode(data, size) -> bool (false: the message was refused): one message built into an output
// stream of 1024 bytes, one read, and both. Items are messages, bytes the message's bytes.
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
}
