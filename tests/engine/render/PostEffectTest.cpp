// The post-effect chain on the recording device: which shader draws which textures into which
// target, in what order; the constants each pass writes; the quads' vertices; the bloom tables.
#include "tests/engine/render/FramePassFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d/D3DRenderFunctions.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/RenderView.h"
#include "foundation/math/ZarnithConstants.h"
#include "tests/common/LogCapture.h"

namespace
{
// Mirrors byte for byte what the quad functions pass to DrawPrimitiveUP: four floats, a colour and
// two floats, 16 + 4 + 8 = 28 bytes. LastQuad copies raw bytes into it, so its fields must stay in
// the order and size of the drawn vertices.
struct ZTQuadVertex
{
  float mX, mY, mZ, mRhw;
  uint32 mColor;
  float mU, mV;
};

// Turns a run of the post-effect chain into text. SetUp gives the textures and pixel shaders names
// and puts RecordPass in front of the base fixture's recorder. RecordPass follows the bound target
// and stages, and writes a line and a register snapshot for each quad. RunChain resets that
// tracking, runs the chain and returns the lines, which the tests compare whole, so a missing,
// extra or reordered pass shows.
class PostEffectTest : public ZTFramePassTest
{
protected:
  void SetUp() override
  {
    ZTFramePassTest::SetUp();
    sPostCurrent = this;
    // RecordPass forwards to this recorder, so the base fixture's own recording goes on. It has to
    // be read before the next line replaces it.
    mBaseRecorder = gFrameSeamRecorder;
    gFrameSeamRecorder = &RecordPass;

    // TearDown writes these back. They are globals, and the test textures put in their place
    // belong to one test.
    mSaved.mVelocity[0] = gPixelVelocityTextures[0];
    mSaved.mVelocity[1] = gPixelVelocityTextures[1];
    mSaved.mVelocity[2] = gPixelVelocityTextures[2];
    mSaved.mBright = gBrightPassFilterTexture;
    mSaved.mBloom[0] = gBloomTextures[0];
    mSaved.mBloom[1] = gBloomTextures[1];
    mSaved.mCurrent = gCurrentPixelVelocityTexture;
    mSaved.mBloomConstants = gBloomConstants;

    mEngine->mEngineTextures.mPostProcessSceneTexture = Texture("Post", 1280, 720);
    // The scene and post textures need equal sizes because the chain swaps them. The expected
    // constants are worked out from 1280 and 720.
    SetSize(mEngine->mEngineTextures.mSceneTexture, 1280, 720);
    // Half the scene's size, so a constant scaled by the wrong texture gives a different number.
    // The depth-of-field taps are divided by 640 and 360.
    for (int32 i = 0; i < 3; ++i)
      gPixelVelocityTextures[i] = Texture(("Vel" + std::to_string(i)).c_str(), 640, 360);
    gBrightPassFilterTexture = Texture("Bright", 160, 90);
    gBloomTextures[0] = Texture("Bloom0", 160, 90);
    gBloomTextures[1] = Texture("Bloom1", 160, 90);
    // With these roles a merge reads Vel1 (current) and Vel0 (history) and writes Vel2
    // (accumulation). The expected pass lines rely on this start.
    gCurrentPixelVelocityTexture = 1;
    gHistoryPixelVelocityTexture = 0;
    gAccumulationPixelVelocityTexture = 2;

    // Addresses of the global slots, so the loop can replace what they hold. This list and the
    // names below run in parallel, and the loop's count of 7 must match both.
    ZUPixelShader** shaders[] = {&gUITexturePixelShader, &gMotionBlurPixelShader, &gMergeVelocityPixelShader,
                                 &gDepthOfFieldPixelShader, &gBrightPassFilterPixelShader, &gBloomPixelShader,
                                 &gFinalPassPixelShader};
    const char* names[] = {"Copy", "Blur", "Merge", "DOF", "Bright", "Bloom", "Final"};
    for (int32 i = 0; i < 7; ++i)
    {
      // The original is saved before its slot is overwritten.
      mSavedShaders.emplace_back(shaders[i], *shaders[i]);
      // The object's address is what counts here: RecordPass looks the current shader up by
      // pointer to find its name.
      auto* shader = new ZUPixelShader;
      mFakeShaders.push_back(shader);
      *shaders[i] = shader;
      mShaderNames[shader] = names[i];
    }
    sSwitches.mUsePostProcessing = 1;
    // Comes last so that calls made during set-up don't count as the test's own.
    ClearCalls();
  }

