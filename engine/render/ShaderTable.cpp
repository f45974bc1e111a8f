/*
 * Keeps compiled material shaders in flat arrays and hands them out per material and permutation,
 * so each is compiled only when no usable stored copy exists. GetShaderPair drives the work: it
 * finds the material's set by path and checksum, then either binds the stored pairs or compiles,
 * stores and binds a new pair. Sets hold indexes into the arrays, not pointers, so a record must
 * keep its place while a valid pair names it. The arrays own the shaders, and each pair bound to a
 * material counts as one reference. Loading rejects data of another version or without byte code
 * by clearing mIsValid, and saving happens only after a store has marked the container.
 */
#include "engine/render/ShaderTable.h"

#include <set>
#include <string>

#include "d3d/D3D.h"
#include "d3d/D3DShaders.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/CRC.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_RECORD(ZCStoredShader, ZCSTOREDSHADER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredVertexShader, ZCSTOREDVERTEXSHADER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredPixelShader, ZCSTOREDPIXELSHADER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredShaderPair, ZCSTOREDSHADERPAIR_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredShaderLightSet, ZCSTOREDSHADERLIGHTSET_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredShaderShadowSet, ZCSTOREDSHADERSHADOWSET_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStoredShaderSet, ZCSTOREDSHADERSET_MEMBERS)
ZREFL_DEFINE_RECORD(ZCShaderHashBucket, ZCSHADERHASHBUCKET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaderTable, ZOSHADERTABLE_MEMBERS)

