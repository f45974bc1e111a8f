/*
 * Keeps a breakable object as a list of pieces, each with its own tetrahedra, surface, transform
 * and actor, drawn together from one vertex and one index buffer. InitFromTetra makes the first,
 * static piece; Shatter cracks a hit piece and turns its chunks into pieces, and BuildSubDonk
 * gives each its render data, collision shapes and actor. While actors are awake, UpdateAttachment
 * brings their poses back into the vertices. RebuildIndexBuffer has to run before
 * RebuildVertexBuffer, which relies on its totals. A piece's place in the list is also its actor's
 * sub-index, so pieces are appended and not removed here.
 */
#include "engine/physics/ShatterableDonk.h"

#include <algorithm>
#include <cstring>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCSubShatterableDonkVert, ZCSUBSHATTERABLEDONKVERT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSubShatterableDonk, ZCSUBSHATTERABLEDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShatterableDonk, ZOSHATTERABLEDONK_MEMBERS)

float gLastShatterTime = 0.0f;
// Finds the physics donk that stands for a hitter. While it is null, Shatter still breaks the
// piece but leaves the hitter's motion and collisions alone.
ZOVisibleDonk* (*gShatterHitterPhysicsDonkHook)(ZOObject* inHitter) = nullptr;

namespace
{
// 16-bit indices reach this many vertices in one donk.
constexpr int32 kMaxShatterableVerts = 65536;
// A piece with this many used tetrahedra or fewer no longer breaks: 20 stays whole, 21 can
// shatter.
constexpr int32 kShatterMinTetras = 20;
// The same impulse for a small chunk as for a large one, so lighter chunks fly off faster.
constexpr float kShatterImpulse = 50.0f;

void ExtendBox(ZCBox3& ioBox, const ZCVector3& inPoint)
{
  ioBox.mMin = ZCVector3(std::min(ioBox.mMin.mX, inPoint.mX), std::min(ioBox.mMin.mY, inPoint.mY),
                         std::min(ioBox.mMin.mZ, inPoint.mZ));
  ioBox.mMax = ZCVector3(std::max(ioBox.mMax.mX, inPoint.mX), std::max(ioBox.mMax.mY, inPoint.mY),
                         std::max(ioBox.mMax.mZ, inPoint.mZ));
}

// May answer null, so callers test mPhActor before using it. The piece's mSubIndex goes to the
// actor, and mIsStatic must already be decided because it selects a static or a moving actor.
void* CreatePieceActor(ZOShatterableDonk* inDonk, ZCSubShatterableDonk& ioPiece)
{
  // Without the runtime (the editor, or physics off) pieces are drawn but have no actors.
  if (!gUseExternalPhysicsEngine || gIsEditor)
    return nullptr;
  return ZPhCreateActor(ZFGetWorldPhysicsEnvironment(), &ioPiece.mCollisionShapeDescription, inDonk,
                        ioPiece.mSubDonkToWorld, ioPiece.mSubIndex, ioPiece.mIsStatic ? 1 : 0,
                        ZCVector3(0.0f, 0.0f, 0.0f));
}
}  // namespace

ZOShatterableDonk::ZOShatterableDonk()
    : mSourceTetra(nullptr),
      mStaticZ(0.0f),
      mRenderUnit(nullptr),
      mMaterial(nullptr),
      mMaterialToUse(nullptr),
      mTotalVertCount(0),
      mTotalIndexCount(0),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mBoundingSphereRadius(0.0f)
{
}

void ZOShatterableDonk::Delete()
{
  // The actors were created with this donk as their owner, so they go before the base class takes
  // the donk down.
  ReleasePhysicsActors();
  ZFFreeShatterableRenderUnit(mRenderUnit);
  ZOVisibleDonk::Delete();
}

void ZOShatterableDonk::Tick()
{
  ZOVisibleDonk::Tick();
  UpdateAttachment();
}