  void TearDown() override
  {
    // The slots get their original shaders back before the placeholders are deleted, so no slot is
    // left pointing at freed memory.
    for (auto& [slot, shader] : mSavedShaders)
      *slot = shader;
    for (ZUPixelShader* shader : mFakeShaders)
      delete shader;
    // The last pass can leave one of the deleted placeholders as the current shader, so the
    // current shader is reset too.
    ZRSetPixelShader(nullptr);
    for (int32 i = 0; i < 3; ++i)
      gPixelVelocityTextures[i] = mSaved.mVelocity[i];
    gBrightPassFilterTexture = mSaved.mBright;
    gBloomTextures[0] = mSaved.mBloom[0];
    gBloomTextures[1] = mSaved.mBloom[1];
    gCurrentPixelVelocityTexture = mSaved.mCurrent;
    // The two swapped roles go back to the fixed indices SetUp gives them, not to saved values,
    // since a motion blur frame exchanges them.
    gHistoryPixelVelocityTexture = 0;
    gAccumulationPixelVelocityTexture = 2;
    gBloomConstants = mSaved.mBloomConstants;
    // From here on the settings the tests change get fixed values. A test that changes another
    // global has to restore it itself, as the frame constants test does with gTimeVector.
    gBloomEnabled = 0;
    gBloomThreshold = 1.0f;
    gShowDepth = 0;
    gMotionBlurParams = ZCVector2(0.2f, 12.0f);
    gMotionBlurSleepMs = 0;
    gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
    gShadowDistance = 100.0f;
    gShadowFade = 20.0f;
    sPostCurrent = nullptr;
    ZTFramePassTest::TearDown();
  }

  // Makes a texture object with a size and a name. Being a root keeps it from garbage collection
  // while plain globals refer to it, and the entry in mTextureNames is what Name looks up.
  ZOTexture* Texture(const char* inName, uint32 inWidth, uint32 inHeight)
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    texture->SetIsRoot(true);
    SetSize(texture, inWidth, inHeight);
    mTextureNames[texture] = inName;
    return texture;
  }
  static void SetSize(ZOTexture* ioTexture, uint32 inWidth, uint32 inHeight)
  {
    ioTexture->mWidth = inWidth;
    ioTexture->mHeight = inHeight;
  }
  // Gives "-" for no texture and "?" for one that was never named, so an unexpected texture shows
  // up as a readable difference in the pass lines.
  std::string Name(const ZOObject* inTexture) const
  {
    if (!inTexture)
      return "-";
    auto found = mTextureNames.find(inTexture);
    return found == mTextureNames.end() ? "?" : found->second;
  }
  // Reads the engine's slot afresh on each call. After a pass has swapped the two textures, this
  // returns the other object, while names stay with the objects.
  ZOTexture* Scene() const { return mEngine->mEngineTextures.mSceneTexture; }
  ZOTexture* PostScene() const { return mEngine->mEngineTextures.mPostProcessSceneTexture; }

  // Each quad as "Shader stage0,stage1,stage2 -> target" (the fitted quad ends in " fitted");
  // clears of the post effects as "Clear target".
  static void RecordPass(const ZCFrameSeamCall& inCall)
  {
    // The seam takes a plain function pointer without a context argument, so the running test is
    // reached through a static.
    PostEffectTest* test = sPostCurrent;
    test->mBaseRecorder(inCall);
    const std::string name = inCall.mName;
    if (name == "SetRenderTarget" && inCall.mArgs[0] == 0)
    {
      // A null texture on target 0 stands for the back buffer.
      test->mTarget = inCall.mTexture ? test->Name(inCall.mTexture) : "Back";
    }
    else if (name == "SetTexture" && inCall.mArgs[0] >= 0 && inCall.mArgs[0] < 3)
    {
      // The check above keeps the index inside mStages. A stage holds its name until the next
      // SetTexture on it, so a "-" in a later pass means the chain unbound it: "Copy Post,-,-"
      // after "DOF Scene,Vel1,-" needs stage 1 cleared in between.
      test->mStages[inCall.mArgs[0]] = test->Name(inCall.mTexture);
    }
    else if (name == "DrawFullScreenQuad" || name == "DrawFittedQuad")
    {
      auto shader = test->mShaderNames.find(ZRGetCurrentPixelShader());
      std::string line = shader == test->mShaderNames.end() ? "?" : shader->second;
      line += " " + test->mStages[0] + "," + test->mStages[1] + "," + test->mStages[2] + " -> " + test->mTarget;
      if (name == "DrawFittedQuad")
        line += " fitted";
      test->mPasses.push_back(line);
      // What each pass reads from the pixel registers, as it draws.
      const float* registers = test->mRecording->GetPixelConstants();
      // Registers c0 to c22, enough for the bloom pass with 8 offset and 15 weight registers. They
      // are copied at draw time because later passes overwrite them. Two identical pass lines in
      // one run would keep the later snapshot.
      test->mRegistersAtPass[line].assign(registers, registers + 4 * 23);
    }
  }

