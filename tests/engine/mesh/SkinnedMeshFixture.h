// Skinned meshes, animation sets and networks built in code, with a recording device for the
// mesh's index buffers and the donks' vertex memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"

// The identity, and a quarter turn about z from each hemisphere.
inline const ZCQuat kIdentity(0.0f, 0.0f, 0.0f, 1.0f);
// The components are the sine and cosine of 45 degrees, half of the quarter turn. Negating all
// four gives the same rotation, so the pair can show whether code that blends quaternions copes
// with either sign.
inline const ZCQuat kQuarterZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);
inline const ZCQuat kQuarterZFlipped(0.0f, 0.0f, -0.70710678f, -0.70710678f);

// Puts a skinned-mesh test on a recording device and keeps the globals it touches contained: SetUp
// saves them, a test may then change them freely, and TearDown writes them back. Objects come from
// Make, which also records what TearDown has to unroot.
class ZTSkinnedMeshTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NE(ZOSkinnedMesh::sClass, nullptr);
    // A fatal assertion inside a helper only leaves that helper; the wrapper makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
    mSavedEditor = gIsEditor;
    mSavedFrameTime = gFrameDeltaTime;
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    gIsEditor = mSavedEditor;
    gIsRendererReady = mSavedReady;
    // Undoes the rooting done in Make, before the base fixture tears down the environment these
    // objects live in.
    for (ZOObject* object : mRoots)
      object->SetIsRoot(false);
    // TearDown also runs when SetUp stopped early, so either pointer may still be null.
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    ZTEngineTypesTest::TearDown();
  }

  template <class T>
  T* Make(ZOObject* inContainer = nullptr)
  {
    T* object = ZFCreateObjectOfClass<T>(ZUID(), inContainer);
    // Only an object without a container is rooted and remembered; one with a container gets no
    // root flag here.
    if (!inContainer)
    {
      object->SetIsRoot(true);
      mRoots.push_back(object);
    }
    return object;
  }

  // A skeleton of the given parents (-1 a root), each bone 1 along x from its parent, with
  // the reference rotation identity.
  ZOSkinnedMesh* MakeMesh(std::initializer_list<int32> inParents)
  {
    ZOSkinnedMesh* mesh = Make<ZOSkinnedMesh>();
    int32 index = 0;
    for (int32 parent : inParents)
    {
      ZCBone bone{};
      ZCMatrix local;
      local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
      ZCMatrix parentObject;
      parentObject.SetIdentity();
      // Reads the parent's finished entry, so a parent must come before its children in the list.
      // Parents {-1, 0, 1} put the bones at x = 1, 2 and 3 in object space.
      if (parent >= 0)
        parentObject = mesh->mBones[parent].mReferenceObjectSpaceTransform;
      bone.SetFromParent(BoneID(index), parent, local, parentObject);
      bone.mMirrorBoneIndex = -1;
      bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
      bone.mReferenceParentSpaceTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
      mesh->mBones.Append(bone);
      ++index;
    }
    return mesh;
  }
  static ZUID BoneID(int32 inIndex)
  {
    // The index is added to the letter A, so index 3 gives BoneD.
    const ZChar name[] = {u'B', u'o', u'n', u'e', ZChar(u'A' + inIndex), 0};
    return ZUID(name);
  }

  // A donk showing the mesh with every skinning matrix the identity.
  ZOSkinnedMeshDonk* MakeDonk(ZOSkinnedMesh* inMesh)
  {
    ZOSkinnedMeshDonk* donk = Make<ZOSkinnedMeshDonk>();
    donk->mSkinnedMesh = inMesh;
    ZCMatrix identity;
    identity.SetIdentity();
    for (int32 i = 0; i < inMesh->mBones.GetLength(); ++i)
    {
      // Both arrays get one entry per bone, so a test can overwrite a matrix by bone index.
      donk->mVertTransformBoneMatrix.Append(identity);
      donk->mParentSpaceBoneTransforms.Append(identity);
    }
    return donk;
  }

  // The skinned vertices of section inSection as floats, written through a locked device buffer.
  std::vector<float> Fill(ZOSkinnedMesh* inMesh, int32 inSection, ZOSkinnedMeshDonk* inDonk)
  {
    const ZCMeshSection& section = inMesh->mMeshSections[inSection];
    ZUCPUSkinnedMeshVertexDeclarationAssembler assembler(inMesh, &section, inSection);
    ZUVertexDeclaration* declaration = assembler.Assemble();
    // The stride is in bytes and depends on which arrays the section holds. Positions alone give
    // 12 bytes, hence three floats per vertex in the result.
    const int32 stride = declaration->mStreamStrides[0];
    delete declaration;
    const int32 count = section.mVertPositions.GetLength();
    std::vector<float> floats(size_t(count) * size_t(stride) / 4);
    ZUPlatformVertexBuffer* buffer = ZRCreateVertexBuffer();
    buffer->Create(count, stride, 1);
    // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
    // value. If the lock yields no memory, the floats stay zero.
    EXPECT_EQ(buffer->Lock(0, 0, 4), 0);
    if (buffer->mLockedBufferArea)
    {
      assembler.FillVertices(buffer->mLockedBufferArea, inDonk);
      // Copied out before Unlock, since the locked area may not be read afterwards.
      std::memcpy(floats.data(), buffer->mLockedBufferArea, floats.size() * 4);
    }
    buffer->Unlock();
    delete buffer;
    return floats;
  }

  // A constant curve of the value.
  static ZCFloatInterpolator Constant(float inValue)
  {
    ZCFloatInterpolator curve;
    // Two equal keys keep the curve flat for any time from 0 to 100.
    curve.AddPoint(0.0f, inValue, 0.0f, EIT_Linear);
    curve.AddPoint(100.0f, inValue, 0.0f, EIT_Linear);
    return curve;
  }

  std::vector<ZOObject*> mRoots;

private:
  bool mSavedReady = false;
  int32 mSavedEditor = 0;
  float mSavedFrameTime = 0.0f;
};

// The do-while wrapper makes the three checks one statement, so it is usable after an unbraced if.
// The first argument is evaluated three times and may be a vector or a pointer to three floats.
#define ZT_EXPECT_VEC3(v, x, y, z)     \
  do                                   \
  {                                    \
    EXPECT_NEAR((v)[0], (x), 1e-4f);   \
    EXPECT_NEAR((v)[1], (y), 1e-4f);   \
    EXPECT_NEAR((v)[2], (z), 1e-4f);   \
  } while (0)
