// A memory stream with identifier tables of its own, for the shader stream form: what one
// stream writes, another reads with the writer's names.
#pragma once

#include <cstring>
#include <vector>

#include "foundation/io/StreamFormat.h"
#include "foundation/io/ZarnithStream.h"

class ZTShaderStream : public ZUMemoryStream
{
public:
  explicit ZTShaderStream(int32 inMode, std::vector<uint8> inBytes = {}, const ZUArray<ZUString>* inNames = nullptr)
      : ZUMemoryStream(inMode), mBytes(std::move(inBytes))
  {
    mSize = uint32(mBytes.size());
    mStreamInfo = new ZUStreamInfo(this, nullptr);
    if (inNames)
      mStreamInfo->mIDStrings = *inNames;
  }
  ~ZTShaderStream() override
  {
    delete mStreamInfo;
    mStreamInfo = nullptr;
  }

  void SerializeBytes(void* ioData, uint32 inLength) override
  {
    if (IsOutput())
    {
      if (mHeadPos + inLength > mBytes.size())
        mBytes.resize(mHeadPos + inLength);
      std::memcpy(mBytes.data() + mHeadPos, ioData, inLength);
      mHeadPos += inLength;
      mSize = mSize > mHeadPos ? mSize : mHeadPos;
      return;
    }
    // Readers check before they read; anything past the end reads as zero.
    const uint32 available = mHeadPos < mBytes.size() ? uint32(mBytes.size()) - mHeadPos : 0;
    const uint32 taken = inLength < available ? inLength : available;
    std::memcpy(ioData, mBytes.data() + mHeadPos, taken);
    std::memset(static_cast<uint8*>(ioData) + taken, 0, inLength - taken);
    mHeadPos += inLength;
  }

  const ZUArray<ZUString>& Names() const { return mStreamInfo->mIDStrings; }

  std::vector<uint8> mBytes;
};