  // Decodes the vertices of the latest DrawPrimitiveUP. The byte count gives the number of
  // vertices, 112 bytes making 4, and callers check that number before they index.
  std::vector<ZTQuadVertex> LastQuad() const
  {
    const std::vector<uint8_t>& bytes = mRecording->GetLastUPVertices();
    std::vector<ZTQuadVertex> quad(bytes.size() / sizeof(ZTQuadVertex));
    std::memcpy(quad.data(), bytes.data(), quad.size() * sizeof(ZTQuadVertex));
    return quad;
  }

  // Runs the chain once from a known tracking state and returns its passes. Settings and texture
  // roles are not reset, so two runs in a row act as two frames.
  std::vector<std::string> RunChain()
  {
    mPasses.clear();
    mRegistersAtPass.clear();
    // Assigned as characters: GCC 12's optimiser takes a literal's assignment here for an overflow.
    mTarget.assign("Back", 4);
    for (std::string& stage : mStages)
      stage.assign(1, '-');
    ZRApplyPostEffects(1);
    return mPasses;
  }

  static PostEffectTest* sPostCurrent;
  void (*mBaseRecorder)(const ZCFrameSeamCall&) = nullptr;
  std::vector<std::string> mPasses;
  std::map<std::string, std::vector<float>> mRegistersAtPass;
  std::string mTarget = "Back";
  std::string mStages[3] = {"-", "-", "-"};
  std::map<const ZUPixelShader*, std::string> mShaderNames;
  std::vector<ZUPixelShader*> mFakeShaders;
  // Each slot's address with the shader it held before SetUp.
  std::vector<std::pair<ZUPixelShader**, ZUPixelShader*>> mSavedShaders;
  struct
  {
    ZOTexture* mVelocity[3];
    ZOTexture* mBright;
    ZOTexture* mBloom[2];
    int32 mCurrent;
    ZCBloomConstants mBloomConstants;
  } mSaved = {};
};
PostEffectTest* PostEffectTest::sPostCurrent = nullptr;

// Compares one four-component register. The tolerance is far below the smallest steps expected
// here, such as 1/1280 = 0.00078, so a zero or a wrong divisor still fails.
void ExpectRegister(const float* inActual, float inX, float inY, float inZ, float inW, const char* inWhat)
{
  EXPECT_NEAR(inActual[0], inX, 1e-5f) << inWhat;
  EXPECT_NEAR(inActual[1], inY, 1e-5f) << inWhat;
  EXPECT_NEAR(inActual[2], inZ, 1e-5f) << inWhat;
  EXPECT_NEAR(inActual[3], inW, 1e-5f) << inWhat;
}
}  // namespace

TEST_F(PostEffectTest, PassOrderAndTexturesPerSwitchSetting)
{
  struct Case
  {
    const char* mName;
    int32 mMotionBlur, mDepthOfField, mBloom, mShowDepth;
    std::vector<std::string> mPasses;
  };
  // Each effect that writes a full-size image hands its output on as the next scene. With motion
  // blur and depth of field both on, the blur draws Scene into Post, then depth of field draws
  // Post back into Scene, so bloom reads Scene again. With depth of field alone, the copy reads
  // Post.
  const Case cases[] = {
      {"all off: still copied", 0, 0, 0, 0, {"Copy Scene,-,- -> Back fitted"}},
      {"depth of field alone shows its result",
       0, 1, 0, 0,
       {"DOF Scene,Vel1,- -> Post", "Copy Post,-,- -> Back fitted"}},
      {"bloom",
       0, 0, 1, 0,
       {"Bright Scene,-,- -> Bright", "Bloom Bright,-,- -> Bloom0", "Bloom Bloom0,-,- -> Bloom1",
        "Final Scene,Bloom1,- -> Back"}},
      {"motion blur, then depth of field on its output, then bloom",
       1, 1, 1, 0,
       {"Merge Vel1,Vel0,- -> Vel2", "Blur Scene,Vel2,Vel0 -> Post", "DOF Post,Vel1,- -> Scene",
        "Bright Scene,-,- -> Bright", "Bloom Bright,-,- -> Bloom0", "Bloom Bloom0,-,- -> Bloom1",
        "Final Scene,Bloom1,- -> Back"}},
      {"SHOWDEPTH last, over the image",
       0, 0, 0, 1,
       {"Copy Scene,-,- -> Back fitted", "Copy Vel1,-,- -> Back fitted"}},
  };
  // The chain exchanges these two pointers in the engine, so the originals are kept to start each
  // case from the same arrangement.
  ZOTexture* scene = Scene();
  ZOTexture* post = PostScene();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Without this, the case after depth of field alone would start with Post as its scene. The
    // velocity roles are not put back here, so a second motion blur case after the first would
    // find Vel2 as its history.
    mEngine->mEngineTextures.mSceneTexture = scene;
    mEngine->mEngineTextures.mPostProcessSceneTexture = post;
    gMotionBlurEnabled = c.mMotionBlur;
    gDepthOfFieldEnabled = c.mDepthOfField;
    gBloomEnabled = c.mBloom;
    gShowDepth = c.mShowDepth;
    EXPECT_EQ(RunChain(), c.mPasses);
  }
}

