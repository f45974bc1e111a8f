// The survival level's script operations: the tally screen (start, best-score flash, best
// scores), the player's ship and rank indices, the ships' dive in and out, and clearing the
// pickups.
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/math/ZarnithMath.h"

#define ZOSOSTARTSCORETALLY_MEMBERS(X)
class ZOSOStartScoreTally : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOStartScoreTally)
};

// Plays the best-score marker of the ship kind after a new best.
#define ZOSOFLASHSCORES_MEMBERS(X)
class ZOSOFlashScores : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFlashScores)
};

#define ZOSOSWITCHSCORES_MEMBERS(X)
class ZOSOSwitchScores : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitchScores)
};

// "Index": the ship index being played, or with the flag the one of the last finished game.
#define ZOSOGETPLAYERSHIPINDEX_MEMBERS(X) X(Member, ZPInt, mGetPreviousShipInsteadOfCurrent, ZREFL_PRIM(Int), 0x0)
class ZOSOGetPlayerShipIndex : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETPLAYERSHIPINDEX_MEMBERS)
  ZOSOGetPlayerShipIndex() : mGetPreviousShipInsteadOfCurrent(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetPlayerShipIndex)
};

// "Index": the rank of the last tally; the flag is kept for the data and not read.
#define ZOSOGETPLAYERRANKINDEX_MEMBERS(X) X(Member, ZPInt, mGetPreviousShipInsteadOfCurrent, ZREFL_PRIM(Int), 0x0)
class ZOSOGetPlayerRankIndex : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETPLAYERRANKINDEX_MEMBERS)
  ZOSOGetPlayerRankIndex() : mGetPreviousShipInsteadOfCurrent(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetPlayerRankIndex)
};

// The ship "Ship" dives in: turning to face a direction, perhaps moving to a place, the camera
// perhaps zooming to a distance.
#define ZOSOMAKESHIPDIVEIN_MEMBERS(X)                                                \
  X(Member, ZCVector3, mDesiredDirectionToFace, ZREFL_RECORD(ZCVector3), 0x0)        \
  X(Member, ZPInt, mAlsoMoveShipToDesiredLocation, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZCVector3, mDesiredLocation, ZREFL_RECORD(ZCVector3), 0x0)               \
  X(Member, ZPFloat, mTransitionTime, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPInt, mCameraAlsoZoomIn, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPFloat, mCameraDesiredDistanceFromShip, ZREFL_PRIM(Float), 0x0)         \
  X(Member, ZPFloat, mCameraTransitionTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPInt, mShouldUseBoosting, ZREFL_PRIM(Int), 0x0)
class ZOSOMakeShipDiveIn : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOMAKESHIPDIVEIN_MEMBERS)
  ZOSOMakeShipDiveIn()
      : mDesiredDirectionToFace(0.0f, 0.0f, 0.0f), mAlsoMoveShipToDesiredLocation(0), mDesiredLocation(0.0f, 0.0f, 0.0f),
        mTransitionTime(0.0f), mCameraAlsoZoomIn(0), mCameraDesiredDistanceFromShip(0.0f), mCameraTransitionTime(0.0f),
        mShouldUseBoosting(0)
  {
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMakeShipDiveIn)
};

#define ZOSOMAKESHIPDIVEOUT_MEMBERS(X)                        \
  X(Member, ZPFloat, mTransitionTime, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mCameraTransitionTime, ZREFL_PRIM(Float), 0x0)
class ZOSOMakeShipDiveOut : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOMAKESHIPDIVEOUT_MEMBERS)
  ZOSOMakeShipDiveOut() : mTransitionTime(0.0f), mCameraTransitionTime(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMakeShipDiveOut)
};

// Every inventory depot of the spawn sector dies on its next tick.
#define ZOSOKILLPICKUPS_MEMBERS(X)
class ZOSOKillPickups : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOKillPickups)
};
