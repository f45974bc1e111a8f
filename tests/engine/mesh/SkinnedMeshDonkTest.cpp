// The skinned mesh donk on the recording device inside a world: entry into the world (buffers,
// materials, a private network), the per-frame pose (direct playback, wraps, mirroring, root
// motion, the network's root motion), animation events of every type, and drawing with the
// debug views.
#include <cmath>
#include <string>
#include <vector>

#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/particles/Particles.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "tests/engine/mesh/RigidMeshFixture.h"

// An entity that keeps the animation events its donks hand it.
#define ZTANIMEVENTENTITY_MEMBERS(X)
class ZTAnimEventEntity : public ZEEntity
{
public:
  void HandleAnimationEvent(const ZUID& inEventID) override { sEvents.push_back(inEventID); }
  // The list is static, so it outlives a single entity and is shared by every instance of the
  // class. SetUp empties it, and a test that fires several times clears it again before each
  // firing it wants to check alone.
  static inline std::vector<ZUID> sEvents;
  ZREFL_REFLECTED_CLASS(ZTAnimEventEntity)
};
ZREFL_DEFINE_CLASS(ZTAnimEventEntity, ZTANIMEVENTENTITY_MEMBERS)

namespace
{
// Components run x, y, z, w, so this is the identity rotation.
const ZCQuat kStill(0.0f, 0.0f, 0.0f, 1.0f);
// A turn by angle a about z stores sin(a/2) in z and cos(a/2) in w. For 90 degrees both are sin 45
// = 0.7071, and the result carries the x axis onto the y axis, which is what the pose tests look
// for.
const ZCQuat kQuarterTurnZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);

// Builds an id from a text. The tests rely on equal texts giving equal ids: the mesh, the
// animation set and the expected values each call Name on their own and are then compared.
ZUID Name(const char* inText)
{
  // Widens char by char, which is right for the plain ASCII names used here but would not decode
  // multi-byte text.
  std::u16string wide(inText, inText + std::char_traits<char>::length(inText));
  return ZUID(wide.c_str());
}

// Debug lines as the foundation's hook reports them.
std::vector<std::pair<ZCVector3, ZCVector3>> gLines;
std::vector<ZCBox3> gBoxes;
void RecordLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  // The four channels can only add up to 4 * 255 = 1020 when each one is 255, so this one check
  // demands opaque white.
  EXPECT_EQ(inColor.mR + inColor.mG + inColor.mB + inColor.mA, 4 * 255);
  gLines.push_back({inA, inB});
}
void RecordBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor)
{
  EXPECT_EQ(inColor.mR + inColor.mG + inColor.mB + inColor.mA, 4 * 255);
  gBoxes.push_back(ZCBox3(inMin.mX, inMin.mY, inMin.mZ, inMax.mX, inMax.mY, inMax.mZ));
}

// The thumbnail views of a test: each list shows the donks it holds.
std::vector<ZUArray<ZOVisibleDonk*>*> gThumbnails;
// Stands in for the thumbnail views behind gThumbnailDonkListsHook: it appends to outLists the
// lists in gThumbnails that contain inDonk, in the order they are stored there.
void ThumbnailsOf(ZOVisibleDonk* inDonk, ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists)
{
  for (ZUArray<ZOVisibleDonk*>* list : gThumbnails)
    for (ZOVisibleDonk* donk : *list)
      if (donk == inDonk)
      {
        // The break that follows leaves the inner loop, so a list that holds the donk twice is
        // still reported once and an effect would not be added to it twice.
        outLists.Append(list);
        break;
      }
}
}  // namespace

class SkinnedMeshDonkTest : public ZTRigidMeshTest
{
protected:
  void SetUp() override
  {
    // Has to run first: mUniverse, used below to spawn the owner and create the set, comes from
    // the base fixture.
    ZTRigidMeshTest::SetUp();
    // Remembers for which ZOObject::sClass the test entity was registered. The static survives
    // from test to test, so the class is registered again only when the class pointer has changed,
    // and not a second time while it is the same.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTAnimEventEntity>(u"ZTAnimEventEntity", ZEEntity::sClass);
    }
    ZTAnimEventEntity::sEvents.clear();
    // The frame time is a global. It is saved for TearDown and set to 0 so that Ticks during
    // set-up and entry into the world do not move an animation; a test sets its own step just
    // before the Tick it measures.
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0.0f;
    mOwner = static_cast<ZTAnimEventEntity*>(
        mUniverse->SpawnEntity(ZTAnimEventEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
                               nullptr));
    // A class registered in code has no data defaults: the entity's scale is set by hand.
    mOwner->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
    // One empty set per test. MakeDonk hands it to its donks, and AddAnim fills it, before or
    // after the donk is made.
    mSet = ZFCreateObjectOfClass<ZO3DAnimSet>(ZUID(), mUniverse);
    gLines.clear();
    gBoxes.clear();
    gThumbnails.clear();
  }
  void TearDown() override
  {
    // gThumbnails can still point at lists that were locals of the test body and are gone by now,
    // so the hook is removed before the base fixture takes the world down.
    gThumbnailDonkListsHook = nullptr;
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    gFrameDeltaTime = mSavedFrameTime;
    // The base goes last, in the reverse of SetUp, after the globals set here have been put back.
    ZTRigidMeshTest::TearDown();
  }

  // A chain of bones (each 1 along x from its parent, reference rotation identity; -1 a root)
  // and one section per entry of inSections, each a strip of two vertices per bone on that bone.
  ZOSkinnedMesh* MakeMesh(std::initializer_list<int32> inParents, int32 inSections = 1)
  {
    ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), mUniverse);
    int32 index = 0;
    // A parent must be listed before its children, because its finished object-space transform is
    // read from mBones. The root is also offset by 1, so in a chain bone i stands at x = i + 1:
    // {-1, 0, 1} gives x = 1, 2, 3.
    for (int32 parent : inParents)
    {
      ZCBone bone{};
      ZCMatrix local;
      local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
      ZCMatrix parentObject;
      parentObject.SetIdentity();
      if (parent >= 0)
        parentObject = mesh->mBones[parent].mReferenceObjectSpaceTransform;
      // Bones are named B0, B1, B2 and so on from a single character, which gives digits for up to
      // ten bones.
      const char name[] = {'B', char('0' + index), 0};
      bone.SetFromParent(Name(name), parent, local, parentObject);
      // -1 means no mirror partner; the mirroring tests put in their own index afterwards.
      bone.mMirrorBoneIndex = -1;
      // The parent-space reference is stored apart from the matrix passed to SetFromParent and has
      // to describe the same offset: no rotation and 1 along x.
      bone.mReferenceParentSpaceRotation = kStill;
      bone.mReferenceParentSpaceTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
      mesh->mBones.Append(bone);
      ++index;
    }
    // Sections differ only in z, which is the section number. Vertices 2b and 2b + 1 belong to
    // bone b, at y = 0 and y = 1, so vertex 5 is the upper one of bone 2.
    for (int32 s = 0; s < inSections; ++s)
    {
      ZCMeshSection section{};
      for (int32 b = 0; b < mesh->mBones.GetLength(); ++b)
      {
        const float x = mesh->mBones[b].mReferenceObjectSpaceTransform.GetTranslation().mX;
        for (float y : {0.0f, 1.0f})
        {
          section.mVertPositions.Append(ZCVector3(x, y, float(s)));
          // Every vertex has four influence slots. The first carries the whole weight and the
          // other three are padded with bone -1 and weight 0, so a vertex follows exactly one bone
          // and its skinned position can be worked out by hand.
          section.mBoneIndices.Append(b);
          section.mBoneWeights.Append(1.0f);
          for (int32 k = 0; k < 3; ++k)
          {
            section.mBoneIndices.Append(-1);
            section.mBoneWeights.Append(0.0f);
          }
        }
      }
      // Two triangles over vertices 0 to 3, whatever the number of bones, so a mesh needs at least
      // two bones for these indices to be in range.
      for (int32 i : {0, 1, 2, 1, 3, 2})
        section.mIndices.Append(i);
      mesh->mMeshSections.Append(section);
      // A null entry per section keeps the material list as long as the section list and lets the
      // default material step in.
      mesh->mMaterials.Append(nullptr);
    }
    // Comes after bones and sections are complete. The tests read mSkinnedMeshRenderUnits for
    // strides and primitive counts, and nothing in this fixture fills that array by hand.
    mesh->CreatePlatformResources();
    return mesh;
  }

  // An animation of the set: per bone a still rotation and, when given, a translation offset
  // that moves linearly from inFrom at 0 to inTo at the duration (one sample per second).
  ZC3DAnim& AddAnim(const char* inName, float inDuration, bool inLoop, std::initializer_list<int32> inBones,
                    const ZCQuat& inRotation = kStill)
  {
    // Makes one channel per listed bone with a single rotation key and no translation keys. Tests
    // that need movement append translation samples through the returned reference. Bone indices
    // are stored unchecked, which lets a test pass ones outside the skeleton.
    ZC3DAnim anim{};
    anim.mID = Name(inName);
    anim.mDuration = inDuration;
    anim.mShouldLoop = inLoop ? 1 : 0;
    for (int32 bone : inBones)
    {
      ZC3DAnimChannel channel{};
      channel.mBoneIndex = bone;
      channel.mBoneRotationSamples.Append(inRotation);
      channel.mSecondsPerSample = 1.0f;
      anim.mChannels.Append(channel);
    }
    mSet->mAnimations.Append(anim);
    // Returns the element stored in the set, not the local that was appended, so later edits reach
    // the animation the donk plays. Take a fresh reference after the set's array has been cleared
    // or appended to.
    return mSet->mAnimations[mSet->mAnimations.GetLength() - 1];
  }

  // A donk of inOwner (none: a donk of no entity, added to the world by hand) showing the mesh.
  ZOSkinnedMeshDonk* MakeDonk(ZOSkinnedMesh* inMesh, ZEEntity* inOwner)
  {
    ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(
        ZUID(), inOwner ? static_cast<ZOObject*>(inOwner) : static_cast<ZOObject*>(mUniverse));
    // Mesh and set are assigned before the donk enters the world, since entry sizes the buffers
    // and pose arrays from the mesh.
    donk->mSkinnedMesh = inMesh;
    donk->m3DAnimSet = mSet;
    if (inOwner)
      inOwner->AddVisibleDonk(donk);
    else
      donk->AddToWorld();
    return donk;
  }

  // A white light without shadows in which only the type varies; the drawing code is told by it
  // which light pass it is in.
  ZCRenderLight Light(int32 inType) const
  {
    return ZCRenderLight{nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), inType, EST_NoShadow, 0};
  }
  // Copies the recorded calls of one name in the order they were made. The recording reaches back
  // to the last ClearCalls, so a test clears just before the step it wants to count.
  std::vector<D3DRecordedCall> CallsNamed(const char* inName) const
  {
    std::vector<D3DRecordedCall> out;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == inName)
        out.push_back(call);
    return out;
  }
  // The skinned position of vertex inVertex of section 0, read back from the donk's buffer.
  static ZCVector3 SkinnedVertex(ZOSkinnedMeshDonk* inDonk, int32 inVertex)
  {
    // Reads section 0 only. With MakeMesh's layout, inVertex / 2 is the bone and inVertex % 2 the
    // height.
    ZUPlatformVertexBuffer* buffer = inDonk->mCPUSkinVertexBuffers[0];
    EXPECT_EQ(buffer->Lock(0, 0, 1), 0);
    float xyz[3] = {0, 0, 0};
    // The position is taken from the first three floats of a vertex, and vertices lie mElementSize
    // bytes apart. If the lock gave no memory, the result stays (0, 0, 0) and Unlock still runs.
    if (buffer->mLockedBufferArea)
      std::memcpy(xyz, static_cast<uint8*>(buffer->mLockedBufferArea) + inVertex * buffer->mElementSize, sizeof(xyz));
    buffer->Unlock();
    return ZCVector3(xyz[0], xyz[1], xyz[2]);
  }

  ZTAnimEventEntity* mOwner = nullptr;
  ZO3DAnimSet* mSet = nullptr;
  float mSavedFrameTime = 0.0f;
};