namespace
{
const ZChar* const kOutOfDate = u"Shaders are out of date- please run pc version with command buildshaders platform=ps3";

// The compiler is always here, so a missing or stale permutation is compiled; the log says so
// once per material.
void LogOutOfDate(const ZUString& inPath)
{
  // Lives for the whole run. The second member of insert's result is true only for a path not seen
  // before, which keeps a material with many missing permutations to a single line in the log.
  static std::set<std::u16string> sLogged;
  if (sLogged.insert(std::u16string(inPath.GetCString())).second)
    ZFPrintf(gTextWriter, u"%ls (%ls)", kOutOfDate, inPath.GetCString());
}

// A register in either stage is enough to keep a parameter: vertex 3 with pixel -1 gives false,
// and only -1 in both gives true. The stripping, the staleness test and the check before saving
// all rely on this one definition.
bool HasNoRegisters(const ZCMaterialParam& inParam)
{
  return inParam.mVertexRegisterIndex == -1 && inParam.mPixelRegisterIndex == -1;
}

void RemoveParamsWithoutRegisters(ZUArray<ZCMaterialParam>& ioParams)
{
  // Runs from the end because RemoveAt shifts later entries down. Going forward, removing entry 1
  // would move entry 2 into its place and the loop would step past it.
  for (int32 i = ioParams.GetLength() - 1; i >= 0; --i)
    if (HasNoRegisters(ioParams[i]))
      ioParams.RemoveAt(i);
}

// Freed records are reused in place rather than removed, because stored pairs refer to records by
// index and a shift would point them at other shaders. With records 0 and 2 in use and 1 free, the
// new shader gets index 1; with 0 to 2 all in use, it is appended as 3.
template <class Record>
int32 AddShader(ZUArray<Record>& ioArray, decltype(Record::mShader) inShader, int32 inVdaType, int32 inLightType,
                int32 inShadowType)
{
  int32 index = 0;
  for (; index < ioArray.GetLength(); ++index)
    if (!ioArray[index].mShader)
      break;
  if (index == ioArray.GetLength())
    ioArray.Append(Record());
  Record& record = ioArray[index];
  // No holder yet: the count rises when BindToMaterial gives the shader to a material, so storing
  // alone does not count as a reference.
  record.mRefCount = 0;
  record.mVdaType = inVdaType;
  record.mLightType = inLightType;
  record.mShadowType = inShadowType;
  record.mShader = inShader;
  return index;
}

// The indexes come from stored data, so one outside the array gives null instead of a read past
// its end.
template <class Record>
decltype(Record::mShader) AddRefAt(ZUArray<Record>& ioArray, int32 inIndex)
{
  return inIndex >= 0 && inIndex < ioArray.GetLength() ? ioArray[inIndex].AddRef() : nullptr;
}

// Counterpart of AddRefAt with the same range check. Dropping the last reference deletes the
// shader and frees the record, but the array keeps its length.
template <class Record>
void ReleaseAt(ZUArray<Record>& ioArray, int32 inIndex)
{
  if (inIndex >= 0 && inIndex < ioArray.GetLength())
    ioArray[inIndex].Release();
}

template <class Record>
void DeleteShaders(ZUArray<Record>& ioArray)
{
  for (Record& record : ioArray)
  {
    delete record.mShader;
    record.mShader = nullptr;
  }
}

// Free records are passed over, as they have no shader to check. One stored shader with zero bytes
// of code is enough to return true.
template <class Record>
bool AnyEmptyByteCode(const ZUArray<Record>& inArray)
{
  for (const Record& record : inArray)
    if (record.mShader && record.mShader->mShaderByteCode.GetLength() == 0)
      return true;
  return false;
}

// The device shader of one stored shader; false when a device refused its byte code.
template <int32 Kind>
bool CreateDeviceShader(ZUShader<Kind>* ioShader)
{
  ioShader->CreatePlatformData();
  ioShader->mPlatformData->CreateDeviceShader();
  auto* data = static_cast<ZUD3DShaderData<Kind>*>(ioShader->mPlatformData);
  // With no device there is nothing to refuse the byte code, so that case counts as success.
  return !gD3DDevice || data->mDeviceShader != nullptr;
}

// Reads or writes one record as three integers, followed by the shader's own data only when the
// first integer is not negative. Both directions must keep this order. The reference count is not
// written, since holders exist only within a run.
template <int32 Kind, class Record>
void SerializeStoredShader(ZUStream* inStream, void* inBase)
{
  Record& record = *static_cast<Record*>(inBase);
  if (inStream->IsOutput())
  {
    // A record without a shader must go out with a negative number, or the reader would expect
    // shader data after it. A leftover mVdaType of 4 with a null shader is written as -1.
    int32 vdaType = record.mShader ? record.mVdaType : (record.mVdaType < 0 ? record.mVdaType : -1);
    inStream->SerializeInt(vdaType);
    inStream->SerializeInt(record.mLightType);
    inStream->SerializeInt(record.mShadowType);
    if (record.mShader && vdaType >= 0)
      record.mShader->Serialize(inStream);
    return;
  }
  record.mShader = nullptr;
  record.mRefCount = 0;
  int32 numbers[3] = {-1, 0, 0};
  // The numbers go into the record only after all three have been read, so a stream that ends
  // early leaves no half-filled permutation behind.
  for (int32& number : numbers)
  {
    if (!inStream->CheckRead(4, u"stored shader"))
      return;
    inStream->SerializeInt(number);
  }
  record.mVdaType = numbers[0];
  record.mLightType = numbers[1];
  record.mShadowType = numbers[2];
  // A free record ends here, matching the writer, which puts no shader data after a negative
  // number.
  if (record.mVdaType < 0)
    return;
  // A vdaType the factories refuse would stop the program: the table is out of date instead.
  if (!ZRIsKnownShaderVdaType(record.mVdaType))
  {
    inStream->SetCorrupt(u"stored shader vdaType");
    record.mVdaType = -1;
    return;
  }
  // The shader object has to exist before its data can be read, and the factory picks it from the
  // three numbers just read. That is why they come first in the stream.
  ZUShader<Kind>* shader = nullptr;
  if constexpr (Kind == ESK_Vertex)
    shader = ZRCreateVertexShader(record.mVdaType, record.mLightType, record.mShadowType);
  else
    shader = ZRCreatePixelShader(record.mVdaType, record.mLightType, record.mShadowType);
  if (!shader)
  {
    inStream->SetCorrupt(u"stored shader");
    record.mVdaType = -1;
    return;
  }
  shader->Serialize(inStream);
  record.mShader = shader;
}
}  // namespace

// The accepted numbers have gaps at 2 and 8. The list must stay in step with the shader factories:
// the loader asks here before calling them, and a type missing from the list makes a stored table
// count as corrupt.
bool ZRIsKnownShaderVdaType(int32 inVdaType)
{
  switch (inVdaType)
  {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
      return true;
    default:
      return false;
  }
}

void ZFSerializeStoredVertexShader(ZORecord*, ZUStream* inStream, void* inBase, void*)
{
  SerializeStoredShader<ESK_Vertex, ZCStoredVertexShader>(inStream, inBase);
}

