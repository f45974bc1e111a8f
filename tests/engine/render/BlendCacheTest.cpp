// The blend cache on the recording device: the states each (mode, light type) pair sets, what the
// cache skips, and the scene start.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// The switches reader is a plain function pointer, so the tests steer it through this static;
// SetUp puts it back to 0.
int32 sSinglePass = 0;
ZCShaderEngineSwitches TestSwitches()
{
  ZCShaderEngineSwitches switches;
  switches.mUseSinglePassLighting = sSinglePass;
  return switches;
}

// Device values: D3DBLEND is the engine index + 1.
constexpr DWORD kZero = 1, kOne = 2, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColor = 9;
// Not a value the mode table ever sets, so a state that still reads 0xABCD after a call was left
// alone by it.
constexpr DWORD kUntouched = 0xABCD;

// The five device states a blend mode may touch, compared as a whole by the defaulted equality, so
// a state set by mistake fails as surely as one forgotten.
struct BlendStates
{
  DWORD mBlendEnable;
  DWORD mSource;
  DWORD mDest;
  DWORD mTestEnable;
  DWORD mReference;
  bool operator==(const BlendStates&) const = default;
};

std::string Describe(const BlendStates& inStates)
{
  return "blend " + std::to_string(inStates.mBlendEnable) + " (" + std::to_string(inStates.mSource) + ", " +
         std::to_string(inStates.mDest) + ") test " + std::to_string(inStates.mTestEnable) + " ref " +
         std::to_string(inStates.mReference);
}

class BlendCacheTest : public D3DDeviceFixture
{
protected:
  // The switch, the lit alpha flag and the cached pair are globals that outlive a test. Without
  // the reset, a pair left by the test before could make the first ZRSetBlendMode a no-op.
  void SetUp() override
  {
    D3DDeviceFixture::SetUp();
    ZRSetShaderEngineSwitchesReader(&TestSwitches);
    sSinglePass = 0;
    gUseLitAlpha = 0;
    ZRResetBlendCache();
  }
  void TearDown() override
  {
    ZRSetShaderEngineSwitchesReader(nullptr);
    gUseLitAlpha = 0;
    ZRResetBlendCache();
    D3DDeviceFixture::TearDown();
  }
  // Writes to the device directly, past the blend cache, which still holds its last pair
  // afterwards. To see the same pair applied again, a test must also call ZRResetBlendCache. The
  // recorded calls are cleared so that these writes do not count as work of the code under test.
  void MarkUntouched()
  {
    for (D3DRENDERSTATETYPE state : {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE,
                                     D3DRS_ALPHAREF})
      gD3DDevice->SetRenderState(state, kUntouched);
    ClearCalls();
  }
  BlendStates Read()
  {
    BlendStates states = {};
    gD3DDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &states.mBlendEnable);
    gD3DDevice->GetRenderState(D3DRS_SRCBLEND, &states.mSource);
    gD3DDevice->GetRenderState(D3DRS_DESTBLEND, &states.mDest);
    gD3DDevice->GetRenderState(D3DRS_ALPHATESTENABLE, &states.mTestEnable);
    gD3DDevice->GetRenderState(D3DRS_ALPHAREF, &states.mReference);
    return states;
  }
};

// The expected states, written from the mode table: U stands for a state the call leaves alone.
BlendStates Expected(int32 inMode, int32 inLight, bool inSinglePass, bool inLitAlpha)
{
  const DWORD U = kUntouched;
  // In multi-pass lighting, a light type above 3 is added onto what is already drawn, so even
  // opaque surfaces blend one to one. With single-pass lighting, or for types up to 3, blending is
  // off and the two factors are not touched.
  const bool addLights = inLight > 3 && !inSinglePass;
  const BlendStates opaque = addLights ? BlendStates{1, kOne, kOne, 0, U} : BlendStates{0, U, U, 0, U};
  switch (inMode)
  {
    case EBM_Opaque:
      return opaque;
    case EBM_Masked:
    {
      // Starts from the opaque states and changes only the alpha test. Up to light type 2 the test
      // state is left alone, not turned off; from 3 on it is enabled with reference 127, which is
      // 0.5 * 255 cut down and so fits only the threshold the sweep passes.
      BlendStates masked = opaque;
      if (inLight <= 2)
        masked.mTestEnable = U;
      else
        masked = BlendStates{masked.mBlendEnable, masked.mSource, masked.mDest, 1, 127};
      return masked;
    }
    case EBM_Translucent:
      // Light types 0 and 3 blend by alpha in the usual way, and type 2 turns blending off. In the
      // sweep that leaves type 5, whose light is added scaled by source alpha, unless lit alpha
      // asks for the usual inverse factor.
      if (inLight == 0 || inLight == 3)
        return {1, kSrcAlpha, kInvSrcAlpha, 0, U};
      if (inLight == 2)
        return {0, U, U, 0, U};
      return {1, kSrcAlpha, inLitAlpha ? kInvSrcAlpha : kOne, 0, U};
    case EBM_Additive:
    case EBM_Distortion:
      return {1, kOne, kOne, 0, U};
    case EBM_Modulate:
      return {1, kDestColor, kZero, 0, U};
    default:
      return {U, U, U, U, U};
  }
}

