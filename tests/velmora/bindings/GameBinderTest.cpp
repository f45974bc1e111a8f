// The game's class binding over the container the build writes (Velmora.zo): every declared
// type bound with its compiled layout, the rows in the game's one binding order, the running
// flag read before each step, and generated data that differs from the compiled layout (a type
// or block missing, a size or offset off, a member missing, a class smaller than compiled)
// stopping the binding with the text of the failed step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/FrameClock.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/velmora/VelmoraTypesFixture.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/bindings/VelmoraTypes.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
using GameBinderTest = ZTVelmoraTypesTest;

// Pins the game's class binding from two sides: what a normal start-up leaves behind, and how the
// binder stops when the running flag drops or the container differs from the compiled types. The
// row table from ZFGetVelmoraModuleTypes drives the tests: it is compared with the name list
// below, walked to look at the bound types, and used to write altered containers. The first tests
// share types bound once per process and just read them. The later ones need types still unbound,
// so they bind in death-test children, which report through an exit status or the text of the
// failed step.
constexpr const char* kBinderSource = ".\\Src\\VelmoraDataTypeLoader";

// The game's 391 types in their binding order: three runs of 342, 41 and 8.
const char16_t* const kGameBindingOrder[] = {
    // Run 1.
    u"BaseTransporterPiece",
    u"BeamGunLevel",
    u"KlonkAvatarLogicInterface",
    u"KlonkAvatarLogicProxy",
    u"KlonkPart",
    u"KlonkPlayerBrain",
    u"KlonkSkirt",
    u"KlonkTestGameLogic",
    u"Vorp",
    u"VorpGameLogic",
    u"VorpPlayerBrain",
    u"BodyTransporterPiece",
    u"BombTransporterPiece",
    u"BoostStatus",
    u"CommandoPlayerBrain",
    u"ConeGunLevel",
    u"DecoyPowerupDecoyShip",
    u"EMPDebuff",
    u"FighterGunStyle",
    u"FlagshipDrawer",
    u"FlagshipVexbeamImpactedEffect",
    u"FormationOffset",
    u"HeadTransporterPiece",
    u"HipsTransporterPiece",
    u"InterpTestAvatarLogicInterface",
    u"InterpTestAvatarLogicProxy",
    u"InterpTestGameLogic",
    u"JeepAvatarLogicInterface",
    u"JeepAvatarLogicProxy",
    u"JeepPlayerBrain",
    u"JeepTestGameLogic",
    u"LegsTransporterPiece",
    u"ZCInventoryObjectsAllowedByDifficulty",
    u"ZCMessageRecord",
    u"ZCPBClearPlayerMessage",
    u"ZCPBDecGunStrength",
    u"ZCPBEjectEscapePod",
    u"ZCPBEnableRudderControl",
    u"ZCPBEnteredWormhole",
    u"ZCPBFireMissile",
    u"ZCPBFlashShields",
    u"ZCPBGiftGambitPowerup",
    u"ZCPBHandleAssistKillAnEntity",
    u"ZCPBHandleKilledAnEntity",
    u"ZCPBHandleKilledBy",
    u"ZCPBHandlePowerupReceived",
    u"ZCPBHandleRandomPickupReceived",
    u"ZCPBHandleUmbriteDroppedOff",
    u"ZCPBIncGunStrength",
    u"ZCPBJoinFormation",
    u"ZCPBKillMe",
    u"ZCPBLeaveFormation",
    u"ZCPBLeftWormhole",
    u"ZCPBLevelUpShip",
    u"ZCPBResetDamageFlash",
    u"ZCPBSetAimInput",
    u"ZCPBSetEnergyRegenRate",
    u"ZCPBSetEnteringWormholeState",
    u"ZCPBSetExitingWormholeState",
    u"ZCPBSetFactionMessage",
    u"ZCPBSetFakeSmoke",
    u"ZCPBSetFakeThrust",
    u"ZCPBSetHealthRegenRate",
    u"ZCPBSetPlayerMessage",
    u"ZCPBSetPlayerMessageWithString",
    u"ZCPBSetShipToSpawn",
    u"ZCPBSetSkirmhole",
    u"ZCPBSetWarpView",
    u"ZCPBSetXPAndLoadOut",
    u"ZCPBStartFiringMissiles",
    u"ZCPBTestSpewPowerup",
    u"ZCPBToggleShipControls",
    u"ZCPBTryToEnterWormhole",
    u"ZCPBUpdateVexbeamMode",
    u"ZCPBWasKilledByCaptureVolume",
    u"ZCSkirmishShipAIBrainFactionSpawnInfo",
    u"ZCSkirmishShipAIBrainShipSpawnInfo",
    u"ZCSkirmishShipSurvivalDiveInfo",
    u"ZCSoundMessageRecord",
    u"ZCTransporterColumn",
    u"ZCUniverseMapDrawState",
    u"ZCUniverseMapIconAppearance",
    u"ZCUniverseMapIconEntityCondition",
    u"ZCUniverseMapSkirmishShipIconInfo",
    u"ZECaptureVolume",
    u"ZOAICSkirmishShipNavMeshInteractor",
    u"ZOAICSkirmishShipSpotter",
    u"ZOAICSkirmishShipSupportSpotter",
    u"ZOSAIBomberFlee",
    u"ZOSAISkirmishShipDefendCapturePoint",
    u"ZOSAISkirmishShipDefendTargetEntity",
    u"ZOSAISkirmishSupportShipDefendTarget",
    u"ZOSOAddBot",
    u"ZOSOAreShipsClosing",
    u"ZOSOBomberDoesTargetBlockProjectedTarget",
    u"ZOSOBomberFollowTarget",
    u"ZOSOBomberReturnProjectedTarget",
    u"ZOSOBoostControl",
    u"ZOSOCanRespawn",
    u"ZOSOChangeControls",
    u"ZOSOCloseWormhole",
    u"ZOSODisableRespawnTrigger",
    u"ZOSODisableSpawnPoint",
    u"ZOSOEjectControl",
    u"ZOSOEnableRespawnTrigger",
    u"ZOSOEnableSpawnPoint",
    u"ZOSOEscapePodFindFaceToFlee",
    u"ZOSOEscapePodNearestEnemy",
    u"ZOSOFiringControl",
    u"ZOSOFlashScores",
    u"ZOSOFlyingControl",
    u"ZOSOFormationControl",
    u"ZOSOGetAttackingFaction",
    u"ZOSOGetAverageNumberOfTeamPickups",
    u"ZOSOGetDefendingFaction",
    u"ZOSOGetNearestEntityOfClass",
    u"ZOSOGetNearestRespawnObject",
    u"ZOSOGetPlayerRankIndex",
    u"ZOSOGetPlayerShipIndex",
    u"ZOSOGetUISelectedAvatar",
    u"ZOSOGiveSpecialPowerUp",
    u"ZOSOGrabAIState",
    u"ZOSOGrabGameType",
    u"ZOSOIncrementBotDifficultyModifiers",
    u"ZOSOIsEscapePodDieing",
    u"ZOSOKillPickups",
    u"ZOSOMorvath",
    u"ZOSOLevelUp",
    u"ZOSOLoadSkirmishShip",
    u"ZOSOLoadXP",
    u"ZOSOLockCaptureVolume",
    u"ZOSOMakeShipDiveIn",
    u"ZOSOMakeShipDiveOut",
    u"ZOSOMoveToShipProjectedPostion",
    u"ZOSOOpenSelectedLeaderboardProfile",
    u"ZOSOOpenWormhole",
    u"ZOSORemoveBot",
    u"ZOSOResetGameSettings",
    u"ZOSORespawnSkirmishShip",
    u"ZOSOSetEntityVisibility",
    u"ZOSOSetFactionMessage",
    u"ZOSOSetHackShipSelectScreenOffset",
    u"ZOSOSetHealthRechargeRate",
    u"ZOSOSetMaxNumberOfSurvivalAI",
    u"ZOSOSetPlayerMessage",
    u"ZOSOSetShipTemplate",
    u"ZOSOShipIsAtWormholeEnterance",
    u"ZOSOShipTryToEnterWormhole",
    u"ZOSOShipWormholeRoll",
    u"ZOSOShouldBomberFire",
    u"ZOSOSignalUIClosed",
    u"ZOSOSkirmishAIAttack",
    u"ZOSOSkirmishAIDefend",
    u"ZOSOSkirmishAIPriorities",
    u"ZOSOSkirmishFighterUpdateDesiredAimedAtLocation",
    u"ZOSOSkirmishFlagShipUpdateAimedAtLocation",
    u"ZOSOSkirmishFrigateUpdateAimedAtLocation",
    u"ZOSOSkirmishGetAllBots",
    u"ZOSOSkirmishGetSpottedEnemy",
    u"ZOSOSkirmishIsEntityAttackable",
    u"ZOSOSkirmishIsEntityHealable",
    u"ZOSOSkirmishKillAllBots",
    u"ZOSOSkirmishShipGetBestCapturePoint",
    u"ZOSOSkirmishShipGetBestPickup",
    u"ZOSOSkirmishShipGetBestPriorityTarget",
    u"ZOSOSkirmishShipGetBestStation",
    u"ZOSOSkirmishShipGetBestTurret",
    u"ZOSOSkirmishShipGetCurrentDefenseTarget",
    u"ZOSOSkirmishShipGetSpottedPowerup",
    u"ZOSOSkirmishShipHasPowerup",
    u"ZOSOSkirmishShipNavMeshClearPath",
    u"ZOSOSkirmishShipNavMeshFollowSetPath",
    u"ZOSOSkirmishShipNavMeshGetBestTargetAnywhere",
    u"ZOSOSkirmishShipNavMeshHasPath",
    u"ZOSOSkirmishShipNavMeshSetPathToEntity",
    u"ZOSOSkirmishShipNavMeshSetPathToLocation",
    u"ZOSOSkirmishShipShouldPickupPowerup",
    u"ZOSOSkirmishShipUsePowerupIfAble",
    u"ZOSOSkirmishSpawnBotPlayer",
    u"ZOSOSkirmishSpawnBotPlayerPowerup",
    u"ZOSOSkirmishSupportShipGetBestTarget",
    u"ZOSOSkirmishSupportShipShouldFire",
    u"ZOSOSkirmishSurvivalBomberFindAndPursueTarget",
    u"ZOSOSkirmishSurvivalFighterFindAndPursueTarget",
    u"ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget",
    u"ZOSOSkirmishSurvivalFrigateFindAndPursueTarget",
    u"ZOSOSkirmishSurvivalRammerFindAndPursueTarget",
    u"ZOSOSkirmishSurvivalSupportFindAndPursueTarget",
    u"ZOSOSpawnController",
    u"ZOSOSpawnSkirmhole",
    u"ZOSOSpecialPickupControl",
    u"ZOSOStartScoreTally",
    u"ZOSOSwitchScores",
    u"ZOSOSwitchTeam",
    u"ZOSOTimedEnemySpawner",
    u"ZOSOToggleFlagInventoryObjectDepot",
    u"ZOSOToggleShooting",
    u"ZOSOUnLockCaptureVolume",
    u"ZOSOUpdateAutoSwitchSidesValue",
    u"ZOSOUseCurrentPowerup",
    u"ZOSTFlagCaptured",
    u"ZOSTPlayerBoosted",
    u"ZOSTPlayerDies",
    u"ZOSTPlayerEnterExitWormhole",
    u"ZOSTPlayerGetsCommonPickup",
    u"ZOSTPlayerGotSpecialPickup",
    u"ZOSTPlayerInBreakApartMode",
    u"ZOSTPlayerJoinedFormation",
    u"ZOSTPlayerLeftFormation",
    u"ZOSTPlayerOpenedSectorMap",
    u"ZOSTPlayerRespawnsFromEscapePod",
    u"ZOSTPlayerShotDownShip",
    u"ZOSTPlayerSpawn",
    u"ZOSTPlayerUsedSpecialPickup",
    u"ZOSTPointCaptured",
    u"ZOSTPointLost",
    u"ZOSTShipEnteredWormhole",
    u"ZOSTShipExitedWormhole",
    u"ZOSTShipSpawned",
    u"ZOSTWormholeClosed",
    u"ZOSTWormholeOpened",
    u"ZOSTWormholeWarmingUp",
    u"ZOSVGetCurrentPowerupName",
    u"ZOSpawnGroup",
    u"ZOSpawnWave",
    u"ZOUIMiniMapUIElement",
    u"ZOUIScoreBoardHandler",
    u"ZOUISkirmishHUDOverlay",
    u"ZOUIUniverseMapDrawer",
    u"ObjectsUsedForShips",
    u"PackageAttackAvatarLogic",
    u"PackageAttackPlayerBrain",
    u"PackageAttackPlayerEntity",
    u"PerShipStats",
    u"PermaPowerup",
    u"PermaShieldPowerup",
    u"PermaSpeedPowerup",
    u"VexbeamDamageEvent",
    u"VexbeamLevel",
    u"PlayerPackageMan",
    u"RespawnTrigger",
    u"ShipSpecificScoreboardInfo",
    u"Skirmhole",
    u"SkirmholeChildInfo",
    u"SkirmholeDonk",
    u"SkirmholePoint",
    u"SkirmishAIMasterBrain",
    u"SkirmishAssaultTargetEntity",
    u"SkirmishAvatar",
    u"SkirmishAvatarLogicInterface",
    u"SkirmishAvatarLogicProxy",
    u"SkirmishBlackhole",
    u"SkirmishBrainsWaitingToSpawn",
    u"SkirmishBullet",
    u"SkirmishEnergyRegen",
    u"SkirmishEntity",
    u"SkirmishFighterMissile",
    u"SkirmishFighterSmartMissile",
    u"SkirmishFirepowerPickup",
    u"SkirmishFlagDepository",
    u"SkirmishFlagInventory",
    u"SkirmishFlagInventoryObjectDepot",
    u"SkirmishFormation",
    u"SkirmishFullHealth",
    u"SkirmishGameLogic",
    u"SkirmishGun",
    u"SkirmishHealthNub",
    u"SkirmishHealthNubDepository",
    u"SkirmishImpactDamage",
    u"SkirmishKeymapping",
    u"SkirmishLastAttackers",
    u"SkirmishLastHealer",
    u"SkirmishLocalAIBrainInterface",
    u"SkirmishLocalHumanBrainInterface",
    u"SkirmishLooper",
    u"SkirmishGambitPowerup",
    u"SkirmishGambitPowerupEffect",
    u"SkirmishGambitPowerupEffectGiver",
    u"SkirmishMine",
    u"SkirmishMineGun",
    u"SkirmishMinelet",
    u"SkirmishMissileFrigateBullet",
    u"SkirmishMissileFrigateGun",
    u"SkirmishMissleCommandProjectile",
    u"SkirmishMissleCommandWarning",
    u"SkirmishMuzzle",
    u"SkirmishPlannedInventoryObjectDepot",
    u"SkirmishPlayerBrainInterface",
    u"SkirmishPlayerBrainProxy",
    u"SkirmishRandomInventoryObjectDepot",
    u"SkirmishUmbrite",
    u"SkirmishUmbriteDepot",
    u"SkirmishScoreCandy",
    u"SkirmishShieldPowerup",
    u"SkirmishShipDamagedEffect",
    u"SkirmishShipDamagedEffectsManager",
    u"SkirmishShipInterpolationState",
    u"SkirmishShipRollEffect",
    u"SkirmishShipTurret",
    u"SkirmishSinglePlayerHub",
    u"SkirmishSpeedPowerup",
    u"SkirmishStationDefenseGameLogic",
    u"SkirmishSupportBeamGun",
    u"SkirmishSupportConeGun",
    u"SkirmishSupportGun",
    u"SkirmishSupportPermaConeGun",
    u"SkirmishSurvivalStats",
    u"SkirmishTicketedCapturePointGameLogic",
    u"SkirmishTorpedoGun",
    u"SkirmishTurret",
    u"SkirmishTurretMuzzle",
    u"SkirmishUniverseMapBeacon",
    u"SkirmishUniverseMapCamera",
    u"SkirmishUniverseMapFullScreen",
    u"SkirmishUniverseMapMarker",
    u"SkirmishUniverseMapMini",
    u"SkirmishUniverseMapQuadrant",
    u"SkirmishWormholeRunGameLogic",
    u"SlowMoPowerupEffect",
    u"SpreadBlastPowerup",
    u"SupportLevel",
    u"SurvivalModeWeaponOverdrivePowerupEffect",
    u"TorpedoLevel",
    u"TransporterAvatarLogicInterface",
    u"TransporterAvatarLogicProxy",
    u"TransporterGameLogic",
    u"TransporterPlayerBrainInterface",
    u"TransporterPlayerBrainProxy",
    u"TransporterPointer",
    u"TripWireBooey",
    u"TripWirePowerup",
    u"TurretLevel",
    u"VirusPowerup",
    u"VirusPowerupMode",
    u"VirusPowerupModeDrawer",
    u"WarpBuffer",
    u"WarpBufferPowerup",
    u"WarpBufferSpeedPowerup",
    u"WarpSpeedPowerupEffect",
    u"WeaponOverdrivePowerupEffect",
    u"WormholeBoostPad",
    u"WormholeTrigger",
    // Run 2.
    u"AstralStormPowerup",
    u"KlonkArm",
    u"KlonkAvatarLogic",
    u"KlonkBall",
    u"KlonkCore",
    u"KlonkHead",
    u"BlueshellPowerup",
    u"CloakPowerupEffect",
    u"DecoyPowerup",
    u"DisguisedProximityMinePowerup",
    u"EnergyFluxPowerupEffect",
    u"InterpTestAvatarLogic",
    u"InvulnerabilityPowerupEffect",
    u"JeepAvatarLogic",
    u"ZCUniverseMapEntityIconInfo",
    u"ZOSOSetEnergyRechargeRate",
    u"PerProfileStats",
    u"FlarionTorpedoPowerup",
    u"ProximityMinePowerup",
    u"UmbriteBullet",
    u"UmbriteSpecialPickup",
    u"SeekingBullet",
    u"Skirmish360Gun",
    u"SkirmishAvatarLogic",
    u"SkirmishCapturePointGameLogic",
    u"SkirmishCaptureTheFlagGameLogic",
    u"SkirmishCoopDefenseGameLogic",
    u"SkirmishDeathMatchGameLogic",
    u"SkirmishDisguiseMine",
    u"SkirmishDisguisedProximityMine",
    u"SkirmishFighterGun",
    u"SkirmishFlagShipGun",
    u"SkirmishLocalAIBrainProxy",
    u"SkirmishLocalHumanBrainProxy",
    u"SkirmishPlayerBrain",
    u"SkirmishShip",
    u"SkirmishSupportShip",
    u"SkirmishSurvivalGameLogic",
    u"TransporterAvatarLogic",
    u"TransporterPlayerBrain",
    u"VirusPowerupBullet",
    // Run 3.
    u"EscapePod",
    u"FlarionTorpedoBullet",
    u"SkirmishAssaultGameLogic",
    u"SkirmishFlagShip",
    u"SkirmishLocalAIBrain",
    u"SkirmishLocalHumanBrain",
    u"SkirmishMissileFrigate",
    u"SkirmishRammer",
};