void ZFSerializeStoredPixelShader(ZORecord*, ZUStream* inStream, void* inBase, void*)
{
  SerializeStoredShader<ESK_Pixel, ZCStoredPixelShader>(inStream, inBase);
}

void ZRRegisterShaderTableSerializers()
{
  // A record type whose sRecord is still null is skipped without a message, so a call before the
  // types are bound installs nothing.
  if (ZCStoredVertexShader::sRecord)
    ZCStoredVertexShader::sRecord->mSerializeRecord = &ZFSerializeStoredVertexShader;
  if (ZCStoredPixelShader::sRecord)
    ZCStoredPixelShader::sRecord->mSerializeRecord = &ZFSerializeStoredPixelShader;
}

// ---- ZCStoredShaderSet ----

ZCStoredShaderPair* ZCStoredShaderSet::FindPair(int32 inVdaType, int32 inLightType, int32 inShadowType)
{
  // The arrays nest shadow, then light, then vda, the reverse of the argument order. Each level is
  // checked against its own length because StoreShaderPair grows only the branch it needs, so
  // sibling branches can differ in size.
  if (inShadowType < 0 || inShadowType >= mShaderShadowSets.GetLength())
    return nullptr;
  ZCStoredShaderShadowSet& shadowSet = mShaderShadowSets[inShadowType];
  if (inLightType < 0 || inLightType >= shadowSet.mShaderLightSets.GetLength())
    return nullptr;
  ZCStoredShaderLightSet& lightSet = shadowSet.mShaderLightSets[inLightType];
  if (inVdaType < 0 || inVdaType >= lightSet.mShaderPairs.GetLength())
    return nullptr;
  return &lightSet.mShaderPairs[inVdaType];
}

void ZCStoredShaderSet::StoreShaderPair(ZOShaderTable* inTable, int32 inVdaType, int32 inLightType,
                                        int32 inShadowType, const ZCShaderPair& inPair)
{
  // Each level grows just far enough to hold the index. Storing vda 4, light 1, shadow 2 in an
  // empty set makes three shadow sets, two light sets in the last of them and five pairs in the
  // last of those. The filler pairs start with mIsValid 0 and are ignored. The three indexes must
  // not be negative; GetShaderPair checks that first.
  while (mShaderShadowSets.GetLength() < inShadowType + 1)
    mShaderShadowSets.Append(ZCStoredShaderShadowSet());
  ZCStoredShaderShadowSet& shadowSet = mShaderShadowSets[inShadowType];
  while (shadowSet.mShaderLightSets.GetLength() < inLightType + 1)
    shadowSet.mShaderLightSets.Append(ZCStoredShaderLightSet());
  ZCStoredShaderLightSet& lightSet = shadowSet.mShaderLightSets[inLightType];
  while (lightSet.mShaderPairs.GetLength() < inVdaType + 1)
    lightSet.mShaderPairs.Append(ZCStoredShaderPair());
  ZCStoredShaderPair& stored = lightSet.mShaderPairs[inVdaType];
  // From here the table's arrays own the shaders in inPair, so the caller must not delete them
  // after this call.
  stored.mVertexShaderTableIndex =
      inTable->AddVertexShader(inPair.mVertexShader, inVdaType, inLightType, inShadowType);
  stored.mPixelShaderTableIndex =
      inTable->AddPixelShader(inPair.mPixelShaders[0], inVdaType, inLightType, inShadowType, false);
  stored.mSelectedPixelShaderTableIndex =
      inTable->AddPixelShader(inPair.mPixelShaders[1], inVdaType, inLightType, inShadowType, true);
  stored.mLinkedShaderBinary.Clear();
  stored.mLinkedShaderBinaryFormat = 0;
  // Optional: GetShaderPair clears the linked shader before storing, and the binary then stays
  // empty with format 0.
  if (inPair.mLinkedShaders[0])
    inPair.mLinkedShaders[0]->WriteLinkedBinary(stored.mLinkedShaderBinary, stored.mLinkedShaderBinaryFormat);
  stored.mIsValid = 1;
}