void ZOShatterableDonk::AddToWorld()
{
  ZOVisibleDonk::AddToWorld();
  // In the game RebuildVertexBuffer writes vertices already transformed to the world, so drawing
  // must not apply the donk's transform again. The editor draws the source rigid mesh instead,
  // which is not pretransformed here.
  mUseWorldSpaceVerts = gIsEditor ? 0 : 1;
  RebuildIndexBuffer();
  // The render unit has to exist before InitFromTetra, whose first piece is written straight into
  // that unit's buffers.
  CreateRenderUnit();
  UpdateMaterial();
  if (!mSourceTetra)
    return;
  InitFromTetra(mSourceTetra);
  ZORigidMesh* mesh = mSourceTetra->mSourceRigidMesh;
  if (!mesh)
    return;
  mesh->ComputeBounds(false);
  mesh->UpdateBoundingSphereRadius();
  mBoundingBox = mesh->mBoundingBox;
  const float minLength = mBoundingBox.mMin.GetLength();
  const float maxLength = mBoundingBox.mMax.GetLength();
  // The farther of the two box corners from the origin gives the radius: corners (-3, 0, -4) and
  // (1, 2, 2) have lengths 5 and 3, so it becomes 5.
  mBoundingSphereRadius = std::max(minLength, maxLength);
}

void ZOShatterableDonk::SetMaterial(ZODerivedMaterial* inMaterial)
{
  mMaterial = inMaterial;
  UpdateMaterial();
}

void ZOShatterableDonk::UpdateMaterial()
{
  // mMaterial keeps what was asked for, null included; only mMaterialToUse falls back to the
  // default. The lighters are dropped with it, as they were made for the previous material.
  mMaterialToUse = mMaterial ? mMaterial : static_cast<ZODerivedMaterial*>(ZFGetDefaultMaterial());
  ClearLighters();
  mUsedMaterialFlags = mMaterialToUse ? static_cast<uint32>(mMaterialToUse->UpdateMaterialFlags()) : 0;
  mAreLightersInvalid = 1;
}

// Takes the mesh's first material in the editor too, but builds a piece only in the game and only
// when the stored tetra data passes its check. The piece is filled in before BuildSubDonk, which
// reads its transform-independent data, mIsStatic and mSubIndex.
void ZOShatterableDonk::InitFromTetra(ZOTetraMesh* inTetraMesh)
{
  mSourceTetra = inTetraMesh;
  if (!inTetraMesh)
    return;
  ZORigidMesh* mesh = inTetraMesh->mSourceRigidMesh;
  SetMaterial(mesh && mesh->mMaterials.GetLength() > 0 ? mesh->mMaterials[0] : nullptr);
  if (gIsEditor)
    return;
  const ZUString name = GetName();
  if (!inTetraMesh->mData.CheckStoredData(name.GetCString()))
    return;

  const int32 index = mSubDonks.GetLength();
  mSubDonks.InsertZeroed(index, 1);
  ZCSubShatterableDonk& piece = mSubDonks[index];
  piece.mOwnerDonk = this;
  piece.mSubIndex = index;
  piece.mSubDonkToWorld = mObjectToWorld;
  piece.mIsStatic = 1;
  piece.mPhActor = nullptr;
  piece.mTetraMeshData = inTetraMesh->mData;
  piece.mTetraMeshData.mUsedTetraCount = piece.mTetraMeshData.mTetras.GetLength();

  ZCTetraMeshData& data = piece.mTetraMeshData;
  for (const ZCTetraMeshTri& tri : data.mTris)
  {
    // A triangle used by a single tetrahedron lies on the outside of the body, so mTetraRef[0] is
    // its one owner. Inner triangles, shared by two, cannot anchor anything.
    if (tri.mUsedInTetraCount != 1)
      continue;
    float height = 0.0f;
    for (int32 c = 0; c < 3; ++c)
      height += piece.mSubDonkToWorld.TransformPoint(data.mVerts[tri.mVertIndex[c]].mPos).mZ;
    height /= 3.0f;
    // Anchors the tetrahedron when the mean world height of the face is at or below mStaticZ.
    // Corners at 0, 0 and 30 average 10, which is static for a mStaticZ of 10 and free for 9.
    if (mStaticZ >= height)
      data.mTetras[tri.mTetraRef[0].mIndex].mFlags |= ETF_Static;
  }
  BuildSubDonk(piece);
  RebuildVertexBuffer();
  UpdateWorldTransform();
}