// Narrows a UTF-16 name for messages by turning each 16-bit unit into one char. That keeps ASCII
// names like those in the table intact. inText has to end in a zero, which is where the length
// stops.
std::string TypeName(const ZChar* inText)
{
  return std::string(inText, inText + std::char_traits<char16_t>::length(inText));
}

// Empty when inRows are the binding order itself, one row per name in the same places; else the
// first row that differs (or the first name of the order left without a row).
std::string FirstRowOutOfOrder(const ZCTypeRow* inRows, int32 inCount)
{
  // 391 with the table as it stands; taken from the array, so a name added above moves the limit
  // along.
  const int32 total = static_cast<int32>(sizeof(kGameBindingOrder) / sizeof(kGameBindingOrder[0]));
  // The bound on i is tested before the table is read, so surplus rows end with the first surplus
  // name and no read past the table. The answer is the row found at that place, not the name the
  // order wanted there.
  for (int32 i = 0; i < inCount; ++i)
    if (i >= total || std::u16string(inRows[i].mName) != kGameBindingOrder[i])
      return TypeName(inRows[i].mName);
  // Reached when the rows given all match, so kGameBindingOrder[inCount] is the first name without
  // a row. With 390 rows that is index 390, giving "missing SkirmishRammer"; with 391 the answer
  // is empty.
  return inCount < total ? "missing " + TypeName(kGameBindingOrder[inCount]) : "";
}

