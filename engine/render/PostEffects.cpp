// The post-effect chain. After the camera views have drawn into the scene texture:
//   1. the full-screen vertex shader and declaration, solid fill, no alpha blending, a fresh
//      render-state cache;
//   2. with post-processing: motion blur (its output becomes the scene texture: the two scene
//      textures swap), depth of field, then bloom or the plain copy into the back buffer, and
//      the velocity texture over everything when "SHOWDEPTH" is on;
//   3. without it, the copy alone, and only when the scene went into the scene texture at all
//      (the distortion pass or multisampling draw there);
//   4. stage 0 unbound.
// Register use of the effect shaders: ShaderCode/*PixelShader.hlsl states it per file.
#include "engine/render/PostEffects.h"

#include <cmath>
#include <initializer_list>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/platform/PlatformFunctions.h"

// With 100 and 20, shadows begin to fade at distance 80 and are gone at 100; ZRSetFrameConstants
// derives that start for the shaders.
float gShadowDistance = 100.0f;
float gShadowFade = 20.0f;
int32 gBloomEnabled = 0;
float gBloomThreshold = 1.0f;
float gBloomSceneWeight = 1.0f;
float gBloomWeight = 1.0f;
int32 gDepthOfFieldEnabled = 0;
int32 gMotionBlurEnabled = 0;
ZCVector2 gMotionBlurParams(0.2f, 12.0f);
int32 gMotionBlurSleepMs = 0;
// The last value is 2 / range, so 0.01 stands for a range of 200.
ZCDepthOfFieldParams gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
int32 gShowDepth = 0;
// These two indices must differ from each other and from gCurrentPixelVelocityTexture: the merge
// pass in ZRApplyMotionBlur samples the current and history textures while it draws into the
// accumulation one.
int32 gHistoryPixelVelocityTexture = 0;
int32 gAccumulationPixelVelocityTexture = 2;
// All zero until ZRBuildBloomConstants fills it, so that call has to come before the first
// ZRApplyBloom.
ZCBloomConstants gBloomConstants = {};

// The points lie inside the unit circle and are measured in texels; ZRApplyDepthOfField divides
// them by the texture size before upload.
const ZCVector2 kDepthOfFieldPoissonDisc[12] = {
    {-0.326212f, -0.405805f}, {-0.840144f, -0.07358f},  {-0.695914f, 0.457137f}, {-0.203345f, 0.620716f},
    {0.96234f, -0.194983f},   {0.473434f, -0.480026f},  {0.519456f, 0.767022f},  {0.185461f, -0.893124f},
    {0.507431f, 0.064425f},   {0.89642f, 0.412458f},    {-0.32194f, -0.932615f}, {-0.791559f, -0.597705f}};

namespace
{
constexpr int32 kPostSolidFill = 2;
constexpr int32 kPostCullNone = 0;
constexpr uint32 kPostClearTarget = 1;
// Engine sampler values (D3DRenderFunctions.h): kinds and the filter and address tables.
constexpr int32 kPostSamplerAddressU = 0;
constexpr int32 kPostSamplerAddressV = 1;
constexpr int32 kPostSamplerMagFilter = 4;
constexpr int32 kPostSamplerMinFilter = 5;
constexpr uint32 kPostFilterPoint = 1;
constexpr uint32 kPostFilterLinear = 2;
constexpr uint32 kPostAddressClamp = 2;
constexpr float kFittedAspect = 1.7777778f;

// The pre-transformed screen-space vertex: position, 1 / w, colour, texture coordinate.
struct ZCScreenVertex
{
  float mX, mY, mZ, mRhw;
  uint32 mColor;
  float mU, mV;
};
// The size doubles as the vertex stride in DrawScreenQuad, so a field added here would shift what
// the declaration reads.
static_assert(sizeof(ZCScreenVertex) == 28, "the user-interface layout's vertex");

void ReportPostSeam(const char* inName)
{
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{inName, {0, 0}, 0, nullptr});
}