// The argument is copied into value_ once, so an expression that locks a buffer, such as
// SkinnedVertex, runs once and not three times. The do/while makes the macro a single statement,
// which lets it follow an if without braces.
#define EXPECT_VEC3_NEAR(v, x, y, z)  \
  do                                  \
  {                                   \
    const ZCVector3 value_ = (v);     \
    EXPECT_NEAR(value_.mX, (x), 1e-4f); \
    EXPECT_NEAR(value_.mY, (y), 1e-4f); \
    EXPECT_NEAR(value_.mZ, (z), 1e-4f); \
  } while (0)

// ---- Entering the world ----

TEST_F(SkinnedMeshDonkTest, AddToWorldMakesBuffersPoseAndAPrivateNetworkPerDonk)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 1}, 2);
  ZO3DAnimNetwork* shared = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), mUniverse);
  // The network is the smallest that can be bound: a main node without inputs, entered both as
  // mMainNode and in mAllNodes.
  shared->m3DAnimSet = mSet;
  shared->mMainNode = ZFCreateObjectOfClass<ZO3DAnimNetworkNodeMain>(ZUID(), shared);
  shared->mAllNodes.Append(shared->mMainNode);

  // These donks are built by hand instead of through MakeDonk because the network has to be in
  // place before AddVisibleDonk: entry into the world is what replaces it with a private copy.
  ZOSkinnedMeshDonk* first = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), mOwner);
  first->mSkinnedMesh = mesh;
  first->m3DAnimNetwork = shared;
  ZOSkinnedMeshDonk* second = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), mOwner);
  second->mSkinnedMesh = mesh;
  second->m3DAnimNetwork = shared;
  // Drops what building the mesh recorded, so the CreateVertexBuffer calls counted at the end are
  // those of the two donks alone.
  ClearCalls();
  mOwner->AddVisibleDonk(first);
  mOwner->AddVisibleDonk(second);

  for (ZOSkinnedMeshDonk* donk : {first, second})
  {
    EXPECT_EQ(donk->mUseAnimationEvents, 1);
    ASSERT_EQ(donk->mCPUSkinVertexBuffers.GetLength(), 2);
    for (int32 s = 0; s < 2; ++s)
    {
      ZUPlatformVertexBuffer* buffer = donk->mCPUSkinVertexBuffers[s];
      ASSERT_NE(buffer, nullptr);
      // Three bones with two vertices each make 6. The stride must equal that of stream 0 in the
      // section's vertex declaration, or the buffer could not be drawn with it.
      EXPECT_EQ(buffer->mElementCount, 6);
      EXPECT_EQ(buffer->mElementSize, mesh->mSkinnedMeshRenderUnits[s]->mVertexDeclaration->mStreamStrides[0]);
    }
    EXPECT_EQ(donk->mObjectSpaceBoneTransforms.GetLength(), 3);
    EXPECT_EQ(donk->mParentSpaceBoneTransforms.GetLength(), 3);
    EXPECT_EQ(donk->mVertTransformBoneMatrix.GetLength(), 3);
    EXPECT_VEC3_NEAR(donk->mObjectSpaceBoneTransforms[2].GetTranslation(), 3.0f, 0.0f, 0.0f);
    // Its own copy, inside the donk and bound to it; the shared network is left as it was.
    ASSERT_NE(donk->m3DAnimNetwork, nullptr);
    EXPECT_NE(donk->m3DAnimNetwork, shared);
    EXPECT_TRUE(donk->m3DAnimNetwork->IsInContainerTree(donk));
    EXPECT_EQ(donk->m3DAnimNetwork->mSkinnedMeshDonk, donk);
    // The first Tick skinned the reference pose into the buffer.
    EXPECT_VEC3_NEAR(SkinnedVertex(donk, 5), 3.0f, 1.0f, 0.0f);
  }
  // Two donks sharing one network would advance each other's nodes. Both copies must differ, and
  // the original must stay unbound.
  EXPECT_NE(first->m3DAnimNetwork, second->m3DAnimNetwork);
  EXPECT_EQ(shared->mSkinnedMeshDonk, nullptr);

  // Dynamic buffers (usage 3: D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY).
  const std::vector<D3DRecordedCall> creates = CallsNamed("CreateVertexBuffer");
  // Two donks with two sections each: a section's skinned buffer belongs to the donk, not to the
  // mesh, because each donk has its own pose.
  ASSERT_EQ(creates.size(), 4u);
  for (const D3DRecordedCall& call : creates)
    EXPECT_EQ(uint32(call.mArgs[1]) & D3DUSAGE_DYNAMIC, uint32(D3DUSAGE_DYNAMIC)) << call.ToString();
}