TEST_F(PostEffectTest, MotionBlurSwapsSceneTexturesAndVelocityRolesEveryFrame)
{
  gMotionBlurEnabled = 1;
  ZOTexture* scene = Scene();
  ZOTexture* post = PostScene();
  // First frame: the merge combines the current and history velocities, and the blur then reads
  // the fresh accumulation together with the old history.
  EXPECT_EQ(RunChain(), (std::vector<std::string>{"Merge Vel1,Vel0,- -> Vel2", "Blur Scene,Vel2,Vel0 -> Post",
                                                  "Copy Post,-,- -> Back fitted"}));
  // The next frame's scene is drawn into the texture that was the blur's output.
  EXPECT_EQ(Scene(), post);
  EXPECT_EQ(PostScene(), scene);
  // The accumulation just written becomes the next frame's history, and the old history becomes
  // the next target. The current index stays put.
  EXPECT_EQ(gHistoryPixelVelocityTexture, 2);
  EXPECT_EQ(gAccumulationPixelVelocityTexture, 0);
  EXPECT_EQ(gCurrentPixelVelocityTexture, 1);
  // Second frame with the roles exchanged. After two frames both swaps have come full circle,
  // which the checks below confirm.
  EXPECT_EQ(RunChain(), (std::vector<std::string>{"Merge Vel1,Vel2,- -> Vel0", "Blur Post,Vel0,Vel2 -> Scene",
                                                  "Copy Scene,-,- -> Back fitted"}));
  EXPECT_EQ(Scene(), scene);
  EXPECT_EQ(gHistoryPixelVelocityTexture, 0);
  EXPECT_EQ(gAccumulationPixelVelocityTexture, 2);
}

TEST_F(PostEffectTest, WithoutPostProcessingTheCopyRunsOnlyWhenTheSceneWentIntoTheSceneTexture)
{
  sSwitches.mUsePostProcessing = 0;
  // Both effects are switched on to show that the main switch overrides them: no run in this test
  // has a bloom or blur pass.
  gBloomEnabled = 1;
  gMotionBlurEnabled = 1;
  EXPECT_TRUE(RunChain().empty());
  sSwitches.mUseDistortionPass = 1;
  EXPECT_EQ(RunChain(), std::vector<std::string>{"Copy Scene,-,- -> Back fitted"});
  // Distortion goes off again so that multisampling alone accounts for the last copy.
  sSwitches.mUseDistortionPass = 0;
  gMSAALevel = 2;
  EXPECT_EQ(RunChain(), std::vector<std::string>{"Copy Scene,-,- -> Back fitted"});
}

TEST_F(PostEffectTest, ChainSetsItsStatesFirstAndUnbindsStageZeroLast)
{
  ZRSetFillMode(1);
  // Blending starts switched on, so the chain has to turn it off itself. Clearing the calls
  // afterwards keeps this set-up out of the search.
  ZRSetAlphaBlendEnable(1);
  ClearCalls();
  RunChain();
  const std::vector<D3DRecordedCall>& calls = mRecording->GetRecorder().GetCalls();
  ASSERT_FALSE(calls.empty());
  bool solid = false;
  bool blendOff = false;
  // The size serves as "no draw found yet". Until a draw turns up, every index is below it, so
  // state calls are accepted up to the first draw and not after it.
  size_t firstDraw = calls.size();
  for (size_t i = 0; i < calls.size(); ++i)
  {
    if (calls[i].mName == "DrawPrimitiveUP" && firstDraw == calls.size())
      firstDraw = i;
    if (calls[i].mName == "SetRenderState" && i < firstDraw)
    {
      solid |= calls[i].mArgs[0] == double(D3DRS_FILLMODE) && calls[i].mArgs[1] == double(D3DFILL_SOLID);
      blendOff |= calls[i].mArgs[0] == double(D3DRS_ALPHABLENDENABLE) && calls[i].mArgs[1] == 0;
    }
  }
  EXPECT_TRUE(solid);
  EXPECT_TRUE(blendOff);
  const std::vector<std::string> events = Events(true);
  ASSERT_FALSE(events.empty());
  // The last pass reads its image through stage 0. Direct3D 9 does not allow a texture to be
  // sampled while it is the render target, and a later frame may draw into that same texture.
  EXPECT_EQ(events.back(), "SetTexture(0, -)");
  // The copy to the back buffer clears to black first (colour only).
  const auto clear = std::find(events.begin(), events.end(), "Clear(1)");
  EXPECT_NE(clear, events.end());
}