// A quad over the pixel rectangle (left, top)-(right, bottom) sampling (u0, v0)-(u1, v1).
void DrawScreenQuad(float inLeft, float inTop, float inRight, float inBottom, float inU0, float inV0, float inU1,
              float inV1)
{
  // On a 1280-pixel-wide target the quad runs from -0.5 to 1279.5. Pixel 0 then gets u = 0.5 /
  // 1280, the centre of texel 0, and a point-filtered copy of equal size stays exact.
  const float x0 = inLeft - 0.5f;
  const float y0 = inTop - 0.5f;
  const float x1 = inRight - 0.5f;
  const float y1 = inBottom - 0.5f;
  // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
  // diagonal from top right to bottom left, so swapping corners would leave a hole or a fold.
  const ZCScreenVertex quad[4] = {{x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, inU0, inV0},
                                  {x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, inU1, inV0},
                                  {x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, inU0, inV1},
                                  {x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, inU1, inV1}};
  ZRDrawPrimitiveUP(4, 2, quad, static_cast<int32>(sizeof(ZCScreenVertex)));
}

// Sets magnification and minification together, so a pass behaves alike whether its source is
// smaller or larger than the target. Nothing is put back afterwards; each pass sets the filter it
// needs.
void SetStageFilter(uint32 inStage, uint32 inFilter)
{
  ZRSetSamplerState(inStage, kPostSamplerMagFilter, inFilter);
  ZRSetSamplerState(inStage, kPostSamplerMinFilter, inFilter);
}

// Clamping makes taps beyond the edge repeat the border texel; with wrapping, a bright left edge
// would bleed into the right one.
void SetStageClamped(uint32 inStage)
{
  ZRSetSamplerState(inStage, kPostSamplerAddressU, kPostAddressClamp);
  ZRSetSamplerState(inStage, kPostSamplerAddressV, kPostAddressClamp);
}

// Render target 0: the texture, or the back buffer for null.
void BindTarget0(ZOTexture* inTexture)
{
  ZRSetRenderTarget(0, ZCRenderTarget{inTexture, 0});
}


ZOTexture* CurrentVelocityTexture()
{
  return gPixelVelocityTextures[gCurrentPixelVelocityTexture];
}

// Fifteen taps of one direction for a target n texels long (see ZRBuildBloomConstants).
void BuildBlurTable(float inSigma, float inMultiplier, int32 inSize, bool inVertical, float (*outOffsets)[4],
                    float (*outWeights)[4])
{
  // A size of zero or less counts as one texel, which keeps the offset division below defined.
  const float size = inSize > 0 ? static_cast<float>(inSize) : 1.0f;
  // The normalised Gaussian density at inX texels from the centre. Sigma is a divisor here, so it
  // must not be zero.
  const auto gaussian = [inSigma](float inX) {
    const float variance = inSigma * inSigma;
    return std::exp(-inX * inX / (2.0f * variance)) / std::sqrt(2.0f * 3.14159265f * variance);
  };
  float offsets[15];
  float weights[15];
  offsets[0] = 0.0f;
  weights[0] = gaussian(0.0f);
  for (int32 i = 1; i <= 7; ++i)
  {
    // The multiplier skips the centre tap and the weights are not normalised again, so a larger
    // multiplier brightens the halo as well as widening its share. On a 256-texel side, tap 1 sits
    // at 1 / 256 and tap 7 at 7 / 256.
    weights[i] = gaussian(static_cast<float>(i)) * inMultiplier;
    offsets[i] = static_cast<float>(i) / size;
  }
  for (int32 i = 8; i <= 14; ++i)
  {
    // Taps 8 to 14 mirror taps 1 to 7 on the other side of the centre: tap 8 takes the weight of
    // tap 1 and its negated offset.
    weights[i] = weights[i - 7];
    offsets[i] = -offsets[i - 7];
  }
  for (int32 i = 0; i < 15; ++i)
  {
    // Two taps share a register, the even one in x and y, the odd one in z and w. Tap 5 lands in
    // the second half of register 2, tap 8 in the first half of register 4.
    float* pair = &outOffsets[i / 2][(i % 2) * 2];
    pair[0] = inVertical ? 0.0f : offsets[i];
    pair[1] = inVertical ? offsets[i] : 0.0f;
    outWeights[i][0] = weights[i];
    outWeights[i][1] = weights[i];
    outWeights[i][2] = weights[i];
    outWeights[i][3] = 1.0f;
  }
  // The eighth register's second half has no tap.
  outOffsets[7][2] = 0.0f;
  outOffsets[7][3] = 0.0f;
}