// Compares the module's rows with the order above, then feeds FirstRowOutOfOrder three altered
// inputs to prove that it can fail. A new game type needs a row, its place in the table and both
// counts raised.
TEST_F(GameBinderTest, TheRowsStandInTheGameBindingOrder)
{
  // The length is held to a literal: a type dropped from the table and the rows alike would
  // otherwise still compare as equal.
  ASSERT_EQ(sizeof(kGameBindingOrder) / sizeof(kGameBindingOrder[0]), 391u);
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  EXPECT_TRUE(module.mBindInRowOrder);
  EXPECT_EQ(module.mCount, 391);
  EXPECT_EQ(FirstRowOutOfOrder(module.mRows, module.mCount), "");
  // The check itself: two rows swapped, a name outside the order, a row left out.
  std::vector<ZCTypeRow> rows(module.mRows, module.mRows + module.mCount);
  // rows[1] and rows[2] are touched next, so a shorter table has to end the test here.
  ASSERT_GE(rows.size(), 3u);
  std::swap(rows[1], rows[2]);
  // The swap puts row 2 at index 1, the first place that differs, so the answer is the name that
  // stood at index 2 (KlonkAvatarLogicInterface), read from the untouched module.
  EXPECT_EQ(FirstRowOutOfOrder(rows.data(), module.mCount), TypeName(module.mRows[2].mName));
  // Starts again from the module's rows so that the unknown name is the one difference. The new
  // name goes into the copy and leaves the module's row alone.
  rows = std::vector<ZCTypeRow>(module.mRows, module.mRows + module.mCount);
  rows[0].mName = u"SkirmishUnknownType";
  EXPECT_EQ(FirstRowOutOfOrder(rows.data(), module.mCount), "SkirmishUnknownType");
  // The same rows with the count one short: 390 match, and the last name of the order is reported
  // as missing.
  EXPECT_EQ(FirstRowOutOfOrder(module.mRows, module.mCount - 1),
            "missing " + TypeName(module.mRows[module.mCount - 1].mName));
}

