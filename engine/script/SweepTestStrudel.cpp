/*
 * Loads the world's collision code with a fixed set of queries and counts them. Run spawns one
 * probe entity, draws start points that are free where possible, and runs sphere overlaps at a
 * second set of points. It then moves the probe out and back around each start point through
 * SweepAround, which takes its end points from SweepTarget. The box size and ambulation type that
 * Run sets on the probe carry over to the sweeps that follow. Query results are discarded.
 */
#include "engine/script/SweepTestStrudel.h"

#include <cmath>

#include "engine/physics/Broadphase.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/Octree.h"
#include "engine/world/Sectors.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOSOTestAndProfileSweeps, ZOSOTESTANDPROFILESWEEPS_MEMBERS)

namespace
{
constexpr int32 kLocationCount = 200;
constexpr int32 kFreeLocationAttempts = 20;
constexpr float kFreeProbeHalfSize = 2.0f;
constexpr float kOverlapRadii[] = {0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f};
constexpr uint32 kOverlapFlags = 0xA0;
constexpr int32 kDirections = 32;
constexpr float kSweepDistances[] = {0.0f, 10.0f};
constexpr float kProbeSizes[] = {1.0f, 10.0f};
constexpr int32 kAmbulateSphere = 1;
constexpr int32 kAmbulateBox = 2;

// Both corners share z = 1.6, so the range is flat and points spread in x and y alone, up to 200
// from the origin on each axis.
const ZCVector3 kRangeMin(-200.0f, -200.0f, 1.6f);
const ZCVector3 kRangeMax(200.0f, 200.0f, 1.6f);
const ZCVector3 kSweepAxis(0.0f, 0.0f, 1.0f);

ZCEulerRot NoRotation()
{
  ZCEulerRot rotation;
  rotation.mPitch = rotation.mYaw = rotation.mRoll = 0;
  return rotation;
}

ZCVector3 RandomLocation()
{
  ZCVector3 location;
  ZFRandomVector(location, kRangeMin, kRangeMax);
  return location;
}

// Whether the free-location probe box at inLocation touches any donk of the world.
bool Intersects(const ZCVector3& inLocation)
{
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  // With no octree nothing counts as touching, so Run accepts its first draw for each location.
  if (!root)
    return false;
  ZCCollisionShapeBox box = {};
  box.mType = ECSK_Box;
  box.mOrigin = inLocation;
  box.mRotation = NoRotation();
  box.mDimensions = ZCVector3(kFreeProbeHalfSize, kFreeProbeHalfSize, kFreeProbeHalfSize);
  ZCMatrix identity;
  identity.SetIdentity();
  ZUArray<ZCHitRecord> hits;
  root->CollectDonksOverlappingShape(nullptr, &box, identity, 0, hits);
  return !hits.IsEmpty();
}

// Empty in this build; a profiling build writes its timings here.
void ReportProfile()
{
}

void WriteEmptyLines(int32 inCount)
{
  for (int32 i = 0; i < inCount; ++i)
    ZFPrintf(gTextWriter, u"");
}

void SweepAround(ZEEntity* inProbe, const ZCVector3& inLocation, float inDistance, ZCSweepTestCounts& ioCounts)
{
  if (!inProbe)
    return;
  const ZCEulerRot rotation = NoRotation();
  inProbe->SetLocationAndRotation(inLocation, rotation, 0);
  // The step is 65536 / 32 = 2048, so the angles run 0, 2048 and so on up to 63488; a full turn
  // would repeat angle 0.
  for (int32 angle = 0; angle < 65536; angle += 65536 / kDirections)
  {
    inProbe->SetLocationAndRotation(ZOSOTestAndProfileSweeps::SweepTarget(inLocation, inDistance, angle), rotation,
                                    1);
    // Going back makes each direction begin at the same point instead of at the last end point.
    // This return is not counted in mMoves.
    inProbe->SetLocationAndRotation(inLocation, rotation, 0);
    ++ioCounts.mMoves;
  }
}
}  // namespace

ZCVector3 ZOSOTestAndProfileSweeps::SweepTarget(const ZCVector3& inLocation, float inDistance, int32 inAngle)
{
  const ZCVector3 n = kSweepAxis.GetNormalized();
  ZCVector3 u;
  u.SetPerpendicularTo(n);
  ZCVector3 v;
  n.Cross(u, v);
  // The mask wraps any angle into the index range 0 to 65535, so 65536 gives 0 and -16384 gives
  // 49152.
  const int32 index = inAngle & 0xFFFF;
  const float radians = static_cast<float>(index) * (6.2831853f / 65536.0f);
  // The tables exist once the foundation is up; before it, the same values computed.
  const float c = gCosTable ? gCosTable[index] : std::cos(radians);
  const float s = gSinTable ? gSinTable[index] : std::sin(radians);
  // An angle of 16384 is a quarter turn: c is about 0 and s about 1, so the target lies along v.
  return inLocation + (u * c + v * s) * inDistance;
}

