// Random operation sequences on the ring buffer, checked against a plain queue.
#include "tests/fuzz/FuzzTarget.h"

#include <deque>
#include <vector>

#include "foundation/io/RingBuffer.h"

// Drives the ring and a deque with the same operations; each call's result, the bytes read and
// both counters must agree with the deque.
static int FuzzRingBuffer(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int32 size = int32(1) << (input.Byte() % 11);  // 1 .. 1024
  ZURingBuffer ring(size);
  std::deque<uint8_t> model;
  // The ring is expected to hold at most size - 1 bytes, so with size 1 only zero-length
  // operations succeed.
  const size_t capacity = size_t(size - 1);
  uint8_t next = 0;
  while (!input.AtEnd())
  {
    const uint8_t op = input.Byte();
    // A length equal to size is one above capacity, so the refusal path is reached even on an
    // empty ring.
    const int32 length = int32(input.Take<uint16_t>() % uint32(size + 1));  // the contract: 0 .. size
    switch (op % 3)
    {
      case 0:
      {
        std::vector<uint8_t> bytes(size_t(length) + 1);
        // The counter runs on across writes, wrapping after 255, so lost or reordered bytes show
        // up on reading.
        for (uint8_t& byte : bytes)
          byte = next++;
        const bool ok = ring.Write(bytes.data(), length);
        // Writes are all or nothing: with size 8 and 5 bytes stored, 2 more fit but 3 are refused.
        ZT_FUZZ_CHECK(ok == (model.size() + size_t(length) <= capacity));
        if (ok)
          model.insert(model.end(), bytes.begin(), bytes.begin() + length);
        break;
      }
      case 1:
      {
        // The extra last byte is a guard, checked below even when the read is refused.
        std::vector<uint8_t> bytes(size_t(length) + 1, 0xEE);
        const bool ok = ring.Read(bytes.data(), length);
        ZT_FUZZ_CHECK(ok == (size_t(length) <= model.size()));
        if (ok)
        {
          for (int32 i = 0; i < length; ++i)
          {
            ZT_FUZZ_CHECK(bytes[size_t(i)] == model.front());
            model.pop_front();
          }
        }
        ZT_FUZZ_CHECK(bytes[size_t(length)] == 0xEE);
        break;
      }
      default:
      {
        const bool ok = ring.ReadAndDiscard(length);
        ZT_FUZZ_CHECK(ok == (size_t(length) <= model.size()));
        if (ok)
          model.erase(model.begin(), model.begin() + length);
        break;
      }
    }
    ZT_FUZZ_CHECK(size_t(ring.GetStoredBytes()) == model.size());
    ZT_FUZZ_CHECK(size_t(ring.GetFreeBytes()) == capacity - model.size());
  }
  return 0;
}

ZT_FUZZ_TARGET(ringbuffer, FuzzRingBuffer)