// Walks the rows against what the fixture's binding left: the static pointer, the lookups by name,
// the size, the creator and the proxy flag. The first unbound type ends the test, since the lines
// after it read through the pointer.
TEST_F(GameBinderTest, EveryDeclaredTypeIsBoundWithItsCompiledLayout)
{
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  for (int32 i = 0; i < module.mCount; ++i)
  {
    const ZCTypeRow& row = module.mRows[i];
    SCOPED_TRACE(TypeName(row.mName));
    // mStaticType is the address of the type's own static, so one dereference gives the pointer
    // the binding stored there.
    ZORecord* bound = *row.mStaticType;
    ASSERT_NE(bound, nullptr);
    // Lookups take the container's name and the type's, for example Velmora.KlonkBall. Comparing
    // the result with bound shows that the static and the lookup lead to one and the same object.
    const std::u16string path = std::u16string(u"Velmora.") + row.mName;
    // A record is no class, and the reverse.
    EXPECT_EQ(ZFFindClass(path.c_str()) != nullptr, row.IsClass());
    EXPECT_EQ(ZFFindRecord(path.c_str()), bound);
    // Interfaces are left out because the binder compares nothing of theirs: the InterfaceMembers
    // case further down gives one a size of 4321 and the binding still goes through.
    if (row.mKind != ETRK_Interface)
    {
      EXPECT_EQ(bound->mSize, row.mSize);
    }
    // Record rows end here: the cast below holds for class rows alone.
    if (!row.IsClass())
      continue;
    ZOClass* theClass = static_cast<ZOClass*>(bound);
    EXPECT_EQ(theClass->mInPlaceConstructor, row.mCreator);
    // The mask compares the proxy bit by itself; other flags may differ between the row and the
    // bound class without failing here.
    EXPECT_EQ(theClass->mRecordFlags & ERF_ProxyClass, row.mRecordFlags & ERF_ProxyClass);
  }
  // The data's parent is the compiled primary base; an interface has none.
  struct Case
  {
    ZOClass* type;
    // Null means that the type must have no parent, not that the entry is to be skipped.
    ZOClass* parent;
  };
  // The statics are copied as this table is built, so it has to be made after the fixture has
  // bound the types. The proxies form a chain: SkirmishLocalHumanBrainProxy stands under
  // SkirmishPlayerBrainProxy, which stands under ZOLocalBrainProxy.
  const Case cases[] = {
      {SkirmishAvatarLogicInterface::sClass, nullptr},
      {SkirmishPlayerBrainInterface::sClass, nullptr},
      {SkirmishLocalHumanBrainInterface::sClass, nullptr},
      {SkirmishAvatarLogicProxy::sClass, ZOAvatarLogicProxy::sClass},
      {SkirmishPlayerBrainProxy::sClass, ZOLocalBrainProxy::sClass},
      {SkirmishLocalHumanBrainProxy::sClass, SkirmishPlayerBrainProxy::sClass},
      {SkirmishGameLogic::sClass, ZOGameLogic::sClass},
  };
  for (const Case& c : cases)
  {
    // The type must be there because mParent is read through it; a null parent, by contrast, is
    // the right answer for the three interfaces.
    ASSERT_NE(c.type, nullptr);
    EXPECT_EQ(c.type->mParent, c.parent) << ZTestNarrow(c.type->GetName().GetCString());
  }
}

