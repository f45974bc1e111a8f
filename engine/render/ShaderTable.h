// The shader table: the compiled shaders of every material permutation, kept in a container of
// their own ("PCD3DShaderTable") so a run finds them instead of compiling. A material's set is
// found by its full path in one of 1024 buckets and is stale when its checksum differs.
#pragma once

#include "engine/render/Materials.h"
#include "engine/render/Shaders.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

constexpr int32 kShaderTableVersion = 16;
constexpr int32 kShaderSetBucketCount = 1024;

// One stored shader; a negative mVdaType marks a free record.
#define ZCSTOREDSHADER_MEMBERS(X)                    \
  X(Member, int32, mRefCount, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mVdaType, ZREFL_PRIM(Int), 0x0)   \
  X(Member, int32, mLightType, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mShadowType, ZREFL_PRIM(Int), 0x0)

struct ZCStoredShader
{
  ZREFL_DECLARE_MEMBERS(ZCSTOREDSHADER_MEMBERS)
  ZCStoredShader() : mRefCount(0), mVdaType(-1), mLightType(0), mShadowType(0) {}
  ZREFL_REFLECTED_RECORD(ZCStoredShader)
};

// The record owns its shader; materials that hold it count in mRefCount.
template <int32 Kind>
struct ZCStoredShaderOf : public ZCStoredShader
{
  ZUShader<Kind>* mShader = nullptr;

  // One more holder; the shader.
  ZUShader<Kind>* AddRef()
  {
    ++mRefCount;
    return mShader;
  }
  // One holder less; at 0 or below the shader is deleted and the record becomes free.
  void Release()
  {
    if (--mRefCount <= 0)
    {
      delete mShader;
      mShader = nullptr;
      mVdaType = -1;
    }
  }
};

#define ZCSTOREDVERTEXSHADER_MEMBERS(X) X(Member, ZUVertexShader*, mShader, ZREFL_PRIM(PtrMirror), 0x3)
struct ZCStoredVertexShader : public ZCStoredShaderOf<ESK_Vertex>
{
  ZREFL_REFLECTED_RECORD(ZCStoredVertexShader)
};
#define ZCSTOREDPIXELSHADER_MEMBERS(X) X(Member, ZUPixelShader*, mShader, ZREFL_PRIM(PtrMirror), 0x3)
struct ZCStoredPixelShader : public ZCStoredShaderOf<ESK_Pixel>
{
  ZREFL_REFLECTED_RECORD(ZCStoredPixelShader)
};

#define ZCSTOREDSHADERPAIR_MEMBERS(X)                                                       \
  X(Member, int32, mVertexShaderTableIndex, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mPixelShaderTableIndex, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mSelectedPixelShaderTableIndex, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZUArray<uint8>, mLinkedShaderBinary, ZREFL_PRIM(Byte), 0x0)                    \
  X(Member, int32, mLinkedShaderBinaryFormat, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, int32, mIsValid, ZREFL_PRIM(Int), 0x0)
struct ZCStoredShaderPair
{
  ZREFL_DECLARE_MEMBERS(ZCSTOREDSHADERPAIR_MEMBERS)
  ZCStoredShaderPair()
      : mVertexShaderTableIndex(0), mPixelShaderTableIndex(0), mSelectedPixelShaderTableIndex(0),
        mLinkedShaderBinaryFormat(0), mIsValid(0)
  {
  }
  ZREFL_REFLECTED_RECORD(ZCStoredShaderPair)
};

#define ZCSTOREDSHADERLIGHTSET_MEMBERS(X) \
  X(Member, ZUArray<ZCStoredShaderPair>, mShaderPairs, ZREFL_RECORD(ZCStoredShaderPair), 0x0)
struct ZCStoredShaderLightSet
{
  ZREFL_DECLARE_MEMBERS(ZCSTOREDSHADERLIGHTSET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStoredShaderLightSet)
};

#define ZCSTOREDSHADERSHADOWSET_MEMBERS(X) \
  X(Member, ZUArray<ZCStoredShaderLightSet>, mShaderLightSets, ZREFL_RECORD(ZCStoredShaderLightSet), 0x0)
struct ZCStoredShaderShadowSet
{
  ZREFL_DECLARE_MEMBERS(ZCSTOREDSHADERSHADOWSET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCStoredShaderShadowSet)
};

class ZOShaderTable;

#define ZCSTOREDSHADERSET_MEMBERS(X)                                                               \
  X(Member, ZUString, mMaterialFQID, ZREFL_PRIM(String), 0x0)                                      \
  X(Member, ZUArray<ZCMaterialParam>, mMaterialParams, ZREFL_RECORD(ZCMaterialParam), 0x0)         \
  X(Member, int32, mMaterialCRC, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZUArray<ZCStoredShaderShadowSet>, mShaderShadowSets, ZREFL_RECORD(ZCStoredShaderShadowSet), 0x0)
// One material's stored shaders, found by the material's full path.
struct ZCStoredShaderSet
{
  ZREFL_DECLARE_MEMBERS(ZCSTOREDSHADERSET_MEMBERS)
  ZCStoredShaderSet() : mMaterialCRC(0) {}

  // The stored pair of a permutation, or null when the set does not span it.
  ZCStoredShaderPair* FindPair(int32 inVdaType, int32 inLightType, int32 inShadowType);
  // Stores a compiled pair: its shaders go into the table's arrays, the pair becomes valid.
  void StoreShaderPair(ZOShaderTable* inTable, int32 inVdaType, int32 inLightType, int32 inShadowType,
                       const ZCShaderPair& inPair);
  // Every valid stored pair into the material's empty pairs (adding references), then the
  // set's parameters into the material's.
  void BindToMaterial(ZOShaderTable* inTable, ZOMaterial* inMaterial);
  // Releases the shaders of every valid pair and makes it invalid.
  void ReleaseShaders(ZOShaderTable* inTable);
  // True when a stored parameter has neither register (the set is out of date).
  bool HasParamWithoutRegisters() const;