void ZCStoredShaderSet::BindToMaterial(ZOShaderTable* inTable, ZOMaterial* inMaterial)
{
  // Two limits apply at each level: the stored length, and the number of permutations a material
  // has, since loaded arrays can have any length.
  for (int32 shadow = 0; shadow < mShaderShadowSets.GetLength() && shadow < kShadowTypeCount; ++shadow)
  {
    ZCStoredShaderShadowSet& shadowSet = mShaderShadowSets[shadow];
    for (int32 light = 0; light < shadowSet.mShaderLightSets.GetLength() && light < kLightTypeCount; ++light)
    {
      ZCStoredShaderLightSet& lightSet = shadowSet.mShaderLightSets[light];
      for (int32 vda = 0; vda < lightSet.mShaderPairs.GetLength() && vda < kVdaTypeCount; ++vda)
      {
        const ZCStoredShaderPair& stored = lightSet.mShaderPairs[vda];
        // A pair the material already holds is skipped. Without this, every later bind would count
        // the same holder again, and the single release per pair would never bring the count to
        // zero.
        if (!stored.mIsValid || inMaterial->GetShaderPair(vda, light, shadow).mVertexShader)
          continue;
        // Direct3D keeps no linked binary, so there is no platform linked shader to make.
        ZUPlatformLinkedShader* linked = nullptr;
        ZUVertexShader* vertex = AddRefAt(inTable->mVertexShaderTable, stored.mVertexShaderTableIndex);
        ZUPixelShader* pixel = AddRefAt(inTable->mPixelShaderTable, stored.mPixelShaderTableIndex);
        ZUPixelShader* selected =
            AddRefAt(inTable->mSelectedPixelShaderTable, stored.mSelectedPixelShaderTableIndex);
        if (vertex || linked)
          inMaterial->SetShaderPair(vda, light, shadow, vertex, pixel, selected, linked);
      }
    }
  }
  // Destination first: here the set's parameters go into the material, while GetShaderPair uses
  // the opposite order after a compile to save them with the set.
  ZODerivedMaterial::MergeMaterialParams(inMaterial->mMaterialParams, mMaterialParams, false);
  inMaterial->PropagateParamsToChildren();
}

void ZCStoredShaderSet::ReleaseShaders(ZOShaderTable* inTable)
{
  for (ZCStoredShaderShadowSet& shadowSet : mShaderShadowSets)
    for (ZCStoredShaderLightSet& lightSet : shadowSet.mShaderLightSets)
      for (ZCStoredShaderPair& stored : lightSet.mShaderPairs)
      {
        // The flag guards against a second release of the same indexes, which by then may belong
        // to another permutation's shader. It is cleared below once the three references are given
        // back.
        if (!stored.mIsValid)
          continue;
        ReleaseAt(inTable->mVertexShaderTable, stored.mVertexShaderTableIndex);
        ReleaseAt(inTable->mPixelShaderTable, stored.mPixelShaderTableIndex);
        ReleaseAt(inTable->mSelectedPixelShaderTable, stored.mSelectedPixelShaderTableIndex);
        stored.mIsValid = 0;
      }
}

bool ZCStoredShaderSet::HasParamWithoutRegisters() const
{
  for (const ZCMaterialParam& param : mMaterialParams)
    if (HasNoRegisters(param))
      return true;
  return false;
}

// ---- ZOShaderTable ----

ZOShaderTable::~ZOShaderTable()
{
  // Reference counts play no part here: everything still stored is deleted, so materials must not
  // use their bound pairs once the table is gone. The fixed shaders sit outside the arrays and are
  // deleted one by one below.
  DeleteShaders(mVertexShaderTable);
  DeleteShaders(mPixelShaderTable);
  DeleteShaders(mSelectedPixelShaderTable);
  ZCStoredVertexShader* vertexShaders[] = {&mUnlitColorVertexShader, &mUITextureVertexShader,
                                           &mVectorGraphicsVertexShader, &mUITextureGloballyMaskedVertexShader};
  for (ZCStoredVertexShader* record : vertexShaders)
  {
    delete record->mShader;
    record->mShader = nullptr;
  }
  ZCStoredPixelShader* pixelShaders[] = {
      &mUITexturePixelShader,      &mUnlitColorPixelShader,       &mReliefMapGenerationPixelShader,
      &mVectorGraphicsPixelShader, &mDistortionPixelShader,       &mUITextureGloballyMaskedPixelShader,
      &mMotionBlurPixelShader,     &mBrightPassFilterPixelShader, &mBloomPixelShader,
      &mMergeVelocityPixelShader,  &mFinalPassPixelShader,        &mDepthOfFieldPixelShader};
  for (ZCStoredPixelShader* record : pixelShaders)
  {
    delete record->mShader;
    record->mShader = nullptr;
  }
}