// Rebuilds everything derived from the piece's tetra data: vertices, indices, collision shapes and
// actor. It refreshes the shared index buffer but not the vertex buffer, so the caller must call
// RebuildVertexBuffer once its pieces are done.
void ZOShatterableDonk::BuildSubDonk(ZCSubShatterableDonk& ioPiece)
{
  ZCCollisionShapeDescription& shapes = ioPiece.mCollisionShapeDescription;
  // Shapes are appended below, so those of an earlier build must go first, or the new actor would
  // also collide as the old form.
  shapes.mConvexMeshes.Clear();
  shapes.mNonconvexMeshes.Clear();
  const ZCTetraMeshData& data = ioPiece.mTetraMeshData;

  // The vertices of the pieces before this one; a piece that would pass the 16-bit range is
  // left empty.
  int32 before = 0;
  // Counts the other pieces wherever they stand in the list, as all share one buffer. During a
  // shatter the hit piece still counts with its old vertices, since it is rebuilt last.
  for (const ZCSubShatterableDonk& other : mSubDonks)
    if (&other != &ioPiece)
      before += other.mVerts.GetLength();
  const int32 count = data.mSurfaceVerts.GetLength();
  ioPiece.mVerts.SetLength(0);
  ioPiece.mIndices.SetLength(0);
  // Filling the range exactly is allowed, the highest index then being 65535: with 65000 vertices
  // before, 536 more pass and 537 do not. A refused piece keeps its slot, without geometry or
  // actor, so the other pieces' indices stay valid.
  if (before + count > kMaxShatterableVerts)
  {
    const ZUString name = GetName();
    ZFPrintf(gTextWriter, u"%s: piece %i would pass %i vertices; not built", name.GetCString(), ioPiece.mSubIndex,
             kMaxShatterableVerts);
    ioPiece.mLastTimeShattered = gTotalTime;
    RebuildIndexBuffer();
    if (ioPiece.mPhActor)
      ZPhReleaseActor(ioPiece.mPhActor);
    ioPiece.mPhActor = nullptr;
    return;
  }

  ZUArray<ZCVector3> physPositions;
  ioPiece.mVerts.InsertZeroed(0, count);
  for (int32 i = 0; i < count; ++i)
  {
    const ZCTetraMeshVert& source = data.mSurfaceVerts[i];
    ZCSubShatterableDonkVert& vert = ioPiece.mVerts[i];
    vert.mPosition = source.mPos;
    vert.mNormal = source.mNormal;
    vert.mTangent = source.mTangent;
    vert.mBinormal = source.mBinormal;
    vert.mColor = ZCVector3(0.0f, 0.0f, 0.0f);
    vert.mPaddingToMakeTheXboxHappy = 0.0f;
    vert.mUV = source.mUV;
    physPositions.Append(source.mPos);
  }
  ZUArray<int16> physIndices;
  for (const ZCTetraMeshSurfaceTri& tri : data.mSurfaceTris)
    for (int32 c = 0; c < 3; ++c)
    {
      ioPiece.mIndices.Append(static_cast<uint16>(tri.mVertIndex[c]));
      // Collision triangles use their own corner indices, though they refer to the same surface
      // positions as the drawn ones.
      physIndices.Append(static_cast<int16>(tri.mPhysVertIndex[c]));
    }

  ioPiece.mLastTimeShattered = gTotalTime;
  RebuildIndexBuffer();

  // A static piece can collide as one triangle mesh of its surface. A moving piece is made of
  // convex bodies instead, one for each tetrahedron not removed.
  if (ioPiece.mIsStatic)
  {
    ZCCollisionShapeNonconvexMesh mesh;
    mesh.mType = ECSK_NonconvexMesh;
    mesh.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
    mesh.mRotation = ZCEulerRot(0, 0, 0);
    mesh.mUseInPhysicsEngine = 1;
    mesh.mVerts = physPositions;
    mesh.mIndices = physIndices;
    shapes.mNonconvexMeshes.Append(mesh);
  }
  else
  {
    for (const ZCTetraMeshTetra& tetra : data.mTetras)
    {
      if (tetra.mFlags & ETF_Removed)
        continue;
      ZCVector3 centroid(0.0f, 0.0f, 0.0f);
      for (int32 c = 0; c < 4; ++c)
        centroid = centroid + data.mVerts[tetra.mVertIndex[c]].mPos;
      centroid = centroid * 0.25f;
      ZCCollisionShapeConvexMesh convex;
      convex.mType = ECSK_ConvexMesh;
      convex.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
      convex.mRotation = ZCEulerRot(0, 0, 0);
      convex.mUseInPhysicsEngine = 1;
      // Pulls each corner a tenth of the way to the centroid, leaving gaps between neighbouring
      // hulls: a corner at x = 10 with the centroid at x = 2 moves to 9.2.
      for (int32 c = 0; c < 4; ++c)
        convex.mVerts.Append(data.mVerts[tetra.mVertIndex[c]].mPos * 0.9f + centroid * 0.1f);
      shapes.mConvexMeshes.Append(convex);
    }
  }

  // The old actor has the former shapes, so it is replaced and not updated. Its velocity is lost
  // with it; Shatter reads that beforehand.
  if (ioPiece.mPhActor)
    ZPhReleaseActor(ioPiece.mPhActor);
  ioPiece.mPhActor = CreatePieceActor(this, ioPiece);
}

