// A collision shape description is outside data (it comes from a mesh's container): arbitrary
// bytes become elements of the seven kinds with any counts, sizes, indices and non-numbers, are
// made into an actor on the platform's runtime and stepped once. Bad elements must be left out
// (never cooked, never crashing the runtime), and whatever is built must step.
//
// Input: a byte of kind, a byte of flags, then the kind's fields, repeated.
#include "tests/fuzz/FuzzTarget.h"

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/PhysicsRuntime.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// The platform's runtime and one scene, started once; null when this build has none.
ZUPhysicsScene* SceneOnce()
{
  static bool sTried = false;
  static void* sScene = nullptr;
  if (!sTried)
  {
    sTried = true;
    // Element rotations are built from the angle tables.
    if (!gCosTable)
      ZFInitTrigTables();
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    gUseExternalPhysicsEngine = 1;
    ZPhInitPhysicsEngine();
    if (gUseExternalPhysicsEngine)
      sScene = ZPhCreateScene();
  }
  return static_cast<ZUPhysicsScene*>(sScene);
}

ZCVector3 Vector(ZTFuzzInput& ioInput)
{
  const float x = ioInput.Take<float>();
  const float y = ioInput.Take<float>();
  const float z = ioInput.Take<float>();
  return ZCVector3(x, y, z);
}

void Head(ZTFuzzInput& ioInput, ZCCollisionShapeBase& outShape, uint8_t inFlags)
{
  outShape.mUseInPhysicsEngine = (inFlags & 1) ? 0 : 1;
  if (inFlags & 2)
    outShape.mOrigin = Vector(ioInput);
  if (inFlags & 4)
    outShape.mRotation = ZCEulerRot(ioInput.Take<int32>(), ioInput.Take<int32>(), ioInput.Take<int32>());
}

template <typename Mesh>
void MeshFields(ZTFuzzInput& ioInput, Mesh& ioMesh)
{
  const int vertexCount = ioInput.Byte() % 40;
  for (int i = 0; i < vertexCount; ++i)
    ioMesh.mVerts.Append(Vector(ioInput));
  const int indexCount = ioInput.Byte() % 100;
  for (int i = 0; i < indexCount; ++i)
    ioMesh.mIndices.Append(ioInput.Take<int16>());
}
}  // namespace

static int FuzzPhysicsShapes(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZUPhysicsScene* scene = SceneOnce();
  if (!scene)
    return 0;
  ZTFuzzInput input(inData, inSize);
  ZCCollisionShapeDescription shapes = {};
  int elements = 0;
  while (!input.AtEnd() && elements < 16)
  {
    const uint8_t kind = input.Byte() % 7;
    const uint8_t flags = input.Byte();
    ++elements;
    switch (kind)
    {
      case 0:
      {
        ZCCollisionShapeBox box = {};
        Head(input, box, flags);
        box.mDimensions = Vector(input);
        shapes.mBoxes.Append(box);
        break;
      }
      case 1:
      {
        ZCCollisionShapeSphere sphere = {};
        Head(input, sphere, flags);
        sphere.mRadius = input.Take<float>();
        shapes.mSpheres.Append(sphere);
        break;
      }
      case 2:
      {
        ZCCollisionShapeConvexMesh mesh = {};
        Head(input, mesh, flags);
        MeshFields(input, mesh);
        shapes.mConvexMeshes.Append(mesh);
        break;
      }
      case 3:
      {
        ZCCollisionShapeNonconvexMesh mesh = {};
        Head(input, mesh, flags);
        MeshFields(input, mesh);
        shapes.mNonconvexMeshes.Append(mesh);
        break;
      }
      case 4:
      {
        ZCCollisionShapeCapsule capsule = {};
        Head(input, capsule, flags);
        capsule.mRadius = input.Take<float>();
        capsule.mLength = input.Take<float>();
        shapes.mCapsules.Append(capsule);
        break;
      }
      case 5:
      {
        ZCCollisionShapeCylinder cylinder = {};
        Head(input, cylinder, flags);
        cylinder.mRadius = input.Take<float>();
        cylinder.mLength = input.Take<float>();
        shapes.mCylinders.Append(cylinder);
        break;
      }
      default:
      {
        ZCCollisionShapeHeightField field = {};
        Head(input, field, flags);
        // Sides are taken as they come (huge and negative ones included); samples stay few.
        field.mWidth = input.Take<int32>();
        field.mHeight = input.Take<int32>();
        const int sampleCount = input.Byte();
        for (int i = 0; i < sampleCount; ++i)
          field.mSamples.Append(input.Take<uint32>());
        shapes.mHeightFields.Append(field);
        break;
      }
    }
  }
  shapes.SetShapeTypes();
  const ZCVector3 scaleOverride = input.AtEnd() ? ZCVector3(0.0f, 0.0f, 0.0f) : Vector(input);
  ZCMatrix pose;
  pose.SetIdentity();
  void* actor = ZPhCreateActor(scene, &shapes, nullptr, pose, 0, 0, scaleOverride);
  if (actor)
  {
    ZT_FUZZ_CHECK(static_cast<ZUPhysicsActor*>(actor)->GetShapeCount() <= elements);
    ZPhStepSceneBlocking(scene, 1.0f / 60.0f);
    ZPhReleaseActor(actor);
  }
  return 0;
}

ZT_FUZZ_TARGET(physics_shapes, FuzzPhysicsShapes)
