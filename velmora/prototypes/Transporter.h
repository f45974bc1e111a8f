// Transporter: a one-player puzzle of columns that hang from the top of the screen and slowly
// sink. Every piece is a body part (head, body, hips, legs) in one of three colours, or a bomb.
// The cursor picks a piece onto one of four pads, or sends a pad's piece down to the bottom of
// its column; four pieces of one colour forming a figure head to legs, down a column or along a
// row (either way), are transported away and score, with a chain bonus. A bomb sent down clears
// its column. The game ends when a column holds twelve pieces.
//
// Everything runs on the authority; the board is not replicated. Geometry (x across the
// columns, z up): piece (c - 3, 0, 7 - r - mVerticalOffset) + its mOffset; the pads at the four
// points of kPadPositions; the cursor half a row above its piece.
#pragma once

#include "engine/world/Entities.h"
#include "velmora/prototypes/PrototypeModes.h"

class ZORawSoundData;

#define BASETRANSPORTERPIECE_MEMBERS(X)                                 \
  X(Member, ZCVector3, mOffset, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZPInt, mType, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZPFloat, mDestructTime, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZCVector3, mFinalDestination, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mStartingLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPFloat, mStartMovementTime, ZREFL_PRIM(Float), 0x0)

class BaseTransporterPiece : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(BASETRANSPORTERPIECE_MEMBERS)

  BaseTransporterPiece() = default;

  // The entity tick, then, during the first quarter second after a send-down started (and once
  // the game is a quarter second old), the rise from the send-down start to its place.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(BaseTransporterPiece)
};

// The five kinds: no data or behaviour of their own; the class is the body part.
#define ZREFL_DECLARE_TRANSPORTER_PIECE(Type)     \
  class Type : public BaseTransporterPiece        \
  {                                               \
  public:                                         \
    ZREFL_DECLARE_MEMBERS(ZREFL_NO_PIECE_MEMBERS) \
    ZREFL_REFLECTED_CLASS(Type)                   \
  };
#define ZREFL_NO_PIECE_MEMBERS(X)

ZREFL_DECLARE_TRANSPORTER_PIECE(HeadTransporterPiece)
ZREFL_DECLARE_TRANSPORTER_PIECE(BodyTransporterPiece)
ZREFL_DECLARE_TRANSPORTER_PIECE(HipsTransporterPiece)
ZREFL_DECLARE_TRANSPORTER_PIECE(LegsTransporterPiece)
ZREFL_DECLARE_TRANSPORTER_PIECE(BombTransporterPiece)

// The player's cursor; it only runs the entity tick.
#define TRANSPORTERPOINTER_MEMBERS(X)

class TransporterPointer : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERPOINTER_MEMBERS)
  void Tick() override { ZEEntity::Tick(); }
  ZREFL_REFLECTED_CLASS(TransporterPointer)
};

// One column of the board, index 0 at the top.
#define ZCTRANSPORTERCOLUMN_MEMBERS(X) \
  X(Member, ZUArray<BaseTransporterPiece*>, mPieces, ZREFL_CLASS(BaseTransporterPiece), 0x0)

struct ZCTransporterColumn
{
  ZREFL_DECLARE_MEMBERS(ZCTRANSPORTERCOLUMN_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCTransporterColumn)
};

#define TRANSPORTERGAMELOGIC_MEMBERS(X)                                                       \
  X(Member, ZUArray<ZCTransporterColumn>, mColumns, ZREFL_RECORD(ZCTransporterColumn), 0x0)   \
  X(Member, ZPInt, mNumColumns, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZPInt, mNumRows, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZPInt, mNumStartingRows, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZPInt, mActiveColumn, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZPInt, mActiveRow, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPInt, mLevel, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPBool, mIsGameOver, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, BaseTransporterPiece* [4], mPads, ZREFL_CLASS(BaseTransporterPiece), 0x0)         \
  X(Member, ZPFloat, mVerticalOffset, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZUArray<BaseTransporterPiece*>, mRandomSet, ZREFL_CLASS(BaseTransporterPiece), 0x0) \
  X(Member, ZORawSoundData*, mVexbeamSound, ZREFL_CLASS(ZORawSoundData), 0x0)                 \
  X(Member, ZORawSoundData*, mTransportSound, ZREFL_CLASS(ZORawSoundData), 0x0)               \
  X(Member, ZUArray<BaseTransporterPiece*>, mTransportedSet, ZREFL_CLASS(BaseTransporterPiece), 0x0) \
  X(Member, ZPFloat, mLastBombTime, ZREFL_PRIM(Float), 0x0)

class TransporterGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERGAMELOGIC_MEMBERS)

  TransporterGameLogic() : mPads{nullptr, nullptr, nullptr, nullptr}, mVexbeamSound(nullptr), mTransportSound(nullptr) {}
  ~TransporterGameLogic() override
  {
    mTransportedSet.Clear();
    mRandomSet.Clear();
    mColumns.Clear();
  }

  // Builds the board: octree limit 100, the local player, mNumColumns columns of
  // mNumStartingRows pieces (a bomb when 30 s passed since the last), the startup triggers.
  void PostSectorLoad() override;
  // Sinks the board, deals a row on top when it sank one, ends the game past eleven pieces in a
  // column, and lays every piece out. The base tick is not run.
  void Tick() override;

  // Own operations, in slot order.
  // The player generator farthest from the nearest live cursor; the assertion "bestSpawner"
  // when none scores above 0.
  virtual ZEEntity* FindBestSpawner();
  // Uses pad inPadIndex on the cursor's column and answers the points scored.
  virtual int32 ActivatePad(int32 inPadIndex);
  // A random piece of the bag (refilled when empty); null when no piece can be made.
  virtual BaseTransporterPiece* DealPiece();
  // Twelve new pieces: three of each body part, coloured blue, green, red in turn.
  virtual void FillRandomSet();

  // Board positions (without the piece's mOffset).
  ZCVector3 GetBoardPosition(int32 inColumn, int32 inRow) const;
  static ZCVector3 GetPadPosition(int32 inPad);
  ZCVector3 GetCursorPosition() const;
  // The active column's piece count (0 for a bad column).
  int32 GetActiveColumnCount() const;
  // A vertical or horizontal figure found and transported.
  bool TransportOneFigure();

private:
  BaseTransporterPiece* SpawnBomb();
  BaseTransporterPiece* SpawnPiece(const ZChar* inTemplatePath, ZOClass* inClass, const ZCVector3& inLocation);
  void RemoveWithEffect(int32 inColumn, int32 inRow, const ZChar* inMaterialPath);
  void PlayBoardSound(ZORawSoundData* inSound);
  void LayOutColumn(int32 inColumn, bool inSetDestinations);

public:
  ZREFL_REFLECTED_CLASS(TransporterGameLogic)
};

#define TRANSPORTERAVATARLOGIC_MEMBERS(X) X(Interface, TransporterAvatarLogicInterface, 0x1)

class TransporterAvatarLogic : public ZOAvatarLogic, public TransporterAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERAVATARLOGIC_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  // A cursor (class only) at the location, turned pitch 16384 whatever the rotation asked.
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation) override;
  ZREFL_REFLECTED_CLASS(TransporterAvatarLogic)
};

#define TRANSPORTERPLAYERBRAIN_MEMBERS(X) X(Interface, TransporterPlayerBrainInterface, 0x1)

class TransporterPlayerBrain : public ZOLocalBrain, public TransporterPlayerBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERPLAYERBRAIN_MEMBERS)

  ~TransporterPlayerBrain() override { ZFFreePrototypeEars(this); }

  ZOObject* GetInterfaceOwner() override { return this; }
  // Frees the ears, then the base.
  void Delete() override;
  void CreateEars() override;
  // The mode's per-frame control: the score display, then the cursor entity to its place.
  void UpdateAvatarNetStats() override;
  // The mode's camera: orthographic, 0.018 units a pixel, at (0, 15, 0) looking along yaw 16384.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // The board's game logic, or null.
  static TransporterGameLogic* GetBoard();
  // Pushes "TransporterTheory.GameUI" when the main window shows no screen and writes the score
  // and level texts into its bottom screen.
  void RefreshScoreDisplay();

  ZREFL_REFLECTED_CLASS(TransporterPlayerBrain)
};