const ZChar* PostEnabledWord(int32 inOn)
{
  return inOn ? u"enabled" : u"disabled";
}
}  // namespace

// Motion blur, depth of field and bloom do not call this themselves; they rely on
// ZRApplyPostEffects having done so. ZRCopyToTarget and ZRDrawTextureRegion do call it, so they
// also work outside the chain.
void ZRBindFullScreenShaders()
{
  ZRSetVertexDeclaration(gUITextureVertexDeclaration);
  ZRSetVertexShader(gUITextureVertexShader);
  // The quads wind clockwise on screen, which the device's start-up cull mode (and a material's)
  // would drop: a full-screen pass must not depend on what the last draw left.
  ZRSetCullMode(kPostCullNone);
  // The user-interface vertex shader multiplies by its batch colour, which the drawer leaves
  // behind: the full-screen passes want the image as it is.
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  ZRSetVertexShaderConstants(46, white, 1);
}

void ZRBuildBloomConstants(float inSigma, float inMultiplier)
{
  const ZOTexture* brightPass = gBrightPassFilterTexture;
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  const ZOTexture* scene = textures ? textures->mSceneTexture : nullptr;
  if (!brightPass)
    return;
  const int32 width = static_cast<int32>(brightPass->mWidth);
  const int32 height = static_cast<int32>(brightPass->mHeight);
  BuildBlurTable(inSigma, inMultiplier, width, false, gBloomConstants.mHorizontalOffsets,
                 gBloomConstants.mHorizontalWeights);
  BuildBlurTable(inSigma, inMultiplier, height, true, gBloomConstants.mVerticalOffsets,
                 gBloomConstants.mVerticalWeights);
  // Rows step by the bright-pass texture's texel, columns by the scene's.
  const float rowStep = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
  // Without a scene texture the step is 0 and the three columns fall on the same texel column.
  const float columnStep = scene && scene->mWidth > 0 ? 1.0f / static_cast<float>(scene->mWidth) : 0.0f;
  for (int32 row = 0; row < 3; ++row)
  {
    for (int32 column = 0; column < 3; ++column)
    {
      // Row by row, centre at index 4. With a scene 1280 wide and a bright-pass texture 256 high,
      // index 2 (row 0, column 2) holds (1 / 1280, -1 / 256).
      float* offset = gBloomConstants.mBrightPassOffsets[row * 3 + column];
      offset[0] = static_cast<float>(column - 1) * columnStep;
      offset[1] = static_cast<float>(row - 1) * rowStep;
      offset[2] = 0.0f;
      offset[3] = 0.0f;
    }
  }
}