TEST_F(PostEffectTest, ClearsOfTheMotionBlurTargetsAndTheBackBuffer)
{
  gMotionBlurEnabled = 1;
  RunChain();
  std::vector<std::string> clears;
  std::string target = "Back";
  for (const std::string& event : Events())
  {
    // Cuts the name out of the event text. "SetRenderTarget(0, 0, Vel2)" has 27 characters and the
    // prefix 22, so 27 - 1 - 22 = 4 characters remain, without the closing bracket.
    if (event.rfind("SetRenderTarget(0, ", 0) == 0)
      target = event.substr(std::string("SetRenderTarget(0, 0, ").size(),
                            event.size() - 1 - std::string("SetRenderTarget(0, 0, ").size());
    else if (event.rfind("Clear(", 0) == 0)
      clears.push_back(event + " " + target);
  }
  // The back buffer appears as "-" because the event text prints a null texture that way. "Back"
  // would mean a clear before any target was set.
  EXPECT_EQ(clears, (std::vector<std::string>{"Clear(1) Vel2", "Clear(1) Post", "Clear(1) -"}));
}

TEST_F(PostEffectTest, FrameConstantsUseTheSceneTextureSizeAndTheParameters)
{
  sSwitches.mUsePostProcessing = 0;
  gDepthOfFieldParams = {3.0f, 10.0f, 0.04f};
  gMotionBlurParams = ZCVector2(0.3f, 8.0f);
  gShadowDistance = 150.0f;
  gShadowFade = 25.0f;
  // Saved here because TearDown does not restore the time vector.
  const ZCVector4 savedTime = gTimeVector;
  gTimeVector = ZCVector4(7.0f, 0.5f, 0.25f, 1.0f);
  ZRSetFrameConstants();
  gTimeVector = savedTime;
  // Half the scene's size, 1280 / 2 and 720 / 2, then two divided by each side.
  ExpectRegister(VertexRegister(6), 640.0f, 360.0f, 2.0f / 1280.0f, 2.0f / 720.0f, "vertex c6");
  // Takes the second and third depth-of-field parameters; the 3.0 is left out. Inside the
  // depth-of-field pass c0 has another layout, with all three.
  ExpectRegister(PixelRegister(0), 10.0f, 0.04f, 0.0f, 0.0f, "pixel c0");
  ExpectRegister(PixelRegister(1), 0.3f, 8.0f, 0.0f, 0.0f, "pixel c1");
  ExpectRegister(PixelRegister(2), 7.0f, 0.5f, 0.25f, 1.0f, "pixel c2");
  // The shadow distance less the fade, 150 - 25 = 125, followed by the fade itself.
  ExpectRegister(PixelRegister(6), 125.0f, 25.0f, 0.0f, 0.0f, "pixel c6");
}

TEST_F(PostEffectTest, DepthOfFieldRegistersInsideItsPass)
{
  gDepthOfFieldEnabled = 1;
  gDepthOfFieldParams = {3.0f, 10.0f, 0.04f};
  RunChain();
  // Read after the whole chain has run, so this also relies on the closing copy leaving c0 to c12
  // alone.
  ExpectRegister(PixelRegister(0), 3.0f, 10.0f, 0.04f, 0.0f, "c0");
  const float expected[12][2] = {{-0.326212f, -0.405805f}, {-0.840144f, -0.07358f}, {-0.695914f, 0.457137f},
                                 {-0.203345f, 0.620716f},  {0.96234f, -0.194983f},  {0.473434f, -0.480026f},
                                 {0.519456f, 0.767022f},   {0.185461f, -0.893124f}, {0.507431f, 0.064425f},
                                 {0.89642f, 0.412458f},    {-0.32194f, -0.932615f}, {-0.791559f, -0.597705f}};
  // The taps follow in c1 to c12. The first one gives -0.326212 / 640 = -0.00051 and -0.405805 /
  // 360 = -0.00113 in c1.
  for (int32 i = 0; i < 12; ++i)
  {
    SCOPED_TRACE(i);
    // Scaled by the current velocity texture's size (640 x 360).
    ExpectRegister(PixelRegister(1 + i), expected[i][0] / 640.0f, expected[i][1] / 360.0f, 0.0f, 0.0f, "tap");
  }
}