// Reads the parameter blocks from the bound data and compares their member names in stored order.
// Blocks are found by name, so the order of the cases is free. The last lines turn to a compiled
// block and its starting values.
TEST_F(GameBinderTest, BlocksHoldTheirInputsThenTheResultLast)
{
  // Every block: its inputs in argument order (blank-separated), then mReturnValue.
  struct Case
  {
    const ZChar* block;
    // Names with one blank between them and none at the end; the comparison adds the last blank
    // and the result's name. Irregular ones such as iEntered have to stand as the data spells
    // them.
    std::string inputs;
  };
  const Case cases[] = {
      {u"ZCPBTryToEnterWormhole", ""},
      {u"ZCPBSetXPAndLoadOut", "inXP"},
      {u"ZCPBEnableRudderControl", "inEnable"},
      {u"ZCPBUpdateVexbeamMode", "inVexbeamMode"},
      {u"ZCPBEjectEscapePod", ""},
      {u"ZCPBTestSpewPowerup", ""},
      {u"ZCPBLevelUpShip", ""},
      {u"ZCPBIncGunStrength", ""},
      {u"ZCPBDecGunStrength", ""},
      {u"ZCPBJoinFormation", "inShipToJoinFormationWith"},
      {u"ZCPBLeaveFormation", ""},
      {u"ZCPBFireMissile", "inDieLocation"},
      {u"ZCPBStartFiringMissiles", "inDieLocation"},
      {u"ZCPBSetAimInput", "inAimInput"},
      {u"ZCPBSetShipToSpawn", "inShipTemplate"},
      {u"ZCPBLeftWormhole", ""},
      {u"ZCPBSetHealthRegenRate", "inRegenRate"},
      {u"ZCPBSetEnergyRegenRate", "inRegenRate"},
      {u"ZCPBGiftGambitPowerup", "inPowerup"},
      {u"ZCPBSetFakeThrust", "inFakeThrust"},
      {u"ZCPBFlashShields", ""},
      {u"ZCPBSetFakeSmoke", "inFakeSmoke"},
      {u"ZCPBKillMe", ""},
      {u"ZCPBToggleShipControls", "inDesiredControlState"},
      {u"ZCPBEnteredWormhole", "iEntered"},
      {u"ZCPBHandlePowerupReceived", "inGambitPowerup"},
      {u"ZCPBHandleRandomPickupReceived", "inPermaPowerup inNewPickupCount"},
      {u"ZCPBHandleUmbriteDroppedOff", "inDropDepot"},
      {u"ZCPBResetDamageFlash", ""},
      {u"ZCPBClearPlayerMessage", ""},
      {u"ZCPBSetWarpView", "inLookLocation"},
      {u"ZCPBWasKilledByCaptureVolume", ""},
      {u"ZCPBSetPlayerMessage", "inCode"},
      {u"ZCPBSetPlayerMessageWithString", "inString"},
      {u"ZCPBSetFactionMessage", "inString inSound inPriority"},
      {u"ZCPBHandleKilledAnEntity", "inEntityKilled inKilledAvatar inKilledShipType inKillerShipType"},
      {u"ZCPBHandleAssistKillAnEntity", "inAssistedAvatar"},
      {u"ZCPBHandleKilledBy", "inKillerAvatar inKillerShipType inMyOldShipType"},
      {u"ZCPBSetSkirmhole", "inSkirmhole"},
      {u"ZCPBSetEnteringWormholeState", "inSkirmhole"},
      {u"ZCPBSetExitingWormholeState", ""},
  };
  // As many as there are ZCPB names in kGameBindingOrder, though nothing ties the two together: a
  // new block needs a case here and this number raised.
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 41u);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(TypeName(c.block));
    ZORecord* block = ZFFindRecord((std::u16string(u"Velmora.") + c.block).c_str());
    ASSERT_NE(block, nullptr);
    std::string names;
    // A blank follows each name, the last included, so ZCPBHandleRandomPickupReceived gives
    // "inPermaPowerup inNewPickupCount mReturnValue " and a block without inputs gives
    // "mReturnValue ".
    for (const ZCMemberVar& member : block->mMemberVars)
      names += ZTestNarrow(member.mID.ToString().GetCString()) + " ";
    // One string comparison catches a missing, extra, renamed or misplaced member. An empty input
    // list adds no blank, or the expected text would begin with one and a block without inputs
    // could not match.
    EXPECT_EQ(names, (c.inputs.empty() ? "" : c.inputs + " ") + "mReturnValue ");
    const ZCMemberVar* result = block->GetMemberVar(ZUID(u"mReturnValue", 1));
    ASSERT_NE(result, nullptr);
    // The result is four bytes wide in the data whatever inputs stand before it.
    EXPECT_EQ(result->mDataType->GetSize(), 4u);
  }
  // Made zeroed: a result nobody wrote reads 0.
  ZCPBSetFactionMessage block;
  // An integer, a pointer and a string member are looked at, as each kind has its own way of being
  // empty.
  EXPECT_EQ(block.mReturnValue, 0);
  EXPECT_EQ(block.inSound, nullptr);
  EXPECT_EQ(block.inString.GetStringLength(), 0);
}

// Tries two ways to an interface's creator, the direct call and ZFCreateObject, and expects the
// same failure text from both. EXPECT_DEATH runs its statement in a child, so the test process
// lives on to try the next one.
TEST_F(GameBinderTest, AnInterfaceIsNeverInstantiated)
{
  // The creators need a place to build in. Nothing is meant to be built, so the 64 bytes need not
  // match the size of a type.
  alignas(8) unsigned char memory[64] = {};
  for (ZFInPlaceConstructor creator :
       {&SkirmishAvatarLogicInterface::InPlaceConstruct, &SkirmishPlayerBrainInterface::InPlaceConstruct,
        &SkirmishLocalHumanBrainInterface::InPlaceConstruct})
    EXPECT_DEATH(creator(memory), "Failure: 0 \n.*VelmoraHeaders");
  // Goes through the class object, so this one leans on the fixture having bound sClass, where the
  // direct calls above do not.
  EXPECT_DEATH(ZFCreateObject(SkirmishAvatarLogicInterface::sClass, ZTUniqueID(u"Interface"), nullptr,
                              nullptr, nullptr, 0),
               "Failure: 0 \n.*VelmoraHeaders");
}

