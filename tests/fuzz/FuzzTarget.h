// One fuzz target per reader of outside data. A target file defines its entry with
// ZT_FUZZ_TARGET(name): built for libFuzzer (ZARNITH_LIBFUZZER) it becomes that program's
// LLVMFuzzerTestOneInput; otherwise it is registered with the replay driver, which runs the
// checked-in corpus of every target under the normal test build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

typedef int (*ZTFuzzEntry)(const uint8_t* inData, size_t inSize);

struct ZTFuzzRegistration
{
  ZTFuzzRegistration(const char* inName, ZTFuzzEntry inEntry);
};

// Stops the run on a broken invariant: libFuzzer and the replay both report the abort with the
// input that caused it.
#define ZT_FUZZ_CHECK(cond) ((cond) ? (void)0 : ZTFuzzCheckFailed(#cond, __FILE__, __LINE__))
[[noreturn]] void ZTFuzzCheckFailed(const char* inCondition, const char* inFile, int inLine);

// What every target needs before its first input: the CRC and name tables, and assertions
// that abort (so that the fuzzer reports them) instead of the normal fatal path.
void ZTFuzzInitOnce();

#ifdef ZARNITH_LIBFUZZER
#define ZT_FUZZ_TARGET(name, entry)                                           \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) \
  {                                                                           \
    return entry(inData, inSize);                                             \
  }
#else
#define ZT_FUZZ_TARGET(name, entry) static ZTFuzzRegistration sFuzzRegistration_##name(#name, entry);
#endif

// Reads fields off the front of the input; past the end everything reads as zero.
class ZTFuzzInput
{
public:
  ZTFuzzInput(const uint8_t* inData, size_t inSize) : mData(inData), mSize(inSize) {}

  bool AtEnd() const { return mPos >= mSize; }
  size_t Left() const { return mSize - mPos; }
  const uint8_t* Here() const { return mData + mPos; }

  template <class T>
  T Take()
  {
    T value{};
    const size_t n = Left() < sizeof(T) ? Left() : sizeof(T);
    std::memcpy(&value, mData + mPos, n);
    mPos += n;
    return value;
  }
  uint8_t Byte() { return Take<uint8_t>(); }
  void Skip(size_t inCount) { mPos += inCount < Left() ? inCount : Left(); }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};