TEST_F(PostEffectTest, BloomTablesAndTheirRegisters)
{
  // The expected weights fit a Gaussian of deviation 2.5 times 1.5 away from the centre. The
  // centre is 0.3989 / 2.5 = 0.1596; tap 1 is 0.1596 x exp(-1 / 12.5) x 1.5 = 0.2210.
  ZRBuildBloomConstants(2.5f, 1.5f);
  // Weights: the centre without the multiplier, then taps 1-7; 8-13 repeat 1-6, 14 repeats 7.
  const float weights[8] = {0.1596f, 0.2210f, 0.1738f, 0.1165f, 0.0666f, 0.0324f, 0.0134f, 0.0047f};
  for (int32 i = 0; i < 15; ++i)
  {
    SCOPED_TRACE(i);
    // Maps the 15 entries onto 8 distinct weights. Entry 9 uses the weight of tap 2 and lies at
    // offset -2, the mirror image of entry 2.
    const int32 tap = i == 0 ? 0 : (i <= 7 ? i : i - 7);
    const float offset = i == 0 ? 0.0f : (i <= 7 ? float(i) : -float(i - 7));
    const float* h = gBloomConstants.mHorizontalWeights[i];
    // The table is rounded to four decimals, hence a tolerance of half a unit in the last place.
    EXPECT_NEAR(h[0], weights[tap], 5e-5f);
    EXPECT_EQ(h[0], h[1]);
    EXPECT_EQ(h[0], h[2]);
    EXPECT_EQ(h[3], 1.0f);
    EXPECT_EQ(gBloomConstants.mVerticalWeights[i][0], h[0]);
    // Two offsets per register: (offset, 0) across, (0, offset) down.
    const float* horizontal = &gBloomConstants.mHorizontalOffsets[i / 2][(i % 2) * 2];
    // Entry 9 sits in register 9 / 2 = 4, starting at component 2. Its offset of -2 becomes -2 /
    // 160 = -0.0125 across or -2 / 90 = -0.0222 down.
    const float* vertical = &gBloomConstants.mVerticalOffsets[i / 2][(i % 2) * 2];
    EXPECT_NEAR(horizontal[0], offset / 160.0f, 1e-7f);
    EXPECT_EQ(horizontal[1], 0.0f);
    EXPECT_EQ(vertical[0], 0.0f);
    EXPECT_NEAR(vertical[1], offset / 90.0f, 1e-7f);
  }
  // The bright pass: rows by the bright-pass height, columns by the scene's width.
  for (int32 row = 0; row < 3; ++row)
    for (int32 column = 0; column < 3; ++column)
      ExpectRegister(gBloomConstants.mBrightPassOffsets[row * 3 + column], float(column - 1) / 1280.0f,
                     float(row - 1) / 90.0f, 0.0f, 0.0f, "bright-pass offset");

  gBloomEnabled = 1;
  gBloomThreshold = 0.8f;
  gBloomSceneWeight = 1.0f;
  gBloomWeight = 1.0f;
  RunChain();
  // One expected pass: the line it is recorded under and the tables it must load. Offsets start at
  // c0. A blur pass has its weights from c8 on, ending at c22; null weights mark the bright pass,
  // whose nine offsets end at c8 and leave c9 for the threshold.
  struct Pass
  {
    const char* mName;
    const float (*mOffsets)[4];
    int32 mOffsetCount;
    const float (*mWeights)[4];
  };
  const Pass passes[] = {
      {"Bright Scene,-,- -> Bright", gBloomConstants.mBrightPassOffsets, 9, nullptr},
      {"Bloom Bright,-,- -> Bloom0", gBloomConstants.mHorizontalOffsets, 8, gBloomConstants.mHorizontalWeights},
      {"Bloom Bloom0,-,- -> Bloom1", gBloomConstants.mVerticalOffsets, 8, gBloomConstants.mVerticalWeights},
  };
  for (const Pass& pass : passes)
  {
    SCOPED_TRACE(pass.mName);
    // Checked before the lookup below, since operator[] would add an empty vector for a missing
    // pass and the loops would read past its end.
    ASSERT_EQ(mRegistersAtPass.count(pass.mName), 1u);
    const std::vector<float>& r = mRegistersAtPass[pass.mName];
    for (int32 i = 0; i < pass.mOffsetCount; ++i)
      for (int32 k = 0; k < 4; ++k)
        EXPECT_EQ(r[4 * i + k], pass.mOffsets[i][k]) << "c" << i;
    if (pass.mWeights)
      for (int32 i = 0; i < 15; ++i)
        for (int32 k = 0; k < 4; ++k)
          EXPECT_EQ(r[4 * (8 + i) + k], pass.mWeights[i][k]) << "c" << 8 + i;
    else
      EXPECT_FLOAT_EQ(r[4 * 9], 0.8f);
  }
  const std::vector<float>& composite = mRegistersAtPass["Final Scene,Bloom1,- -> Back"];
  // Also catches a missing composite pass, whose entry would be empty.
  ASSERT_EQ(composite.size(), 4u * 23);
  EXPECT_FLOAT_EQ(composite[4 * 12], 1.0f);
  EXPECT_FLOAT_EQ(composite[4 * 13], 1.0f);
}

