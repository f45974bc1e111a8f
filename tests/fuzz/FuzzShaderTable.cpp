// The shader table's own stream form: the version gate of the table, the stored shader records
// (three numbers, then the shader when the record holds one), and stored pairs whose record
// indices come from the input, bound to a material and released. A read either refuses the
// input (stream corrupt, record free, table invalid) or takes records that write out and read
// back as themselves; no stored index reaches outside its array.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "engine/render/ShaderTable.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/ShaderStreamTestSupport.h"

namespace fuzz_shader_table
{
template <class Record, class Serialize>
void ReadRecord(const std::vector<uint8>& inBytes, int32 inSameOrder, Serialize inSerialize)
{
  ZTShaderStream in(ZUStream::EM_Input, inBytes);
  in.SetSameByteOrder(inSameOrder);
  Record record;
  inSerialize(nullptr, &in, &record, nullptr);
  ZT_FUZZ_CHECK(record.mRefCount == 0);
  ZT_FUZZ_CHECK(!record.mShader || ZRIsKnownShaderVdaType(record.mVdaType));
  if (!in.IsCorrupt())
  {
    ZTShaderStream out(ZUStream::EM_Output);
    out.SetSameByteOrder(inSameOrder);
    inSerialize(nullptr, &out, &record, nullptr);
    ZTShaderStream again(ZUStream::EM_Input, out.mBytes, &out.Names());
    again.SetSameByteOrder(inSameOrder);
    Record reread;
    inSerialize(nullptr, &again, &reread, nullptr);
    ZT_FUZZ_CHECK(!again.IsCorrupt());
    ZT_FUZZ_CHECK(reread.mVdaType == record.mVdaType && reread.mLightType == record.mLightType &&
                  reread.mShadowType == record.mShadowType);
    ZT_FUZZ_CHECK((reread.mShader == nullptr) == (record.mShader == nullptr));
    if (record.mShader)
      ZT_FUZZ_CHECK(reread.mShader->mShaderByteCode == record.mShader->mShaderByteCode);
    delete reread.mShader;
  }
  delete record.mShader;
}

// A table of a few records and one set whose pair indices the input gives.
void BindStoredPairs(ZTFuzzInput& ioInput)
{
  ZTInitReflectionOnce();
  ZTEnsureClassType<ZODerivedMaterial>(u"ZODerivedMaterial", ZOObject::sClass);
  ZTEnsureClassType<ZOMaterial>(u"ZOMaterial", ZODerivedMaterial::sClass);
  ZOShaderTable table;
  ZOMaterial* material = new ZOMaterial();
  material->mClass = ZOMaterial::sClass;
  const int32 records = ioInput.Byte() % 4;
  for (int32 i = 0; i < records; ++i)
  {
    table.AddVertexShader(new ZUVertexShader, 0, 3, 0);
    table.AddPixelShader(new ZUPixelShader, 0, 3, 0, false);
    table.AddPixelShader(new ZUPixelShader, 0, 3, 0, true);
  }
  ZCStoredShaderSet set;
  const int32 pairs = ioInput.Byte() % 6;
  for (int32 i = 0; i < pairs; ++i)
  {
    const int32 vda = ioInput.Byte() % 12;
    const int32 light = ioInput.Byte() % 9;
    const int32 shadow = ioInput.Byte() % 4;
    if (vda < kVdaTypeCount && light < kLightTypeCount && shadow < kShadowTypeCount)
      set.StoreShaderPair(&table, vda, light, shadow, ZCShaderPair());
    if (ZCStoredShaderPair* stored = set.FindPair(vda, light, shadow))
    {
      stored->mVertexShaderTableIndex = ioInput.Take<int32>();
      stored->mPixelShaderTableIndex = ioInput.Take<int32>();
      stored->mSelectedPixelShaderTableIndex = ioInput.Take<int32>();
      stored->mIsValid = ioInput.Byte() & 1;
    }
  }
  set.BindToMaterial(&table, material);
  set.ReleaseShaders(&table);
  set.ReleaseShaders(&table);
  for (const ZCStoredVertexShader& record : table.mVertexShaderTable)
    ZT_FUZZ_CHECK(record.mRefCount >= -1);
  delete material;
}
}  // namespace fuzz_shader_table

static int FuzzShaderTable(const uint8_t* inData, size_t inSize)
{
  using namespace fuzz_shader_table;
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t form = input.Byte() % 4;
  const int32 sameOrder = (input.Byte() & 1) ? 0 : 1;
  const std::vector<uint8> bytes(input.Here(), input.Here() + input.Left());
  if (form == 0)
    ReadRecord<ZCStoredVertexShader>(bytes, sameOrder, &ZFSerializeStoredVertexShader);
  else if (form == 1)
    ReadRecord<ZCStoredPixelShader>(bytes, sameOrder, &ZFSerializeStoredPixelShader);
  else if (form == 2)
  {
    // The version gate: anything but 16 leaves an invalid table with free fixed records.
    ZTShaderStream in(ZUStream::EM_Input, bytes);
    in.SetSameByteOrder(sameOrder);
    int32 version = 0;
    if (in.CheckRead(4, u"version"))
      in.SerializeInt(version);
    if (version != kShaderTableVersion)
    {
      ZTShaderStream again(ZUStream::EM_Input, bytes);
      again.SetSameByteOrder(sameOrder);
      ZOShaderTable table;
      table.mIsValid = 1;
      table.Serialize(&again);
      ZT_FUZZ_CHECK(table.mIsValid == 0 && table.mUnlitColorVertexShader.mVdaType == -1 &&
                    table.mDepthOfFieldPixelShader.mVdaType == -1);
    }
  }
  else
    BindStoredPairs(input);
  return 0;
}

ZT_FUZZ_TARGET(shadertable, FuzzShaderTable)