void ZOShaderTable::Serialize(ZUStream* inStream)
{
  // The version precedes everything else so that it can be judged before any member is read. A
  // change to what is stored needs a new kShaderTableVersion, or older data would be read with the
  // wrong layout. A stream too short to hold it counts as version 0, which never matches 16.
  int32 version = kShaderTableVersion;
  if (inStream->IsInput() && !inStream->CheckRead(4, u"shader table version"))
    version = 0;
  else
    inStream->SerializeInt(version);
  if (inStream->IsOutput())
  {
    ZOObject::Serialize(inStream);
    return;
  }
  // On a mismatch the rest of the stream is left unread, and the fixed records are marked free so
  // that none appears to hold a shader.
  if (version != kShaderTableVersion)
  {
    mIsValid = 0;
    ZCStoredShader* fixed[] = {&mUnlitColorVertexShader,     &mUITextureVertexShader,
                               &mVectorGraphicsVertexShader, &mUITextureGloballyMaskedVertexShader,
                               &mUITexturePixelShader,       &mUnlitColorPixelShader,
                               &mReliefMapGenerationPixelShader, &mVectorGraphicsPixelShader,
                               &mDistortionPixelShader,      &mUITextureGloballyMaskedPixelShader,
                               &mMotionBlurPixelShader,      &mBrightPassFilterPixelShader,
                               &mBloomPixelShader,           &mMergeVelocityPixelShader,
                               &mFinalPassPixelShader,       &mDepthOfFieldPixelShader};
    for (ZCStoredShader* record : fixed)
      record->mVdaType = -1;
    return;
  }
  ZOObject::Serialize(inStream);
  mVersionNumber = kShaderTableVersion;
  // A record the factories refused, or a stored shader without byte code, makes the whole table
  // out of date: start-up replaces it.
  const bool sound = !inStream->IsCorrupt() && !AnyEmptyByteCode(mVertexShaderTable) &&
                     !AnyEmptyByteCode(mPixelShaderTable) && !AnyEmptyByteCode(mSelectedPixelShaderTable);
  mIsValid = sound ? 1 : 0;
}

void ZOShaderTable::PreSave()
{
  // A parameter saved without a register would make HasParamWithoutRegisters reject its set in the
  // next run, and the stored shaders would go unused.
  for (ZCShaderHashBucket& bucket : mShaderSetBuckets)
    for (ZCStoredShaderSet& set : bucket.mHashSets)
      for (ZCMaterialParam& matParam : set.mMaterialParams)
        if (HasNoRegisters(matParam))
          ZFAssertFailed("matParam.mVertexRegisterIndex != -1 || matParam.mPixelRegisterIndex != -1", "ShaderTable",
                         __LINE__);
}

int32 ZOShaderTable::GetBucketIndex(const ZUString& inFullPath)
{
  // A null path hashes as an empty string. The mask works as a remainder only while
  // kShaderSetBucketCount is a power of two. For a CRC of 0x12345678 the shifts give 0x48 and
  // 0x48D159; their XOR masked with 0x3FF is 0x111, bucket 273.
  const uint32 crc = ZFGetWideStringCRC(inFullPath.GetCString() ? inFullPath.GetCString() : u"", 0);
  return static_cast<int32>(((crc >> 22) ^ (crc >> 6)) & (kShaderSetBucketCount - 1));
}

ZCStoredShaderSet* ZOShaderTable::FindOrAddShaderSet(ZOMaterial* inMaterial)
{
  const ZUString path = ZOObject::GetFullPath(inMaterial);
  ZCShaderHashBucket& bucket = mShaderSetBuckets[GetBucketIndex(path)];
  const ZChar* pathText = path.GetCString() ? path.GetCString() : u"";
  for (int32 i = 0; i < bucket.mHashSets.GetLength(); ++i)
  {
    ZCStoredShaderSet& set = bucket.mHashSets[i];
    const ZChar* setPath = set.mMaterialFQID.GetCString() ? set.mMaterialFQID.GetCString() : u"";
    // Different paths can share a bucket, so the full text decides, not the hash.
    if (std::u16string(setPath) != std::u16string(pathText))
      continue;
    if (set.mMaterialCRC == static_cast<int32>(inMaterial->mCRC))
      return &set;
    // Stale: its shaders are freed and a new set takes its place.
    LogOutOfDate(path);
    // The shaders must be released before the set is removed, because the set holds the only
    // indexes by which the table can find them again.
    set.ReleaseShaders(this);
    bucket.mHashSets.RemoveAt(i);
    break;
  }
  ZCStoredShaderSet added;
  added.mMaterialFQID = path;
  added.mMaterialCRC = static_cast<int32>(inMaterial->mCRC);
  bucket.mHashSets.Append(added);
  // Points into the bucket's array, so it is good only until a set is added to or removed from
  // that bucket.
  return &bucket.mHashSets[bucket.mHashSets.GetLength() - 1];
}

