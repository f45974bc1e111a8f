// Writing and checked reading of the stand-in's shader byte code (layout in the header).
#include "d3d/standin/ShaderByteCode.h"

#include <cstring>

namespace
{
// Shifting fixes the byte order whatever the host's own is: the magic 0x4342535A goes out as 5A 53
// 42 43, which reads "ZSBC".
void PutU32(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  for (int i = 0; i < 4; ++i)
    ioOut.push_back((uint8_t)(inValue >> (8 * i)));
}

void PutBytes(std::vector<uint8_t>& ioOut, const std::string& inText)
{
  PutU32(ioOut, (uint32_t)inText.size());
  ioOut.insert(ioOut.end(), inText.begin(), inText.end());
}

// Bounded reader: every read checks the bytes left.
struct Reader
{
  // Both fields move together, so mLeft is the count of readable bytes at mData. A failed read may
  // already have consumed a length, so the caller gives up at the first false.
  const uint8_t* mData;
  size_t mLeft;

  bool U32(uint32_t& outValue)
  {
    if (mLeft < 4)
      return false;
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would run into the sign bit at 24.
    outValue = (uint32_t)mData[0] | ((uint32_t)mData[1] << 8) | ((uint32_t)mData[2] << 16) |
               ((uint32_t)mData[3] << 24);
    mData += 4;
    mLeft -= 4;
    return true;
  }

  bool Text(uint32_t inMax, std::string& outText)
  {
    uint32_t length = 0;
    // U32 has already taken its four bytes, so mLeft counts only what follows the length. With 10
    // bytes left, a length of 11 fails here, before anything is allocated or copied.
    if (!U32(length) || length > inMax || length > mLeft)
      return false;
    outText.assign((const char*)mData, length);
    mData += length;
    mLeft -= length;
    // A zero inside the text would make it end early for code that takes it as a C string.
    return outText.find('\0') == std::string::npos;
  }
};
}  // namespace

// Checks no limits itself: 17 attributes are written as they are, and D3DReadShaderByteCode then
// refuses the blob. The order of fields must match the reader's, since nothing in the bytes names
// them.
std::vector<uint8_t> D3DWriteShaderByteCode(const D3DShaderByteCode& inCode)
{
  std::vector<uint8_t> out;
  out.reserve(64 + inCode.mGLSL.size());
  PutU32(out, kShaderByteCodeMagic);
  PutU32(out, kShaderByteCodeVersion);
  PutU32(out, inCode.mStage);
  PutU32(out, inCode.mFloatRegisterCount);
  PutBytes(out, inCode.mGLSL);
  PutU32(out, (uint32_t)inCode.mAttributes.size());
  for (const D3DShaderAttribute& attribute : inCode.mAttributes)
  {
    PutU32(out, attribute.mUsage);
    PutU32(out, attribute.mUsageIndex);
    PutU32(out, attribute.mLocation);
  }
  PutU32(out, (uint32_t)inCode.mSamplers.size());
  for (const D3DShaderSampler& sampler : inCode.mSamplers)
  {
    PutU32(out, sampler.mRegister);
    PutU32(out, sampler.mKind);
    PutBytes(out, sampler.mName);
  }
  return out;
}

bool D3DReadShaderByteCode(const void* inBytes, size_t inSize, D3DShaderByteCode& outCode)
{
  if (!inBytes)
    return false;
  Reader reader{(const uint8_t*)inBytes, inSize};
  // Filled in place of outCode, so that a failure halfway through leaves the caller's object as it
  // was.
  D3DShaderByteCode code;
  uint32_t magic = 0, version = 0, count = 0;
  if (!reader.U32(magic) || magic != kShaderByteCodeMagic || !reader.U32(version) ||
      version != kShaderByteCodeVersion)
    return false;
  if (!reader.U32(code.mStage) || code.mStage > ED3DSS_Pixel)
    return false;
  if (!reader.U32(code.mFloatRegisterCount) || code.mFloatRegisterCount > kShaderByteCodeMaxRegisters)
    return false;
  // The text has no limit of its own; the bytes left bound it.
  if (!reader.Text(UINT32_MAX, code.mGLSL) || code.mGLSL.empty())
    return false;
  if (!reader.U32(count) || count > kShaderByteCodeMaxAttributes ||
      (code.mStage == ED3DSS_Pixel && count != 0))
    return false;
  for (uint32_t i = 0; i < count; ++i)
  {
    D3DShaderAttribute attribute;
    if (!reader.U32(attribute.mUsage) || !reader.U32(attribute.mUsageIndex) ||
        !reader.U32(attribute.mLocation))
      return false;
    // 13 is the highest D3DDECLUSAGE value, and locations run from 0 to 15.
    if (attribute.mUsage > 13 || attribute.mUsageIndex > 15 ||
        attribute.mLocation >= kShaderByteCodeMaxAttributes)
      return false;
    code.mAttributes.push_back(attribute);
  }
  if (!reader.U32(count) || count > kShaderByteCodeMaxSamplers)
    return false;
  for (uint32_t i = 0; i < count; ++i)
  {
    D3DShaderSampler sampler;
    if (!reader.U32(sampler.mRegister) || sampler.mRegister >= kShaderByteCodeMaxSamplers ||
        !reader.U32(sampler.mKind) || sampler.mKind > ED3DSK_Volume ||
        !reader.Text(kShaderByteCodeMaxName, sampler.mName) || sampler.mName.empty())
      return false;
    code.mSamplers.push_back(std::move(sampler));
  }
  if (reader.mLeft != 0)
    return false;
  outCode = std::move(code);
  return true;
}