TEST_F(PostEffectTest, QuadsAreStripsOfPreTransformedVerticesHalfAPixelUp)
{
  // The recording device's back buffer is 320 x 240.
  ZRDrawFullScreenQuad();
  std::vector<ZTQuadVertex> quad = LastQuad();
  ASSERT_EQ(quad.size(), 4u);
  // Corners in strip order: top left, top right, bottom left, bottom right. Direct3D 9 puts pixel
  // centres on whole coordinates, so moving 0 to -0.5 and 320 to 319.5 lines texels up with
  // pixels.
  const float expected[4][4] = {{-0.5f, -0.5f, 0, 0}, {319.5f, -0.5f, 1, 0}, {-0.5f, 239.5f, 0, 1}, {319.5f, 239.5f, 1, 1}};
  for (int32 i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(quad[i].mX, expected[i][0]);
    EXPECT_EQ(quad[i].mY, expected[i][1]);
    EXPECT_EQ(quad[i].mZ, 0.5f);
    EXPECT_EQ(quad[i].mRhw, 1.0f);
    EXPECT_EQ(quad[i].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(quad[i].mU, expected[i][2]);
    EXPECT_EQ(quad[i].mV, expected[i][3]);
  }
  // Ends on the last draw recorded, the same one LastQuad decodes.
  const D3DRecordedCall* draw = nullptr;
  for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
    if (call.mName == "DrawPrimitiveUP")
      draw = &call;
  ASSERT_NE(draw, nullptr);
  // The arguments are the primitive type, the primitive count and the vertex stride; four strip
  // vertices make two triangles.
  EXPECT_EQ(draw->mArgs[0], double(D3DPT_TRIANGLESTRIP));
  EXPECT_EQ(draw->mArgs[1], 2);
  EXPECT_EQ(draw->mArgs[2], 28);

  ZRDrawRectQuad(ZCRect(10.0f, 20.0f, 50.0f, 60.0f));
  quad = LastQuad();
  ASSERT_EQ(quad.size(), 4u);
  // Vertices 0 and 3 are opposite corners, so together they fix the rectangle.
  EXPECT_EQ(quad[0].mX, 9.5f);
  EXPECT_EQ(quad[0].mY, 19.5f);
  EXPECT_EQ(quad[3].mX, 49.5f);
  EXPECT_EQ(quad[3].mY, 59.5f);
  EXPECT_EQ(quad[3].mU, 1.0f);

  ZRDrawTextureRegion(Scene(), nullptr, 0.25f, 0.5f, 0.75f, 1.0f);
  quad = LastQuad();
  ASSERT_EQ(quad.size(), 4u);
  EXPECT_EQ(quad[0].mU, 0.25f);
  EXPECT_EQ(quad[0].mV, 0.5f);
  EXPECT_EQ(quad[3].mU, 0.75f);
  EXPECT_EQ(quad[3].mV, 1.0f);
  // The region changes the texture coordinates while the quad still spans the whole back buffer.
  EXPECT_EQ(quad[3].mX, 319.5f);
}

TEST_F(PostEffectTest, FittedQuadCoversWhatTheAspectsLeave)
{
  // The 320 x 240 back buffer is 4:3.
  struct Case
  {
    const char* mName;
    int32 mWidth, mHeight;
    float mA, mB;
    float mLeft, mTop, mRight, mBottom;
  };
  // In both barred cases b / a is 0.75, the share of the target that the quad keeps: 240 x 0.75 =
  // 180 rows, from 30 to 210, or 320 x 0.75 = 240 columns, from 40 to 280. The bars are split
  // evenly.
  const Case cases[] = {
      {"16:9 texture, a = b: the whole target", 1280, 720, 1.7777778f, 1.7777778f, 0, 0, 320, 240},
      {"16:9 texture, letterboxed", 1280, 720, 1.7777778f, 1.3333333f, 0, 30, 320, 210},
      {"square texture, pillarboxed", 64, 64, 1.0f, 0.75f, 40, 0, 280, 240},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZRDrawFittedQuad(c.mWidth, c.mHeight, c.mA, c.mB);
    const std::vector<ZTQuadVertex> quad = LastQuad();
    ASSERT_EQ(quad.size(), 4u);
    // The half-pixel shift applies here too. The tolerance allows for aspects given as rounded
    // decimals.
    EXPECT_NEAR(quad[0].mX, c.mLeft - 0.5f, 1e-3f);
    EXPECT_NEAR(quad[0].mY, c.mTop - 0.5f, 1e-3f);
    EXPECT_NEAR(quad[3].mX, c.mRight - 0.5f, 1e-3f);
    EXPECT_NEAR(quad[3].mY, c.mBottom - 0.5f, 1e-3f);
    EXPECT_EQ(quad[0].mZ, 0.5f);
  }
}

TEST_F(PostEffectTest, MotionBlurSetterAndToggleLog)
{
  ZTestLogCapture log;
  // Setting the parameters also switches motion blur on, so the first toggle turns it off.
  ZRSetMotionBlur(0.3f, 8, 5);
  EXPECT_EQ(gMotionBlurEnabled, 1);
  EXPECT_FLOAT_EQ(gMotionBlurParams.mX, 0.3f);
  EXPECT_FLOAT_EQ(gMotionBlurParams.mY, 8.0f);
  EXPECT_EQ(gMotionBlurSleepMs, 5);
  ZRToggleMotionBlur();
  EXPECT_EQ(gMotionBlurEnabled, 0);
  ZRToggleMotionBlur();
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"Motion blur const 0.300 samples 8 sleep time 5",
                                                      u"Motion blur disabled", u"Motion blur enabled"}));
}