// Makes the actors anew from the shapes the last BuildSubDonk left. Releasing first lets it be
// called while actors exist without leaving duplicates.
void ZOShatterableDonk::CreatePhysicsActors()
{
  for (ZCSubShatterableDonk& piece : mSubDonks)
  {
    if (piece.mPhActor)
      ZPhReleaseActor(piece.mPhActor);
    piece.mPhActor = CreatePieceActor(this, piece);
  }
}

void ZOShatterableDonk::ReleasePhysicsActors()
{
  for (ZCSubShatterableDonk& piece : mSubDonks)
  {
    if (piece.mPhActor)
      ZPhReleaseActor(piece.mPhActor);
    piece.mPhActor = nullptr;
  }
}

void ZOShatterableDonk::RebuildIndexBuffer()
{
  // The totals are set before the lock, so they are right even when there is no buffer to fill.
  mTotalVertCount = 0;
  mTotalIndexCount = 0;
  for (const ZCSubShatterableDonk& piece : mSubDonks)
  {
    mTotalVertCount += piece.mVerts.GetLength();
    mTotalIndexCount += piece.mIndices.GetLength();
  }
  uint16* out = ZFLockShatterableIndices(mRenderUnit, mTotalIndexCount);
  if (!out)
    return;
  uint16 offset = 0;
  for (const ZCSubShatterableDonk& piece : mSubDonks)
  {
    // Piece indices start at 0, so each is moved past the vertices of the pieces before it: after
    // a piece of 100 vertices, index 3 becomes 103. RebuildVertexBuffer must walk the pieces in
    // the same order.
    for (uint16 index : piece.mIndices)
      *out++ = static_cast<uint16>(index + offset);
    offset = static_cast<uint16>(offset + piece.mVerts.GetLength());
  }
  ZFUnlockShatterableIndices(mRenderUnit);
}

void ZOShatterableDonk::RebuildVertexBuffer()
{
  uint8* out = ZFLockShatterableVerts(mRenderUnit, mTotalVertCount);
  if (!out)
    return;
  for (const ZCSubShatterableDonk& piece : mSubDonks)
  {
    const ZCMatrix& toWorld = piece.mSubDonkToWorld;
    for (const ZCSubShatterableDonkVert& source : piece.mVerts)
    {
      // Works on a copy: the stored vertices stay in the piece's own space and are transformed
      // afresh from its current pose, so rounding does not build up.
      ZCSubShatterableDonkVert vert = source;
      vert.mPosition = toWorld.TransformPoint(source.mPosition);
      vert.mNormal = toWorld.TransformDirection(source.mNormal);
      vert.mTangent = toWorld.TransformDirection(source.mTangent);
      vert.mBinormal = toWorld.TransformDirection(source.mBinormal);
      ExtendBox(mBoundingBox, vert.mPosition);
      std::memcpy(out, &vert, sizeof(vert));
      out += sizeof(vert);
    }
  }
  mBoundingSphereRadius = (mBoundingBox.mMax - mBoundingBox.mMin).GetLength() * 0.5f;
  mRenderUnit->mMaxVertexIndex = mTotalVertCount - 1;
  mRenderUnit->mPrimitiveCount = mTotalIndexCount / 3;
  ZFUnlockShatterableVerts(mRenderUnit);
}