TEST_F(BlendCacheTest, EveryModeLightTypeAndSwitchSetsTheTableStates)
{
  // Six modes, four light types and two switches give 96 combinations. The light types are picked
  // around the limits in the table: 0, 2, 3 and one above 3.
  for (int32 mode = 0; mode <= 5; ++mode)
    for (int32 light : {0, 2, 3, 5})
      for (bool singlePass : {false, true})
        for (bool litAlpha : {false, true})
        {
          sSinglePass = singlePass ? 1 : 0;
          gUseLitAlpha = litAlpha ? 1 : 0;
          // Marking and resetting are both needed. The threshold is 0.5 throughout, so without the
          // reset the second light type of a mode would repeat the cached pair, the call would be
          // skipped and the states would still read as untouched.
          MarkUntouched();
          ZRResetBlendCache();
          ZRSetBlendMode(mode, 0.5f, light);
          const BlendStates want = Expected(mode, light, singlePass, litAlpha);
          const BlendStates got = Read();
          EXPECT_EQ(got, want) << "mode " << mode << " light " << light << " single " << singlePass << " lit alpha "
                               << litAlpha << ": got " << Describe(got) << ", want " << Describe(want);
        }
}

TEST_F(BlendCacheTest, TheCacheIsKeyedOnModeAndThresholdOnly)
{
  // Light type 5 makes opaque blend additively in multi-pass lighting, while 3 would turn blending
  // off. The cache does not see that difference, so code that changes the light type alone must
  // reset the cache to have the new states set.
  ZRSetBlendMode(EBM_Opaque, 0.0f, 5);
  ClearCalls();
  // Same pair, other light type: nothing.
  ZRSetBlendMode(EBM_Opaque, 0.0f, 3);
  EXPECT_TRUE(Calls().empty());
  // Another threshold is another pair.
  ZRSetBlendMode(EBM_Opaque, 0.25f, 3);
  EXPECT_FALSE(Calls().empty());
  EXPECT_EQ(gLastBlendMode, EBM_Opaque);
  EXPECT_FLOAT_EQ(gLastAlphaThreshold, 0.25f);

  // After a reset the same pair is set again.
  ZRResetBlendCache();
  // The pair after a reset is one that ordinary calls do not use: the largest int as mode and a
  // negative threshold, so the next call differs from it and is applied.
  EXPECT_EQ(gLastBlendMode, 2147483647);
  EXPECT_FLOAT_EQ(gLastAlphaThreshold, -1.0f);
  ClearCalls();
  ZRSetBlendMode(EBM_Opaque, 0.25f, 3);
  EXPECT_FALSE(Calls().empty());
}

TEST_F(BlendCacheTest, OpaqueAddsUpLightsOnlyInMultiPassLighting)
{
  MarkUntouched();
  ZRSetBlendMode(EBM_Opaque, 0.0f, ELT_Point);
  EXPECT_EQ(Read(), (BlendStates{1, kOne, kOne, 0, kUntouched}));
  // The lighting switch is not part of the cache key either: with the same mode and threshold, the
  // reset below is what makes the second call set anything.
  sSinglePass = 1;
  ZRResetBlendCache();
  MarkUntouched();
  ZRSetBlendMode(EBM_Opaque, 0.0f, ELT_Point);
  EXPECT_EQ(Read().mBlendEnable, 0u);
}

TEST_F(BlendCacheTest, MaskedReferenceIsTheThresholdTimes255Truncated)
{
  // 0.5 * 255 is 127.5 and becomes 127; 0.999 * 255 is 254.745 and becomes 254, so nothing is
  // rounded up. A threshold of 0 switches the alpha test off, and the reference is then not
  // compared.
  const struct
  {
    float mThreshold;
    DWORD mReference;
    DWORD mTestEnable;
  } kCases[] = {{0.5f, 127, 1}, {1.0f, 255, 1}, {0.999f, 254, 1}, {0.0f, 0, 0}};
  for (const auto& row : kCases)
  {
    MarkUntouched();
    ZRResetBlendCache();
    ZRSetBlendMode(EBM_Masked, row.mThreshold, ELT_AmbientEmissive);
    const BlendStates got = Read();
    EXPECT_EQ(got.mTestEnable, row.mTestEnable) << row.mThreshold;
    if (row.mTestEnable)
    {
      EXPECT_EQ(got.mReference, row.mReference) << row.mThreshold;
    }
  }
}