ZCShaderPair* ZOShaderTable::GetShaderPair(ZOMaterial* inMaterial, int32 inVdaType, int32 inLightType,
                                           int32 inShadowType)
{
  // One shared empty pair for every caller that gets nothing. It is reset before each return
  // because callers receive a writable pointer and could have changed it.
  static ZCShaderPair sNoPair;
  if (!inMaterial || inVdaType < 0 || inVdaType >= kVdaTypeCount || inLightType < 0 ||
      inLightType >= kLightTypeCount || inShadowType < 0 || inShadowType >= kShadowTypeCount)
  {
    sNoPair = ZCShaderPair();
    return &sNoPair;
  }
  ZCStoredShaderSet* set = FindOrAddShaderSet(inMaterial);
  ZCStoredShaderPair* stored = set->FindPair(inVdaType, inLightType, inShadowType);
  // A stored pair is used only if its whole set has registers for its parameters; one parameter
  // without them sends even a valid pair to the compiler.
  if (stored && stored->mIsValid && !set->HasParamWithoutRegisters())
  {
    RemoveParamsWithoutRegisters(inMaterial->mMaterialParams);
    set->BindToMaterial(this, inMaterial);
    return &inMaterial->GetShaderPair(inVdaType, inLightType, inShadowType);
  }

  LogOutOfDate(inMaterial->GetFullPath());
  ZOMaterial* defaultMaterial = ZFGetDefaultMaterial();
  // Never compile while another thread loads a sector: the default material draws meanwhile.
  if (ZFIsLoadingOnAnotherThread())
  {
    // Nothing is stored on this path, so the next request for the permutation tries again.
    if (defaultMaterial)
      return &defaultMaterial->GetShaderPair(inVdaType, inLightType, inShadowType);
    sNoPair = ZCShaderPair();
    return &sNoPair;
  }
  // With nothing stored yet, the parameter list is rebuilt from scratch. Otherwise, entries that
  // earlier permutations gave a register are kept and the rest are dropped.
  if (set->mShaderShadowSets.IsEmpty())
    inMaterial->mMaterialParams.Clear();
  else
    RemoveParamsWithoutRegisters(inMaterial->mMaterialParams);

  ZCShaderPair compiled;
  const bool ok = inMaterial->CompileShaders(inVdaType, inLightType, inShadowType, compiled);
  // Direct3D keeps no linked binary: the pair's linked shader is not stored.
  delete compiled.mLinkedShaders[0];
  compiled.mLinkedShaders[0] = nullptr;
  // A failed compile may still have produced some of the shaders. They have not reached the table,
  // so they are deleted here; delete ignores the null ones.
  if (!ok)
  {
    delete compiled.mVertexShader;
    delete compiled.mPixelShaders[0];
    delete compiled.mPixelShaders[1];
    // The default material has nothing to fall back on, so its own failure is fatal. This also
    // bounds the recursion below to one level, as the nested call passes the default material
    // itself.
    if (!defaultMaterial || defaultMaterial == inMaterial)
    {
      ZFFatalError(u"Shader Compilation Error: %ls", inMaterial->GetFullPath().GetCString());
      sNoPair = ZCShaderPair();
      return &sNoPair;
    }
    // The pair stays empty; the default material draws in its place.
    ZCShaderPair& fallback = defaultMaterial->GetShaderPair(inVdaType, inLightType, inShadowType);
    return fallback.mVertexShader ? &fallback : GetShaderPair(defaultMaterial, inVdaType, inLightType, inShadowType);
  }
  // Looked up again instead of reusing the earlier pointer, which is good only while its bucket's
  // array is unchanged.
  set = FindOrAddShaderSet(inMaterial);
  set->StoreShaderPair(this, inVdaType, inLightType, inShadowType, compiled);
  ZODerivedMaterial::MergeMaterialParams(set->mMaterialParams, inMaterial->mMaterialParams, false);
  // ZFSaveShaderTable writes the container only when it is marked, so without this the new shaders
  // would be lost at shutdown and compiled again.
  MarkContainerNeedsSave();
  // Fills the material's pair returned below, along with any other stored permutation the material
  // lacks.
  set->BindToMaterial(this, inMaterial);
  return &inMaterial->GetShaderPair(inVdaType, inLightType, inShadowType);
}