TEST_F(SkinnedMeshDonkTest, TickLocksEachBufferWholeUnlessFrozenOrWithoutAMesh)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0}, 2);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  struct Case
  {
    const char* mName;
    int32 mFrozen;
    bool mMesh;
    size_t mLocks;
  };
  // The last row takes the mesh away while the buffers made for it are still in the donk, so it is
  // the missing mesh, not missing buffers, that has to keep Tick from locking.
  for (const Case& c : {Case{"running", 0, true, 2}, Case{"frozen", 1, true, 0}, Case{"no mesh", 0, false, 0}})
  {
    SCOPED_TRACE(c.mName);
    donk->mShouldFreezeAnimation = c.mFrozen;
    donk->mSkinnedMesh = c.mMesh ? mesh : nullptr;
    ClearCalls();
    donk->Tick();
    const std::vector<D3DRecordedCall> locks = CallsNamed("Lock");
    ASSERT_EQ(locks.size(), c.mLocks);
    for (const D3DRecordedCall& lock : locks)
    {
      // In Direct3D 9 an offset of 0 with a size of 0 locks the entire buffer.
      EXPECT_EQ(lock.mArgs[1], 0.0);
      EXPECT_EQ(lock.mArgs[2], 0.0);
      EXPECT_EQ(lock.mArgs[3], 0.0);
    }
    // Each lock needs its unlock: a vertex buffer left locked cannot be drawn from.
    EXPECT_EQ(CallsNamed("Unlock").size(), c.mLocks);
  }
}

TEST_F(SkinnedMeshDonkTest, SetSkinnedMeshRemakesBuffersAndPoseArraysForTheNewMesh)
{
  ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({-1, 0}, 2), mOwner);
  // The new mesh has fewer sections but more bones than the first, so the buffer list must shrink
  // from 2 to 1 while the pose arrays grow from 2 to 4. Leftover sizes would show in either
  // direction.
  ZOSkinnedMesh* bigger = MakeMesh({-1, 0, 1, 2}, 1);
  donk->SetSkinnedMesh(bigger);
  ASSERT_EQ(donk->mCPUSkinVertexBuffers.GetLength(), 1);
  EXPECT_EQ(donk->mCPUSkinVertexBuffers[0]->mElementCount, 8);
  EXPECT_EQ(donk->mObjectSpaceBoneTransforms.GetLength(), 4);
  EXPECT_EQ(donk->mParentSpaceBoneTransforms.GetLength(), 4);
  EXPECT_EQ(donk->mVertTransformBoneMatrix.GetLength(), 4);
  EXPECT_EQ(donk->mMaterialToUse.GetLength(), 1);
  // Skinned once already: the last vertex stands on the fourth bone.
  EXPECT_VEC3_NEAR(SkinnedVertex(donk, 7), 4.0f, 1.0f, 0.0f);
  // The new mesh's farthest vertex (4, 1, 0) is sqrt(17), about 4.12, from the donk's origin. The
  // old mesh reached about 2.45 at (2, 1, 1), so a radius above 4 has to come from the new mesh.
  EXPECT_GT(donk->GetBoundingSphereRadius(), 4.0f);
}

TEST_F(SkinnedMeshDonkTest, MaterialsFallBackToTheMeshThenTheDefault)
{
  // Four sections cover the cases: 0 has no material anywhere, 1 has one on the mesh, 2 has one on
  // the mesh and one on the donk, which wins, and 3 has none and also lies past the end of the
  // donk's own list.
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0}, 4);
  ZOMaterial* meshOwn = MakeMaterial(2, true);
  ZOMaterial* override = MakeMaterial(0, false);
  mesh->mMaterials[1] = meshOwn;
  mesh->mMaterials[2] = meshOwn;
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  donk->SetMaterial(2, override);
  // Setting index 2 grows the donk's list to 3 entries, not to the 4 sections. The gap is filled
  // with null, which means fall back.
  ASSERT_EQ(donk->mMaterials.GetLength(), 3);
  EXPECT_EQ(donk->mMaterials[0], nullptr);
  ASSERT_EQ(donk->mMaterialToUse.GetLength(), 4);
  const ZODerivedMaterial* expected[] = {mDefault, meshOwn, override, mDefault};
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(donk->mMaterialToUse[i], expected[i]) << i;
  // The flags are one mask gathered over the materials in use: 0x401 and 0x2 combine to 0x403.
  EXPECT_EQ(donk->mUsedMaterialFlags, 0x401u | 0x2u);
  EXPECT_TRUE(donk->mAreLightersInvalid);
}

// ---- The pose ----

TEST_F(SkinnedMeshDonkTest, TheDirectAnimationBeatsTheNetworkAndInfluenceAboveOneAdvancesNothing)
{
  // The donk gets a direct animation and a network at once. The network's main node has no inputs,
  // so if it ran it would visibly undo the quarter turn that the direct animation puts on bone 1.
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  AddAnim("Turn", 4.0f, true, {1}, kQuarterTurnZ);
  ZO3DAnimNetwork* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), mUniverse);
  network->m3DAnimSet = mSet;
  network->mMainNode = ZFCreateObjectOfClass<ZO3DAnimNetworkNodeMain>(ZUID(), network);
  network->mAllNodes.Append(network->mMainNode);
  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), mOwner);
  donk->mSkinnedMesh = mesh;
  donk->m3DAnimSet = mSet;
  donk->m3DAnimNetwork = network;
  mOwner->AddVisibleDonk(donk);
  ASSERT_TRUE(donk->PlayAnim(Name("Turn"), 1.0f));

  struct Case
  {
    float mInfluence;
    float mPos;
  };
  gFrameDeltaTime = 0.5f;
  // The rows build on each other, as the position carries over. Influence 1 still advances, 0 to
  // 0.5; 1.5 holds it at 0.5; back at 0 the next half second gives 1.0. Reordering the rows
  // changes the expected positions.
  for (const Case& c : {Case{1.0f, 0.5f}, Case{1.5f, 0.5f}, Case{0.0f, 1.0f}})
  {
    SCOPED_TRACE(c.mInfluence);
    donk->mPhysicsInfluence = c.mInfluence;
    // A network that ran would put the reference pose back on bone 1.
    donk->Tick();
    EXPECT_FLOAT_EQ(donk->mAnimPos, c.mPos);
    // The direct animation's quarter turn holds on bone 1: its child axis points along y.
    const ZCMatrix& pose = donk->mParentSpaceBoneTransforms[1];
    // Turning bone 1 by 90 degrees about z sends its x axis to y, so the y part is 1 with the
    // animation's pose and 0 with the reference pose.
    EXPECT_NEAR(pose.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f)).mY, 1.0f, 1e-4f);
  }
}

