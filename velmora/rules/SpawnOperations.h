// The two sustained operations that put bot ships into a running game from a level's script: the
// spawn controller, which spawns the groups of one wave at player generators, waits until every
// bot it spawned has lost its ship, reports the cleared wave and then the end of the pause after
// it; and the timed enemy spawner, which drips a fixed number of bots from a list at one spawn
// point. Both run where the game logic runs: on a client they change nothing.
#pragma once

#include "engine/script/StrudelSustained.h"

class ZEEntity;
class ZOLocalBrain;
class ZOSpawnGroup;

// One group of bots: one per ship template, each with its style (0 hub attack, 1 platform attack,
// 2 player attack), standing mSpawnSeperationDistance apart on a line across the generator.
#define ZOSPAWNGROUP_MEMBERS(X)                                            \
  X(Member, ZUArray<ZEEntity*>, mShipsInGroup, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZPInt>, mAIStylePerShip, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPFloat, mSpawnSeperationDistance, ZREFL_PRIM(Float), 0x0)
class ZOSpawnGroup : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPAWNGROUP_MEMBERS)
  ZOSpawnGroup() : mSpawnSeperationDistance(0.0f) {}
  ~ZOSpawnGroup() override
  {
    mAIStylePerShip.Clear();
    mShipsInGroup.Clear();
  }
  ZREFL_REFLECTED_CLASS(ZOSpawnGroup)
};

// One wave: mTotalNumberToSpawn groups (not ships), in order or at random, each after a pause
// drawn from [mMinTimeToSpawn, mMaxTimeToSpawn). mMaxShipsAllowedInGame is the data's only.
#define ZOSPAWNWAVE_MEMBERS(X)                                                    \
  X(Member, ZUArray<ZOSpawnGroup*>, mSpawnGroups, ZREFL_CLASS(ZOSpawnGroup), 0x0) \
  X(Member, ZPInt, mUseRandomGroups, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPInt, mTotalNumberToSpawn, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, ZPInt, mMaxShipsAllowedInGame, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZPFloat, mMinTimeToSpawn, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mMaxTimeToSpawn, ZREFL_PRIM(Float), 0x0)
class ZOSpawnWave : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPAWNWAVE_MEMBERS)
  ZOSpawnWave()
      : mUseRandomGroups(0),
        mTotalNumberToSpawn(0),
        mMaxShipsAllowedInGame(0),
        mMinTimeToSpawn(0.0f),
        mMaxTimeToSpawn(0.0f)
  {
  }
  ~ZOSpawnWave() override { mSpawnGroups.Clear(); }
  ZREFL_REFLECTED_CLASS(ZOSpawnWave)
};

// One run of a spawn controller: the wave it spawns and where, fixed when the run starts.
class ZUSpawnControllerOperationInstanceData : public ZUOperationInstanceData
{
public:
  int32 mWaveNumber = 0;
  ZOSpawnWave* mWave = nullptr;
  ZUArray<ZOObject*> mSpawnPoints;
  float mNextWaveTime = 0.0f;  // game clock; 0 until the wave is cleared
  int32 mGroupsSpawned = 0;
  int32 mNextGroupIndex = 0;
  float mNextGroupTime = 0.0f;  // game clock
};

// Input 0 starts a run (pins "WaveNumber", "WaveToSpawn", "SpawnPoints"; "NumberToSpawn" is read
// before each group); input 1 stops it. Output 0: the wave is cleared ("WaveNumber" written one
// higher); output 1: the pause after it has passed and the run ends. mAIBrainsSpawned holds the
// bots still flying, across runs.
#define ZOSOSPAWNCONTROLLER_MEMBERS(X)                          \
  X(Member, ZPInt, mIsEnabled, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPFloat, mTimeBetweenWaves, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZOLocalBrain*>, mAIBrainsSpawned, ZREFL_CLASS(ZOObject), 0x0)
class ZOSOSpawnController : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSPAWNCONTROLLER_MEMBERS)
  ZOSOSpawnController() : mIsEnabled(0), mTimeBetweenWaves(0.0f) {}
  ~ZOSOSpawnController() override { mAIBrainsSpawned.Clear(); }

  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  bool ShouldInstance(int32 inInput) override { return inInput == 0; }
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment) override;

  // Spawns inGroup at one of inSpawnPoints, picked at random; true when every ship of it is out.
  bool SpawnGroup(const ZUArray<ZOObject*>& inSpawnPoints, ZOSpawnGroup* inGroup);

  ZREFL_REFLECTED_CLASS(ZOSOSpawnController)
};

// Any input starts a run that spawns mNumberOfEnemiesToSpawn bots at mSpawnPoint, one every
// mNumberOfEnemiesToSpawn / mTimeToSpawnEnemies seconds, the templates of the list in turn (and
// then the first); output 0 ends it. The counters belong to the node and are never reset.
#define ZOSOTIMEDENEMYSPAWNER_MEMBERS(X)                                           \
  X(Member, ZPFloat, mTimeToSpawnEnemies, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPInt, mNumberOfEnemiesToSpawn, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZUArray<ZEEntity*>, mListOfEnemiesToSpawn, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZEEntity*, mSpawnPoint, ZREFL_CLASS(ZEEntity), 0x0)                    \
  X(Member, ZPFloat, mSpawnInterval, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mTimeToSpawn, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPInt, mEnemiesSpawned, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPInt, mSpawnOffset, ZREFL_PRIM(Int), 0x0)
class ZOSOTimedEnemySpawner : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOTIMEDENEMYSPAWNER_MEMBERS)
  ZOSOTimedEnemySpawner()
      : mTimeToSpawnEnemies(0.0f),
        mNumberOfEnemiesToSpawn(0),
        mSpawnPoint(nullptr),
        mSpawnInterval(0.0f),
        mTimeToSpawn(0.0f),
        mEnemiesSpawned(0),
        mSpawnOffset(0)
  {
  }
  ~ZOSOTimedEnemySpawner() override { mListOfEnemiesToSpawn.Clear(); }

  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  // A spawner with nothing to spawn or nowhere to spawn it does not run.
  bool ShouldInstance(int32 inInput) override;

  ZREFL_REFLECTED_CLASS(ZOSOTimedEnemySpawner)
};
