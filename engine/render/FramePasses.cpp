/*
 * Feeds the values of a view, a light record and a donk to the shader registers and draws lists of
 * donks with them. Registers keep what was written last, so a caller sets the view with
 * ZRSetViewConstants and the record with ZRBindRenderLight before ZRDrawDonkList, which filters
 * the list, sets the constants of a donk that passes and then calls its Draw. Pick passes share
 * gPickDonks, where a donk's place is the identifier it draws. Answers about the world and the
 * engine come through two hook tables whose entries may be null.
 */
#include "engine/render/FramePasses.h"

#include <cmath>

#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/Shaders.h"
#include "foundation/core/FoundationInit.h"

float gShadowDepthBias = 0.00001f;
float gShadowDepthSlopeScale = 5.0f;
// ZRDrawDonkList only appends here, so entry 0 must already hold null when a pick pass starts, or
// the first donk drawn would get identifier 0.
ZUArray<ZOVisibleDonk*> gPickDonks;
ZCFrameWorldHooks gFrameWorldHooks = {};
ZCFrameEngineHooks gFrameEngineHooks = {};

namespace
{
constexpr float kPassesNoFocusDistance = 100.0f;
// Sampler kinds and filters of ZRSetSamplerState.
constexpr int32 kPassesMagFilter = 4;
// These kinds are one below Direct3D 9's own D3DSAMP_ numbers, where the minification filter is 6,
// so the two sets must not be mixed.
constexpr int32 kPassesMinFilter = 5;
constexpr int32 kPassesMipFilter = 6;
constexpr uint32 kPassesFilterNone = 0;
constexpr uint32 kPassesFilterPoint = 1;
constexpr uint32 kPassesFilterLinear = 2;

ZCMatrix Identity()
{
  ZCMatrix m;
  m.SetIdentity();
  return m;
}

void SetVertexMatrix(int32 inRegister, const ZCMatrix& inMatrix)
{
  ZRSetVertexShaderConstants(inRegister, inMatrix.mElements, 4);
}

// Elements inFirst, +4, +8, +12 as a 4-vector scaled to unit length (zero stays zero).
void SetNormalisedColumn(int32 inRegister, const ZCMatrix& inMatrix, int32 inFirst)
{
  // A step of four elements walks down one column: inFirst 1 reads elements 1, 5, 9 and 13. A
  // column of (3, 0, 4, 0) has length 5 and becomes (0.6, 0, 0.8, 0).
  const float* m = inMatrix.mElements;
  float v[4] = {m[inFirst], m[inFirst + 4], m[inFirst + 8], m[inFirst + 12]};
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  if (length > 0.0f)
  {
    for (float& f : v)
      f /= length;
  }
  ZRSetVertexShaderConstants(inRegister, v, 1);
}

// A record with a light takes the donks stamped with its visibility tag. Without a light, type 0
// takes shadow casters and other types take any donk.
bool PassesRecord(const ZOVisibleDonk* inDonk, const ZCRenderLight* inLight)
{
  if (inLight->mLight)
    return inDonk->mInVisibilitySetTag == inLight->mVisibilityTag;
  if (inLight->mLightType != 0)
    return true;
  return inDonk->mIsShadowCaster != 0;
}
}  // namespace

void ZRSetViewConstants(ZUCameraView* inView)
{
  SetVertexMatrix(1, inView->mViewProjection);
  const float eye[4] = {inView->mLocation.mX, inView->mLocation.mY, inView->mLocation.mZ, 1.0f};
  ZRSetVertexShaderConstants(5, eye, 1);
  // Products here apply the right-hand matrix first, so columns 0 and 1 of the inverse are the
  // clip-space x and y axes carried into world space; unit length drops their scale.
  SetNormalisedColumn(7, inView->mInverseViewProjection, 0);
  SetNormalisedColumn(8, inView->mInverseViewProjection, 1);
  float focus = kPassesNoFocusDistance;
  ZCVector3 target;
  // The distance stays at its default of 100 when the view has no brain, the hook is null or the
  // hook finds no location.
  if (inView->mBrain && gFrameWorldHooks.mGetFocusLocation &&
      gFrameWorldHooks.mGetFocusLocation(inView->mBrain, target))
    focus = (target - inView->mLocation).GetLength();
  // Outside the editor x, y and z carry nothing; zero keeps them defined.
  float pixel5[4] = {0.0f, 0.0f, 0.0f, focus};
  ZCFloatColor selection{0.0f, 0.0f, 0.0f, 0.0f};
  if (gIsEditor && gFrameEngineHooks.mGetSelectionColor && gFrameEngineHooks.mGetSelectionColor(selection))
  {
    pixel5[0] = selection.mR;
    pixel5[1] = selection.mG;
    pixel5[2] = selection.mB;
  }
  ZRSetPixelShaderConstants(5, pixel5, 1);
}