TEST_F(SkinnedMeshDonkTest, AdvanceWrapsStopsAndEndsOnBadLengths)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // Bit 1 transfers root motion along x, the axis on which the cumulative translation of a whole
  // cycle is set below.
  donk->mRootDeltaTransferType = 1;
  struct Case
  {
    const char* mName;
    float mDuration;
    bool mLoop;
    float mRate;
    float mStart;
    float mFrame;
    bool mPlaying;
    float mPos;
    float mWrapGain;  // x of the root delta from whole cycles (cumulative 10 per cycle)
  };
  // The new position is start + rate * frame, brought back into the length by whole cycles. Three
  // wraps: 1 + 2 * 3 = 7, minus 3 * 2 leaves 1, and 3 cycles of 10 give 30. Backward: 0.5 - 1 =
  // -0.5, plus 2 gives 1.5. In the last row a float near 3e9 has steps of 256, so the position
  // inside a 1 second loop cannot be predicted, and 3e9 cycles exceed an int32; its -1 values are
  // markers, not results.
  const Case cases[] = {
      {"inside", 2.0f, true, 1.0f, 0.5f, 0.25f, true, 0.75f, 0.0f},
      {"one wrap forward", 2.0f, true, 1.0f, 1.5f, 1.0f, true, 0.5f, 10.0f},
      {"three wraps forward", 2.0f, true, 2.0f, 1.0f, 3.0f, true, 1.0f, 30.0f},
      {"one wrap backward", 2.0f, true, -1.0f, 0.5f, 1.0f, true, 1.5f, -10.0f},
      {"exactly the end wraps to 0", 2.0f, true, 1.0f, 1.5f, 0.5f, true, 0.0f, 10.0f},
      {"past the end without looping", 2.0f, false, 1.0f, 1.5f, 1.0f, false, 2.5f, 0.0f},
      {"below 0 without looping", 2.0f, false, -1.0f, 0.5f, 1.0f, false, -0.5f, 0.0f},
      {"no length stops", 0.0f, true, 1.0f, 0.0f, 0.1f, false, 0.0f, 0.0f},
      {"negative length stops", -1.0f, true, 1.0f, 0.0f, 0.1f, false, 0.0f, 0.0f},
      {"a huge rate wraps in one step", 1.0f, true, 3.0e9f, 0.0f, 1.0f, true, -1.0f, -1.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The previous row's animation goes away here, so PlayAnim must look up "A" again before the
    // next Tick; the pose is reset as well so that one row's turn cannot pass for the next one's.
    mSet->mAnimations.Clear();
    ZC3DAnim& anim = AddAnim("A", c.mDuration, c.mLoop, {1}, kQuarterTurnZ);
    // What the root travels in one full cycle. It is added per wrap, because the difference
    // between two sampled positions cannot show a cycle that was passed over.
    anim.mRootDeltaTransferCumulativeTranslation = ZCVector3(10.0f, 0.0f, 0.0f);
    donk->ResetPoseToReference();
    // The root stands still: only whole cycles carry root motion.
    donk->mLastFrameRootTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
    donk->mRootTranslationOrigin = ZCVector3(1.0f, 0.0f, 0.0f);
    donk->PlayAnim(Name("A"), c.mRate);
    // Written after PlayAnim, so that the row's start position is the one Tick advances from.
    donk->mAnimPos = c.mStart;
    gFrameDeltaTime = c.mFrame;
    donk->Tick();
    EXPECT_EQ(donk->mAnimPtr != nullptr, c.mPlaying);
    // Stopped rows compare the exact position even when it is negative: the animation that ran
    // below 0 keeps -0.5. Only a playing row with a negative mPos falls through to the range
    // check, 0 up to but not including the duration.
    if (c.mPos >= 0.0f || !c.mPlaying)
      EXPECT_NEAR(donk->mAnimPos, c.mPos, 1e-4f);
    else
      EXPECT_TRUE(donk->mAnimPos >= 0.0f && donk->mAnimPos < c.mDuration) << donk->mAnimPos;
    if (c.mPlaying && c.mWrapGain >= 0.0f)
    {
      EXPECT_NEAR(donk->mRootDeltaTransferTranslation.mX, c.mWrapGain, 1e-3f);
    }
    // A stopped animation leaves the pose as it was (the reference).
    if (!c.mPlaying)
      EXPECT_VEC3_NEAR(donk->mParentSpaceBoneTransforms[1].TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f)), 1.0f,
                       0.0f, 0.0f);
  }
}

// Mirroring sends a channel to its bone's mirror partner, negates rows 0 and 2 of the sampled
// matrix and then adds the reference translation of the bone that is written. The order matters:
// negating after the addition would flip the reference offset too.
TEST_F(SkinnedMeshDonkTest, MirroredPlaybackWritesTheMirrorBoneAndNegatesRowsZeroAndTwo)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 0});
  mesh->mBones[1].mMirrorBoneIndex = 2;
  mesh->mBones[2].mMirrorBoneIndex = 99;  // outside the skeleton: the channel keeps its own bone
  // Gives bone 2 a reference offset unlike bone 1's, so the result shows whose reference was
  // added: 3 along y for bone 2, 1 along x for bone 1.
  mesh->mBones[2].mReferenceParentSpaceTranslation = ZCVector3(0.0f, 3.0f, 0.0f);
  ZC3DAnim& anim = AddAnim("M", 4.0f, true, {1}, kQuarterTurnZ);
  anim.mChannels[0].mBoneTranslationSamples.Append(ZCVector3(0.0f, 0.0f, 5.0f));
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  donk->PlayAnim(Name("M"), 1.0f);
  donk->mAnimShouldMirror = 1;
  gFrameDeltaTime = 0.1f;
  donk->Tick();

  // Bone 2 took bone 1's channel: rows 0 and 2 negated (with their translations), then bone 2's
  // reference translation added; bone 1 kept its reference pose.
  ZCMatrix sample;
  // Samples the same channel at the position the Tick reached, which gives the unmirrored matrix
  // to derive the expected one from.
  anim.mChannels[0].Sample(donk->mAnimPos, sample);
  const ZCMatrix& mirrored = donk->mParentSpaceBoneTransforms[2];
  for (int32 e = 0; e < 12; ++e)
  {
    // mElements holds three rows of four, with the translation in 3, 7 and 11. Rows 0 and 2 are
    // elements 0 to 3 and 8 to 11, so x and z of the translation flip and y stays. The key (0, 0,
    // 5) becomes (0, 0, -5), and with bone 2's reference (0, 3, 0) ends at (0, 3, -5).
    const bool negated = e < 4 || e >= 8;
    float expected = negated ? -sample.mElements[e] : sample.mElements[e];
    if (e == 7)
      expected += 3.0f;
    EXPECT_NEAR(mirrored.mElements[e], expected, 1e-5f) << e;
  }
  EXPECT_VEC3_NEAR(donk->mParentSpaceBoneTransforms[1].GetTranslation(), 1.0f, 0.0f, 0.0f);

  // A mirror index outside the skeleton writes the channel's own bone.
  anim.mChannels[0].mBoneIndex = 2;
  // Clears the first half's result from bone 2. Otherwise the old value there, which is the same
  // number, would satisfy the check even if the second Tick wrote nothing.
  donk->ResetPoseToReference();
  donk->Tick();
  EXPECT_NEAR(donk->mParentSpaceBoneTransforms[2].mElements[7], -sample.mElements[7] + 3.0f, 1e-5f);
  EXPECT_VEC3_NEAR(donk->mParentSpaceBoneTransforms[1].GetTranslation(), 1.0f, 0.0f, 0.0f);
}

TEST_F(SkinnedMeshDonkTest, ComposesParentsFirstAndSkinsWithTheInverseReference)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 1});
  AddAnim("Bend", 4.0f, true, {1}, kQuarterTurnZ);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  donk->PlayAnim(Name("Bend"), 1.0f);
  gFrameDeltaTime = 0.1f;
  donk->Tick();
  // Bone 1 at x = 2 turned a quarter: bone 2 lands one unit along y from it.
  EXPECT_VEC3_NEAR(donk->mObjectSpaceBoneTransforms[2].GetTranslation(), 2.0f, 1.0f, 0.0f);
  // The vertex on bone 2 (3, 1) follows: (2, 1) plus the turned offset (0, 1) → (1, 1).
  EXPECT_VEC3_NEAR(SkinnedVertex(donk, 4), 2.0f, 1.0f, 0.0f);
  // The inverse reference matters here: it takes (3, 1) to (0, 1) in bone 2's own space, the
  // quarter turn makes that (-1, 0), and bone 2's new place (2, 1) brings it to (1, 1).
  EXPECT_VEC3_NEAR(SkinnedVertex(donk, 5), 1.0f, 1.0f, 0.0f);
}

TEST_F(SkinnedMeshDonkTest, StoredIndicesOutsideTheSkeletonWriteNothingOutsideIt)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 1});
  // Of these channels only bone 1 exists. Index 3 is the first one past a skeleton of three, -1
  // lies just before it and 1000 far outside; the empty channels add one index on either side.
  ZC3DAnim& anim = AddAnim("Bad", 4.0f, true, {1, 3, -1, 1000}, kQuarterTurnZ);
  anim.mEmptyChannels.Append(7);
  anim.mEmptyChannels.Append(-2);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // A parent that comes after its child (or is itself) counts as none.
  mesh->mBones[1].mParentIndex = 2;
  donk->PlayAnim(Name("Bad"), 1.0f);
  donk->mAnimShouldMirror = 1;
  // A negative mirror index has to be refused like one that is too large, so bone 1's channel
  // stays on bone 1 even with mirroring on.
  mesh->mBones[1].mMirrorBoneIndex = -7;
  gFrameDeltaTime = 0.1f;
  donk->Tick();
  ASSERT_EQ(donk->mParentSpaceBoneTransforms.GetLength(), 3);
  // Bone 1 stands alone: its own parent-space pose (the channel on it, reference offset added).
  EXPECT_VEC3_NEAR(donk->mObjectSpaceBoneTransforms[1].GetTranslation(), 1.0f, 0.0f, 0.0f);
  // A skeleton that grew since the arrays were sized gets arrays of its size again.
  ZCBone extra = mesh->mBones[2];
  // The added bone copies bone 2 and becomes its child, so its parent comes before it and it
  // composes normally. Tick has to notice the new count, as nothing else tells the donk that the
  // mesh changed.
  extra.mParentIndex = 2;
  mesh->mBones.Append(extra);
  donk->Tick();
  EXPECT_EQ(donk->mObjectSpaceBoneTransforms.GetLength(), 4);
  EXPECT_EQ(donk->mVertTransformBoneMatrix.GetLength(), 4);
}

