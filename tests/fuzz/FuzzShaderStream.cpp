// The three shader stream forms (a vertex shader, a pixel shader, a terrain vertex shader with its
// named constants) read from any bytes, as the shader table's container hands them over. A read
// either marks the stream corrupt or takes a shader that writes out and reads back as itself;
// nothing is allocated beyond what the input holds.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "engine/render/Shaders.h"
#include "tests/common/ShaderStreamTestSupport.h"

namespace
{
// The identifier table the streams read names through.
const ZUArray<ZUString>& FuzzShaderNames()
{
  static ZUArray<ZUString> sNames;
  if (sNames.IsEmpty())
    for (const ZChar* name : {u"gWorldViewProj", u"gTint", u"gBiasAndBlendFactors", u"gScaleAndLoD", u"gHeightmapSize"})
      sNames.Append(ZUString(name));
  return sNames;
}

template <int32 Kind>
bool SameShader(const ZUShader<Kind>& inA, const ZUShader<Kind>& inB)
{
  if (!(inA.mShaderByteCode == inB.mShaderByteCode) || inA.mConstants.GetLength() != inB.mConstants.GetLength())
    return false;
  for (int32 i = 0; i < inA.mConstants.GetLength(); ++i)
    if (inA.mConstants[i].mName != inB.mConstants[i].mName ||
        inA.mConstants[i].mRegisterIndex != inB.mConstants[i].mRegisterIndex ||
        inA.mConstants[i].mRegisterCount != inB.mConstants[i].mRegisterCount)
      return false;
  return true;
}

bool SameConstant(const ZUVertexShaderConstant& inA, const ZUVertexShaderConstant& inB)
{
  return inA.mName == inB.mName && inA.mRegisterIndex == inB.mRegisterIndex &&
         inA.mRegisterCount == inB.mRegisterCount;
}

// Reads one shader, then checks what it took against a write and a second read.
template <class Shader, class Compare>
void ReadAndRoundTrip(const std::vector<uint8>& inBytes, int32 inSameOrder, Compare inSame)
{
  ZTShaderStream in(ZUStream::EM_Input, inBytes, &FuzzShaderNames());
  in.SetSameByteOrder(inSameOrder);
  Shader read;
  read.Serialize(&in);
  ZT_FUZZ_CHECK(in.GetHeadPos() <= inBytes.size() || in.IsCorrupt());
  ZT_FUZZ_CHECK(read.mShaderByteCode.GetLength() <= int32(inBytes.size()));
  ZT_FUZZ_CHECK(read.mConstants.GetCapacity() <= int32(inBytes.size() / 14) + 1);
  if (in.IsCorrupt())
    return;

  ZTShaderStream out(ZUStream::EM_Output);
  out.SetSameByteOrder(inSameOrder);
  read.Serialize(&out);
  ZTShaderStream again(ZUStream::EM_Input, out.mBytes, &out.Names());
  again.SetSameByteOrder(inSameOrder);
  Shader reread;
  reread.Serialize(&again);
  ZT_FUZZ_CHECK(!again.IsCorrupt() && again.GetHeadPos() == out.mBytes.size());
  ZT_FUZZ_CHECK(inSame(read, reread));
}
}  // namespace

static int FuzzShaderStream(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t form = input.Byte() % 3;
  const int32 sameOrder = (input.Byte() & 1) ? 0 : 1;
  const std::vector<uint8> bytes(input.Here(), input.Here() + input.Left());
  if (form == 0)
    ReadAndRoundTrip<ZUVertexShader>(bytes, sameOrder, [](const ZUVertexShader& a, const ZUVertexShader& b)
                                     { return SameShader(a, b); });
  else if (form == 1)
    ReadAndRoundTrip<ZUPixelShader>(bytes, sameOrder, [](const ZUPixelShader& a, const ZUPixelShader& b)
                                    { return SameShader(a, b); });
  else
    ReadAndRoundTrip<ZUTerrainMeshVertexShader>(
        bytes, sameOrder,
        [](const ZUTerrainMeshVertexShader& a, const ZUTerrainMeshVertexShader& b)
        {
          return SameShader<ESK_Vertex>(a, b) && SameConstant(a.mBiasAndBlendFactors, b.mBiasAndBlendFactors) &&
                 SameConstant(a.mScaleAndLoD, b.mScaleAndLoD) && SameConstant(a.mHeightmapSize, b.mHeightmapSize);
        });
  return 0;
}

ZT_FUZZ_TARGET(shaderstream, FuzzShaderStream)
