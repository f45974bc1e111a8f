// Rigid meshes on the recording device inside a world: the device counts as available, the
// engine object has a default material, and sections are built from short lists.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/render/FramePassFixture.h"

class ZTRigidMeshTest : public ZTFramePassTest
{
protected:
  void SetUp() override
  {
    ZTFramePassTest::SetUp();
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
    mSavedDefault = mEngine->mDefaultMaterial;
    mDefault = MakeMaterial(0, false);
    mEngine->mDefaultMaterial = mDefault;
  }
  void TearDown() override
  {
    mEngine->mDefaultMaterial = mSavedDefault;
    gIsRendererReady = mSavedReady;
    ZTFramePassTest::TearDown();
  }

  // A root material of the blend mode, lit unless inUnlit.
  ZOMaterial* MakeMaterial(int32 inBlendMode, bool inUnlit)
  {
    ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), mUniverse);
    material->mBlendMode = inBlendMode;
    material->mIsUnlit = inUnlit ? 1 : 0;
    material->UpdateMaterialFlags();
    return material;
  }

  // A section of the positions and indices (and, when given, normals and coordinates).
  static ZCMeshSection Section(std::initializer_list<ZCVector3> inPositions, std::initializer_list<int32> inIndices,
                               std::initializer_list<ZCVector3> inNormals = {},
                               std::initializer_list<ZCVector2> inUVs = {})
  {
    ZCMeshSection section{};
    for (const ZCVector3& p : inPositions)
      section.mVertPositions.Append(p);
    for (int32 i : inIndices)
      section.mIndices.Append(i);
    for (const ZCVector3& n : inNormals)
      section.mVertNormals.Append(n);
    for (const ZCVector2& uv : inUVs)
      section.mTextureCoordinates.Append(uv);
    return section;
  }
  ZORigidMesh* MakeMesh(std::initializer_list<ZCMeshSection> inSections)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mUniverse);
    for (const ZCMeshSection& section : inSections)
      mesh->mMeshSections.Append(section);
    return mesh;
  }
  // The bytes of a buffer, read through a read-only lock.
  static std::vector<uint8> Bytes(ZUPlatformGraphicsBuffer* inBuffer)
  {
    std::vector<uint8> bytes(size_t(inBuffer->mElementCount) * size_t(inBuffer->mElementSize));
    EXPECT_EQ(inBuffer->Lock(0, 0, 1), 0);
    if (inBuffer->mLockedBufferArea)
      std::memcpy(bytes.data(), inBuffer->mLockedBufferArea, bytes.size());
    inBuffer->Unlock();
    return bytes;
  }
  int32 CountCalls(const char* inName) const
  {
    int32 count = 0;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      count += call.mName == inName ? 1 : 0;
    return count;
  }
  // The last cull mode set on the device (D3DCULL values), or -1.
  int32 LastCullMode() const
  {
    int32 mode = -1;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == "SetRenderState" && call.mArgs.size() == 2 && call.mArgs[0] == 22)
        mode = int32(call.mArgs[1]);
    return mode;
  }

  ZOMaterial* mDefault = nullptr;

private:
  bool mSavedReady = false;
  ZOMaterial* mSavedDefault = nullptr;
};
