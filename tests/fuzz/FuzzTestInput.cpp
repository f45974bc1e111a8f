// The scripted-input test aid reads a text from the environment: its item list is parsed and
// every parsed item is checked against the rules the feed relies on. Each item then goes, as an
// input event, into each prototype mode's brain (the Transporter's on a small board, the Vorp
// brain, the Klonk brain with its body built without the physics runtime, the Commando brain,
// the Jeep brain on foot and at the wheel, the PackageAttack brain), with a main entity of the
// class the brain expects, of another class and without one; so do raw (code, kind, value)
// triples read from the same bytes.
//
// Input: the list's text (each byte one character); the same bytes, 7 at a time, as a code
// (int16), a kind (int8) and a value (float; one the platform could not send counts as 0).
// Checked: answers are 0 or 1; the board's cursor stays on the board, its level follows the
// score; the Vorp and Commando brains' axes and their characters' velocities stay finite and
// within their range; the Klonk ball's amounts stay -1, 0 or 1, its facing a flat unit vector
// and the look's pitch within its limits; the Jeep brain's camera mode stays 0 to 2 and its
// route within five points, the PackageAttack jump power within 0.35 to 1; nothing is spawned;
// nothing asserts.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/TestInput.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/TrigTables.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/prototypes/CommandoBrain.h"
#include "velmora/prototypes/JeepParts.h"
#include "velmora/prototypes/KlonkParts.h"
#include "velmora/prototypes/PackageAttack.h"
#include "velmora/prototypes/Transporter.h"
#include "velmora/prototypes/Vorp.h"

