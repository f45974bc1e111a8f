// Prototype mode frames. BM_TransporterFrame: a board of 6 columns of 11 pieces (laid out so that
// no figure forms), one board Tick (sinking and laying out all 66 pieces) and one ActivatePad with
// its figure check; counter PiecesLaidOut. Its anchor BM_TransporterFrameAnchor does the same
// work the plainest way: 66 positions written from a grid of ints and the same figure scan over
// it. BM_VorpFrame/100 and /400: that many free bubbles in the play area, every bubble's Tick once
// (the pair walk is quadratic); counter PairsWalked. Its anchor BM_VorpFrameAnchor: the same
// moves and touch tests over plain float arrays. BM_KlonkFrame: a Klonk body built on a recording
// physics scene (six box parts, their joints and drives), the brain's control step (facing from
// the look, the right stick), the six part ticks (the skirt's world drive turned to the facing,
// the ball's rolling torque while W is held) and the camera; counter PartTicks. Its anchor
// BM_KlonkFrameAnchor: the facing, the drive's frame product and quaternion and the torque over
// plain floats. A figure is quoted as a time over its anchor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/net/NetRole.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/world/Sectors.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"
#include "tests/velmora/prototypes/KlonkPartTemplate.h"
#include "velmora/prototypes/JeepParts.h"
#include "velmora/prototypes/KlonkParts.h"
#include "velmora/prototypes/Transporter.h"
#include "velmora/prototypes/Vorp.h"