TEST_F(SkinnedMeshDonkTest, SetAnimPosLandsOnTheTimeAndBlendShapePosWraps)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  AddAnim("A", 4.0f, true, {1});
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  donk->PlayAnim(Name("A"), 2.0f);
  // With rate 2 this frame would move the position by 0.5. SetAnimPos must still end on 3.0 and
  // not on 3.5.
  gFrameDeltaTime = 0.25f;
  donk->SetAnimPos(3.0f);
  EXPECT_FLOAT_EQ(donk->mAnimPos, 3.0f);

  ZOBlendShapeAnimSet* shapes = ZFCreateObjectOfClass<ZOBlendShapeAnimSet>(ZUID(), mUniverse);
  donk->mBlendShapeAnimSet = shapes;
  donk->SetBlendShapeAnimPos(1.0f);
  EXPECT_FLOAT_EQ(donk->mBlendShapeAnimPos, 0.0f);  // nothing without an active animation
  struct Case
  {
    float mDuration;
    float mIn;
    float mOut;
  };
  // Values inside 0 to the duration, both ends included, stay as they are. Above it whole lengths
  // come off, but an exact multiple lands on the end: 5 gives 1, while 6 gives 2 and not 0. Below
  // 0 lengths are added: -0.5 gives 1.5 and -4 gives 0. A length as short as 0.0005 gives 0 from
  // either side.
  const Case cases[] = {{2.0f, 1.5f, 1.5f}, {2.0f, 2.0f, 2.0f}, {2.0f, 5.0f, 1.0f},  {2.0f, 6.0f, 2.0f},
                        {2.0f, -0.5f, 1.5f}, {2.0f, -4.0f, 0.0f}, {0.0005f, 3.0f, 0.0f}, {0.0005f, -3.0f, 0.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mDuration << " " << c.mIn);
    shapes->mAnimations.Clear();
    ZCBlendShapeAnim anim{};
    anim.mID = Name("S");
    anim.mDuration = c.mDuration;
    shapes->mAnimations.Append(anim);
    // Needed in each row, since clearing the set removed the animation that was active.
    ASSERT_TRUE(donk->PlayBlendShapeAnim(Name("S"), 1.0f));
    donk->SetBlendShapeAnimPos(c.mIn);
    EXPECT_NEAR(donk->mBlendShapeAnimPos, c.mOut, 1e-5f);
    // Nothing moves it per frame.
    donk->Tick();
    EXPECT_NEAR(donk->mBlendShapeAnimPos, c.mOut, 1e-5f);
  }
}

// ---- Root motion ----

TEST_F(SkinnedMeshDonkTest, RootMotionPerAxisScaledAndPinned)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZC3DAnim& anim = AddAnim("Walk", 10.0f, true, {0});
  ZC3DAnimChannel& root = anim.mChannels[0];
  // Drops the single key AddAnim made, so rotation and translation both get eleven keys, one per
  // second from 0 to 10. At second i the root is at (i, 2i, 3i).
  root.mBoneRotationSamples.Clear();
  for (int32 i = 0; i <= 10; ++i)
  {
    root.mBoneRotationSamples.Append(kStill);
    root.mBoneTranslationSamples.Append(ZCVector3(float(i), 2.0f * float(i), 3.0f * float(i)));
  }
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // The donk's scale and the owner's multiply to (2, 3, 1). The root moves (1, 2, 3) per second,
  // so the full delta is (2, 6, 3).
  donk->mScale = ZCVector3(2.0f, 1.0f, 1.0f);
  mOwner->mScale = ZCVector3(1.0f, 3.0f, 1.0f);
  donk->mRootTranslationOrigin = ZCVector3(7.0f, 8.0f, 9.0f);
  struct Case
  {
    int32 mBits;
    ZCVector3 mDelta;  // per second of play from 1 s to 2 s
    // The bits select axes: 1 is x, 2 is y and 4 is z. A selected axis gives its scaled movement
    // to the delta and pins the root there to mRootTranslationOrigin; an unselected axis gives no
    // delta and keeps the animated value.
    ZCVector3 mRoot;   // root translation after the frame
  };
  // Root at 2 s: sample (2, 4, 6) plus the reference translation (1, 0, 0).
  const Case cases[] = {
      {0, ZCVector3(0, 0, 0), ZCVector3(3, 4, 6)},
      {1, ZCVector3(2, 0, 0), ZCVector3(7, 4, 6)},
      {2, ZCVector3(0, 6, 0), ZCVector3(3, 8, 6)},
      {4, ZCVector3(0, 0, 3), ZCVector3(3, 4, 9)},
      {7, ZCVector3(2, 6, 3), ZCVector3(7, 8, 9)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mBits);
    // Set directly and not through SetRootDeltaTransferType, which would also move the owner and
    // overwrite the origin chosen above.
    donk->mRootDeltaTransferType = c.mBits;
    donk->PlayAnim(Name("Walk"), 1.0f);
    // The key at 1 s is (1, 2, 3), and the reference offset (1, 0, 0) is part of the root's
    // translation, which gives (2, 2, 3). Without this the delta would be measured from wherever
    // the previous row ended.
    donk->mLastFrameRootTranslation = ZCVector3(2.0f, 2.0f, 3.0f);  // the root at 1 s
    donk->mAnimPos = 1.0f;
    gFrameDeltaTime = 1.0f;
    donk->Tick();
    // The delta is made anew each frame and does not add up: x is 2 in the second row and 0 again
    // in the third.
    EXPECT_VEC3_NEAR(donk->mRootDeltaTransferTranslation, c.mDelta.mX, c.mDelta.mY, c.mDelta.mZ);
    EXPECT_VEC3_NEAR(donk->mParentSpaceBoneTransforms[0].GetTranslation(), c.mRoot.mX, c.mRoot.mY, c.mRoot.mZ);
  }
}