// The binding's reads of the running flag before its layout checks: one per type, one per
// function a type binds.
int32 PhaseTwoReads()
{
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  int32 reads = 0;
  // A row without functions costs one read. SkirmishAvatarLogicProxy costs 24: its lookup and the
  // 23 functions that the flag cases below count.
  for (int32 i = 0; i < module.mCount; ++i)
    reads += 1 + module.mRows[i].mFunctionCount;
  return reads;
}

// The binding over the game's rows with the running flag cleared after inReads reads: the
// statics of the types reached stay bound, later ones stay null, and nothing stops the program.
// Runs in a child with the engine's types bound and the game's container not yet loaded.
struct FlagCase
{
  // How many reads answer true before the flag drops. 0 stands for a quit request made before the
  // start-up routine, where no counting function is used.
  int32 reads;
  int32 boundRows;           // rows whose lookup ran
  int32 avatarProxyEntries;  // -1: its lookup did not run
};

// Binds under the case's flag, then compares the statics, the creators and the proxy's function
// count with what that many reads allow. The findings are folded into one bool because the child
// hands its parent an exit status.
bool BindingStopsAsExpected(const FlagCase& inCase)
{
  // Static so that the lambda below can reach it without a capture.
  static int32 sReadsLeft = 0;
  // Set by assignment, since a static's initialiser runs just once in a process and would keep the
  // first case's value.
  sReadsLeft = inCase.reads;
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  if (inCase.reads == 0)
  {
    // The quit request before the start, through the real start-up routine.
    ZFRequestQuit(1);
    ZFLoadGameScriptClasses();
  }
  else
  {
    // The count is tested and then lowered: with reads = 2 the answers are true, true, false.
    // Later reads are false as well, because the count goes on below zero.
    ZFBindModule(module, kBinderSource, []() -> int32 { return sReadsLeft-- > 0; });
  }
  // Once false it stays false, as each later test is joined to it with &&.
  bool ok = true;
  for (int32 i = 0; i < module.mCount; ++i)
  {
    const ZCTypeRow& row = module.mRows[i];
    // Holds in both directions: rows before boundRows must have their static set, and rows from
    // boundRows on must still be null. With boundRows 0, a single static that is set fails the
    // case.
    ok = ok && ((*row.mStaticType != nullptr) == (i < inCase.boundRows));
    // Every creator went in before the first lookup; a class type takes its creator as it is
    // read.
    ZFInPlaceConstructor creator = nullptr;
    // With 0 reads the container is not loaded, so the creator is looked for in the sClassCreators
    // table. In the other cases the class is found by name and not through its static, because
    // rows past boundRows still have a null static although the container already holds their
    // class.
    if (row.IsClass())
      ok = ok && (inCase.reads == 0
                      ? sClassCreators.Get(ZUID(row.mName, 1), creator) && creator == row.mCreator
                      : static_cast<ZOClass*>(ZFFindRecord((std::u16string(u"Velmora.") + row.mName).c_str()))
                                ->mInPlaceConstructor == row.mCreator);
  }
  // Nothing was looked up: the container was never loaded.
  if (inCase.reads == 0)
    ok = ok && GetObject(ZUID(u"Velmora", 1), nullptr) == nullptr;
  // -1 skips this, as the proxy's static is still null in those cases. The null test stands before
  // the length in the chain, so the length is not read through a null class.
  if (inCase.avatarProxyEntries >= 0)
    ok = ok && SkirmishAvatarLogicProxy::sClass &&
         SkirmishAvatarLogicProxy::sClass->mMemberFunctions.GetLength() == inCase.avatarProxyEntries;
  return ok;
}

// Names the game's container but leaves its types unbound, unlike ZTVelmoraTypesTest, so that a
// child can run the binding itself under a flag that drops at a chosen read.
class GameBinderFlagTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    // The base goes first: mManager is used right after it.
    ZTEngineTypesTest::SetUp();
    const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/Velmora.zo";
    // Ties the name Velmora to its file. The cases that reach the loading step find the container
    // this way; the one with 0 reads expects it to stay unloaded.
    mManager->SetContainerFileName(ZUID(u"Velmora", 1), ZUString(ZTEnginePath(file).c_str()));
  }
};

// Works out the read counts from the proxy's place in the table, so rows without functions added
// before it shift the cases along by themselves. Each case binds in a child of its own and so
// starts with unbound types.
TEST_F(GameBinderFlagTest, TheRunningFlagIsReadBeforeEveryStep)
{
  // The child binds the types itself: it must start afresh, not from a process whose earlier
  // tests bound them already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  // The reads spent before the layout checks begin. The last case adds 3 to land just inside those
  // checks, when the 391 types are bound already.
  const int32 lookupReads = PhaseTwoReads();
  int32 proxyRow = -1;
  // Finds the row by the address of the static it fills, not by its name. The cast is needed
  // because a row keeps a ZORecord** while sClass is a ZOClass*.
  for (int32 i = 0; i < module.mCount; ++i)
    if (module.mRows[i].mStaticType == reinterpret_cast<ZORecord**>(&SkirmishAvatarLogicProxy::sClass))
      proxyRow = i;
  // With no row found, proxyRow stays -1 and the counts below would mean nothing, so the test ends
  // here.
  ASSERT_GE(proxyRow, 0);
  // The rows before the proxy bind no function: the proxy's lookup is read proxyRow + 1.
  const FlagCase cases[] = {
      {0, 0, -1},
      {proxyRow, proxyRow, -1},
      {proxyRow + 1, proxyRow + 1, 6},
      {proxyRow + 8, proxyRow + 1, 13},
      {proxyRow + 24, proxyRow + 1, 29},
      {proxyRow + 25, proxyRow + 2, 29},
      // In the layout checks: every type bound, no check stops anything.
      {lookupReads + 3, module.mCount, 29},
  };
  // The counts follow from one read per lookup and one per function. At proxyRow + 1 the proxy is
  // looked up and has 6 entries; 7 more reads bind 7 functions, giving 13 at proxyRow + 8; 23 past
  // the lookup give 29 at proxyRow + 24. The next read is the following row's lookup, so boundRows
  // grows by one and the entries stay at 29. _Exit turns the answer into the status without
  // running static destructors.
  for (const FlagCase& c : cases)
    EXPECT_EXIT(std::_Exit(BindingStopsAsExpected(c) ? 0 : 1), ::testing::ExitedWithCode(0), "") << c.reads;
}

