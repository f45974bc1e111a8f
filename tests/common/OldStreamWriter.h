// Streams of the older versions, written by hand for the tests and the stream fuzz seeds: the
// writer shares no code with the engine's, which only writes the current version.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

#define ZTVERSIONED_MEMBERS(X)                             \
  X(Member, int32, mCount, ZREFL_PRIM(Int), 0x0)              \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)         \
  X(Member, ZCVector3, mPlace, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, int32[3], mSlots, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZCEulerRot, mTurn, ZREFL_RECORD(ZCEulerRot), 0x0) \
  X(Member, int32, mAfter, ZREFL_PRIM(Int), 0x0)

class ZTVersioned : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTVERSIONED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTVersioned)
};

// Registers ZTVersioned once per binding of the object tables.
void ZTRegisterVersionedOnce();

// Writes the layout of one older version by hand: it shares no code with the engine's writer.
class ZTOldStreamWriter
{
public:
  explicit ZTOldStreamWriter(int32 inVersion) : mVersion(inVersion) {}

  void U8(uint8 inValue) { mBytes.push_back(inValue); }
  void I32(int32 inValue)
  {
    for (int i = 0; i < 4; ++i)
      U8(uint8(uint32(inValue) >> (8 * i)));
  }
  void F32(float inValue)
  {
    int32 bits = 0;
    std::memcpy(&bits, &inValue, 4);
    I32(bits);
  }
  void Patch(size_t inAt, int32 inValue)
  {
    for (int i = 0; i < 4; ++i)
      mBytes[inAt + i] = uint8(uint32(inValue) >> (8 * i));
  }
  int32 Name(const std::u16string& inName)
  {
    for (size_t i = 0; i < mNames.size(); ++i)
      if (mNames[i] == inName)
        return int32(i);
    mNames.push_back(inName);
    return int32(mNames.size() - 1);
  }
  // Units with the terminator, the count including it.
  void Text(const std::u16string& inText)
  {
    I32(inText.empty() ? 0 : int32(inText.size() + 1));
    for (char16_t unit : inText)
    {
      U8(uint8(unit));
      U8(uint8(unit >> 8));
    }
    if (!inText.empty())
    {
      U8(0);
      U8(0);
    }
  }
  void ID(const std::u16string& inName, int32 inNumber)
  {
    I32(Name(inName));
    I32(inNumber);
  }
  // A member: header, size (patched at the end), count (always stored before version 10).
  size_t Begin(const std::u16string& inName, int32 inCount)
  {
    I32(Name(inName));
    const size_t at = mBytes.size();
    I32(0);
    I32(inCount);
    return at;
  }
  void End(size_t inAt) { Patch(inAt, int32(mBytes.size() - inAt)); }

  void Floats(const std::u16string* inNames, const float* inValues)
  {
    if (mVersion >= 8)
    {
      for (int i = 0; i < 3; ++i)
        F32(inValues[i]);
      return;
    }
    I32(3);
    for (int i = 0; i < 3; ++i)
    {
      const size_t at = Begin(inNames[i], 1);
      F32(inValues[i]);
      End(at);
    }
  }
  void Ints(const std::u16string* inNames, const int32* inValues)
  {
    if (mVersion >= 8)
    {
      for (int i = 0; i < 3; ++i)
        I32(inValues[i]);
      return;
    }
    I32(3);
    for (int i = 0; i < 3; ++i)
    {
      const size_t at = Begin(inNames[i], 1);
      I32(inValues[i]);
      End(at);
    }
  }

  // One ZTVersioned object "Old_1" whose fixed array is stored with five elements.
  ZTBytes Build()
  {
    U8('Z'), U8('R'), U8('T'), U8('H');
    I32(-1);
    I32(mVersion);

    const size_t dataPos = mBytes.size();
    I32(6);
    size_t at = Begin(u"mCount", 1);
    I32(7);
    End(at);
    at = Begin(u"mName", 1);
    Text(u"old");
    End(at);
    at = Begin(u"mPlace", 1);
    const std::u16string axes[] = {u"mX", u"mY", u"mZ"};
    const float place[] = {1.5f, -2.0f, 3.25f};
    Floats(axes, place);
    End(at);
    at = Begin(u"mSlots", 5);
    for (int32 slot : {10, 20, 30, 40, 50})
      I32(slot);
    End(at);
    at = Begin(u"mTurn", 1);
    const std::u16string angles[] = {u"mPitch", u"mYaw", u"mRoll"};
    const int32 turn[] = {100, -200, 300};
    Ints(angles, turn);
    End(at);
    at = Begin(u"mAfter", 1);
    I32(99);
    End(at);

    const size_t infoPos = mBytes.size();
    Patch(4, int32(infoPos));
    if (mVersion >= 9)
      I32(1234);
    const size_t stringTablePosAt = mBytes.size();
    I32(0);
    I32(1);
    ID(u"Old", 1);
    if (mVersion < 4)
      ID(u"ZTVersioned", 0);
    else
      I32(-1);
    if (mVersion >= 6)
      I32(0);
    if (mVersion >= 7)
      I32(0);
    if (mVersion >= 3)
      I32(0);
    I32(int32(dataPos));
    I32(1);
    Text(u"ZTVersioned");
    if (mVersion < 4)
      ID(u"ZTVersioned", 0);

    Patch(stringTablePosAt, int32(mBytes.size()));
    I32(int32(mNames.size()));
    for (const std::u16string& name : mNames)
      Text(name);
    return mBytes;
  }

  int32 mVersion;
  ZTBytes mBytes;
  std::vector<std::u16string> mNames;
};