TEST_F(SkinnedMeshDonkTest, SwitchingAxesOffHandsTheOwnerWhatTheRootHadMoved)
{
  ZOSkinnedMeshDonk* donk = MakeDonk(MakeMesh({-1, 0}), mOwner);
  mOwner->SetLocationAndRotation(ZCVector3(100.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  donk->mParentSpaceBoneTransforms[0].SetFromTranslation(ZCVector3(4.0f, 5.0f, 6.0f));
  // An axis in the new mask takes the root's present translation as its origin, here x = 4 and z =
  // 6. An axis outside it moves the owner by origin minus root, here y by 0 - 5 = -5.
  donk->SetRootDeltaTransferType(1 | 4);
  EXPECT_VEC3_NEAR(donk->mRootTranslationOrigin, 4.0f, 0.0f, 6.0f);
  EXPECT_VEC3_NEAR(mOwner->mLocation, 100.0f, -5.0f, 0.0f);
  EXPECT_EQ(donk->mRootDeltaTransferType, 5);

  donk->mParentSpaceBoneTransforms[0].SetFromTranslation(ZCVector3(1.0f, 1.0f, 2.0f));
  // Now x leaves the mask and the owner gets 4 - 1 = 3 along it, from 100 to 103. The y axis,
  // still outside, adds 0 - 1 to reach -6, and z, still selected, takes 2 as its new origin.
  donk->SetRootDeltaTransferType(4);
  EXPECT_VEC3_NEAR(donk->mRootTranslationOrigin, 4.0f, 0.0f, 2.0f);
  EXPECT_VEC3_NEAR(mOwner->mLocation, 103.0f, -6.0f, 0.0f);
}

TEST_F(SkinnedMeshDonkTest, TheNetworksRootMotionIsDividedByTheRootWeightAndMaskedPerAxis)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZC3DAnim& anim = AddAnim("Walk", 10.0f, true, {0});
  ZC3DAnimChannel& root = anim.mChannels[0];
  root.mBoneRotationSamples.Clear();
  for (int32 i = 0; i <= 10; ++i)
  {
    root.mBoneRotationSamples.Append(kStill);
    root.mBoneTranslationSamples.Append(ZCVector3(float(i), float(i), 0.0f));
  }
  ZO3DAnimNetwork* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), mUniverse);
  network->m3DAnimSet = mSet;
  network->mMainNode = ZFCreateObjectOfClass<ZO3DAnimNetworkNodeMain>(ZUID(), network);
  network->mAllNodes.Append(network->mMainNode);
  ZO3DAnimNetworkNodePlayer* player = ZFCreateObjectOfClass<ZO3DAnimNetworkNodePlayer>(ZUID(), network);
  player->mAnimID = Name("Walk");
  player->mAnimRate = 1.0f;
  network->mAllNodes.Append(player);
  // Links the main node's first input to output 0 of the player. The player must also be in
  // mAllNodes, from which the donk's copy is made and relinked.
  network->mMainNode->mInputs.Append(ZCEditNetworkNodeIO());
  ZCEditNetworkNodeIOConnection down;
  down.mConnectedToNode = player;
  down.mConnectedToNodeIndex = 0;
  network->mMainNode->mInputs[0].mConnections.Append(down);

  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), mOwner);
  donk->mSkinnedMesh = mesh;
  donk->m3DAnimNetwork = network;
  donk->mRootDeltaTransferType = 1;
  donk->mRootTranslationOrigin = ZCVector3(-5.0f, -5.0f, -5.0f);
  mOwner->AddVisibleDonk(donk);
  // The donk runs copies of the nodes, linked among themselves; the shared ones never move.
  ZO3DAnimNetwork* own = donk->m3DAnimNetwork;
  ASSERT_NE(own, network);
  // The player is the one node without inputs below it, so it is the single leaf and can be
  // fetched by position.
  ASSERT_EQ(own->mLeafNodes.GetLength(), 1);
  ZO3DAnimNetworkNodePlayer* ownPlayer = static_cast<ZO3DAnimNetworkNodePlayer*>(own->mLeafNodes[0]);
  EXPECT_NE(ownPlayer, player);
  EXPECT_TRUE(ownPlayer->IsInContainerTree(own));
  // A copied connection must lead to the copied player. If it still pointed at the shared one, all
  // donks of this network would advance the same node.
  EXPECT_EQ(own->mMainNode->GetInputNode(0), ownPlayer);
  EXPECT_NE(own->mMainNode, network->mMainNode);
  // Places the copied player at 1 s with the matching root key as its last one, so the frame
  // covers exactly one key: a raw movement of 1 along x and y.
  ownPlayer->mLastFrameRootTranslation = ZCVector3(1.0f, 1.0f, 0.0f);
  ownPlayer->mAnimPos = 1.0f;
  // A player of weight 1 under a root weight of 1/2 (a bone weight): the delta counts twice.
  ZUArray<float> weights;
  // Weight 0.5 for the root and 1 for bone 1. The blended delta is divided by the root's weight,
  // so 1 * 1 / 0.5 = 2 along x; y moved as well but is masked out because only bit 1 is set.
  weights.Append(0.5f);
  weights.Append(1.0f);
  ownPlayer->SetBoneWeights(weights);
  gFrameDeltaTime = 1.0f;
  donk->Tick();
  EXPECT_VEC3_NEAR(donk->mRootDeltaTransferTranslation, 2.0f, 0.0f, 0.0f);
  // The shared network must show no trace of the run: its player has not moved and it holds no
  // working transforms.
  EXPECT_EQ(player->mAnimPos, 0.0f);
  EXPECT_EQ(network->mTempTransforms, nullptr);
  // x pinned to the origin; y keeps the animated translation (the network's blend of it).
  EXPECT_NEAR(donk->mParentSpaceBoneTransforms[0].GetTranslation().mX, -5.0f, 1e-4f);
  EXPECT_NEAR(donk->mParentSpaceBoneTransforms[0].GetTranslation().mY, 2.0f, 1e-4f);
}

// ---- Events ----