// Without the game's types bound in this process: each case writes the game's container as the
// generator does, with one change, into a temporary root (in a child process), and the binder
// then reads it.
class GeneratedVelmoraTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // Claimed after the base's SetUp and released before its TearDown, so the root is held within
    // the time the base's own set-up stands.
    mRoot.Claim(kRootVariable, mTree.Path());
  }
  void TearDown() override
  {
    mRoot.Release();
    ZTEngineTypesTest::TearDown();
  }

  // inDropped: a row left out of the data (null: none).
  void WriteModule(const std::string& inFile, const ZChar* inDropped, void (*inChange)(ZOContainer*))
  {
    // Starts from the game's own rows, so nulls for inDropped and inChange give a container that
    // agrees with the compiled types. The binding that follows reads the container written last.
    WriteModuleTypes(ZFGetVelmoraModuleTypes(), ZTEnginePath(mRoot.Path() + "/" + inFile), mRoot.Path(), inDropped,
                     inChange);
  }

  static constexpr const char* kRootVariable = "ZT_GENERATED_VELMORA_ROOT";
  ZTDeathTestRoot mRoot;
};

// Finds a type in the container being written, by its bare name and not by a Velmora. path. The
// helpers below use the result without a null test, so inName has to be a type that was not
// dropped from the data.
ZORecord* TypeIn(ZOContainer* inTypes, const ZChar* inName)
{
  return DynamicCast<ZORecord>(GetObject(ZUID(inName, 1), inTypes));
}

// Adds inBytes to one member's offset and leaves the type's size and the other members alone, so
// that member's offset check is the one to fail. A name that is not found changes nothing, and the
// binding would then go through.
void MoveMember(ZOContainer* inTypes, const ZChar* inType, const ZChar* inMember, int32 inBytes)
{
  for (ZCMemberVar& member : TypeIn(inTypes, inType)->mMemberVars)
    if (member.mID == ZUID(inMember, 1))
      member.mOffset += static_cast<uint32>(inBytes);
}

// Takes out the member's entry alone. The type keeps its size and the other members their offsets,
// so neither the size check nor a neighbour's check can fail first.
void RemoveMember(ZOContainer* inTypes, const ZChar* inType, const ZChar* inMember)
{
  ZORecord* type = TypeIn(inTypes, inType);
  for (int32 i = 0; i < type->mMemberVars.GetLength(); ++i)
    if (type->mMemberVars[i].mID == ZUID(inMember, 1))
      type->mMemberVars.RemoveAt(i);
}

// Changes the name and keeps the offset and the place in the list: a lookup by the old name finds
// nothing, although the layout still agrees.
void RenameMember(ZOContainer* inTypes, const ZChar* inType, const ZChar* inMember, const ZChar* inNewName)
{
  for (ZCMemberVar& member : TypeIn(inTypes, inType)->mMemberVars)
    if (member.mID == ZUID(inMember, 1))
      member.mID = ZUID(inNewName, 1);
}

// The data lists inSecond before inFirst: their places and offsets exchanged.
void SwapMembers(ZOContainer* inTypes, const ZChar* inType, const ZChar* inFirst, const ZChar* inSecond)
{
  ZUArray<ZCMemberVar>& members = TypeIn(inTypes, inType)->mMemberVars;
  // Both names must be in the type: an index left at -1 would be used as it is in the swaps below.
  int32 first = -1, second = -1;
  for (int32 i = 0; i < members.GetLength(); ++i)
  {
    first = members[i].mID == ZUID(inFirst, 1) ? i : first;
    second = members[i].mID == ZUID(inSecond, 1) ? i : second;
  }
  // Offsets first, then the whole entries. With mBoost at offset a and mEject at offset b, the
  // first swap gives mBoost b and mEject a; the second puts mEject in the earlier place, still
  // with a. The offsets therefore keep their order along the list and just the names have changed
  // places.
  std::swap(members[first].mOffset, members[second].mOffset);
  std::swap(members[first], members[second]);
}

// Rebuilds the text of an offset check as the binder prints it, blanks included, since it is
// matched letter for letter. inStatic is "sClass" for a class and "sRecord" for a record.
std::string MemberText(const char* inType, const char* inStatic, const char* inMember)
{
  return std::string(inType) + "::" + inStatic + "->GetMemberVar( ZUID( L\"" + inMember +
         "\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & ( sampleObjectPtr->" + inMember +
         " ) ) - ( ( ZPByte* ) sampleObjectPtr ) )";
}