void ZOShaderTable::ReleaseMaterialShaders(ZOMaterial* inMaterial)
{
  // A material without a set gets an empty one from the lookup, which has nothing to release. An
  // existing set stays in its bucket with its pairs invalid, so the next request for them
  // compiles.
  FindOrAddShaderSet(inMaterial)->ReleaseShaders(this);
}

int32 ZOShaderTable::AddVertexShader(ZUVertexShader* inShader, int32 inVdaType, int32 inLightType,
                                     int32 inShadowType)
{
  return AddShader(mVertexShaderTable, inShader, inVdaType, inLightType, inShadowType);
}

int32 ZOShaderTable::AddPixelShader(ZUPixelShader* inShader, int32 inVdaType, int32 inLightType,
                                    int32 inShadowType, bool inIsSelected)
{
  return AddShader(inIsSelected ? mSelectedPixelShaderTable : mPixelShaderTable, inShader, inVdaType, inLightType,
                   inShadowType);
}

bool ZOShaderTable::CreateDeviceShaders()
{
  bool ok = true;
  for (ZCStoredVertexShader& vertexShader : mVertexShaderTable)
  {
    if (!vertexShader.mShader)
      continue;
    if (!(vertexShader.mShader->mShaderByteCode.GetLength() > 0))
      ZFAssertFailed("vertexShader.mShader->mShaderByteCode.GetLength() > 0", "ShaderTable", __LINE__);
    // The call stands before ok so that && cannot skip it: after one failure the remaining shaders
    // are still created, and the result stays false.
    ok = CreateDeviceShader(vertexShader.mShader) && ok;
  }
  for (ZUArray<ZCStoredPixelShader>* array : {&mPixelShaderTable, &mSelectedPixelShaderTable})
    for (ZCStoredPixelShader& pixelShader : *array)
    {
      if (!pixelShader.mShader)
        continue;
      if (!(pixelShader.mShader->mShaderByteCode.GetLength() > 0))
        ZFAssertFailed("pixelShader.mShader->mShaderByteCode.GetLength() > 0", "ShaderTable", __LINE__);
      ok = CreateDeviceShader(pixelShader.mShader) && ok;
    }
  if (!ok)
    mIsValid = 0;
  return ok;
}

int32 ZOShaderTable::GetShaderCount() const
{
  // Counts shaders rather than array lengths, because free records stay in the arrays. The fixed
  // shaders are not included.
  int32 count = 0;
  for (const ZCStoredVertexShader& record : mVertexShaderTable)
    count += record.mShader ? 1 : 0;
  for (const ZCStoredPixelShader& record : mPixelShaderTable)
    count += record.mShader ? 1 : 0;
  for (const ZCStoredPixelShader& record : mSelectedPixelShaderTable)
    count += record.mShader ? 1 : 0;
  return count;
}

void ZFSaveShaderTable(ZOShaderTable* inTable)
{
  if (!inTable)
    return;
  ZOContainer* container = inTable->GetAbsoluteContainer();
  // Byte code of length zero would make the whole table invalid when it is next loaded, so it is
  // reported before the save.
  for (ZUArray<ZCStoredPixelShader>* array : {&inTable->mPixelShaderTable, &inTable->mSelectedPixelShaderTable})
    for (ZCStoredPixelShader& pixelShader : *array)
      if (pixelShader.mShader && !(pixelShader.mShader->mShaderByteCode.GetLength() > 0))
        ZFAssertFailed("pixelShader.mShader->mShaderByteCode.GetLength() > 0", "ShaderTable", __LINE__);
  if (container && container->mNeedsSave)
    container->Save(0);
}