TEST_F(SkinnedMeshDonkTest, EventsOverTheFourIntervalsInTrackOrder)
{
  // The events lie in the track as 75, 0, 25, 50, deliberately out of time order, so the expected
  // lists show that firing follows the track and not the clock.
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZC3DAnim& anim = AddAnim("E", 1.0f, true, {1});
  for (const char* name : {"E75", "E0", "E25", "E50"})
  {
    ZCAnimEvent event{};
    event.mID = Name(name);
    // Skips the leading E and reads the rest as hundredths: "E75" gives 0.75.
    event.mTime = float(std::atoi(name + 1)) / 100.0f;
    // Type 0 goes to the owner's HandleAnimationEvent with the event's id, which is how it reaches
    // sEvents.
    event.mType = 0;
    anim.mEventTrack.mEvents.Append(event);
  }
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  struct Case
  {
    const char* mName;
    float mFrom;
    float mTo;
    float mRate;
    int32 mUseEvents;
    std::vector<const char*> mFired;
  };
  // The rate's sign tells a plain move from a wrap: 0.75 to 0.25 is a wrap going forward and a
  // plain step going backward. The lower bound belongs to the interval and the upper one does not,
  // in both directions, so 0.25 to 0.75 fires E25 but not E75. A wrap covers 0.75 to the end and 0
  // up to 0.25.
  const Case cases[] = {
      {"forward", 0.25f, 0.75f, 1.0f, 1, {"E25", "E50"}},
      {"forward with wrap", 0.75f, 0.25f, 1.0f, 1, {"E75", "E0"}},
      {"backward", 0.75f, 0.25f, -1.0f, 1, {"E25", "E50"}},
      {"backward with wrap", 0.25f, 0.75f, -1.0f, 1, {"E75", "E0"}},
      {"no rate", 0.25f, 0.75f, 0.0f, 1, {}},
      {"no move", 0.5f, 0.5f, 1.0f, 1, {}},
      {"events off", 0.25f, 0.75f, 1.0f, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    donk->mUseAnimationEvents = c.mUseEvents;
    ZTAnimEventEntity::sEvents.clear();
    donk->FireAnimEvents(c.mFrom, c.mTo, c.mRate, &anim);
    std::vector<ZUID> expected;
    for (const char* name : c.mFired)
      expected.push_back(Name(name));
    EXPECT_EQ(ZTAnimEventEntity::sEvents, expected);
  }

  // Through playback: the event at the old position fires, the one at the new position waits
  // for the next frame.
  donk->mUseAnimationEvents = 1;
  donk->PlayAnim(Name("E"), 1.0f);
  donk->mAnimPos = 0.25f;
  gFrameDeltaTime = 0.25f;
  ZTAnimEventEntity::sEvents.clear();
  donk->Tick();
  EXPECT_EQ(ZTAnimEventEntity::sEvents, std::vector<ZUID>{Name("E25")});
  donk->Tick();
  EXPECT_EQ(ZTAnimEventEntity::sEvents, (std::vector<ZUID>{Name("E25"), Name("E50")}));

  // A non-looping animation that runs past its end fires nothing that frame.
  anim.mShouldLoop = 0;
  donk->PlayAnim(Name("E"), 1.0f);
  // 0.6 + 0.5 = 1.1 runs past the length of 1. E75 lies on the way but does not fire, because
  // stopping the animation ends the frame's work before events.
  donk->mAnimPos = 0.6f;
  gFrameDeltaTime = 0.5f;
  ZTAnimEventEntity::sEvents.clear();
  donk->Tick();
  EXPECT_EQ(donk->mAnimPtr, nullptr);
  EXPECT_TRUE(ZTAnimEventEntity::sEvents.empty());
}

TEST_F(SkinnedMeshDonkTest, SoundEventsPlayAtTheDonkAndWrongDataIsLoggedOncePerAnimation)
{
  ZTScopedRecordingDriver driver;
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZC3DAnim& anim = AddAnim("S", 1.0f, true, {1});
  ZCAnimEvent event{};
  // Type 1 plays the sound in mData. The sound is placed at the donk, which stands where its owner
  // is, hence the owner is moved before the donk is made.
  event.mType = 1;
  event.mTime = 0.5f;
  event.mData = ZTMakeRawSoundData(1);
  anim.mEventTrack.mEvents.Append(event);
  mOwner->SetLocationAndRotation(ZCVector3(3.0f, 4.0f, 5.0f), ZCEulerRot(0, 0, 0), 0);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  donk->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
  ASSERT_EQ(driver->mCreated.size(), 1u);
  ZTRecordingSource* source = driver->mCreated[0];
  EXPECT_VEC3_NEAR(source->mPosition, 3.0f, 4.0f, 5.0f);
  EXPECT_VEC3_NEAR(source->mVelocity, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(source->mMaxFalloffDistanceSquared, 0.0f);
  EXPECT_EQ(source->mIsRelativeToListener, 0);
  EXPECT_EQ(source->mIsPositional, 1);
  // Nobody keeps a pointer to a sound started by an event, so the source has to remove itself when
  // it has finished.
  EXPECT_EQ(source->mShouldDeleteWhenDone, 1);
  ASSERT_EQ(source->mBuffers.size(), 1u);
  EXPECT_EQ(source->mBuffers[0].mVolume, 1.0f);
  EXPECT_EQ(source->mBuffers[0].mPitch, 1.0f);

  // Data of the wrong class: nothing plays; one log line however often it fires.
  anim.mEventTrack.mEvents[0].mData = mSet;
  // The capture starts after the valid event was fired, so it counts only the lines caused by the
  // wrong data: one for three firings.
  ZTestLogCapture log;
  for (int32 frame = 0; frame < 3; ++frame)
    donk->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
  EXPECT_EQ(driver->mCreated.size(), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SkinnedMeshDonkTest, ParticleEventsStartAttachedEffectsInTheOwnerOrTheThumbnails)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZCAttachmentPoint point{};
  point.mID = Name("Muzzle");
  point.mBoneID = mesh->mBones[1].mID;
  point.mBoneIndex = 1;
  // Bone 1 stands at x = 2, so the attachment point and the effect started on it belong at (2,
  // 0.5, 0).
  point.mOffsetTranslation = ZCVector3(0.0f, 0.5f, 0.0f);
  point.mOffsetRotation = ZCEulerRot(0, 0, 0);
  mesh->mAttachmentPoints.Append(point);
  ZOParticleSystem* system = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mUniverse);
  ZC3DAnim& anim = AddAnim("P", 1.0f, true, {1});
  ZCAnimEvent event{};
  event.mType = 2;
  // For a particle event the id is not a name for the owner to handle but names the attachment
  // point on the mesh.
  event.mID = Name("Muzzle");
  event.mTime = 0.5f;
  event.mData = system;
  anim.mEventTrack.mEvents.Append(event);

  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // The donk itself is already in the owner's list, so the new effect is expected at index before,
  // right behind what was there.
  const int32 before = mOwner->mVisibleDonks.GetLength();
  donk->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
  ASSERT_EQ(mOwner->mVisibleDonks.GetLength(), before + 1);
  auto* effect = DynamicCast<ZOParticleSystemDonk>(mOwner->mVisibleDonks[before]);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->mLocalContainer, mOwner);
  EXPECT_EQ(effect->mAttachmentParentDonk, donk);
  EXPECT_EQ(effect->mAttachmentPoint, &mesh->mAttachmentPoints[0]);
  EXPECT_VEC3_NEAR(effect->mLocation, 2.0f, 0.5f, 0.0f);
  // The effect may keep a new system or spawning state in its pending fields until its next Tick,
  // so either place counts as started.
  EXPECT_TRUE(effect->mParticleSystem == system || effect->mPendingParticleSystem == system);
  EXPECT_TRUE(effect->IsSpawning() || effect->mPendingIsSpawning);
  EXPECT_EQ(effect->mSelfDestructWhenEmpty, 1);

  // Not a particle system: nothing is made (and it is logged).
  anim.mEventTrack.mEvents[0].mData = mSet;
  {
    ZTestLogCapture log;
    donk->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  EXPECT_EQ(mOwner->mVisibleDonks.GetLength(), before + 1);
  anim.mEventTrack.mEvents[0].mData = system;

  // Without an owner the effect joins every thumbnail view that shows the donk.
  ZOSkinnedMeshDonk* loose = MakeDonk(mesh, nullptr);
  // Two lists hold the donk and one does not. The effect must go to the first and the third and
  // leave the second empty.
  ZUArray<ZOVisibleDonk*> showsIt;
  ZUArray<ZOVisibleDonk*> other;
  ZUArray<ZOVisibleDonk*> showsItToo;
  showsIt.Append(loose);
  showsItToo.Append(loose);
  gThumbnails = {&showsIt, &other, &showsItToo};
  gThumbnailDonkListsHook = &ThumbnailsOf;
  loose->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
  ASSERT_EQ(showsIt.GetLength(), 2);
  ASSERT_EQ(showsItToo.GetLength(), 2);
  // One effect is made and shared by both views, not one per view.
  EXPECT_EQ(showsIt[1], showsItToo[1]);
  EXPECT_TRUE(other.IsEmpty());
  EXPECT_NE(DynamicCast<ZOParticleSystemDonk>(showsIt[1]), nullptr);
  for (ZUArray<ZOVisibleDonk*>* list : {&showsIt, &showsItToo})
    list->SetLength(1);
}

TEST_F(SkinnedMeshDonkTest, StopEventsMatchSystemAndAttachmentWithNullMatchingAny)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  // Point 0 is P and point 1 is Q; the effects below refer to them by these positions.
  for (const char* name : {"P", "Q"})
  {
    ZCAttachmentPoint point{};
    point.mID = Name(name);
    point.mBoneIndex = 1;
    point.mOffsetRotation = ZCEulerRot(0, 0, 0);
    mesh->mAttachmentPoints.Append(point);
  }
  ZOParticleSystem* a = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mUniverse);
  ZOParticleSystem* b = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mUniverse);
  ZC3DAnim& anim = AddAnim("Stop", 1.0f, true, {1});
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // Three effects: (a at P), (b at P), (a at Q).
  struct Effect
  {
    ZOParticleSystem* mSystem;
    int32 mPoint;
  };
  const Effect effects[] = {{a, 0}, {b, 0}, {a, 1}};
  struct Case
  {
    ZOParticleSystem* mData;
    const char* mID;
    std::vector<bool> mStopped;
  };
  // An effect stops when both the system and the attachment point match, where a null system or an
  // empty id matches all. The last row names b at Q, a pair that no effect has, so each half
  // matching some effect is not enough.
  const Case cases[] = {
      {a, "P", {true, false, false}},
      {nullptr, "P", {true, true, false}},
      {a, nullptr, {true, false, true}},
      {nullptr, nullptr, {true, true, true}},
      {b, "Q", {false, false, false}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.mData == a ? "a" : c.mData == b ? "b" : "any") << " "
                                    << (c.mID ? c.mID : "any"));
    std::vector<ZOParticleSystemDonk*> made;
    // Every row makes three new effects and checks those alone, because a stopped effect of an
    // earlier row could not show whether this row's event reached it.
    for (const Effect& e : effects)
    {
      ZOParticleSystemDonk* effect = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), mOwner);
      effect->mAttachmentParentDonk = donk;
      effect->mAttachmentPoint = &mesh->mAttachmentPoints[e.mPoint];
      mOwner->AddVisibleDonk(effect);
      effect->SetParticleSystem(e.mSystem);
      effect->SetIsSpawning(1);
      // Brings the system and the spawning state set above into force before the stop event looks
      // for them. The Tick before the check below does the same for the stop.
      effect->Tick();
      made.push_back(effect);
    }
    anim.mEventTrack.mEvents.Clear();
    ZCAnimEvent event{};
    event.mType = 5;
    event.mID = c.mID ? Name(c.mID) : ZUID();
    event.mTime = 0.5f;
    event.mData = c.mData;
    anim.mEventTrack.mEvents.Append(event);
    donk->FireAnimEvents(0.0f, 0.75f, 1.0f, &anim);
    for (size_t i = 0; i < made.size(); ++i)
    {
      made[i]->Tick();
      EXPECT_EQ(!made[i]->IsSpawning(), c.mStopped[i]) << i;
    }
  }
}