// Pairs a container with the text the binder must stop with, or with an empty text when it must go
// through. The text names the step, so a binder that stops at another step fails the case even
// though it did stop.
TEST_F(GeneratedVelmoraTest, DataThatDiffersStopsTheBinderWithTheFailedStep)
{
  // The child binds the types itself: it must start afresh, not from a process whose earlier
  // tests bound them already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    // The names differ from case to case, so no case writes over the container of another.
    const char* file;
    const ZChar* dropped;
    // A plain function pointer, so the lambdas in the table cannot capture and name the type they
    // change themselves. Null leaves the data as generated.
    void (*change)(ZOContainer*);
    std::string text;          // empty: the binding goes through
    void (*bind)() = nullptr;  // null: the start-up binding
  };
  const Case cases[] = {
      {"NoProxy.zo", u"SkirmishAvatarLogicProxy", nullptr, "SkirmishAvatarLogicProxy::sClass"},
      {"NoBlock.zo", u"ZCPBKillMe", nullptr, "ZCPBKillMe::sRecord"},
      {"BlockSize.zo", nullptr, [](ZOContainer* t) { TypeIn(t, u"ZCPBFireMissile")->mSize += 8; },
       "sizeof( ZCPBFireMissile ) == ZCPBFireMissile::sRecord->mSize"},
      {"BlockOffset.zo", nullptr,
       [](ZOContainer* t) { MoveMember(t, u"ZCPBHandleKilledBy", u"inKillerShipType", 8); },
       MemberText("ZCPBHandleKilledBy", "sRecord", "inKillerShipType")},
      // A member the data lacks fails like a moved one, never read through null.
      {"NoMember.zo", nullptr,
       [](ZOContainer* t)
       {
         // inPriority is the last input, and mReturnValue behind it keeps its offset, so the
         // missing name is the one thing for the binder to find.
         ZORecord* block = TypeIn(t, u"ZCPBSetFactionMessage");
         for (int32 i = 0; i < block->mMemberVars.GetLength(); ++i)
           if (block->mMemberVars[i].mID == ZUID(u"inPriority", 1))
             block->mMemberVars.RemoveAt(i);
       },
       MemberText("ZCPBSetFactionMessage", "sRecord", "inPriority")},
      // Names are matched letter for letter, the irregular ones as they are spelled.
      {"EscapePodName.zo", nullptr,
       [](ZOContainer* t) { RenameMember(t, u"SkirmishShip", u"mEsapePodToUse", u"mEscapePodToUse"); },
       MemberText("SkirmishShip", "sClass", "mEsapePodToUse")},
      // The first member moved, in declared order, is the one reported.
      {"EjectFirst.zo", nullptr,
       [](ZOContainer* t) { SwapMembers(t, u"SkirmishKeymapping", u"mBoost", u"mEject"); },
       MemberText("SkirmishKeymapping", "sRecord", "mBoost")},
      // An inherited member is checked under the class that declares it, never a derived ship.
      {"ShipMember.zo", nullptr, [](ZOContainer* t) { MoveMember(t, u"SkirmishShip", u"mDivingInfo", 4); },
       MemberText("SkirmishShip", "sClass", "mDivingInfo")},
      // A type with nothing of its own has exactly its base's size.
      {"ProximityMineSize.zo", nullptr,
       [](ZOContainer* t) { TypeIn(t, u"SkirmishDisguisedProximityMine")->mSize += 1; },
       "sizeof( SkirmishDisguisedProximityMine ) == SkirmishDisguisedProximityMine::sClass->mSize"},
      {"EnergyRechargeSize.zo", nullptr,
       [](ZOContainer* t) { TypeIn(t, u"ZOSOSetEnergyRechargeRate")->mSize += 1; },
       "sizeof( ZOSOSetEnergyRechargeRate ) == ZOSOSetEnergyRechargeRate::sClass->mSize"},
      {"KlonkCoreSize.zo", nullptr, [](ZOContainer* t) { TypeIn(t, u"KlonkCore")->mSize += 1; },
       "sizeof( KlonkCore ) == KlonkCore::sClass->mSize"},
      {"NoOneInt.zo", nullptr, [](ZOContainer* t) { RemoveMember(t, u"VirusPowerupMode", u"oneint"); },
       MemberText("VirusPowerupMode", "sRecord", "oneint")},
      // A record with an operation's prefix is no class: a binding that looks for one stops.
      {"Velmora.zo", nullptr, nullptr, "ZOSOSkirmishSpawnBotPlayerPowerup::sClass",
       []()
       {
         // Here the data is left alone and the rows are changed: a copy calls this record a class,
         // so the binder looks for a class by that name and finds none. The module's own rows stay
         // as they are for the cases after it.
         const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
         std::vector<ZCTypeRow> rows(module.mRows, module.mRows + module.mCount);
         for (ZCTypeRow& row : rows)
           if (std::u16string(row.mName) == u"ZOSOSkirmishSpawnBotPlayerPowerup")
             row.mKind = ETRK_Class;
         ZFBindModule(ZCModuleTypes{module.mName, rows.data(), module.mCount, true}, kBinderSource);
       }},
      // An interface is compared with nothing, whatever members and size the data gives it.
      {"InterfaceMembers.zo", nullptr,
       [](ZOContainer* t)
       {
         // Gives the interface a member it does not declare and a size that fits nothing. Either
         // would stop the binding of an ordinary class, yet the expected text is empty.
         ZORecord* type = TypeIn(t, u"SkirmishAvatarLogicInterface");
         type->mMemberVars.Append(TypeIn(t, u"SkirmishKeymapping")->mMemberVars[0]);
         type->mSize = 4321;
       },
       ""},
      // Smaller in data than compiled: refused as the class type is read, before its template
      // is made in storage of the smaller size.
      {"SmallProxy.zo", nullptr,
       [](ZOContainer* t) { TypeIn(t, u"SkirmishLocalHumanBrainProxy")->mSize -= 8; },
       "sizeof( SkirmishLocalHumanBrainProxy ) == SkirmishLocalHumanBrainProxy::sClass->mSize"},
  };
  for (const Case& c : cases)
  {
    // The brackets join the blank to the std::string first; c.file + " " alone would try to add
    // two character pointers.
    SCOPED_TRACE(c.file + (" " + c.text));
    WriteModule(c.file, c.dropped, c.change);
    if (c.text.empty())
    {
      // Success has to be reported by status, as there is no text to match. SkirmishRammer is the
      // last name of the binding order, so finding it bound beside the altered interface shows
      // that the run got to the end of the rows.
      EXPECT_EXIT(
          {
            ZFLoadGameScriptClasses();
            std::_Exit(SkirmishAvatarLogicInterface::sClass && SkirmishRammer::sClass ? 0 : 1);
          },
          ::testing::ExitedWithCode(0), "");
      // The death check below would demand a failure from a binding that has to go through.
      continue;
    }
    // The failed step's text is full of brackets and asterisks, so it is escaped to be matched
    // literally. After it the message must name kBinderSource followed by an opening bracket,
    // which shows that the failure came from the binder and not from other code.
    EXPECT_DEATH(
        c.bind ? c.bind() : ZFLoadGameScriptClasses(),
        "Failure: " + ZTEscapeRegex(c.text) + " .*" + ZTEscapeRegex(std::string(kBinderSource) + "("));
  }
  // The smaller class (the last case's data) is refused as its type is read, at its lookup: a
  // binding that stops before the first layout check still stops with the class's size text.
  EXPECT_DEATH(
      {
        static int32 sReadsLeft = PhaseTwoReads();
        ZFBindModule(ZFGetVelmoraModuleTypes(), kBinderSource, []() -> int32 { return sReadsLeft-- > 0; });
      },
      "Failure: " +
          ZTEscapeRegex(
              "sizeof( SkirmishLocalHumanBrainProxy ) == SkirmishLocalHumanBrainProxy::sClass->mSize"));
}
}  // namespace