void ZOShatterableDonk::CreateRenderUnit()
{
  if (mRenderUnit)
    return;
  mRenderUnit = ZFCreateShatterableRenderUnit(this);
  if (mRenderUnit)
    RebuildVertexBuffer();
}

// Static and sleeping pieces keep their last transform. One moving piece is enough to rewrite the
// vertices of them all, since they share the buffer.
void ZOShatterableDonk::UpdateAttachment()
{
  bool changed = false;
  for (ZCSubShatterableDonk& piece : mSubDonks)
  {
    if (piece.mIsStatic || !piece.mPhActor || ZPhIsActorSleeping(piece.mPhActor))
      continue;
    ZPhGetActorGlobalPose(piece.mPhActor, piece.mSubDonkToWorld);
    changed = true;
  }
  if (changed)
    RebuildVertexBuffer();
}

void ZOShatterableDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  (void)inPassKind;
  ZOObject* material = nullptr;
  // Fills in material through the reference and returns the variant that ApplyForLight needs.
  const int32 variant = GetMaterialForDraw(material, inPickIndex, mMaterialToUse);
  // The editor builds no pieces: it shows the source rigid mesh's first section in their place.
  ZCRigidMeshRenderUnit* unit = mRenderUnit;
  if (gIsEditor)
  {
    const ZORigidMesh* mesh = mSourceTetra ? mSourceTetra->mSourceRigidMesh : nullptr;
    unit = mesh && mesh->mRigidMeshRenderUnits.GetLength() > 0 ? mesh->mRigidMeshRenderUnits[0] : nullptr;
  }
  if (!unit)
    return;
  if (material && material->IsOfClass(ZODerivedMaterial::sClass))
    static_cast<ZODerivedMaterial*>(material)->ApplyForLight(inView, inLight, this, unit->mVertexDeclaration, variant,
                                                              nullptr);
  ZFDrawShatterableRenderUnit(unit);
}

