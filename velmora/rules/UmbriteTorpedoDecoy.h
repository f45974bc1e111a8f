// Three special powerups that fire or spawn something of their own: the Umbrite shot (which, in a
// wormhole, also marks the Umbrite depot it is aimed at), the Flarion torpedo salvo and the decoy,
// an AI copy of its user that draws fire. Their Use runs on the authority; a client's Umbrite use
// only does the shared powerup part.
#pragma once

#include "foundation/object/Reflection.h"
#include "velmora/rules/GambitPowerups.h"

class FlarionTorpedoBullet;
class SkirmishShip;
class SkirmishUmbriteDepot;
class UmbriteBullet;

// The length of the aiming line the Umbrite pickup casts inside a wormhole.
constexpr float kUmbriteAimLength = 262144.0f;

// mTargetedDepot: the depot the owner aims at inside a wormhole (its marker shown), or null.
#define UMBRITESPECIALPICKUP_MEMBERS(X)                                  \
  X(Member, UmbriteBullet*, mBulletTemplate, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, SkirmishUmbriteDepot*, mTargetedDepot, ZREFL_CLASS(ZOObject), 0x0)

class UmbriteSpecialPickup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(UMBRITESPECIALPICKUP_MEMBERS)
  UmbriteSpecialPickup() : mBulletTemplate(nullptr), mTargetedDepot(nullptr) {}

  // Inside a wormhole, for a pilot of this machine: aims along the ship's nose from muzzle 0 and
  // marks the first depot the line hits (or clears the mark); then the base's tick.
  void Tick(ZEEntity* inOwner) override;
  // Clears the mark; on the authority fires one Umbrite shot from muzzle 0 (faster and longer
  // lived inside a wormhole) and spends one copy; a client only does the base's part.
  void Use(ZEEntity* inUser) override;

  // The world position of inShip's muzzle inIndex.
  static ZCVector3 GetMuzzleWorldLocation(SkirmishShip* inShip, int32 inIndex);

  ZREFL_REFLECTED_CLASS(UmbriteSpecialPickup)
};

// mTorpedoTemplate is a plain object reference: the torpedo class is bound after this one.
#define FLARIONTORPEDOPOWERUP_MEMBERS(X)                \
  X(Member, ZPInt, mTorpedoCount, ZREFL_PRIM(Int), 0x0) \
  X(Member, FlarionTorpedoBullet*, mTorpedoTemplate, ZREFL_CLASS(ZOObject), 0x0)

class FlarionTorpedoPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(FLARIONTORPEDOPOWERUP_MEMBERS)
  FlarionTorpedoPowerup() : mTorpedoCount(0), mTorpedoTemplate(nullptr) {}

  // mTorpedoCount torpedoes, torpedo i from muzzle i modulo the muzzle count, each locked on the
  // ship's homing target when that is strictly inside its seek radius; then the base's use.
  void Use(ZEEntity* inUser) override;
  // One more quantum torpedo used.
  void AddToPickupStats(PerProfileStats* ioRecord) override;

  ZREFL_REFLECTED_CLASS(FlarionTorpedoPowerup)
};

// mDecoyTemplate is kept for the data; the decoy is an AI pilot flying the user's own ship kind.
#define DECOYPOWERUP_MEMBERS(X) X(Member, ZOObject*, mDecoyTemplate, ZREFL_CLASS(ZOObject), 0x0)

class DecoyPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(DECOYPOWERUP_MEMBERS)
  DecoyPowerup() : mDecoyTemplate(nullptr) {}

  // A bot on the user's team, taking no player slot, in a ship like the user's at the user's place
  // and with the user's name and powerup level; then the base's use.
  void Use(ZEEntity* inUser) override;
  // One more wingman called.
  void AddToPickupStats(PerProfileStats* ioRecord) override;

  ZREFL_REFLECTED_CLASS(DecoyPowerup)
};