void ZRSetFrameConstants()
{
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  const ZOTexture* scene = textures ? textures->mSceneTexture : nullptr;
  // The scene texture's size even without post-processing: the shaders that read c6 sample it.
  if (scene && scene->mWidth > 0 && scene->mHeight > 0)
  {
    const float width = static_cast<float>(scene->mWidth);
    const float height = static_cast<float>(scene->mHeight);
    // Half the size, then the size of one pixel in clip space, which spans 2 units: 1280 x 720
    // gives (640, 360, 0.0015625, 0.00278). Without a usable scene texture c6 keeps its previous
    // value.
    const float screen[4] = {width * 0.5f, height * 0.5f, 2.0f / width, 2.0f / height};
    ZRSetVertexShaderConstants(6, screen, 1);
  }
  // The post effects reuse these pixel registers for their own tables: bloom alone writes c0 to
  // c22. That is why the values have to be uploaded again each frame before the camera views draw.
  const float depthOfField[4] = {gDepthOfFieldParams.mFocusDistance, gDepthOfFieldParams.mTwoOverRange, 0.0f, 0.0f};
  ZRSetPixelShaderConstants(0, depthOfField, 1);
  const float motionBlur[4] = {gMotionBlurParams.mX, gMotionBlurParams.mY, 0.0f, 0.0f};
  ZRSetPixelShaderConstants(1, motionBlur, 1);
  const float time[4] = {gTimeVector.mX, gTimeVector.mY, gTimeVector.mZ, gTimeVector.mW};
  ZRSetPixelShaderConstants(2, time, 1);
  // Start and length of the fade: the default settings give (80, 20).
  const float shadowFade[4] = {gShadowDistance - gShadowFade, gShadowFade, 0.0f, 0.0f};
  ZRSetPixelShaderConstants(6, shadowFade, 1);
}

void ZRApplyPostEffects(int32 inClearFirst)
{
  ZRBindFullScreenShaders();
  ZRSetFillMode(kPostSolidFill);
  ZRSetAlphaBlendEnable(0);
  ZRResetBlendCache();

  const ZCShaderEngineSwitches switches = ZRGetShaderEngineSwitches();
  ZCEngineTextures* textures = ZFGetEngineTextures();
  if (switches.mUsePostProcessing && textures && textures->mSceneTexture)
  {
    // Follows the latest result through the chain, so each effect reads what the one before it
    // wrote, whichever effects are switched on.
    ZOTexture* image = textures->mSceneTexture;
    if (gMotionBlurEnabled)
    {
      image = ZRApplyMotionBlur(image, textures->mPostProcessSceneTexture);
      // The blurred image is the scene from now on; the next frame draws into the old output.
      ZOTexture* scene = textures->mSceneTexture;
      // Only the pointers trade places. Afterwards image equals mSceneTexture, and
      // mPostProcessSceneTexture is the unblurred scene, which is free to be overwritten.
      textures->mSceneTexture = textures->mPostProcessSceneTexture;
      textures->mPostProcessSceneTexture = scene;
    }
    // The output is never the texture being read: after motion blur the swap has made the two
    // differ, and without it they are simply the scene and the spare texture.
    if (gDepthOfFieldEnabled)
      image = ZRApplyDepthOfField(image, textures->mPostProcessSceneTexture);
    // Either branch ends in the back buffer. inClearFirst matters to the copies only, as the bloom
    // composite covers the whole target.
    if (gBloomEnabled)
      ZRApplyBloom(image, nullptr);
    else
      ZRCopyToTarget(image, nullptr, inClearFirst);
    // Comes last because it has to cover the finished image.
    if (gShowDepth)
      ZRCopyToTarget(CurrentVelocityTexture(), nullptr, inClearFirst);
  }
  else if (!switches.mUsePostProcessing && (switches.mUseDistortionPass || gMSAALevel > 0) && textures &&
           textures->mSceneTexture)
  {
    ZRCopyToTarget(textures->mSceneTexture, nullptr, inClearFirst);
  }
  // The scene texture must not stay bound for sampling when the next frame draws into it.
  ZRSetTexture(0, nullptr);
}