ZCSweepTestCounts ZOSOTestAndProfileSweeps::Run()
{
  ZCSweepTestCounts counts;
  const int32 savedDrawSweeps = gDrawSweeps;
  // Zeroed for the whole run and put back at the end; an early return added in between would have
  // to restore it too.
  gDrawSweeps = 0;

  ZOSector* sector = gUniverse ? gUniverse->mSpawnSector : nullptr;
  const ZUString sectorName = sector ? sector->GetName() : ZUString();
  ZFPrintf(gTextWriter, u"Beginning sweep testing and profiling in sector %ls", sectorName.GetCString());

  // Without a universe the probe is null: the run still logs and counts overlap queries, but
  // SweepAround returns at once and mMoves stays 0.
  ZEEntity* probe = gUniverse ? gUniverse->SpawnEntity(ZERigidMeshEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                                       NoRotation(), nullptr, nullptr)
                              : nullptr;

  ZUArray<ZCVector3> locations;
  for (int32 i = 0; i < kLocationCount; ++i)
  {
    ZCVector3 location(0.0f, 0.0f, 0.0f);
    bool isFree = false;
    // Stops at the first free draw. If all 20 touch something, the last one is kept and counted as
    // intersecting, so there are still 200 locations, after 200 to 4000 draws.
    for (int32 attempt = 0; attempt < kFreeLocationAttempts && !isFree; ++attempt)
    {
      location = RandomLocation();
      ++counts.mFreeLocationDraws;
      isFree = !Intersects(location);
    }
    if (!isFree)
      ++counts.mIntersecting;
    locations.Append(location);
  }
  counts.mLocations = locations.GetLength();
  ZFPrintf(gTextWriter, u"Generated %d random locations, %d already intersecting with something in the world",
           kLocationCount, counts.mIntersecting);

  // These points are not tested for being free, and each radius reuses them, so the batches differ
  // in radius alone.
  ZUArray<ZCVector3> overlapPoints;
  for (int32 i = 0; i < kLocationCount; ++i)
    overlapPoints.Append(RandomLocation());
  ZUArray<ZCHitRecord> hits;
  for (float radius : kOverlapRadii)
  {
    ZFPrintf(gTextWriter, u"Performing sphere csd overlap checks at %d random locations with a radius of %0.3f",
             kLocationCount, static_cast<double>(radius));
    for (const ZCVector3& point : overlapPoints)
    {
      hits.Reset();
      if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
        root->CheckSphereOverlap(probe, point, radius, kOverlapFlags, hits);
      ++counts.mOverlapQueries;
    }
    ReportProfile();
    WriteEmptyLines(4);
  }

  const int32 sizes = static_cast<int32>(sizeof(kProbeSizes) / sizeof(kProbeSizes[0]));
  for (float distance : kSweepDistances)
  {
    WriteEmptyLines(1);
    // A zero size stands for the line check. It must be set again for each distance, because the
    // previous round leaves the size at 10.
    if (probe)
      probe->mMovementHalfCollisionBoxSize = ZCVector3(0.0f, 0.0f, 0.0f);
    ZFPrintf(gTextWriter, u"Performing %d line checks each at %d random locations with a sweep distance of %0.3f",
             kDirections, kLocationCount, static_cast<double>(distance));
    for (const ZCVector3& location : locations)
      SweepAround(probe, location, distance, counts);

    const int32 ambulations[] = {kAmbulateBox, kAmbulateSphere};
    for (int32 ambulation : ambulations)
    {
      if (probe)
        probe->mAmbulationType = ambulation;
      // The 64 is 32 directions times 2 sizes, so the logged total is 200 * 64 = 12800 moves per
      // shape; it has to change along with either constant.
      ZFPrintf(gTextWriter,
               ambulation == kAmbulateBox
                   ? u"Performing %d box checks each at %d random locations each for %d different box sizes and a "
                     u"sweep distance of %0.3f (%d total checks)"
                   : u"Performing %d sphere checks each at %d random locations each for %d different sphere sizes "
                     u"and a sweep distance of %0.3f (%d total checks)",
               kDirections, kLocationCount, sizes, static_cast<double>(distance), kLocationCount * 64);
      for (float size : kProbeSizes)
      {
        if (probe)
          probe->mMovementHalfCollisionBoxSize = ZCVector3(size, size, size);
        for (const ZCVector3& location : locations)
          SweepAround(probe, location, distance, counts);
      }
    }
    ReportProfile();
    WriteEmptyLines(4);
  }

  if (probe)
    probe->Destroy();
  ZFPrintf(gTextWriter, u"Sweep testing and profiling complete");
  gDrawSweeps = savedDrawSweeps;
  return counts;
}

void ZOSOTestAndProfileSweeps::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  Run();
}

// The universe's TESTSWEEPS word.
void ZFRunSweepTestAndProfile(ZOSector*)
{
  // The sector argument is ignored: Run works on gUniverse and names its spawn sector in the log.
  ZOSOTestAndProfileSweeps::Run();
}
