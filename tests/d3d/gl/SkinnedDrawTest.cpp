// A two-bone strip drawn by a skinned mesh donk on the GL device with an unlit emissive material:
// the second bone is turned a quarter about the view axis by the donk's animation, and the
// strip's second half shows where the pose puts it, not where the mesh has it.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"

namespace skinned_draw
{
class SkinnedDrawTest : public ZTMaterialGLTest
{
};

// Bone 0 at the origin, bone 1 three units up y; the strip runs from y = 0 to 6, two units wide
// along z, its lower half on bone 0 and its upper half on bone 1.
ZOSkinnedMesh* MakeStrip(ZOObject* inContainer)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), inContainer);
  ZCMatrix identity;
  identity.SetIdentity();
  ZCMatrix up;
  up.SetFromTranslation(ZCVector3(0.0f, 3.0f, 0.0f));
  ZCBone root{};
  root.SetFromParent(ZUID(u"Root"), -1, identity, identity);
  root.mMirrorBoneIndex = -1;
  root.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  root.mReferenceParentSpaceTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  mesh->mBones.Append(root);
  ZCBone tip{};
  tip.SetFromParent(ZUID(u"Tip"), 0, up, identity);
  tip.mMirrorBoneIndex = -1;
  tip.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  tip.mReferenceParentSpaceTranslation = ZCVector3(0.0f, 3.0f, 0.0f);
  mesh->mBones.Append(tip);

  ZCMeshSection section{};
  const float ys[4] = {0.0f, 3.0f, 3.0f, 6.0f};
  for (int32 v = 0; v < 8; ++v)
  {
    const float y = ys[v / 2];
    section.mVertPositions.Append(ZCVector3(0.0f, y, v % 2 ? 1.0f : -1.0f));
    section.mVertNormals.Append(ZCVector3(-1.0f, 0.0f, 0.0f));
    section.mTextureCoordinates.Append(ZCVector2(float(v % 2), y / 6.0f));
    section.mBoneIndices.Append(v < 4 ? 0 : 1);
    section.mBoneWeights.Append(1.0f);
    for (int32 k = 0; k < 3; ++k)
    {
      section.mBoneIndices.Append(-1);
      section.mBoneWeights.Append(0.0f);
    }
  }
  for (int32 i : {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6})
    section.mIndices.Append(i);
  mesh->mMeshSections.Append(section);
  return mesh;
}

TEST_F(SkinnedDrawTest, TheSecondHalfFollowsItsBonesPose)
{
  const ZTEngineOnGLDevice onDevice(mDevice);
  const float savedFrame = gFrameDeltaTime;
  gFrameDeltaTime = 0.0f;
  constexpr UINT kSize = 64;
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);

  ZOMaterial* material = MakeUnlitEmissiveMaterial(ZCVector4(0.25f, 0.5f, 0.75f, 1.0f));
  ZOShaderTable* table = MakeRootedShaderTable();
  ASSERT_TRUE(table->GetShaderPair(material, 3, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  ZOSkinnedMesh* mesh = MakeStrip(material);
  mesh->mMaterials.Append(material);
  mesh->CreatePlatformResources();
  ASSERT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 1);

  // A still quarter turn about x on the tip bone.
  ZO3DAnimSet* set = ZFCreateObjectOfClass<ZO3DAnimSet>(ZUID(), material);
  ZC3DAnim anim{};
  anim.mID = ZUID(u"Bend");
  anim.mDuration = 1.0f;
  anim.mShouldLoop = 1;
  ZC3DAnimChannel channel{};
  channel.mBoneIndex = 1;
  channel.mSecondsPerSample = 1.0f;
  channel.mBoneRotationSamples.Append(ZCQuat(0.70710678f, 0.0f, 0.0f, 0.70710678f));
  anim.mChannels.Append(channel);
  set->mAnimations.Append(anim);

  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), material);
  donk->m3DAnimSet = set;
  donk->SetSkinnedMesh(mesh);
  ASSERT_TRUE(donk->PlayAnim(ZUID(u"Bend"), 1.0f));
  donk->Tick();
  ASSERT_EQ(donk->mUsedMaterialFlags & 1u, 1u);

  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(-12.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  view.mRenderMode = ECVL_Lit;
  ZCRenderLight light = ZTBeginAmbientEmissivePass();
  ZRSetDonkConstants(&view, &light, donk);
  donk->Draw(&view, &light, 0, 1);
  const std::vector<uint32_t> pixels = Read(target);

  // The pixel a world point lands on.
  auto pixelAt = [&](const ZCVector3& inPoint) {
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(view.WorldToScreen(inPoint, x, y));
    const int32 px = int32(x);
    const int32 py = int32(y);
    EXPECT_TRUE(px >= 0 && px < int32(kSize) && py >= 0 && py < int32(kSize)) << px << " " << py;
    return pixels[size_t(py) * kSize + size_t(px)];
  };
  const ZCMatrix tipWorld = donk->GetBoneWorldTransform(1);
  const ZCVector3 posedEnd = tipWorld.TransformPoint(ZCVector3(0.0f, 2.5f, 0.0f));
  const ZCVector3 posedStart = tipWorld.TransformPoint(ZCVector3(0.0f, 0.5f, 0.0f));
  // The pose moved the half off its reference place: the turned end lies along z.
  ASSERT_GT(std::fabs(posedEnd.mZ), 2.0f);
  for (const ZCVector3& lit : {ZCVector3(0.0f, 1.5f, 0.0f), posedStart, posedEnd})
  {
    const uint32_t pixel = pixelAt(lit);
    EXPECT_NEAR(Channel(pixel, 16), 64, 1);
    EXPECT_NEAR(Channel(pixel, 8), 128, 1);
    EXPECT_NEAR(Channel(pixel, 0), 191, 1);
  }
  // Where the mesh alone has the second half's end, nothing is drawn.
  EXPECT_EQ(pixelAt(ZCVector3(0.0f, 5.5f, 0.0f)) & 0xFFFFFFu, clear & 0xFFFFFFu);

  ZRBindShaders(nullptr, nullptr, nullptr);
  mDevice->SetVertexDeclaration(nullptr);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  mesh->DestroyRenderUnits();
  ZTForgetShaderPairs(material);
  table->SetIsRoot(false);
  material->SetIsRoot(false);
  ZFCollectGarbage();
  gFrameDeltaTime = savedFrame;
}
}  // namespace skinned_draw