  ZREFL_REFLECTED_RECORD(ZCStoredShaderSet)
};

#define ZCSHADERHASHBUCKET_MEMBERS(X) \
  X(Member, ZUArray<ZCStoredShaderSet>, mHashSets, ZREFL_RECORD(ZCStoredShaderSet), 0x0)
struct ZCShaderHashBucket
{
  ZREFL_DECLARE_MEMBERS(ZCSHADERHASHBUCKET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCShaderHashBucket)
};

#define ZOSHADERTABLE_MEMBERS(X)                                                                             \
  X(Member, ZUArray<ZCStoredVertexShader>, mVertexShaderTable, ZREFL_RECORD(ZCStoredVertexShader), 0x0)        \
  X(Member, ZUArray<ZCStoredPixelShader>, mPixelShaderTable, ZREFL_RECORD(ZCStoredPixelShader), 0x0)           \
  X(Member, ZUArray<ZCStoredPixelShader>, mSelectedPixelShaderTable, ZREFL_RECORD(ZCStoredPixelShader), 0x0)   \
  X(Member, ZCShaderHashBucket[kShaderSetBucketCount], mShaderSetBuckets, ZREFL_RECORD(ZCShaderHashBucket), 0x0) \
  X(Member, int32, mIsValid, ZREFL_PRIM(Int), 0x0)                                                           \
  X(Member, int32, mVersionNumber, ZREFL_PRIM(Int), 0x0)                                                     \
  X(Member, ZCStoredVertexShader, mUnlitColorVertexShader, ZREFL_RECORD(ZCStoredVertexShader), 0x0)          \
  X(Member, ZCStoredVertexShader, mUITextureVertexShader, ZREFL_RECORD(ZCStoredVertexShader), 0x0)           \
  X(Member, ZCStoredVertexShader, mVectorGraphicsVertexShader, ZREFL_RECORD(ZCStoredVertexShader), 0x0)      \
  X(Member, ZCStoredVertexShader, mUITextureGloballyMaskedVertexShader, ZREFL_RECORD(ZCStoredVertexShader), 0x0) \
  X(Member, ZCStoredPixelShader, mUITexturePixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)              \
  X(Member, ZCStoredPixelShader, mUnlitColorPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)             \
  X(Member, ZCStoredPixelShader, mReliefMapGenerationPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)    \
  X(Member, ZCStoredPixelShader, mVectorGraphicsPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)         \
  X(Member, ZCStoredPixelShader, mDistortionPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)             \
  X(Member, ZCStoredPixelShader, mUITextureGloballyMaskedPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0) \
  X(Member, ZCStoredPixelShader, mMotionBlurPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)             \
  X(Member, ZCStoredPixelShader, mBrightPassFilterPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)       \
  X(Member, ZCStoredPixelShader, mBloomPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)                  \
  X(Member, ZCStoredPixelShader, mMergeVelocityPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)          \
  X(Member, ZCStoredPixelShader, mFinalPassPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)              \
  X(Member, ZCStoredPixelShader, mDepthOfFieldPixelShader, ZREFL_RECORD(ZCStoredPixelShader), 0x0)

class ZOShaderTable : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHADERTABLE_MEMBERS)

  ZOShaderTable() : mIsValid(0), mVersionNumber(0) {}
  ~ZOShaderTable() override;
  void Serialize(ZUStream* inStream) override;
  void PreSave() override;

  // The bucket of a full path: bits 6-15 of its CRC XOR its top ten bits.
  static int32 GetBucketIndex(const ZUString& inFullPath);
  // The material's pair of the permutation, filled from the stored set or compiled and stored.
  ZCShaderPair* GetShaderPair(ZOMaterial* inMaterial, int32 inVdaType, int32 inLightType, int32 inShadowType);
  // The material's set; a stale one (checksum differs) is dropped; a missing one is added.
  ZCStoredShaderSet* FindOrAddShaderSet(ZOMaterial* inMaterial);
  void ReleaseMaterialShaders(ZOMaterial* inMaterial);
  // Index of the record now holding the shader (the lowest free record, else a new one).
  int32 AddVertexShader(ZUVertexShader* inShader, int32 inVdaType, int32 inLightType, int32 inShadowType);
  int32 AddPixelShader(ZUPixelShader* inShader, int32 inVdaType, int32 inLightType, int32 inShadowType,
                       bool inIsSelected);
  // Device shaders of every stored shader; false (the table is then invalid) when the device
  // refuses a shader's byte code.
  bool CreateDeviceShaders();
  // Stored shaders held by records.
  int32 GetShaderCount() const;

  ZREFL_REFLECTED_CLASS(ZOShaderTable)
};

// The record serializers of ZCStoredVertexShader and ZCStoredPixelShader: the three numbers,
// then the shader when the record holds one.
void ZFSerializeStoredVertexShader(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase);
void ZFSerializeStoredPixelShader(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase);
// Installs both on the bound record types (after the engine's types are bound).
void ZRRegisterShaderTableSerializers();
// True for a vdaType the shader factories make shaders of.
bool ZRIsKnownShaderVdaType(int32 inVdaType);

// Saves the table's container when it needs saving (shutdown).
void ZFSaveShaderTable(ZOShaderTable* inTable);