void ZRBindRenderLight(ZCRenderLight* inLight)
{
  const ZCVector4& p = inLight->mPosition;
  const float position[4] = {p.mX, p.mY, p.mZ, p.mW};
  ZRSetVertexShaderConstants(9, position, 1);
  const ZCVector4& s = inLight->mSpotParams;
  const float spot[4] = {s.mX, s.mY, s.mZ, s.mW};
  ZRSetPixelShaderConstants(3, spot, 1);
  const float color[4] = {inLight->mColor.mR, inLight->mColor.mG, inLight->mColor.mB, inLight->mColor.mA};
  ZRSetPixelShaderConstants(4, color, 1);
  if (inLight->mLight)
  {
    // Without a light view, registers 10-13 keep what an earlier record left there.
    if (ZUCameraView* lightView = inLight->mLight->GetLightView())
      SetVertexMatrix(10, lightView->mViewProjection);
  }
  const ZCShaderEngineSwitches switches = ZRGetShaderEngineSwitches();
  if (!switches.mUseShadows)
    return;
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  if (switches.mUseDepthTextureShadowMap)
  {
    ZRSetTexture(0, textures ? textures->mShadowMapDepthTexture : nullptr);
    ZRSetSamplerState(0, kPassesMinFilter, kPassesFilterLinear);
    ZRSetSamplerState(0, kPassesMagFilter, kPassesFilterLinear);
  }
  else
  {
    ZRSetTexture(0, textures ? textures->mShadowMapTexture : nullptr);
    // Point sampling returns a stored texel unblended: averaging 0.2 and 0.8 would give 0.5, which
    // neither texel holds.
    ZRSetSamplerState(0, kPassesMinFilter, kPassesFilterPoint);
    ZRSetSamplerState(0, kPassesMagFilter, kPassesFilterPoint);
  }
  ZRSetSamplerState(0, kPassesMipFilter, kPassesFilterNone);
}

void ZRSetWorldConstants(int32 inWorldSpace, ZUCameraView* inView, const ZCMatrix& inObjectToWorld,
                         const ZCMatrix& inWorldToObjectRotation)
{
  if (inWorldSpace)
  {
    // World-space vertices need no object matrix, so the view-projection alone serves as
    // world-view-projection.
    const ZCMatrix identity = Identity();
    SetVertexMatrix(18, identity);
    SetVertexMatrix(26, identity);
    SetVertexMatrix(14, inView->mViewProjection);
    return;
  }
  SetVertexMatrix(18, inObjectToWorld);
  ZCMatrix worldViewProjection;
  worldViewProjection.SetToProduct(inView->mViewProjection, inObjectToWorld);
  SetVertexMatrix(14, worldViewProjection);
  SetVertexMatrix(26, inWorldToObjectRotation);
}

void ZRSetDonkConstants(ZUCameraView* inView, ZCRenderLight* inLight, ZOVisibleDonk* inDonk)
{
  ZRSetWorldConstants(inDonk->mUseWorldSpaceVerts, inView, inDonk->mObjectToWorld,
                      inDonk->mWorldToObjectJustRotation);
  // Registers 34-37 use the light's view, or the rendering view for a type 0 record without a
  // light. Other records leave them as they were.
  ZUCameraView* lightSpace = nullptr;
  if (inLight->mLight)
    lightSpace = inLight->mLight->GetLightView();
  else if (inLight->mLightType == 0)
    lightSpace = inView;
  if (lightSpace)
  {
    ZCMatrix projection;
    projection.SetToProduct(lightSpace->mViewProjection, inDonk->mObjectToWorld);
    SetVertexMatrix(34, projection);
  }
  SetVertexMatrix(30, inDonk->mPrevObjectToView);
}

void ZRDrawDonkList(const ZUArray<ZOVisibleDonk*>& inDonks, ZUCameraView* inView, ZCRenderLight* inLight,
                    int32 inPickPass, uint32 inPassKind)
{
  // Indexed: a donk's Draw may not change the list, but the list may be a light's own array.
  for (int32 i = 0; i < inDonks.GetLength(); ++i)
  {
    ZOVisibleDonk* donk = inDonks[i];
    // Filtering comes before the pick append, so a skipped donk uses up no identifier. With null
    // alone in gPickDonks, the first donk drawn gets 1.
    if (!donk || donk->mInvisiblePerBrain || !PassesRecord(donk, inLight))
      continue;
    int32 pickID = 0;
    if (inPickPass)
    {
      gPickDonks.Append(donk);
      pickID = gPickDonks.GetLastIndex();
    }
    ZRSetDonkConstants(inView, inLight, donk);
    donk->Draw(inView, inLight, pickID, inPassKind);
  }
}

void ZRRenderPostponedDistortion(ZUCameraView& inView, const ZUArray<ZOObject*>& inDonks)
{
  ZUArray<ZOVisibleDonk*> donks;
  for (ZOObject* object : inDonks)
  {
    if (ZOVisibleDonk* donk = dynamic_cast<ZOVisibleDonk*>(object))
      donks.Append(donk);
  }
  inView.ApplyViewStates();
  ZRSetViewConstants(&inView);
  inView.RenderDistortionPass(donks);
}