TEST_F(PostEffectTest, RenderDrawsTheSceneIntoTheSceneTextureWhenSomethingReadsIt)
{
  // Render's scene target, before any view: the scene texture with post-processing (after
  // clearing the current velocity texture when motion blur is on) or the distortion pass.
  struct Case
  {
    const char* mName;
    int32 mPostProcessing, mDistortion, mMotionBlur;
    // The targets in the order they are set, up to the first clear that does not belong to the
    // velocity texture.
    std::string mFirstTargets;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, "Back"},
      {"distortion", 0, 1, 0, "Scene"},
      {"post-processing", 1, 0, 0, "Scene"},
      {"motion blur", 1, 0, 1, "Vel1 Clear Scene"},
  };
  ZURenderView view(320.0f, 240.0f);
  view.SetCameraViewLayout(1);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sSwitches.mUsePostProcessing = c.mPostProcessing;
    sSwitches.mUseDistortionPass = c.mDistortion;
    gMotionBlurEnabled = c.mMotionBlur;
    // Keeps the camera views from drawing, so the events come from Render's own steps.
    view.mShouldRenderCameraViews = 0;
    ClearCalls();
    view.Render();
    std::string targets;
    for (const std::string& event : Events())
    {
      if (event.rfind("SetEngineRenderTarget(0, ", 0) == 0)
      {
        // The text from here on begins with the target's number, and stoi stops at the comma after
        // it.
        const int32 target = std::stoi(event.substr(std::string("SetEngineRenderTarget(0, ").size()));
        targets += std::string(targets.empty() ? "" : " ") + (target == 1 ? "Scene" : target == 5 ? "Vel1" : "Back");
      }
      else if (event == "Clear(7)" && targets == "Vel1")
      {
        // Accepted when the velocity texture is the sole target so far. Motion blur thus grows
        // from "Vel1" to "Vel1 Clear" to "Vel1 Clear Scene".
        targets += " Clear";
      }
      else if (event.rfind("Clear(", 0) == 0)
      {
        // This clear belongs to the scene target, so the search ends and targets set later, such
        // as those of the post effects, don't enter the string.
        break;
      }
    }
    EXPECT_EQ(targets, c.mFirstTargets);
  }
}