TEST_F(SkinnedMeshDonkTest, TransitionEventsStartTheNamedTransitionWithTheTimeLeft)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
  ZC3DAnim& anim = AddAnim("T", 2.0f, true, {1});
  ZCAnimEvent event{};
  event.mType = 4;
  event.mID = Name("Go");
  anim.mEventTrack.mEvents.Append(event);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  ZO3DAnimNetwork* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), donk);
  ZO3DAnimNetworkNodeBlend* blend = ZFCreateObjectOfClass<ZO3DAnimNetworkNodeBlend>(ZUID(), network);
  network->mAllNodes.Append(blend);
  ZCAnimTransition transition{};
  transition.mID = Name("Go");
  transition.mDestAlpha = 1.0f;
  transition.mTransitionDuration = 1.0f;
  // Limits the transition to what is left of the animation, which is the number this test varies.
  transition.mClipTransitionToEndOfAnim = 1;
  transition.mIsInterruptable = 1;
  transition.mTargetNode = blend;
  network->mTransitions.Append(transition);
  // The network already lies inside the donk, and the checks below read blend itself, so the event
  // has to run this very network and not a copy of it.
  donk->SetAnimNetwork(network);
  struct Case
  {
    const char* mName;
    float mEventTime;
    float mFrom;
    float mTo;
    float mDuration;  // the clipped transition: min(1, time left)
  };
  // The length is 2. First row: 2 - 1.75 = 0.25. Second: 2 - 0.5 = 1.5, which is more than the
  // transition's own 1.0, so 1.0 stands. Third: playing backward past the event leaves nothing, so
  // the duration is 0.
  const Case cases[] = {
      {"event behind the new position: L - new", 1.5f, 1.25f, 1.75f, 0.25f},
      {"event at 0 after a wrap: L - new", 0.0f, 1.75f, 0.5f, 1.0f},
      {"backward past the event: 0 left", 1.5f, 1.75f, 1.25f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    blend->mTransitionTime = 0.0f;
    // -1 cannot come from a started transition, so the last row's expected 0 proves that the
    // transition was begun and did not just keep its starting value.
    blend->mTransitionDuration = -1.0f;
    anim.mEventTrack.mEvents[0].mTime = c.mEventTime;
    // Picks the playback direction: the first row moves up and the second is a forward wrap,
    // recognised by its name starting with e, so both get rate 1. The third gets -1.
    donk->FireAnimEvents(c.mFrom, c.mTo, c.mTo > c.mFrom || c.mName[0] == 'e' ? 1.0f : -1.0f, &anim);
    EXPECT_FLOAT_EQ(blend->mTransitionDuration, c.mDuration);
    EXPECT_FLOAT_EQ(blend->mTargetAlpha, 1.0f);
  }
}

// ---- Drawing ----

TEST_F(SkinnedMeshDonkTest, DrawsEachSectionFromItsSkinnedBufferAndRestoresTheCullMode)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0}, 2);
  ZOMaterial* lit = MakeMaterial(0, false);
  ZOMaterial* unlit = MakeMaterial(0, true);
  mesh->mMaterials[0] = lit;
  mesh->mMaterials[1] = unlit;
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  ZCRenderLight ambient = Light(ELT_AmbientEmissive);
  // The device ids of the two section buffers, from the locks of a Tick (section order).
  ClearCalls();
  donk->Tick();
  std::vector<uint32> bufferIds;
  for (const D3DRecordedCall& lock : CallsNamed("Lock"))
    bufferIds.push_back(uint32(lock.mArgs[0]));
  ASSERT_EQ(bufferIds.size(), 2u);
  EXPECT_NE(bufferIds[0], bufferIds[1]);
  struct Case
  {
    const char* mName;
    uint32 mPassKind;
    uint32 mViewFlags;
    std::vector<int32> mSections;
  };
  // Pass 1 takes both materials, 0x401 adds light and so skips the unlit section, and 2 finds no
  // translucent material. Hiding meshes in the view wins over a pass that would otherwise draw.
  const Case cases[] = {
      {"opaque: both sections", 1, 0, {0, 1}},
      {"lit pass: the lit section only", 0x401, 0, {0}},
      {"translucent: none", 2, 0, {}},
      {"meshes hidden in the view", 1, ECDF_HideMesh, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mView.mDebugDrawFlags = c.mViewFlags;
    ClearCalls();
    donk->Draw(&mView, &ambient, 0, c.mPassKind);
    const std::vector<D3DRecordedCall> draws = CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), c.mSections.size());
    // Per draw: the section's own buffer on stream 0 and its unit's counts; both unbound after.
    std::vector<uint32> streams;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == "SetStreamSource" && call.mArgs[0] == 0.0)
        streams.push_back(uint32(call.mArgs[1]));
    // Two stream 0 calls per draw: the section's buffer first, then id 0, which unbinds it. A
    // donk's buffer left bound would still be on the device when the next object is drawn or the
    // donk is destroyed.
    ASSERT_EQ(streams.size(), 2 * c.mSections.size());
    for (size_t k = 0; k < c.mSections.size(); ++k)
    {
      const int32 s = c.mSections[k];
      EXPECT_EQ(streams[2 * k], bufferIds[size_t(s)]);
      EXPECT_EQ(streams[2 * k + 1], 0u);
      const ZCSkinnedMeshRenderUnit* unit = mesh->mSkinnedMeshRenderUnits[s];
      // The primitive count is the last argument of Direct3D 9's DrawIndexedPrimitive.
      EXPECT_EQ(draws[k].mArgs.back(), double(unit->mPrimitiveCount));
    }
    const std::vector<D3DRecordedCall> indices = CallsNamed("SetIndices");
    if (!c.mSections.empty())
    {
      ASSERT_FALSE(indices.empty());
      EXPECT_EQ(indices.back().mArgs[0], 0.0);
    }
  }
  mView.mDebugDrawFlags = 0;
  // Both directions are tried because a cull mode that was merely left at a fixed value would
  // agree with one of them.
  for (int32 clockwise : {1, 0})
  {
    mView.mCullClockwise = clockwise;
    ClearCalls();
    donk->Draw(&mView, &ambient, 0, 1);
    EXPECT_EQ(LastCullMode(), clockwise ? D3DCULL_CW : D3DCULL_CCW);
  }
}

TEST_F(SkinnedMeshDonkTest, DebugViewsDrawBonesNamesAndTheOwnersBox)
{
  ZRSetDebugDrawHandlers(&RecordLine, &RecordBox);
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 1});
  ZCAttachmentPoint point{};
  point.mID = Name("Tip");
  point.mBoneIndex = 2;
  point.mOffsetRotation = ZCEulerRot(0, 0, 0);
  mesh->mAttachmentPoints.Append(point);
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh, mOwner);
  // The collision view draws the owner's box once, through the owner's main donk, so the donk has
  // to be made that one first.
  mOwner->mMainDonk = donk;
  ZCRenderLight ambient = Light(ELT_AmbientEmissive);
  ZCRenderLight sun = Light(ELT_Directional);
  struct Case
  {
    const char* mName;
    uint32 mFlags;
    ZCRenderLight* mLight;
    size_t mLines;
    size_t mBoxes;
    bool mTextStateReset;
  };
  // Three bones give two lines, as the root has no parent to draw to. The last row asks for both
  // views under a directional light and expects nothing: a mesh is drawn once per light, and the
  // overlays would be repeated in each pass.
  const Case cases[] = {
      {"skeleton: a line per bone with a parent", ECDF_Skeletons, &ambient, 2, 0, false},
      {"skeleton with names", ECDF_Skeletons | ECDF_BoneIDs, &ambient, 2, 0, true},
      {"skeleton with attachment points", ECDF_Skeletons | ECDF_AttachmentPoints, &ambient, 2, 0, true},
      {"collisions: the owner's box", ECDF_Collisions, &ambient, 0, 1, false},
      {"only in the ambient pass", ECDF_Skeletons | ECDF_Collisions, &sun, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gLines.clear();
    gBoxes.clear();
    mView.mDebugDrawFlags = c.mFlags;
    ClearCalls();
    donk->Draw(&mView, c.mLight, 0, 1);
    ASSERT_EQ(gLines.size(), c.mLines);
    ASSERT_EQ(gBoxes.size(), c.mBoxes);
    if (c.mLines == 2)
    {
      // The second line belongs to bone 2 and runs from the parent at x = 2 to the bone at x = 3,
      // which fixes the direction as well as the places.
      EXPECT_VEC3_NEAR(gLines[1].first, 2.0f, 0.0f, 0.0f);
      EXPECT_VEC3_NEAR(gLines[1].second, 3.0f, 0.0f, 0.0f);
    }
    // After names: depth test on, writes on, less-or-equal.
    bool depthReset = false;
    // Searches the whole recording for the depth function going back to less-or-equal. Text
    // drawing changes the depth state, and meshes drawn afterwards depend on it being restored.
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == "SetRenderState" && call.mArgs[0] == double(D3DRS_ZFUNC) &&
          call.mArgs[1] == double(D3DCMP_LESSEQUAL))
        depthReset = true;
    if (c.mTextStateReset)
    {
      EXPECT_TRUE(depthReset);
    }
  }
  // Not the main donk: no box.
  mOwner->mMainDonk = nullptr;
  gBoxes.clear();
  mView.mDebugDrawFlags = ECDF_Collisions;
  donk->Draw(&mView, &ambient, 0, 1);
  EXPECT_TRUE(gBoxes.empty());
  mView.mDebugDrawFlags = 0;
}