namespace
{
struct BrainSetup
{
  TransporterGameLogic* mBoard;
  ZOAvatar* mTransporterPlayer;
  TransporterPlayerBrain* mTransporterBrain;
  ZOAvatar* mVorpPlayer;
  VorpPlayerBrain* mVorpBrain;
  ZEEntity* mPointer;
  PlayerPackageMan* mCharacter;
  ZEEntity* mOther;
  ZOAvatar* mKlonkPlayer;
  KlonkPlayerBrain* mKlonkBrain;
  ZOAvatar* mCommandoPlayer;
  CommandoPlayerBrain* mCommandoBrain;
  PlayerPackageMan* mWalker;
  ZOAvatar* mJeepPlayer;
  JeepPlayerBrain* mJeepBrain;
  ZOAvatar* mJumperPlayer;
  PackageAttackPlayerBrain* mJumperBrain;
  PackageAttackPlayerEntity* mJumper;
};

BrainSetup* sBrains = nullptr;

ZOAvatar* MakePlayer(ZOClass* inBrainClass, ZOLocalBrain*& outBrain)
{
  ZOAvatar* avatar = static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  avatar->SetIsRoot(true);
  outBrain = static_cast<ZOLocalBrain*>(ZFCreateObject(inBrainClass, ZUID(), nullptr, nullptr, nullptr, 0));
  outBrain->SetIsRoot(true);
  outBrain->mAvatar = avatar;
  avatar->mBrain = static_cast<ZOLocalBrainInterface*>(outBrain);
  return avatar;
}

BrainSetup& GetBrains()
{
  if (sBrains)
    return *sBrains;
  // The object model as the other targets that bind the game's types start it (once a process,
  // so the seed writer can run them all in one).
  ZTStartGameObjectFuzzing();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;

  sBrains = new BrainSetup;
  BrainSetup& s = *sBrains;
  s.mBoard = static_cast<TransporterGameLogic*>(
      ZFCreateObject(TransporterGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->mGameLogic = s.mBoard;
  s.mBoard->mLevel = 1;
  ZOLocalBrain* brain = nullptr;
  s.mTransporterPlayer = MakePlayer(TransporterPlayerBrain::sClass, brain);
  s.mTransporterBrain = static_cast<TransporterPlayerBrain*>(brain);
  s.mVorpPlayer = MakePlayer(VorpPlayerBrain::sClass, brain);
  s.mVorpBrain = static_cast<VorpPlayerBrain*>(brain);
  const ZCVector3 origin(0.0f, 0.0f, 0.0f);
  s.mPointer = gUniverse->SpawnEntity(TransporterPointer::sClass, origin, ZCEulerRot(0, 0, 0), nullptr, nullptr);
  s.mCharacter = static_cast<PlayerPackageMan*>(
      gUniverse->SpawnEntity(PlayerPackageMan::sClass, origin, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  s.mCharacter->mLandSpeed = 4.0f;
  s.mCharacter->mFootAcceleration = 20.0f;
  s.mOther = gUniverse->SpawnEntity(ZEEntity::sClass, origin, ZCEulerRot(0, 0, 0), nullptr, nullptr);

  s.mKlonkPlayer = MakePlayer(KlonkPlayerBrain::sClass, brain);
  s.mKlonkBrain = static_cast<KlonkPlayerBrain*>(brain);
  ZOClass* const partClasses[] = {KlonkBall::sClass, KlonkSkirt::sClass, KlonkCore::sClass,
                                  KlonkHead::sClass, KlonkArm::sClass,   KlonkArm::sClass};
  KlonkPart** parts = &s.mKlonkBrain->mBall;
  for (int32 i = 0; i < 6; ++i)
  {
    parts[i] = static_cast<KlonkPart*>(ZFCreateObject(partClasses[i], ZUID(), nullptr, nullptr, nullptr, EOF_IsTemplate));
    parts[i]->SetIsRoot(true);
  }
  // Without the physics runtime: the parts alone.
  s.mKlonkBrain->BuildBody(origin, ZCEulerRot(0, 0, 0));

  s.mCommandoPlayer = MakePlayer(CommandoPlayerBrain::sClass, brain);
  s.mCommandoBrain = static_cast<CommandoPlayerBrain*>(brain);
  s.mJeepPlayer = MakePlayer(JeepPlayerBrain::sClass, brain);
  s.mJeepBrain = static_cast<JeepPlayerBrain*>(brain);
  s.mJeepBrain->mJeepEntity = static_cast<VehicleEntity*>(
      gUniverse->SpawnEntity(VehicleEntity::sClass, ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  s.mWalker = static_cast<PlayerPackageMan*>(
      gUniverse->SpawnEntity(PlayerPackageMan::sClass, origin, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  s.mWalker->mLandSpeed = 4.0f;
  s.mWalker->mFootAcceleration = 20.0f;
  s.mJeepBrain->mPackageMan = s.mWalker;
  s.mJeepBrain->mRotationSpeed = 20000.0f;
  s.mJumperPlayer = MakePlayer(PackageAttackPlayerBrain::sClass, brain);
  s.mJumperBrain = static_cast<PackageAttackPlayerBrain*>(brain);
  s.mJumper = static_cast<PackageAttackPlayerEntity*>(
      gUniverse->SpawnEntity(PackageAttackPlayerEntity::sClass, origin, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  s.mJumper->mLandSpeed = 4.0f;
  s.mJumper->mFootAcceleration = 20.0f;
  s.mJumperBrain->mJumpState = 1;
  s.mJumperBrain->mJumpTimer = 0.1f;
  return s;
}

// A fresh board of three columns (two, one and no piece), cursor at 0, 0, score 0.
void ResetBoard(BrainSetup& s)
{
  TransporterGameLogic* board = s.mBoard;
  for (ZCTransporterColumn& column : board->mColumns)
    for (BaseTransporterPiece* piece : column.mPieces)
      piece->Destroy();
  for (BaseTransporterPiece*& pad : board->mPads)
  {
    if (pad)
      pad->Destroy();
    pad = nullptr;
  }
  board->mColumns.Clear();
  ZOClass* kinds[] = {HeadTransporterPiece::sClass, BombTransporterPiece::sClass, LegsTransporterPiece::sClass};
  const int32 counts[] = {2, 1, 0};
  for (int32 c = 0; c < 3; ++c)
  {
    ZCTransporterColumn column;
    for (int32 r = 0; r < counts[c]; ++r)
      column.mPieces.Append(static_cast<BaseTransporterPiece*>(
          gUniverse->SpawnEntity(kinds[(c + r) % 3], ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr)));
    board->mColumns.Append(column);
  }
  board->mActiveColumn = 0;
  board->mActiveRow = 0;
  board->mNumRows = 2;
  board->mIsGameOver = 0;
  s.mTransporterPlayer->mScore = 0;
  s.mVorpBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mVorpBrain->mInputRotation = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mVorpBrain->mDesiredCamVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mCharacter->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  if (KlonkBall* ball = s.mKlonkBrain->GetBall())
  {
    ball->mDriveAmount = 0.0f;
    ball->mStrafeAmount = 0.0f;
  }
  s.mKlonkBrain->mRightStick = ZCVector2(0.0f, 0.0f);
  s.mKlonkBrain->mLookRotation = ZCEulerRot(0, 0, 0);
  s.mCommandoBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mWalker->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mJeepBrain->mIsDriving = 0;
  s.mJeepBrain->mIsRunningTo = 0;
  s.mJeepBrain->mRoutePoint.Clear();
  s.mJeepBrain->mCameraMode = 0;
  s.mWalker->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mWalker->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  s.mJumperBrain->mJumpPower = 1.0f;
  s.mJumperBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
}

bool IsAmount(float inAmount)
{
  return inAmount == -1.0f || inAmount == 0.0f || inAmount == 1.0f;
}

bool AxisOk(float inAxis, float inScale)
{
  return std::isfinite(inAxis) && std::fabs(inAxis) <= inScale + 1e-3f;
}

void Feed(BrainSetup& s, int32 inCode, int32 inKind, float inValue)
{
  ZEEntity* transporterMains[] = {s.mPointer, s.mOther, nullptr};
  ZEEntity* vorpMains[] = {s.mCharacter, s.mOther, nullptr};
  for (int32 m = 0; m < 3; ++m)
  {
    s.mTransporterPlayer->mMainEntity = transporterMains[m];
    const int32 digital = s.mTransporterBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 analog = s.mTransporterBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((digital == 0 || digital == 1) && analog == 0);
    s.mTransporterBrain->UpdateAvatarNetStats();
    s.mTransporterBrain->Tick();
    const TransporterGameLogic* board = s.mBoard;
    ZT_FUZZ_CHECK(board->mActiveColumn >= 0 && board->mActiveColumn < board->mColumns.GetLength());
    ZT_FUZZ_CHECK(board->mActiveRow >= 0 && board->mActiveRow <= 2);
    ZT_FUZZ_CHECK(board->mLevel == s.mTransporterPlayer->mScore / 500 + 1);

    s.mVorpPlayer->mMainEntity = vorpMains[m];
    const int32 vorpDigital = s.mVorpBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 vorpAnalog = s.mVorpBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((vorpDigital == 0 || vorpDigital == 1) && (vorpAnalog == 0 || vorpAnalog == 1));
    s.mVorpBrain->UpdateAvatarNetStats();
    s.mVorpBrain->Tick();
    {
      ZT_FUZZ_CHECK(AxisOk(s.mVorpBrain->mInputDirection.mX, 1.0f) && AxisOk(s.mVorpBrain->mInputDirection.mY, 1.0f));
      ZT_FUZZ_CHECK(AxisOk(s.mVorpBrain->mInputRotation.mX, 1.0f));
      ZT_FUZZ_CHECK(AxisOk(s.mVorpBrain->mDesiredCamVelocity.mX, 20.0f));
      ZT_FUZZ_CHECK(AxisOk(s.mCharacter->mDesiredVelocity.mX, 4.0f) && AxisOk(s.mCharacter->mDesiredVelocity.mZ, 4.0f));
    }
  }
  ZEEntity* klonkMains[] = {s.mKlonkBrain->GetBall(), s.mOther, nullptr};
  ZEEntity* commandoMains[] = {s.mWalker, s.mOther, nullptr};
  for (int32 m = 0; m < 3; ++m)
  {
    s.mKlonkPlayer->mMainEntity = klonkMains[m];
    const int32 digital = s.mKlonkBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 analog = s.mKlonkBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((digital == 0 || digital == 1) && (analog == 0 || analog == 1));
    s.mKlonkBrain->UpdateAvatarNetStats();
    s.mKlonkBrain->Tick();
    const KlonkBall* ball = s.mKlonkBrain->GetBall();
    ZT_FUZZ_CHECK(ball && IsAmount(ball->mDriveAmount) && IsAmount(ball->mStrafeAmount));
    const ZCVector3& facing = ball->mDesiredWorldFacingAxis;
    ZT_FUZZ_CHECK(facing.mZ == 0.0f && std::fabs(facing.GetLength() - 1.0f) < 1e-3f);
    const int32 pitch = s.mKlonkBrain->mLookRotation.mPitch;
    ZT_FUZZ_CHECK(pitch >= kLookPitchMin && pitch <= kLookPitchMax);

    s.mCommandoPlayer->mMainEntity = commandoMains[m];
    const int32 commandoDigital = s.mCommandoBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 commandoAnalog = s.mCommandoBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((commandoDigital == 0 || commandoDigital == 1) && (commandoAnalog == 0 || commandoAnalog == 1));
    s.mCommandoBrain->UpdateAvatarNetStats();
    s.mCommandoBrain->Tick();
    ZT_FUZZ_CHECK(AxisOk(s.mCommandoBrain->mInputDirection.mX, 1.0f) &&
                  AxisOk(s.mCommandoBrain->mInputDirection.mY, 1.0f));
    ZT_FUZZ_CHECK(AxisOk(s.mWalker->mDesiredVelocity.mX, 4.0f) && AxisOk(s.mWalker->mDesiredVelocity.mY, 4.0f));
  }
  // Jeep: on foot (walker, another entity, none), then at the wheel of a vehicle without a
  // chassis. PackageAttack: its character, another entity, none.
  ZEEntity* jeepMains[] = {s.mWalker, s.mOther, nullptr, s.mJeepBrain->mJeepEntity};
  ZEEntity* jumperMains[] = {s.mJumper, s.mOther, nullptr};
  for (int32 m = 0; m < 4; ++m)
  {
    s.mJeepBrain->mIsDriving = m == 3 ? 1 : 0;
    s.mJeepPlayer->mMainEntity = jeepMains[m];
    const int32 digital = s.mJeepBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 analog = s.mJeepBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((digital == 0 || digital == 1) && (analog == 0 || analog == 1));
    s.mJeepBrain->UpdateAvatarNetStats();
    s.mJeepBrain->Tick();
    ZT_FUZZ_CHECK(s.mJeepBrain->mCameraMode >= 0 && s.mJeepBrain->mCameraMode <= 2);
    ZT_FUZZ_CHECK(s.mJeepBrain->mRoutePoint.GetLength() <= 5);
    ZT_FUZZ_CHECK(AxisOk(s.mJeepBrain->mInputRotation.mX, 1.0f));
  }
  for (int32 m = 0; m < 3; ++m)
  {
    s.mJumperPlayer->mMainEntity = jumperMains[m];
    const int32 digital = s.mJumperBrain->HandleInput(0, inCode, inKind, inValue);
    const int32 analog = s.mJumperBrain->HandleAnalogInput(0, inCode, inKind, inValue);
    ZT_FUZZ_CHECK((digital == 0 || digital == 1) && (analog == 0 || analog == 1));
    s.mJumperBrain->UpdateAvatarNetStats();
    s.mJumperBrain->Tick();
    ZT_FUZZ_CHECK(s.mJumperBrain->mJumpPower >= 0.35f && s.mJumperBrain->mJumpPower <= 1.0f);
    ZT_FUZZ_CHECK(s.mJumper->mLocation.mX == 0.0f || m != 0);
  }
  // The pad's Back button asks to quit: undone so the next item still runs.
  gIsRunning = 1;
  gExitCode = 0;
}

int Run(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  std::u16string text;
  for (size_t i = 0; i < inSize && i < 1 << 16; ++i)
    text.push_back(inData[i] ? static_cast<char16_t>(inData[i]) : u' ');
  ZUArray<ZCTestInput> inputs;
  ZFParseTestInput(text.c_str(), inputs);
  ZT_FUZZ_CHECK(inputs.GetLength() <= kMaxTestInputs);
  for (const ZCTestInput& input : inputs)
  {
    ZT_FUZZ_CHECK(input.mValue == input.mValue);
    ZT_FUZZ_CHECK(ZFIsAnalogTestInputCode(input.mCode) || (input.mKind >= 0 && input.mKind <= 4));
    ZT_FUZZ_CHECK(ZFIsTestInputDue(input, input.mFrame));
  }

  BrainSetup& brains = GetBrains();
  ResetBoard(brains);
  const ZUArray<ZEEntity*>& entities = gUniverse->mSpawnSector->mEntities;
  const int32 kept = entities.GetLength();
  for (const ZCTestInput& input : inputs)
    Feed(brains, input.mCode, input.mKind, input.mValue);
  for (size_t at = 0; at + 7 <= inSize && at < 7 * 256; at += 7)
  {
    int16 code = 0;
    float value = 0.0f;
    std::memcpy(&code, inData + at, sizeof(code));
    const int32 kind = static_cast<int8>(inData[at + 2]);
    std::memcpy(&value, inData + at + 3, sizeof(value));
    // The platform sends axes as 16-bit values: nothing else reaches a brain.
    if (!std::isfinite(value) || std::fabs(value) > 32768.0f)
      value = 0.0f;
    Feed(brains, code, kind, value);
  }
  // The parts have no donks here, so the throw, which starts from the skirt's donk, adds nothing.
  ZT_FUZZ_CHECK(entities.GetLength() == kept);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(test_input, Run)