namespace
{
constexpr int32 kColumns = 6;
constexpr int32 kRows = 11;

// Kind (0 head .. 3 legs) and colour of the piece at column c, row r: neighbours never share a
// colour, so no figure forms down a column or along a row.
int32 KindAt(int32 inColumn, int32 inRow)
{
  return (inRow + inColumn) % 4;
}
int32 TypeAt(int32 inColumn, int32 inRow)
{
  return (inRow + inColumn) % 3 + 1;
}

// The board, made once for the engine object it was made under, as the running game logic; the
// caller puts the logic it replaced back when it ends (a later family finds its own logic).
TransporterGameLogic* BenchBoard()
{
  ZBShipWorld();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  static TransporterGameLogic* sBoard = nullptr;
  static ZOZarnith* sBoardFor = nullptr;
  if (sBoard && sBoardFor == gZarnith)
  {
    gZarnith->mGameLogic = sBoard;
    return sBoard;
  }
  sBoardFor = gZarnith;
  sBoard = static_cast<TransporterGameLogic*>(
      ZFCreateObject(TransporterGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  sBoard->SetIsRoot(true);
  gZarnith->mGameLogic = sBoard;
  ZOClass* kinds[] = {HeadTransporterPiece::sClass, BodyTransporterPiece::sClass, HipsTransporterPiece::sClass,
                      LegsTransporterPiece::sClass};
  for (int32 c = 0; c < kColumns; ++c)
  {
    ZCTransporterColumn column;
    for (int32 r = 0; r < kRows; ++r)
    {
      auto* piece = static_cast<BaseTransporterPiece*>(gUniverse->SpawnEntity(
          kinds[KindAt(c, r)], ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
      piece->mType = TypeAt(c, r);
      column.mPieces.Append(piece);
    }
    sBoard->mColumns.Append(column);
  }
  sBoard->mLevel = 1;
  return sBoard;
}

void BM_TransporterFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  ZOObject* const replaced = gZarnith->mGameLogic;
  TransporterGameLogic* board = BenchBoard();
  // The cursor on no piece: the pad takes nothing and the figure check walks the whole board.
  board->mActiveRow = kRows;
  int64_t laidOut = 0;
  for (auto _ : ioState)
  {
    board->mVerticalOffset = 0.0f;
    board->Tick();
    benchmark::DoNotOptimize(board->ActivatePad(0));
    laidOut += kColumns * kRows;
  }
  ioState.counters["PiecesLaidOut"] = benchmark::Counter(static_cast<double>(laidOut), benchmark::Counter::kAvgIterations);
  gZarnith->mGameLogic = replaced;
}
BENCHMARK(BM_TransporterFrame);

void BM_TransporterFrameAnchor(benchmark::State& ioState)
{
  std::vector<int32> kinds(kColumns * kRows);
  std::vector<int32> types(kColumns * kRows);
  for (int32 c = 0; c < kColumns; ++c)
    for (int32 r = 0; r < kRows; ++r)
    {
      kinds[c * kRows + r] = KindAt(c, r);
      types[c * kRows + r] = TypeAt(c, r);
    }
  std::vector<float> positions(3 * kColumns * kRows);
  float offset = 0.0f;
  int64_t laidOut = 0;
  for (auto _ : ioState)
  {
    offset = 0.0f;
    for (int32 c = 0; c < kColumns; ++c)
      for (int32 r = 0; r < kRows; ++r)
      {
        float* p = &positions[3 * (c * kRows + r)];
        p[0] = static_cast<float>(c - 3);
        p[1] = 0.0f;
        p[2] = 7.0f - static_cast<float>(r) - offset;
      }
    benchmark::DoNotOptimize(positions.data());
    int32 found = 0;
    for (int32 c = 0; c < kColumns; ++c)
      for (int32 j = 0; j + 3 < kRows; ++j)
      {
        bool match = true;
        for (int32 k = 0; k < 4 && match; ++k)
          match = kinds[c * kRows + j + k] == k && types[c * kRows + j + k] == types[c * kRows + j];
        found += match ? 1 : 0;
      }
    for (int32 i = 0; i + 3 < kColumns; ++i)
      for (int32 j = 0; j < kRows; ++j)
      {
        bool forward = true;
        bool backward = true;
        for (int32 k = 0; k < 4; ++k)
        {
          const int32 at = (i + k) * kRows + j;
          const bool same = types[at] == types[i * kRows + j];
          forward = forward && same && kinds[at] == k;
          backward = backward && same && kinds[at] == 3 - k;
        }
        found += forward || backward ? 1 : 0;
      }
    benchmark::DoNotOptimize(found);
    laidOut += kColumns * kRows;
  }
  ioState.counters["PiecesLaidOut"] = benchmark::Counter(static_cast<double>(laidOut), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TransporterFrameAnchor);

// inCount free bubbles on a grid 2.5 apart in the play area, drifting slowly.
std::vector<Vorp*> BenchBubbles(int32 inCount)
{
  ZBShipWorld();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  // Only this run's bubbles in the spawn sector.
  for (ZEEntity* entity : gUniverse->mSpawnSector->mEntities)
    if (entity && entity->IsOfClass(Vorp::sClass) && !entity->IsAnyFlags(EOF_IsDestroyed))
      entity->Destroy();
  gUniverse->mSpawnSector->Tick();
  std::vector<Vorp*> bubbles;
  for (int32 i = 0; i < inCount; ++i)
  {
    const ZCVector3 location(0.0f, -20.0f + 2.5f * static_cast<float>(i % 17), -11.0f + 2.5f * static_cast<float>(i / 17 % 10));
    auto* bubble = static_cast<Vorp*>(
        gUniverse->SpawnEntity(Vorp::sClass, location, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    bubble->mIsFreeMoving = 1;
    bubble->mVorpColorIndex = i % 3;
    bubble->mVelocity = ZCVector3(0.0f, 0.1f * static_cast<float>(i % 5 - 2), 0.1f * static_cast<float>(i % 3 - 1));
    bubbles.push_back(bubble);
  }
  return bubbles;
}

void BM_VorpFrame(benchmark::State& ioState)
{
  const std::vector<Vorp*> bubbles = BenchBubbles(static_cast<int32>(ioState.range(0)));
  const int64_t listed = gUniverse->mSpawnSector->mEntities.GetLength();
  int64_t pairs = 0;
  for (auto _ : ioState)
  {
    for (Vorp* bubble : bubbles)
      bubble->Tick();
    pairs += static_cast<int64_t>(bubbles.size()) * listed;
  }
  ioState.counters["PairsWalked"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
  for (Vorp* bubble : bubbles)
    bubble->Destroy();
}
BENCHMARK(BM_VorpFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_VorpFrameAnchor(benchmark::State& ioState)
{
  const int32 count = static_cast<int32>(ioState.range(0));
  std::vector<float> y(count), z(count), vy(count), vz(count);
  for (int32 i = 0; i < count; ++i)
  {
    y[i] = -20.0f + 2.5f * static_cast<float>(i % 17);
    z[i] = -11.0f + 2.5f * static_cast<float>(i / 17 % 10);
    vy[i] = 0.1f * static_cast<float>(i % 5 - 2);
    vz[i] = 0.1f * static_cast<float>(i % 3 - 1);
  }
  const float dt = 1.0f / 60.0f;
  int64_t pairs = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < count; ++i)
    {
      y[i] += vy[i] * dt;
      z[i] += vz[i] * dt;
      for (int32 j = 0; j < count; ++j)
      {
        if (j == i)
          continue;
        const float dy = y[j] - y[i];
        const float dz = z[j] - z[i];
        const float d2 = dy * dy + dz * dz;
        if (d2 > 4.0f || d2 == 0.0f)
          continue;
        const float inv = 1.0f / std::sqrt(d2);
        const float f = ((vy[i] - vy[j]) * dy + (vz[i] - vz[j]) * dz) * inv;
        if (f > 0.0f)
        {
          vy[i] -= dy * inv * f;
          vz[i] -= dz * inv * f;
          vy[j] += dy * inv * f;
          vz[j] += dz * inv * f;
        }
      }
    }
    benchmark::DoNotOptimize(vy.data());
    pairs += static_cast<int64_t>(count) * count;
  }
  ioState.counters["PairsWalked"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VorpFrameAnchor)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
// ---- Klonk ----

// The recording scene as the world's physics, with the runtime switch on, for one scope.
class ZBKlonkPhysics
{
public:
  explicit ZBKlonkPhysics(void* inScene)
      : mSavedScene(gUniverse->mPhysicsEnvironment), mSavedSwitch(gUseExternalPhysicsEngine)
  {
    gUniverse->mPhysicsEnvironment = inScene;
    gUseExternalPhysicsEngine = 1;
  }
  ~ZBKlonkPhysics()
  {
    gUniverse->mPhysicsEnvironment = mSavedScene;
    gUseExternalPhysicsEngine = mSavedSwitch;
  }

private:
  void* mSavedScene;
  int32 mSavedSwitch;
};

struct KlonkBenchBody
{
  ZTRecordingScene* mScene = nullptr;
  KlonkPlayerBrain* mBrain = nullptr;
  ZOUniverse* mWorld = nullptr;
};

KlonkBenchBody& BenchKlonk()
{
  ZBShipWorld();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  static KlonkBenchBody sBody;
  if (sBody.mBrain && sBody.mWorld == gUniverse)
    return sBody;
  sBody.mWorld = gUniverse;
  // The scene outlives every world made in this process (the actors of an old one stay in it).
  // It and the runtime switch are the body's only while it is built or runs.
  sBody.mScene = new ZTRecordingScene;
  ZBKlonkPhysics physics(sBody.mScene);
  auto* avatar = static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  avatar->SetIsRoot(true);
  sBody.mBrain = static_cast<KlonkPlayerBrain*>(
      ZFCreateObject(KlonkPlayerBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  sBody.mBrain->SetIsRoot(true);
  sBody.mBrain->mAvatar = avatar;
  avatar->mBrain = static_cast<ZOLocalBrainInterface*>(sBody.mBrain);
  ZOClass* const classes[] = {KlonkBall::sClass, KlonkSkirt::sClass, KlonkCore::sClass,
                              KlonkHead::sClass, KlonkArm::sClass,   KlonkArm::sClass};
  KlonkPart** members = &sBody.mBrain->mBall;
  for (int32 i = 0; i < 6; ++i)
  {
    KlonkPart* part = ZTMakeKlonkPartTemplate(classes[i], ZUID(), nullptr);
    part->SetIsRoot(true);
    members[i] = part;
  }
  sBody.mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.3f), ZCEulerRot(0, 0, 0));
  // W held, the look turned a little and the right stick pushed: every step has work to do.
  sBody.mBrain->GetBall()->mDriveAmount = 1.0f;
  sBody.mBrain->mLookRotation = ZCEulerRot(-2000, 3000, 0);
  sBody.mBrain->mRightStick = ZCVector2(3000.0f, 0.0f);
  return sBody;
}

void BM_KlonkFrame(benchmark::State& ioState)
{
  KlonkBenchBody& body = BenchKlonk();
  KlonkPlayerBrain* brain = body.mBrain;
  KlonkPart** parts = &brain->mBall;
  ZBKlonkPhysics physics(body.mScene);
  gFrameDeltaTime = 1.0f / 60.0f;
  int64_t partTicks = 0;
  for (auto _ : ioState)
  {
    brain->UpdateAvatarNetStats();
    for (int32 i = 0; i < 6; ++i)
      parts[i]->Tick();
    brain->Tick();
    partTicks += 6;
  }
  benchmark::DoNotOptimize(body.mScene->mJoints.size());
  ioState.counters["PartTicks"] = benchmark::Counter(static_cast<double>(partTicks), benchmark::Counter::kAvgIterations);
  ioState.counters["Joints"] = static_cast<double>(body.mScene->mJoints.size());
}
BENCHMARK(BM_KlonkFrame)->Unit(benchmark::kMicrosecond);

void BM_KlonkFrameAnchor(benchmark::State& ioState)
{
  float yaw = 3000.0f * 3.14159265f / 32768.0f;
  float drive[4] = {};
  float torque[3] = {};
  int64_t partTicks = 0;
  for (auto _ : ioState)
  {
    yaw += 1e-6f;
    const float f[3] = {std::cos(yaw), std::sin(yaw), 0.0f};
    const float u[3] = {0.0f, 0.0f, 1.0f};
    const float side[3] = {u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2], u[0] * f[1] - u[1] * f[0]};
    // Rows (up, facing, side) with their columns turned (z, x, y): the drive's frame.
    const float m[3][3] = {{u[2], u[0], u[1]}, {f[2], f[0], f[1]}, {side[2], side[0], side[1]}};
    const float w = 0.5f * std::sqrt(std::max(0.0f, 1.0f + m[0][0] + m[1][1] + m[2][2]));
    const float k = w > 0.0f ? 0.25f / w : 0.0f;
    drive[0] = (m[2][1] - m[1][2]) * k;
    drive[1] = (m[0][2] - m[2][0]) * k;
    drive[2] = (m[1][0] - m[0][1]) * k;
    drive[3] = w;
    torque[0] = 5000.0f * f[1];
    torque[1] = -5000.0f * f[0];
    torque[2] = 0.0f;
    benchmark::DoNotOptimize(drive);
    benchmark::DoNotOptimize(torque);
    partTicks += 6;
  }
  ioState.counters["PartTicks"] = benchmark::Counter(static_cast<double>(partTicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KlonkFrameAnchor)->Unit(benchmark::kMicrosecond);
}  // namespace

// ---- Jeep camera ----
// BM_JeepCameraMode1: the chase camera of a vehicle whose view is blocked by a box over and
// behind it that no tilt clears: the worst case, where the camera comes in from 10 to 3 and then
// tilts all the way to straight down, one octree segment test per step; counter SegmentTests per
// frame. Its anchor BM_JeepCameraMode1Anchor makes the same number of segment-against-box tests
// over plain floats (one slab test each, no octree). A frame's 16.7 ms is the budget to compare
// with.
namespace
{
struct JeepCameraScene
{
  JeepPlayerBrain* mBrain = nullptr;
};

JeepCameraScene& BenchJeepCamera()
{
  ZBShipWorld();
  static JeepCameraScene sScene;
  if (sScene.mBrain && sScene.mBrain->mJeepEntity && !sScene.mBrain->mJeepEntity->IsAnyFlags(EOF_IsDestroyed))
    return sScene;
  sScene.mBrain = static_cast<JeepPlayerBrain*>(
      ZFCreateObject(JeepPlayerBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  sScene.mBrain->SetIsRoot(true);
  auto* vehicle = static_cast<VehicleEntity*>(gUniverse->SpawnEntity(
      VehicleEntity::sClass, ZCVector3(500.0f, 500.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  sScene.mBrain->mJeepEntity = vehicle;
  ZEEntity* roof = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(500.0f, 500.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                          nullptr, nullptr);
  roof->mEverMoves = 0;
  roof->UpdateTransforms();
  auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), roof);
  donk->mOwner = roof;
  donk->SetRigidMesh(ZTMakeBoxMesh(roof, ZCVector3(20.0f, 20.0f, 40.0f)));
  roof->AddVisibleDonk(donk);
  roof->mMainDonk = donk;
  return sScene;
}

void BM_JeepCameraMode1(benchmark::State& ioState)
{
  JeepPlayerBrain* brain = BenchJeepCamera().mBrain;
  brain->mLookRotation = ZCEulerRot(0, 0, 0);
  brain->mLookLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  int64_t tests = 0;
  for (auto _ : ioState)
  {
    const JeepPlayerBrain::ChaseView view = brain->ClearChaseView();
    benchmark::DoNotOptimize(view.mEye);
    tests += view.mSegmentTests;
  }
  ioState.counters["SegmentTests"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JeepCameraMode1)->Unit(benchmark::kMicrosecond);

// A segment against an axis-aligned box by slabs: whether it crosses.
bool SegmentCrossesBox(const float* inStart, const float* inEnd, const float* inMin, const float* inMax)
{
  float enter = 0.0f;
  float leave = 1.0f;
  for (int32 axis = 0; axis < 3; ++axis)
  {
    const float d = inEnd[axis] - inStart[axis];
    if (std::fabs(d) < 1e-12f)
    {
      if (inStart[axis] < inMin[axis] || inStart[axis] > inMax[axis])
        return false;
      continue;
    }
    float t0 = (inMin[axis] - inStart[axis]) / d;
    float t1 = (inMax[axis] - inStart[axis]) / d;
    if (t0 > t1)
      std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave)
      return false;
  }
  return true;
}

void BM_JeepCameraMode1Anchor(benchmark::State& ioState)
{
  const float boxMin[3] = {-20.0f, -20.0f, -40.0f};
  const float boxMax[3] = {20.0f, 20.0f, 40.0f};
  int64_t tests = 0;
  for (auto _ : ioState)
  {
    float distance = 10.0f;
    int32 pitch = 0;
    int32 count = 0;
    const float start[3] = {0.0f, 0.0f, 1.0f};
    float forward[3] = {1.0f, 0.0f, 0.0f};
    while (pitch > -16384)
    {
      const float end[3] = {start[0] - forward[0] * distance, start[1] - forward[1] * distance,
                            start[2] - forward[2] * distance};
      ++count;
      if (!SegmentCrossesBox(start, end, boxMin, boxMax))
        break;
      if (distance > 3.0f)
      {
        distance -= 0.02f;
      }
      else
      {
        pitch -= 10;
        const float angle = static_cast<float>(pitch) * (6.2831853f / 65536.0f);
        forward[0] = std::cos(angle);
        forward[2] = std::sin(angle);
      }
    }
    benchmark::DoNotOptimize(distance);
    tests += count;
  }
  ioState.counters["SegmentTests"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JeepCameraMode1Anchor)->Unit(benchmark::kMicrosecond);
}  // namespace