ZOTexture* ZRApplyMotionBlur(ZOTexture* inScene, ZOTexture* inOutput)
{
  if (gMotionBlurSleepMs > 0)
    ZFSleep(gMotionBlurSleepMs);
  // First pass: the current velocities and the history are merged into the accumulation texture.
  // Second pass: the scene is blurred along the merged and the history velocities into inOutput.
  ZOTexture* accumulation = gPixelVelocityTextures[gAccumulationPixelVelocityTexture];
  ZOTexture* history = gPixelVelocityTextures[gHistoryPixelVelocityTexture];
  BindTarget0(accumulation);
  ZRClear(kPostClearTarget, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
  ZRSetPixelShader(gMergeVelocityPixelShader);
  ZRSetTexture(0, CurrentVelocityTexture());
  ZRSetTexture(1, history);
  ZRDrawFullScreenQuad();

  // Moving target 0 to the output first releases the accumulation texture as a target, so that the
  // blur can sample it at stage 1.
  BindTarget0(inOutput);
  ZRClear(kPostClearTarget, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
  ZRSetPixelShader(gMotionBlurPixelShader);
  ZRSetTexture(0, inScene);
  ZRSetTexture(1, accumulation);
  ZRSetTexture(2, history);
  ZRDrawFullScreenQuad();
  for (uint32 stage = 0; stage < 3; ++stage)
    ZRSetTexture(stage, nullptr);

  // The merged velocities become the next frame's history, and the old history texture is
  // overwritten then. From the starting values 0 and 2 the indices go to 2 and 0, then back.
  const int32 oldHistory = gHistoryPixelVelocityTexture;
  gHistoryPixelVelocityTexture = gAccumulationPixelVelocityTexture;
  gAccumulationPixelVelocityTexture = oldHistory;
  return inOutput;
}

ZOTexture* ZRApplyDepthOfField(ZOTexture* inImage, ZOTexture* inOutput)
{
  // Replaces the frame's c0, and the taps below replace c1 and c2, so a scene shader that needs
  // the frame constants cannot run after this pass without a new upload.
  const float params[4] = {gDepthOfFieldParams.mCircleOfConfusion, gDepthOfFieldParams.mFocusDistance,
                           gDepthOfFieldParams.mTwoOverRange, 0.0f};
  ZRSetPixelShaderConstants(0, params, 1);
  ZOTexture* depth = CurrentVelocityTexture();
  // The size of 1 stands in when the texture is missing or empty, to avoid dividing by zero.
  const float width = depth && depth->mWidth > 0 ? static_cast<float>(depth->mWidth) : 1.0f;
  const float height = depth && depth->mHeight > 0 ? static_cast<float>(depth->mHeight) : 1.0f;
  float taps[12][4];
  for (int32 i = 0; i < 12; ++i)
  {
    // From texels to texture coordinates: on a 1280-wide texture the fifth tap's x of 0.96234
    // becomes about 0.00075.
    taps[i][0] = kDepthOfFieldPoissonDisc[i].mX / width;
    taps[i][1] = kDepthOfFieldPoissonDisc[i].mY / height;
    taps[i][2] = 0.0f;
    taps[i][3] = 0.0f;
  }
  ZRSetPixelShaderConstants(1, &taps[0][0], 12);
  ZRSetPixelShader(gDepthOfFieldPixelShader);
  ZRSetTexture(0, inImage);
  ZRSetTexture(1, depth);
  BindTarget0(inOutput);
  ZRDrawFullScreenQuad();
  // Frees the velocity texture to be a render target again; stage 0 is left to the next pass or to
  // the end of the chain.
  ZRSetTexture(1, nullptr);
  return inOutput;
}

// Four draws: the bright pass, a horizontal blur into gBloomTextures[0], a vertical blur of that
// into gBloomTextures[1], and the weighted sum with the scene into inTarget. Splitting the blur
// costs 15 + 15 taps per pixel where a square kernel would need 225.
void ZRApplyBloom(ZOTexture* inScene, ZOTexture* inTarget)
{
  ZRSetPixelShader(gBrightPassFilterPixelShader);
  ZRSetPixelShaderConstants(0, &gBloomConstants.mBrightPassOffsets[0][0], 9);
  const float threshold[4] = {gBloomThreshold, 0.0f, 0.0f, 0.0f};
  ZRSetPixelShaderConstants(9, threshold, 1);
  ZRSetTexture(0, inScene);
  SetStageFilter(0, kPostFilterPoint);
  SetStageClamped(0);
  BindTarget0(gBrightPassFilterTexture);
  ZRDrawFullScreenQuad();

  ZRSetPixelShader(gBloomPixelShader);
  // Offsets fill c0 to c7 and weights c8 to c22; the counts must match the array sizes in
  // ZCBloomConstants.
  ZRSetPixelShaderConstants(0, &gBloomConstants.mHorizontalOffsets[0][0], 8);
  ZRSetPixelShaderConstants(8, &gBloomConstants.mHorizontalWeights[0][0], 15);
  ZRSetTexture(0, gBrightPassFilterTexture);
  SetStageFilter(0, kPostFilterPoint);
  SetStageClamped(0);
  BindTarget0(gBloomTextures[0]);
  ZRDrawFullScreenQuad();
  // The same pixel shader serves both directions; only the tables and the textures change.
  ZRSetPixelShaderConstants(0, &gBloomConstants.mVerticalOffsets[0][0], 8);
  ZRSetPixelShaderConstants(8, &gBloomConstants.mVerticalWeights[0][0], 15);
  ZRSetTexture(0, gBloomTextures[0]);
  SetStageFilter(0, kPostFilterPoint);
  SetStageClamped(0);
  BindTarget0(gBloomTextures[1]);
  ZRDrawFullScreenQuad();

  ZRSetPixelShader(gFinalPassPixelShader);
  const float sceneWeight[4] = {gBloomSceneWeight, gBloomSceneWeight, gBloomSceneWeight, gBloomSceneWeight};
  const float bloomWeight[4] = {gBloomWeight, gBloomWeight, gBloomWeight, gBloomWeight};
  // These have to follow the blur draws, whose weight table also occupies c12 and c13.
  ZRSetPixelShaderConstants(12, sceneWeight, 1);
  ZRSetPixelShaderConstants(13, bloomWeight, 1);
  ZRSetTexture(0, inScene);
  ZRSetTexture(1, gBloomTextures[1]);
  // Linear, so that a bloom texture smaller than the target is stretched smoothly. Stage 0 stays
  // point-filtered, as ZRDrawFullScreenQuad sets it.
  SetStageFilter(1, kPostFilterLinear);
  BindTarget0(inTarget);
  ZRDrawFullScreenQuad();
  ZRSetTexture(1, nullptr);
}

void ZRCopyToTarget(ZOTexture* inTexture, ZOTexture* inTarget, int32 inClearFirst)
{
  ZRBindFullScreenShaders();
  ZRSetPixelShader(gUITexturePixelShader);
  // A texture target is always covered completely, and inClearFirst has no effect on it.
  if (inTarget)
  {
    BindTarget0(inTarget);
    ZRSetTexture(0, inTexture);
    ZRDrawFullScreenQuad();
    return;
  }
  BindTarget0(nullptr);
  ZRSetTexture(0, inTexture);
  if (inClearFirst)
  {
    ZRClear(kPostClearTarget, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
    // A null texture is passed on as 0 x 0, which ZRDrawFittedQuad takes as an aspect of 0.
    const int32 width = inTexture ? static_cast<int32>(inTexture->mWidth) : 0;
    const int32 height = inTexture ? static_cast<int32>(inTexture->mHeight) : 0;
    ZRDrawFittedQuad(width, height, kFittedAspect, kFittedAspect);
  }
  else
  {
    ZRDrawFullScreenQuad();
  }
}

void ZRDrawTextureRegion(ZOTexture* inTexture, ZOTexture* inTarget, float inLeftU, float inTopV, float inRightU,
                         float inBottomV)
{
  ZRBindFullScreenShaders();
  ZRSetPixelShader(gUITexturePixelShader);
  BindTarget0(inTarget);
  ZRSetTexture(0, inTexture);
  SetStageFilter(0, kPostFilterPoint);
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  ZRSetDepthState(0, 0, compare);
  // Has to be asked after BindTarget0, since the quad must span the new target rather than the
  // previous one.
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  DrawScreenQuad(0.0f, 0.0f, static_cast<float>(size.mX), static_cast<float>(size.mY), inLeftU, inTopV, inRightU,
           inBottomV);
  // Puts back the test and write flags found on entry, so the copy can be made in the middle of
  // other drawing.
  ZRSetDepthState(depthTest, depthWrite, compare);
}

void ZRDrawFullScreenQuad()
{
  // Reported before the device check, so a recorder sees the pass even when there is no device to
  // draw with.
  ReportPostSeam("DrawFullScreenQuad");
  if (!gD3DDevice)
    return;
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  ZRSetDepthState(0, 0, compare);
  SetStageFilter(0, kPostFilterPoint);
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  DrawScreenQuad(0.0f, 0.0f, static_cast<float>(size.mX), static_cast<float>(size.mY), 0.0f, 0.0f, 1.0f, 1.0f);
  ZRSetDepthState(1, 1, compare);
}

void ZRDrawRectQuad(const ZCRect& inRect)
{
  // The caller must already have bound shaders, texture, target and depth state; the rectangle is
  // in target pixels.
  DrawScreenQuad(inRect.mTopLeft.mX, inRect.mTopLeft.mY, inRect.mBottomRight.mX, inRect.mBottomRight.mY, 0.0f, 0.0f,
           1.0f, 1.0f);
}

void ZRDrawFittedQuad(int32 inTextureWidth, int32 inTextureHeight, float inA, float inB)
{
  ReportPostSeam("DrawFittedQuad");
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  ZRSetDepthState(0, 0, compare);
  SetStageFilter(0, kPostFilterLinear);
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  const float width = static_cast<float>(size.mX);
  const float height = static_cast<float>(size.mY);
  const float targetAspect = height > 0.0f ? width / height : 0.0f;
  const float textureAspect =
      inTextureHeight > 0 ? static_cast<float>(inTextureWidth) / static_cast<float>(inTextureHeight) : 0.0f;
  // An inA of 0 means no scaling. Equal values give 1, and the quad then fills the target.
  const float scale = inA != 0.0f ? inB / inA : 1.0f;
  float left = 0.0f;
  float top = 0.0f;
  float quadWidth = width;
  float quadHeight = height;
  // With a 1024 x 768 target (1.33), a 1280 x 720 texture (1.78) and s = 0.75, the quad is 1024 x
  // 576 and starts at 96, leaving equal bands above and below.
  if (targetAspect < textureAspect)
  {
    quadHeight = scale * height;
    // Rounded to a whole pixel so that the half-pixel offset in DrawScreenQuad still lines up with
    // the pixel grid.
    top = std::round((height - quadHeight) * 0.5f);
  }
  else
  {
    quadWidth = scale * width;
    left = std::round((width - quadWidth) * 0.5f);
  }
  DrawScreenQuad(left, top, left + quadWidth, top + quadHeight, 0.0f, 0.0f, 1.0f, 1.0f);
  ZRSetDepthState(1, 1, compare);
}

void ZRToggleMotionBlur()
{
  gMotionBlurEnabled = !gMotionBlurEnabled;
  ZFPrintf(gTextWriter, u"Motion blur %ls", PostEnabledWord(gMotionBlurEnabled));
}

void ZRSetMotionBlur(float inConstant, int32 inSamples, int32 inSleepMs)
{
  // The sample count is kept as a float because both values go to the shaders in one constant
  // register.
  gMotionBlurParams = ZCVector2(inConstant, static_cast<float>(inSamples));
  gMotionBlurSleepMs = inSleepMs;
  // Setting parameters also switches the effect on, even if it was off before.
  gMotionBlurEnabled = 1;
  ZFPrintf(gTextWriter, u"Motion blur const %0.3f samples %d sleep time %d", static_cast<double>(inConstant),
           inSamples, inSleepMs);
}