TEST_F(BlendCacheTest, AModeAboveDistortionIsStoredAndSetsNothing)
{
  // 6 is the first mode past the table, and 0x7FFFFFFE lies one below the mode of a reset cache,
  // so it still counts as a new pair and is stored.
  for (int32 mode : {6, 100, 0x7FFFFFFE})
  {
    ZRResetBlendCache();
    ClearCalls();
    ZRSetBlendMode(mode, 0.5f, 3);
    EXPECT_TRUE(Calls().empty()) << mode;
    EXPECT_EQ(gLastBlendMode, mode);
    EXPECT_FLOAT_EQ(gLastAlphaThreshold, 0.5f);
  }
}

TEST_F(BlendCacheTest, BeginSceneLeavesTranslucentApplied)
{
  // The cache is told that additive is in force while the device holds markers. The scene start
  // must therefore replace the cached pair and set the states on the device, since the final check
  // covers both.
  gLastBlendMode = EBM_Additive;
  gLastAlphaThreshold = 0.0f;
  MarkUntouched();
  ZRBeginScene();
  EXPECT_EQ(gLastBlendMode, EBM_Translucent);
  EXPECT_FLOAT_EQ(gLastAlphaThreshold, 0.0f);
  EXPECT_EQ(Read(), (BlendStates{1, kSrcAlpha, kInvSrcAlpha, 0, kUntouched}));
  ZREndScene();
}

// A render object that counts its device-data calls: a class of its own under the reflected base.
class CountingRenderObject : public ZOPlatformRenderObject
{
public:
  void CreatePlatformResources() override { ++sCreated[this]; }
  // The engine supplies the memory and this constructs the object in it; the class below is given
  // it as its in-place constructor.
  static ZOObject* Construct(void* inMemory) { return new (inMemory) CountingRenderObject(); }
  // Counts by object address in a static map and not in a member: the class is registered with the
  // size of its base, so a member of its own would lie beyond the memory set aside for the object.
  static std::map<const void*, int32> sCreated;
  static ZOClass* sCountingClass;
};
std::map<const void*, int32> CountingRenderObject::sCreated;
ZOClass* CountingRenderObject::sCountingClass = nullptr;

class PlatformResourcesTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // Remembers the base class that the counting class was derived from. While the base stays the
    // same, later tests reuse the counting class; if the engine types were made anew, a fresh one
    // is derived from the new base.
    static ZOClass* sMadeFor = nullptr;
    if (sMadeFor != ZOPlatformRenderObject::sClass)
    {
      sMadeFor = ZOPlatformRenderObject::sClass;
      ZOClass* counting =
          ZFCreateClassType(ZUID(u"CountingRenderObject", 1), ZOPlatformRenderObject::sClass, nullptr, 0);
      // Size and template object are taken over from the base, and the flags mark the class as
      // linked and laid out by hand, as it has no property data of its own to link.
      counting->mSize = ZOPlatformRenderObject::sClass->mSize;
      counting->mInPlaceConstructor = &CountingRenderObject::Construct;
      counting->mObjectTemplate = ZOPlatformRenderObject::sClass->mObjectTemplate;
      counting->SetFlags(EOF_IsLinked | EOF_IsLayoutLinked);
      CountingRenderObject::sCountingClass = counting;
    }
  }
};

TEST_F(PlatformResourcesTest, CreateAllReachesEveryLiveNonTemplateRenderObjectOnce)
{
  ASSERT_TRUE(ZOPlatformRenderObject::sClass);
  // The map is static, so it is emptied before the objects are made; the final counts then belong
  // to this test.
  CountingRenderObject::sCreated.clear();
  ZOObject* objects[3];
  for (ZOObject*& object : objects)
  {
    object = ZFCreateObject(CountingRenderObject::sCountingClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
    ASSERT_TRUE(object);
    // Rooted because only this local array knows the objects, which the collector does not see as
    // a reference.
    object->SetIsRoot(true);
  }
  // One object is left plain, one becomes a template and one garbage, so exactly the first may be
  // reached.
  objects[1]->SetFlags(EOF_IsTemplate);
  objects[2]->SetFlags(EOF_IsGarbage);
  gIsRendererReady = false;
  ZRCreateAllPlatformResources();
  EXPECT_TRUE(gIsRendererReady);
  // The size is checked before the lookup, because operator[] on the map would add a missing
  // entry.
  EXPECT_EQ(CountingRenderObject::sCreated.size(), 1u);
  EXPECT_EQ(CountingRenderObject::sCreated[objects[0]], 1);
  // Takes back the flags and the roots before collecting, so that nothing here keeps the three
  // objects alive for later tests.
  gIsRendererReady = false;
  objects[1]->ClearFlags(EOF_IsTemplate);
  objects[2]->ClearFlags(EOF_IsGarbage);
  for (ZOObject* object : objects)
    object->SetIsRoot(false);
  ZFCollectGarbage();
}
}  // namespace