void ZOShatterableDonk::Shatter(int32 inSubIndex, const ZCVector3& inLocation, const ZCVector3& inDirection,
                                float inMagnitude, ZOObject* inHitter)
{
  (void)inMagnitude;
  // The time is shared by all shatterable donks, so one breaking holds back the others too. With
  // the last shatter at 5.0, a hit at 6.0 is still refused.
  if (!(gTotalTime - 1.0f > gLastShatterTime))
    return;
  // Only the low 24 bits name the piece. The mask also rules out a negative index, so the upper
  // bound is the only test needed.
  const int32 hitIndex = inSubIndex & 0xFFFFFF;
  if (hitIndex >= mSubDonks.GetLength())
    return;
  if (mSubDonks[hitIndex].mTetraMeshData.mUsedTetraCount <= kShatterMinTetras)
    return;
  ZFPrintf(gTextWriter, u"Hit!");
  gLastShatterTime = gTotalTime;

  {
    ZCSubShatterableDonk& hit = mSubDonks[hitIndex];
    // Brings the transform up to date with the moving actor before it is inverted; otherwise the
    // hit would land at the pose of the last update.
    if (hit.mPhActor && !ZPhIsActorSleeping(hit.mPhActor))
      ZPhGetActorGlobalPose(hit.mPhActor, hit.mSubDonkToWorld);
  }
  ZCMatrix worldToPiece;
  worldToPiece.SetInverse(mSubDonks[hitIndex].mSubDonkToWorld);
  ZCVector3 localDirection = worldToPiece.TransformDirection(inDirection);
  // A zero direction stays zero, which avoids dividing by its length; the chunks then receive no
  // push.
  if (localDirection.GetLength() > 0.0f)
    localDirection = localDirection.GetNormalized();
  const ZCVector3 localPoint = worldToPiece.TransformPoint(inLocation);
  mSubDonks[hitIndex].mTetraMeshData.Crack(localPoint, localDirection);

  ZUArray<int32> chunkIds;
  ZUArray<int32> chunkStatic;
  int32 chunkCount = 0;
  mSubDonks[hitIndex].mTetraMeshData.FindSubChunks(chunkIds, chunkCount, chunkStatic);

  const bool hitWasDynamic = !mSubDonks[hitIndex].mIsStatic;
  ZCVector3 linear(0.0f, 0.0f, 0.0f);
  ZCVector3 angular(0.0f, 0.0f, 0.0f);
  // Read before the loop, because BuildSubDonk releases the hit piece's actor and its velocity
  // with it.
  if (hitWasDynamic && mSubDonks[hitIndex].mPhActor)
  {
    ZPhGetActorLinearVelocity(mSubDonks[hitIndex].mPhActor, linear);
    ZPhGetActorAngularVelocity(mSubDonks[hitIndex].mPhActor, angular);
  }
  ZOVisibleDonk* hitterDonk = inHitter && gShatterHitterPhysicsDonkHook ? gShatterHitterPhysicsDonkHook(inHitter)
                                                                       : nullptr;
  void* hitterActor = hitterDonk && ZORigidMeshDonk::sClass && hitterDonk->IsOfClass(ZORigidMeshDonk::sClass)
                          ? static_cast<ZORigidMeshDonk*>(hitterDonk)->mPhActor
                          : nullptr;

  // Runs downwards so that chunk 0 comes last and reuses the hit piece, whose full data the others
  // must copy first. With 4 pieces, piece 1 hit and 3 chunks, chunk 2 becomes piece 4, chunk 1
  // piece 5 and chunk 0 stays piece 1.
  for (int32 i = chunkCount - 1; i >= 0; --i)
  {
    int32 pieceIndex = hitIndex;
    if (i > 0)
    {
      // Appending may move the array: copy what is needed from the hit piece first.
      const ZCMatrix toWorld = mSubDonks[hitIndex].mSubDonkToWorld;
      const ZCTetraMeshData cracked = mSubDonks[hitIndex].mTetraMeshData;
      pieceIndex = mSubDonks.GetLength();
      mSubDonks.InsertZeroed(pieceIndex, 1);
      ZCSubShatterableDonk& added = mSubDonks[pieceIndex];
      added.mOwnerDonk = this;
      added.mSubIndex = pieceIndex;
      added.mSubDonkToWorld = toWorld;
      added.mPhActor = nullptr;
      added.mTetraMeshData = cracked;
    }
    ZCSubShatterableDonk& piece = mSubDonks[pieceIndex];
    // chunkIds was computed on the whole cracked piece, so each new piece starts from that full
    // data and is then cut down to its own chunk.
    piece.mTetraMeshData.KeepOnlyChunk(chunkIds, i);
    const bool chunkStaticFlag = i < chunkStatic.GetLength() && chunkStatic[i] != 0;
    // A lone tetrahedron is let loose even when its chunk is marked static.
    piece.mIsStatic = chunkStaticFlag && piece.mTetraMeshData.mUsedTetraCount > 1 ? 1 : 0;
    ZFPrintf(gTextWriter, u"Building chunk %i", i);
    piece.mTetraMeshData.RebuildSurface();
    BuildSubDonk(piece);
    if (!piece.mIsStatic && piece.mPhActor)
    {
      if (hitWasDynamic)
      {
        ZPhSetActorLinearVelocity(piece.mPhActor, linear);
        ZPhSetActorAngularVelocity(piece.mPhActor, angular);
      }
      ZPhAddActorImpulse(piece.mPhActor, localDirection * kShatterImpulse);
    }
    if (hitterActor && piece.mPhActor)
    {
      ZCVector3 velocity(0.0f, 0.0f, 0.0f);
      ZPhGetActorLinearVelocity(hitterActor, velocity);
      // Keeps the hitter's speed and changes only its direction: a velocity of (3, 4, 0) goes on
      // at length 5. As the direction has unit length, repeating this for each chunk does not slow
      // it.
      ZPhSetActorLinearVelocity(hitterActor, localDirection * velocity.GetLength());
      ZPhSetActorsCollide(hitterActor, piece.mPhActor, 0);
    }
  }
  // Once for all chunks: BuildSubDonk has already refreshed indices and totals, and the vertices
  // must now follow the new piece order.
  RebuildVertexBuffer();
  ZFPrintf(gTextWriter, u"finished a shatter!");
}
