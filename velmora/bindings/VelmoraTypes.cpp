// The game module's rows (module "Velmora"): every game type declared so far, in the one binding
// order of the game's types, three runs with records and classes mixed. Each type stands after
// every game type it derives from, every game interface it implements and every game record it
// holds by value, and the parameter blocks stand before the classes that bind functions. A type
// that lands later takes its place in this order; the rows are bound, created and checked in it.
#include "velmora/bindings/VelmoraTypes.h"

#include "velmora/bots/BotAimOps.h"
#include "velmora/bots/BotMoveOps.h"
#include "velmora/bots/BotNavOps.h"
#include "velmora/bots/BotPodOps.h"
#include "velmora/bots/BotPowerupOps.h"
#include "velmora/bots/BotStateOps.h"
#include "velmora/bots/BotSurvivalOps.h"
#include "velmora/bots/BotTargetOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/bots/SkirmishShipAI.h"
#include "velmora/maps/HUDOverlay.h"
#include "velmora/maps/MiniMap.h"
#include "velmora/maps/ScoreBoardHandler.h"
#include "velmora/maps/UniverseMap.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/objects/SkirmishEntity.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/prototypes/CommandoBrain.h"
#include "velmora/prototypes/InterpTest.h"
#include "velmora/prototypes/JeepParts.h"
#include "velmora/prototypes/KlonkParts.h"
#include "velmora/prototypes/PackageAttack.h"
#include "velmora/prototypes/Transporter.h"
#include "velmora/prototypes/Vorp.h"
#include "velmora/rules/DecoyPowerupDecoyShip.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/OtherModes.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/SpawnOperations.h"
#include "velmora/rules/SurvivalOperations.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipParamBlocks.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// A proxy binds the same names as the class it stands for, without thunks.
#define ZREFL_GAME_PROXY_FUNCTION_ROW(name) {u"" #name, nullptr},

// Rows for SkirmishAvatarLogicProxy, one for each name in SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS.
// The same list builds kAvatarLogicFunctions below for the real class, so a name added to it shows
// up in both tables at the same position, and neither can be edited out of step with the other.
// For an entry Foo the macro gives {u"Foo", nullptr}: the name is there to be bound, but the row
// holds no code to run. The proxy's row in sRows takes this table and carries ERF_ProxyClass.
const ZCFunctionRow kAvatarLogicProxyFunctions[] = {
    SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_GAME_PROXY_FUNCTION_ROW)};
// The same pairing for the local human brain: this table goes to SkirmishLocalHumanBrainProxy and
// kLocalHumanBrainFunctions to SkirmishLocalHumanBrain, both made from one list. The proxy's base,
// SkirmishPlayerBrainProxy, is bound with no function table of its own, so the names given here
// are the ones this branch of proxies adds. An array of unknown size cannot be built from an empty
// list, so if the interface ever lost its last function, this array and the table argument in the
// row would have to go together.
const ZCFunctionRow kLocalHumanBrainProxyFunctions[] = {
    SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZREFL_GAME_PROXY_FUNCTION_ROW)};

// Turns one listed name into a name and thunk pair: Foo becomes {u"Foo", &InvokeFoo}, with the
// comma that separates it from the next entry. The empty u"" in front makes the joined literal a
// char16_t string, since # alone gives a narrow one. The argument is used only with # and ##, so
// it is taken exactly as spelled and is not macro-expanded first. A listed function whose Invoke
// thunk is not declared by the included headers stops the build here, rather than leaving an empty
// row to be found at run time.
#define ZREFL_GAME_FUNCTION_ROW(name) {u"" #name, &Invoke##name},

// Rows for the real SkirmishAvatarLogic, each with its thunk. The thunk's name holds only the
// function's name and not the class's, so when two of these lists use the same function name, both
// look up the same Invoke name; keep that in mind when adding a function that another class
// already has. The class that takes this table is bound in run 2, well after the ZCPB parameter
// blocks of run 1, and it carries ERF_HasProxyClass to match its proxy.
const ZCFunctionRow kAvatarLogicFunctions[] = {SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_GAME_FUNCTION_ROW)};
// Ship functions have thunks only: there is no proxy table made from SKIRMISHSHIP_FUNCTIONS, and
// the SkirmishShip row has neither of the proxy flags. The table is named once, at SkirmishShip.
// The rows derived from it, such as SkirmishSupportShip, EscapePod and SkirmishRammer, give their
// base and the defaults hook but no functions, so a function meant for ships in general belongs in
// this list and not in a second table on a derived ship.
const ZCFunctionRow kShipFunctions[] = {SKIRMISHSHIP_FUNCTIONS(ZREFL_GAME_FUNCTION_ROW)};
// The thunks behind the names that kLocalHumanBrainProxyFunctions lists without code.
// SkirmishLocalHumanBrain takes this table in run 3, because its base SkirmishPlayerBrain stands
// in run 2, as does its proxy. All five function tables are arrays with static lifetime, so a row
// may go on referring to them after sRows has been built; a table made inside a function's
// ordinary local storage would not allow that.
const ZCFunctionRow kLocalHumanBrainFunctions[] = {
    SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZREFL_GAME_FUNCTION_ROW)};

// Values no loaded template fixes, as for the engine's entities: a zero scale would make every
// spawned transform singular; the pool index -1 means "not pooled".
void SetGameEntityDefaults(ZOObject* ioTemplate)
{
  // A static_cast checks nothing at run time, so this hook may be named only on rows whose class
  // really derives from ZEEntity, directly or through types such as KlonkPart, SkirmishBullet or
  // SkirmishShip. On another class the writes below would land in unrelated memory. The pointer
  // must not be null either, as it is used without a test. Rows of derived entities name the hook
  // again instead of relying on their base's row: KlonkPart and KlonkSkirt both do, as do
  // SkirmishMine and SkirmishMinelet. A new entity row should follow that pattern.
  ZEEntity* entity = static_cast<ZEEntity*>(ioTemplate);
  // One on each axis leaves a mesh at the size it was made: a point at (2, 3, 4) stays at (2, 3,
  // 4). With zero on the axes it would collapse to the origin, and the transform could not be
  // inverted, as its determinant is the product of the three factors: 1 * 1 * 1 = 1 here, against
  // 0. All three axes need a value, since a single zero is enough to make that product zero.
  entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // The marker has to be written out because zeroed memory would not carry it: 0 is an ordinary
  // index, so an entity left at 0 could be taken for one that holds a place in a pool. A negative
  // number cannot be mistaken for a position. Code that tests for a pooled entity must therefore
  // compare against -1, or test for a negative value, and not treat the index as a true or false
  // flag, since -1 counts as true.
  entity->mIndexInPool = -1;
}

// The tube is a visible donk: unit scale, the middle draw layer, a mass not yet computed, lit.
void SetTubeDonkDefaults(ZOObject* ioTemplate)
{
  // This hook exists because SkirmholeDonk is bound on Engine.ZOCurveDonk and not on an entity, so
  // SetGameEntityDefaults, which casts to ZEEntity, cannot serve it. The cast here goes to the
  // exact class and is just as unchecked, so the hook belongs to the SkirmholeDonk row and to
  // classes derived from it. Skirmhole itself is bound as a ZEEntity and takes the entity hook;
  // the two names are close, and swapping their hooks would still compile, because both take a
  // plain ZOObject pointer.
  SkirmholeDonk* donk = static_cast<SkirmholeDonk*>(ioTemplate);
  // The same unit scale as for entities, but this is the donk's own mScale, a separate member
  // reached through a different class. Setting the scale of the Skirmhole entity's template does
  // nothing to this one, so both hooks have to give a value.
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // The layer is set explicitly because 1 is not what zeroed memory would give: left at 0, the
  // tube would start out in a different draw layer from the middle one.
  donk->mDrawPlane = 1;
  // A real mass is not negative, so -1 can stand for "not computed" without clashing with a
  // result, whereas 0 could be read as a finished value. Anything that uses the mass has to test
  // for the negative marker first: put straight into a formula such as force divided by mass, -1
  // would turn the direction round, so that a force of 10 gave an acceleration of -10.
  donk->mAmbulationMass = -1.0f;
  // Written as 1 because the flag would otherwise start at zero and the tube would be drawn unlit.
  // Like the other values here it is a starting value on the template, so it applies before
  // anything else changes the donk.
  donk->mShouldBeLit = 1;
}

const ZCTypeRow sRows[] = {
    // Run 1.
    ZFClassTypeRow<BaseTransporterPiece>(u"BaseTransporterPiece", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<BeamGunLevel>(u"BeamGunLevel"),
    ZFInterfaceTypeRow<KlonkAvatarLogicInterface>(u"KlonkAvatarLogicInterface", nullptr),
    ZFWithRecordFlags(ZFClassTypeRow<KlonkAvatarLogicProxy>(u"KlonkAvatarLogicProxy", u"Engine.ZOAvatarLogicProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<KlonkPart>(u"KlonkPart", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<KlonkPlayerBrain>(u"KlonkPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFClassTypeRow<KlonkSkirt>(u"KlonkSkirt", u"KlonkPart", SetGameEntityDefaults),
    ZFClassTypeRow<KlonkTestGameLogic>(u"KlonkTestGameLogic", u"Engine.ZOGameLogic"),
    ZFClassTypeRow<Vorp>(u"Vorp", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<VorpGameLogic>(u"VorpGameLogic", nullptr),
    ZFClassTypeRow<VorpPlayerBrain>(u"VorpPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFClassTypeRow<BodyTransporterPiece>(u"BodyTransporterPiece", u"BaseTransporterPiece", SetGameEntityDefaults),
    ZFClassTypeRow<BombTransporterPiece>(u"BombTransporterPiece", u"BaseTransporterPiece", SetGameEntityDefaults),
    ZFRecordTypeRow<BoostStatus>(u"BoostStatus"),
    ZFClassTypeRow<CommandoPlayerBrain>(u"CommandoPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFRecordTypeRow<ConeGunLevel>(u"ConeGunLevel"),
    ZFClassTypeRow<DecoyPowerupDecoyShip>(u"DecoyPowerupDecoyShip", u"Engine.ZEEntity",
                                          SetGameEntityDefaults),
    ZFClassTypeRow<EMPDebuff>(u"EMPDebuff", u"Engine.ZOTimedInventoryObject"),
    ZFRecordTypeRow<FighterGunStyle>(u"FighterGunStyle"),
    ZFClassTypeRow<FlagshipDrawer>(u"FlagshipDrawer", u"Engine.ZOUIExternalDrawerProxy"),
    ZFRecordTypeRow<FlagshipVexbeamImpactedEffect>(u"FlagshipVexbeamImpactedEffect"),
    ZFRecordTypeRow<FormationOffset>(u"FormationOffset"),
    ZFClassTypeRow<HeadTransporterPiece>(u"HeadTransporterPiece", u"BaseTransporterPiece", SetGameEntityDefaults),
    ZFClassTypeRow<HipsTransporterPiece>(u"HipsTransporterPiece", u"BaseTransporterPiece", SetGameEntityDefaults),
    ZFInterfaceTypeRow<InterpTestAvatarLogicInterface>(u"InterpTestAvatarLogicInterface", nullptr),
    ZFWithRecordFlags(ZFClassTypeRow<InterpTestAvatarLogicProxy>(u"InterpTestAvatarLogicProxy",
                                                                 u"Engine.ZOAvatarLogicProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<InterpTestGameLogic>(u"InterpTestGameLogic", u"Engine.ZOGameLogic"),
    ZFInterfaceTypeRow<JeepAvatarLogicInterface>(u"JeepAvatarLogicInterface", nullptr),
    ZFWithRecordFlags(ZFClassTypeRow<JeepAvatarLogicProxy>(u"JeepAvatarLogicProxy", u"Engine.ZOAvatarLogicProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<JeepPlayerBrain>(u"JeepPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFClassTypeRow<JeepTestGameLogic>(u"JeepTestGameLogic", u"Engine.ZOGameLogic"),
    ZFClassTypeRow<LegsTransporterPiece>(u"LegsTransporterPiece", u"BaseTransporterPiece", SetGameEntityDefaults),
    ZFRecordTypeRow<ZCInventoryObjectsAllowedByDifficulty>(u"ZCInventoryObjectsAllowedByDifficulty"),
    ZFRecordTypeRow<ZCMessageRecord>(u"ZCMessageRecord"),
    ZFRecordTypeRow<ZCPBClearPlayerMessage>(u"ZCPBClearPlayerMessage"),
    ZFRecordTypeRow<ZCPBDecGunStrength>(u"ZCPBDecGunStrength"),
    ZFRecordTypeRow<ZCPBEjectEscapePod>(u"ZCPBEjectEscapePod"),
    ZFRecordTypeRow<ZCPBEnableRudderControl>(u"ZCPBEnableRudderControl"),
    ZFRecordTypeRow<ZCPBEnteredWormhole>(u"ZCPBEnteredWormhole"),
    ZFRecordTypeRow<ZCPBFireMissile>(u"ZCPBFireMissile"),
    ZFRecordTypeRow<ZCPBFlashShields>(u"ZCPBFlashShields"),
    ZFRecordTypeRow<ZCPBGiftGambitPowerup>(u"ZCPBGiftGambitPowerup"),
    ZFRecordTypeRow<ZCPBHandleAssistKillAnEntity>(u"ZCPBHandleAssistKillAnEntity"),
    ZFRecordTypeRow<ZCPBHandleKilledAnEntity>(u"ZCPBHandleKilledAnEntity"),
    ZFRecordTypeRow<ZCPBHandleKilledBy>(u"ZCPBHandleKilledBy"),
    ZFRecordTypeRow<ZCPBHandlePowerupReceived>(u"ZCPBHandlePowerupReceived"),
    ZFRecordTypeRow<ZCPBHandleRandomPickupReceived>(u"ZCPBHandleRandomPickupReceived"),
    ZFRecordTypeRow<ZCPBHandleUmbriteDroppedOff>(u"ZCPBHandleUmbriteDroppedOff"),
    ZFRecordTypeRow<ZCPBIncGunStrength>(u"ZCPBIncGunStrength"),
    ZFRecordTypeRow<ZCPBJoinFormation>(u"ZCPBJoinFormation"),
    ZFRecordTypeRow<ZCPBKillMe>(u"ZCPBKillMe"),
    ZFRecordTypeRow<ZCPBLeaveFormation>(u"ZCPBLeaveFormation"),
    ZFRecordTypeRow<ZCPBLeftWormhole>(u"ZCPBLeftWormhole"),
    ZFRecordTypeRow<ZCPBLevelUpShip>(u"ZCPBLevelUpShip"),
    ZFRecordTypeRow<ZCPBResetDamageFlash>(u"ZCPBResetDamageFlash"),
    ZFRecordTypeRow<ZCPBSetAimInput>(u"ZCPBSetAimInput"),
    ZFRecordTypeRow<ZCPBSetEnergyRegenRate>(u"ZCPBSetEnergyRegenRate"),
    ZFRecordTypeRow<ZCPBSetEnteringWormholeState>(u"ZCPBSetEnteringWormholeState"),
    ZFRecordTypeRow<ZCPBSetExitingWormholeState>(u"ZCPBSetExitingWormholeState"),
    ZFRecordTypeRow<ZCPBSetFactionMessage>(u"ZCPBSetFactionMessage"),
    ZFRecordTypeRow<ZCPBSetFakeSmoke>(u"ZCPBSetFakeSmoke"),
    ZFRecordTypeRow<ZCPBSetFakeThrust>(u"ZCPBSetFakeThrust"),
    ZFRecordTypeRow<ZCPBSetHealthRegenRate>(u"ZCPBSetHealthRegenRate"),
    ZFRecordTypeRow<ZCPBSetPlayerMessage>(u"ZCPBSetPlayerMessage"),
    ZFRecordTypeRow<ZCPBSetPlayerMessageWithString>(u"ZCPBSetPlayerMessageWithString"),
    ZFRecordTypeRow<ZCPBSetShipToSpawn>(u"ZCPBSetShipToSpawn"),
    ZFRecordTypeRow<ZCPBSetSkirmhole>(u"ZCPBSetSkirmhole"),
    ZFRecordTypeRow<ZCPBSetWarpView>(u"ZCPBSetWarpView"),
    ZFRecordTypeRow<ZCPBSetXPAndLoadOut>(u"ZCPBSetXPAndLoadOut"),
    ZFRecordTypeRow<ZCPBStartFiringMissiles>(u"ZCPBStartFiringMissiles"),
    ZFRecordTypeRow<ZCPBTestSpewPowerup>(u"ZCPBTestSpewPowerup"),
    ZFRecordTypeRow<ZCPBToggleShipControls>(u"ZCPBToggleShipControls"),
    ZFRecordTypeRow<ZCPBTryToEnterWormhole>(u"ZCPBTryToEnterWormhole"),
    ZFRecordTypeRow<ZCPBUpdateVexbeamMode>(u"ZCPBUpdateVexbeamMode"),
    ZFRecordTypeRow<ZCPBWasKilledByCaptureVolume>(u"ZCPBWasKilledByCaptureVolume"),
    ZFRecordTypeRow<ZCSkirmishShipAIBrainFactionSpawnInfo>(u"ZCSkirmishShipAIBrainFactionSpawnInfo"),
    ZFRecordTypeRow<ZCSkirmishShipAIBrainShipSpawnInfo>(u"ZCSkirmishShipAIBrainShipSpawnInfo"),
    ZFRecordTypeRow<ZCSkirmishShipSurvivalDiveInfo>(u"ZCSkirmishShipSurvivalDiveInfo"),
    ZFRecordTypeRow<ZCSoundMessageRecord>(u"ZCSoundMessageRecord"),
    ZFRecordTypeRow<ZCTransporterColumn>(u"ZCTransporterColumn"),
    ZFRecordTypeRow<ZCUniverseMapDrawState>(u"ZCUniverseMapDrawState"),
    ZFRecordTypeRow<ZCUniverseMapIconAppearance>(u"ZCUniverseMapIconAppearance"),
    ZFRecordTypeRow<ZCUniverseMapIconEntityCondition>(u"ZCUniverseMapIconEntityCondition"),
    ZFRecordTypeRow<ZCUniverseMapSkirmishShipIconInfo>(u"ZCUniverseMapSkirmishShipIconInfo"),
    ZFClassTypeRow<ZECaptureVolume>(u"ZECaptureVolume", u"Engine.ZERigidMeshEntity", SetGameEntityDefaults),
    ZFClassTypeRow<ZOAICSkirmishShipNavMeshInteractor>(u"ZOAICSkirmishShipNavMeshInteractor",
                                                       u"Engine.ZOAICNavMeshInteractor"),
    ZFClassTypeRow<ZOAICSkirmishShipSpotter>(u"ZOAICSkirmishShipSpotter", u"Engine.ZOAICSpotter"),
    ZFClassTypeRow<ZOAICSkirmishShipSupportSpotter>(u"ZOAICSkirmishShipSupportSpotter", u"ZOAICSkirmishShipSpotter"),
    ZFClassTypeRow<ZOSAIBomberFlee>(u"ZOSAIBomberFlee", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSAISkirmishShipDefendCapturePoint>(u"ZOSAISkirmishShipDefendCapturePoint",
                                                        u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSAISkirmishShipDefendTargetEntity>(u"ZOSAISkirmishShipDefendTargetEntity",
                                                        u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSAISkirmishSupportShipDefendTarget>(u"ZOSAISkirmishSupportShipDefendTarget",
                                                         u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOAddBot>(u"ZOSOAddBot", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOAreShipsClosing>(u"ZOSOAreShipsClosing", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOBomberDoesTargetBlockProjectedTarget>(u"ZOSOBomberDoesTargetBlockProjectedTarget",
                                                             u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOBomberFollowTarget>(u"ZOSOBomberFollowTarget", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOBomberReturnProjectedTarget>(u"ZOSOBomberReturnProjectedTarget",
                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOBoostControl>(u"ZOSOBoostControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOCanRespawn>(u"ZOSOCanRespawn", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOChangeControls>(u"ZOSOChangeControls", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOCloseWormhole>(u"ZOSOCloseWormhole", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSODisableRespawnTrigger>(u"ZOSODisableRespawnTrigger", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSODisableSpawnPoint>(u"ZOSODisableSpawnPoint", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOEjectControl>(u"ZOSOEjectControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOEnableRespawnTrigger>(u"ZOSOEnableRespawnTrigger", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOEnableSpawnPoint>(u"ZOSOEnableSpawnPoint", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOEscapePodFindFaceToFlee>(u"ZOSOEscapePodFindFaceToFlee", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOEscapePodNearestEnemy>(u"ZOSOEscapePodNearestEnemy", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOFiringControl>(u"ZOSOFiringControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOFlashScores>(u"ZOSOFlashScores", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOFlyingControl>(u"ZOSOFlyingControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOFormationControl>(u"ZOSOFormationControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetAttackingFaction>(u"ZOSOGetAttackingFaction", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetAverageNumberOfTeamPickups>(u"ZOSOGetAverageNumberOfTeamPickups", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetDefendingFaction>(u"ZOSOGetDefendingFaction", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetNearestEntityOfClass>(u"ZOSOGetNearestEntityOfClass", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetNearestRespawnObject>(u"ZOSOGetNearestRespawnObject", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetPlayerRankIndex>(u"ZOSOGetPlayerRankIndex", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetPlayerShipIndex>(u"ZOSOGetPlayerShipIndex", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGetUISelectedAvatar>(u"ZOSOGetUISelectedAvatar", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGiveSpecialPowerUp>(u"ZOSOGiveSpecialPowerUp", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGrabAIState>(u"ZOSOGrabAIState", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOGrabGameType>(u"ZOSOGrabGameType", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOIncrementBotDifficultyModifiers>(u"ZOSOIncrementBotDifficultyModifiers", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOIsEscapePodDieing>(u"ZOSOIsEscapePodDieing", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOKillPickups>(u"ZOSOKillPickups", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOMorvath>(u"ZOSOMorvath", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOLevelUp>(u"ZOSOLevelUp", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOLoadSkirmishShip>(u"ZOSOLoadSkirmishShip", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOLoadXP>(u"ZOSOLoadXP", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOLockCaptureVolume>(u"ZOSOLockCaptureVolume", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOMakeShipDiveIn>(u"ZOSOMakeShipDiveIn", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOMakeShipDiveOut>(u"ZOSOMakeShipDiveOut", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOMoveToShipProjectedPostion>(u"ZOSOMoveToShipProjectedPostion", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOOpenSelectedLeaderboardProfile>(u"ZOSOOpenSelectedLeaderboardProfile", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOOpenWormhole>(u"ZOSOOpenWormhole", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSORemoveBot>(u"ZOSORemoveBot", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOResetGameSettings>(u"ZOSOResetGameSettings", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSORespawnSkirmishShip>(u"ZOSORespawnSkirmishShip", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetEntityVisibility>(u"ZOSOSetEntityVisibility", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetFactionMessage>(u"ZOSOSetFactionMessage", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetHackShipSelectScreenOffset>(u"ZOSOSetHackShipSelectScreenOffset", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetHealthRechargeRate>(u"ZOSOSetHealthRechargeRate", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetMaxNumberOfSurvivalAI>(u"ZOSOSetMaxNumberOfSurvivalAI", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetPlayerMessage>(u"ZOSOSetPlayerMessage", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSetShipTemplate>(u"ZOSOSetShipTemplate", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOShipIsAtWormholeEnterance>(u"ZOSOShipIsAtWormholeEnterance", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOShipTryToEnterWormhole>(u"ZOSOShipTryToEnterWormhole", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOShipWormholeRoll>(u"ZOSOShipWormholeRoll", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOShouldBomberFire>(u"ZOSOShouldBomberFire", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSignalUIClosed>(u"ZOSOSignalUIClosed", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishAIAttack>(u"ZOSOSkirmishAIAttack", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishAIDefend>(u"ZOSOSkirmishAIDefend", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishAIPriorities>(u"ZOSOSkirmishAIPriorities", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishFighterUpdateDesiredAimedAtLocation>(
        u"ZOSOSkirmishFighterUpdateDesiredAimedAtLocation", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishFlagShipUpdateAimedAtLocation>(u"ZOSOSkirmishFlagShipUpdateAimedAtLocation",
                                                              u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishFrigateUpdateAimedAtLocation>(u"ZOSOSkirmishFrigateUpdateAimedAtLocation",
                                                             u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishGetAllBots>(u"ZOSOSkirmishGetAllBots", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishGetSpottedEnemy>(u"ZOSOSkirmishGetSpottedEnemy", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishIsEntityAttackable>(u"ZOSOSkirmishIsEntityAttackable", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishIsEntityHealable>(u"ZOSOSkirmishIsEntityHealable", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishKillAllBots>(u"ZOSOSkirmishKillAllBots", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetBestCapturePoint>(u"ZOSOSkirmishShipGetBestCapturePoint", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetBestPickup>(u"ZOSOSkirmishShipGetBestPickup", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetBestPriorityTarget>(u"ZOSOSkirmishShipGetBestPriorityTarget", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetBestStation>(u"ZOSOSkirmishShipGetBestStation", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetBestTurret>(u"ZOSOSkirmishShipGetBestTurret", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetCurrentDefenseTarget>(u"ZOSOSkirmishShipGetCurrentDefenseTarget", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipGetSpottedPowerup>(u"ZOSOSkirmishShipGetSpottedPowerup", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipHasPowerup>(u"ZOSOSkirmishShipHasPowerup", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshClearPath>(u"ZOSOSkirmishShipNavMeshClearPath", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshFollowSetPath>(u"ZOSOSkirmishShipNavMeshFollowSetPath", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshGetBestTargetAnywhere>(u"ZOSOSkirmishShipNavMeshGetBestTargetAnywhere", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshHasPath>(u"ZOSOSkirmishShipNavMeshHasPath", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshSetPathToEntity>(u"ZOSOSkirmishShipNavMeshSetPathToEntity", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipNavMeshSetPathToLocation>(u"ZOSOSkirmishShipNavMeshSetPathToLocation", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipShouldPickupPowerup>(u"ZOSOSkirmishShipShouldPickupPowerup",
                                                        u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishShipUsePowerupIfAble>(u"ZOSOSkirmishShipUsePowerupIfAble", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSpawnBotPlayer>(u"ZOSOSkirmishSpawnBotPlayer", u"Engine.ZOStrudelOperation"),
    ZFRecordTypeRow<ZOSOSkirmishSpawnBotPlayerPowerup>(u"ZOSOSkirmishSpawnBotPlayerPowerup"),
    ZFClassTypeRow<ZOSOSkirmishSupportShipGetBestTarget>(u"ZOSOSkirmishSupportShipGetBestTarget", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSupportShipShouldFire>(u"ZOSOSkirmishSupportShipShouldFire",
                                                      u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalBomberFindAndPursueTarget>(u"ZOSOSkirmishSurvivalBomberFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalFighterFindAndPursueTarget>(u"ZOSOSkirmishSurvivalFighterFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget>(u"ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalFrigateFindAndPursueTarget>(u"ZOSOSkirmishSurvivalFrigateFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalRammerFindAndPursueTarget>(u"ZOSOSkirmishSurvivalRammerFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSkirmishSurvivalSupportFindAndPursueTarget>(u"ZOSOSkirmishSurvivalSupportFindAndPursueTarget",
                                                                    u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSpawnController>(u"ZOSOSpawnController", u"Engine.ZOStrudelSustainedOperation"),
    ZFClassTypeRow<ZOSOSpawnSkirmhole>(u"ZOSOSpawnSkirmhole", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSpecialPickupControl>(u"ZOSOSpecialPickupControl", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOStartScoreTally>(u"ZOSOStartScoreTally", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSwitchScores>(u"ZOSOSwitchScores", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOSwitchTeam>(u"ZOSOSwitchTeam", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOTimedEnemySpawner>(u"ZOSOTimedEnemySpawner", u"Engine.ZOStrudelSustainedOperation"),
    ZFClassTypeRow<ZOSOToggleFlagInventoryObjectDepot>(u"ZOSOToggleFlagInventoryObjectDepot", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOToggleShooting>(u"ZOSOToggleShooting", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOUnLockCaptureVolume>(u"ZOSOUnLockCaptureVolume", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOUpdateAutoSwitchSidesValue>(u"ZOSOUpdateAutoSwitchSidesValue", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSOUseCurrentPowerup>(u"ZOSOUseCurrentPowerup", u"Engine.ZOStrudelOperation"),
    ZFClassTypeRow<ZOSTFlagCaptured>(u"ZOSTFlagCaptured", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerBoosted>(u"ZOSTPlayerBoosted", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerDies>(u"ZOSTPlayerDies", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerEnterExitWormhole>(u"ZOSTPlayerEnterExitWormhole", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerGetsCommonPickup>(u"ZOSTPlayerGetsCommonPickup", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerGotSpecialPickup>(u"ZOSTPlayerGotSpecialPickup", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerInBreakApartMode>(u"ZOSTPlayerInBreakApartMode", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerJoinedFormation>(u"ZOSTPlayerJoinedFormation", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerLeftFormation>(u"ZOSTPlayerLeftFormation", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerOpenedSectorMap>(u"ZOSTPlayerOpenedSectorMap", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerRespawnsFromEscapePod>(u"ZOSTPlayerRespawnsFromEscapePod", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerShotDownShip>(u"ZOSTPlayerShotDownShip", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerSpawn>(u"ZOSTPlayerSpawn", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPlayerUsedSpecialPickup>(u"ZOSTPlayerUsedSpecialPickup", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPointCaptured>(u"ZOSTPointCaptured", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTPointLost>(u"ZOSTPointLost", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTShipEnteredWormhole>(u"ZOSTShipEnteredWormhole", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTShipExitedWormhole>(u"ZOSTShipExitedWormhole", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTShipSpawned>(u"ZOSTShipSpawned", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTWormholeClosed>(u"ZOSTWormholeClosed", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTWormholeOpened>(u"ZOSTWormholeOpened", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSTWormholeWarmingUp>(u"ZOSTWormholeWarmingUp", u"Engine.ZOStrudelTrigger"),
    ZFClassTypeRow<ZOSVGetCurrentPowerupName>(u"ZOSVGetCurrentPowerupName", u"Engine.ZOStrudelOutVariable"),
    ZFClassTypeRow<ZOSpawnGroup>(u"ZOSpawnGroup", nullptr),
    ZFClassTypeRow<ZOSpawnWave>(u"ZOSpawnWave", nullptr),
    ZFClassTypeRow<ZOUIMiniMapUIElement>(u"ZOUIMiniMapUIElement", u"Engine.ZOUIElement", ZFSetUIElementDefaults),
    ZFClassTypeRow<ZOUIScoreBoardHandler>(u"ZOUIScoreBoardHandler", u"Engine.ZOUIEventHandler"),
    ZFClassTypeRow<ZOUISkirmishHUDOverlay>(u"ZOUISkirmishHUDOverlay", u"Engine.ZOUIElement", ZFSetUIElementDefaults),
    ZFClassTypeRow<ZOUIUniverseMapDrawer>(u"ZOUIUniverseMapDrawer", u"Engine.ZOUIElement", ZFSetUIElementDefaults),
    ZFRecordTypeRow<ObjectsUsedForShips>(u"ObjectsUsedForShips"),
    ZFClassTypeRow<PackageAttackAvatarLogic>(u"PackageAttackAvatarLogic", u"Engine.ZOAvatarLogic"),
    ZFClassTypeRow<PackageAttackPlayerBrain>(u"PackageAttackPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFClassTypeRow<PackageAttackPlayerEntity>(u"PackageAttackPlayerEntity", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<PerShipStats>(u"PerShipStats"),
    ZFClassTypeRow<PermaPowerup>(u"PermaPowerup", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<PermaShieldPowerup>(u"PermaShieldPowerup", u"PermaPowerup"),
    ZFClassTypeRow<PermaSpeedPowerup>(u"PermaSpeedPowerup", u"PermaPowerup"),
    ZFRecordTypeRow<VexbeamDamageEvent>(u"VexbeamDamageEvent"),
    ZFRecordTypeRow<VexbeamLevel>(u"VexbeamLevel"),
    ZFClassTypeRow<PlayerPackageMan>(u"PlayerPackageMan", u"Vorp", SetGameEntityDefaults),
    ZFClassTypeRow<RespawnTrigger>(u"RespawnTrigger", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<ShipSpecificScoreboardInfo>(u"ShipSpecificScoreboardInfo"),
    ZFClassTypeRow<Skirmhole>(u"Skirmhole", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmholeChildInfo>(u"SkirmholeChildInfo"),
    ZFClassTypeRow<SkirmholeDonk>(u"SkirmholeDonk", u"Engine.ZOCurveDonk", SetTubeDonkDefaults),
    ZFRecordTypeRow<SkirmholePoint>(u"SkirmholePoint"),
    ZFClassTypeRow<SkirmishAIMasterBrain>(u"SkirmishAIMasterBrain", nullptr),
    ZFClassTypeRow<SkirmishAssaultTargetEntity>(u"SkirmishAssaultTargetEntity", u"Engine.ZEDestructibleRigidMeshEntity",
                                                SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishAvatar>(u"SkirmishAvatar", u"Engine.ZOAvatar"),
    ZFInterfaceTypeRow<SkirmishAvatarLogicInterface>(u"SkirmishAvatarLogicInterface", nullptr),
    ZFWithRecordFlags(
        ZFClassTypeRow<SkirmishAvatarLogicProxy>(u"SkirmishAvatarLogicProxy", u"Engine.ZOAvatarLogicProxy",
                                                 kAvatarLogicProxyFunctions),
        ERF_ProxyClass),
    ZFClassTypeRow<SkirmishBlackhole>(u"SkirmishBlackhole", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishBrainsWaitingToSpawn>(u"SkirmishBrainsWaitingToSpawn"),
    ZFClassTypeRow<SkirmishBullet>(u"SkirmishBullet", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishEnergyRegen>(u"SkirmishEnergyRegen", u"PermaPowerup"),
    ZFClassTypeRow<SkirmishEntity>(u"SkirmishEntity", u"Engine.ZEDestructibleRigidMeshEntity",
                                   SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFighterMissile>(u"SkirmishFighterMissile", u"SkirmishBullet",
                                           SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFighterSmartMissile>(u"SkirmishFighterSmartMissile", u"SkirmishBullet",
                                                SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFirepowerPickup>(u"SkirmishFirepowerPickup", u"PermaPowerup"),
    ZFClassTypeRow<SkirmishFlagDepository>(u"SkirmishFlagDepository", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFlagInventory>(u"SkirmishFlagInventory", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishFlagInventoryObjectDepot>(u"SkirmishFlagInventoryObjectDepot",
                                                     u"Engine.ZEInventoryObjectDepot", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFormation>(u"SkirmishFormation", u"Engine.ZONetworkObject"),
    ZFClassTypeRow<SkirmishFullHealth>(u"SkirmishFullHealth", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishGameLogic>(u"SkirmishGameLogic", u"Engine.ZOGameLogic"),
    ZFClassTypeRow<SkirmishGun>(u"SkirmishGun", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishHealthNub>(u"SkirmishHealthNub", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishHealthNubDepository>(u"SkirmishHealthNubDepository", u"Engine.ZEEntity",
                                                SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishImpactDamage>(u"SkirmishImpactDamage"),
    ZFRecordTypeRow<SkirmishKeymapping>(u"SkirmishKeymapping"),
    ZFRecordTypeRow<SkirmishLastAttackers>(u"SkirmishLastAttackers"),
    ZFRecordTypeRow<SkirmishLastHealer>(u"SkirmishLastHealer"),
    ZFInterfaceTypeRow<SkirmishLocalAIBrainInterface>(u"SkirmishLocalAIBrainInterface", nullptr),
    ZFInterfaceTypeRow<SkirmishLocalHumanBrainInterface>(u"SkirmishLocalHumanBrainInterface", nullptr),
    ZFClassTypeRow<SkirmishLooper>(u"SkirmishLooper", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishGambitPowerup>(u"SkirmishGambitPowerup", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishGambitPowerupEffect>(u"SkirmishGambitPowerupEffect", u"Engine.ZOTimedInventoryObject"),
    ZFClassTypeRow<SkirmishGambitPowerupEffectGiver>(u"SkirmishGambitPowerupEffectGiver", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<SkirmishMine>(u"SkirmishMine", u"SkirmishBullet", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishMineGun>(u"SkirmishMineGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishMinelet>(u"SkirmishMinelet", u"SkirmishMine", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishMissileFrigateBullet>(u"SkirmishMissileFrigateBullet", u"SkirmishBullet",
                                                 SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishMissileFrigateGun>(u"SkirmishMissileFrigateGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishMissleCommandProjectile>(u"SkirmishMissleCommandProjectile", u"SkirmishMine",
                                                    SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishMissleCommandWarning>(u"SkirmishMissleCommandWarning", u"Engine.ZEEntity",
                                                 SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishMuzzle>(u"SkirmishMuzzle"),
    ZFClassTypeRow<SkirmishPlannedInventoryObjectDepot>(u"SkirmishPlannedInventoryObjectDepot",
                                                        u"Engine.ZEBaseInventoryObjectDepot", SetGameEntityDefaults),
    ZFInterfaceTypeRow<SkirmishPlayerBrainInterface>(u"SkirmishPlayerBrainInterface", nullptr),
    ZFWithRecordFlags(
        ZFClassTypeRow<SkirmishPlayerBrainProxy>(u"SkirmishPlayerBrainProxy", u"Engine.ZOLocalBrainProxy"),
        ERF_ProxyClass),
    ZFClassTypeRow<SkirmishRandomInventoryObjectDepot>(u"SkirmishRandomInventoryObjectDepot",
                                                       u"Engine.ZEBaseInventoryObjectDepot", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishUmbrite>(u"SkirmishUmbrite", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishUmbriteDepot>(u"SkirmishUmbriteDepot", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishScoreCandy>(u"SkirmishScoreCandy", u"Engine.ZOInventoryObject"),
    ZFClassTypeRow<SkirmishShieldPowerup>(u"SkirmishShieldPowerup", u"Engine.ZOTimedInventoryObject"),
    ZFRecordTypeRow<SkirmishShipDamagedEffect>(u"SkirmishShipDamagedEffect"),
    ZFRecordTypeRow<SkirmishShipDamagedEffectsManager>(u"SkirmishShipDamagedEffectsManager"),
    ZFRecordTypeRow<SkirmishShipInterpolationState>(u"SkirmishShipInterpolationState"),
    ZFRecordTypeRow<SkirmishShipRollEffect>(u"SkirmishShipRollEffect"),
    ZFRecordTypeRow<SkirmishShipTurret>(u"SkirmishShipTurret"),
    ZFClassTypeRow<SkirmishSinglePlayerHub>(u"SkirmishSinglePlayerHub", u"Engine.ZEDestructibleRigidMeshEntity",
                                            SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishSpeedPowerup>(u"SkirmishSpeedPowerup", u"Engine.ZOTimedInventoryObject"),
    ZFClassTypeRow<SkirmishStationDefenseGameLogic>(u"SkirmishStationDefenseGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishSupportBeamGun>(u"SkirmishSupportBeamGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishSupportConeGun>(u"SkirmishSupportConeGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishSupportGun>(u"SkirmishSupportGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishSupportPermaConeGun>(u"SkirmishSupportPermaConeGun", u"SkirmishGun"),
    ZFRecordTypeRow<SkirmishSurvivalStats>(u"SkirmishSurvivalStats"),
    ZFClassTypeRow<SkirmishTicketedCapturePointGameLogic>(u"SkirmishTicketedCapturePointGameLogic",
                                                          u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishTorpedoGun>(u"SkirmishTorpedoGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishTurret>(u"SkirmishTurret", u"SkirmishEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishTurretMuzzle>(u"SkirmishTurretMuzzle"),
    ZFClassTypeRow<SkirmishUniverseMapBeacon>(u"SkirmishUniverseMapBeacon", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishUniverseMapCamera>(u"SkirmishUniverseMapCamera", u"Engine.ZECamera", SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishUniverseMapFullScreen>(u"SkirmishUniverseMapFullScreen"),
    ZFClassTypeRow<SkirmishUniverseMapMarker>(u"SkirmishUniverseMapMarker", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFRecordTypeRow<SkirmishUniverseMapMini>(u"SkirmishUniverseMapMini"),
    ZFClassTypeRow<SkirmishUniverseMapQuadrant>(u"SkirmishUniverseMapQuadrant", u"Engine.ZEQuadrant",
                                                SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishWormholeRunGameLogic>(u"SkirmishWormholeRunGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SlowMoPowerupEffect>(u"SlowMoPowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFClassTypeRow<SpreadBlastPowerup>(u"SpreadBlastPowerup", u"SkirmishGambitPowerup"),
    ZFRecordTypeRow<SupportLevel>(u"SupportLevel"),
    ZFClassTypeRow<SurvivalModeWeaponOverdrivePowerupEffect>(u"SurvivalModeWeaponOverdrivePowerupEffect",
                                                             u"SkirmishGambitPowerupEffect"),
    ZFRecordTypeRow<TorpedoLevel>(u"TorpedoLevel"),
    ZFInterfaceTypeRow<TransporterAvatarLogicInterface>(u"TransporterAvatarLogicInterface", nullptr),
    ZFWithRecordFlags(ZFClassTypeRow<TransporterAvatarLogicProxy>(u"TransporterAvatarLogicProxy",
                                                                  u"Engine.ZOAvatarLogicProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<TransporterGameLogic>(u"TransporterGameLogic", u"Engine.ZOGameLogic"),
    ZFInterfaceTypeRow<TransporterPlayerBrainInterface>(u"TransporterPlayerBrainInterface", nullptr),
    ZFWithRecordFlags(ZFClassTypeRow<TransporterPlayerBrainProxy>(u"TransporterPlayerBrainProxy",
                                                                  u"Engine.ZOLocalBrainProxy"),
                      ERF_ProxyClass),
    ZFClassTypeRow<TransporterPointer>(u"TransporterPointer", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<TripWireBooey>(u"TripWireBooey", u"Engine.ZEEntity", SetGameEntityDefaults),
    ZFClassTypeRow<TripWirePowerup>(u"TripWirePowerup", u"SkirmishGambitPowerup"),
    ZFRecordTypeRow<TurretLevel>(u"TurretLevel"),
    ZFClassTypeRow<VirusPowerup>(u"VirusPowerup", u"SkirmishGambitPowerup"),
    ZFRecordTypeRow<VirusPowerupMode>(u"VirusPowerupMode"),
    ZFClassTypeRow<VirusPowerupModeDrawer>(u"VirusPowerupModeDrawer", u"Engine.ZOUIExternalDrawerProxy"),
    ZFClassTypeRow<WarpBuffer>(u"WarpBuffer", u"Engine.ZERigidMeshEntity", SetGameEntityDefaults),
    ZFClassTypeRow<WarpBufferPowerup>(u"WarpBufferPowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<WarpBufferSpeedPowerup>(u"WarpBufferSpeedPowerup", u"SkirmishSpeedPowerup"),
    ZFClassTypeRow<WarpSpeedPowerupEffect>(u"WarpSpeedPowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFClassTypeRow<WeaponOverdrivePowerupEffect>(u"WeaponOverdrivePowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFClassTypeRow<WormholeBoostPad>(u"WormholeBoostPad", u"Engine.ZOTimedInventoryObject"),
    ZFClassTypeRow<WormholeTrigger>(u"WormholeTrigger", u"Engine.ZEEntity", SetGameEntityDefaults),
    // Run 2.
    ZFClassTypeRow<AstralStormPowerup>(u"AstralStormPowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<KlonkArm>(u"KlonkArm", u"KlonkPart", SetGameEntityDefaults),
    ZFWithRecordFlags(ZFClassTypeRow<KlonkAvatarLogic>(u"KlonkAvatarLogic", u"Engine.ZOAvatarLogic"),
                      ERF_HasProxyClass),
    ZFClassTypeRow<KlonkBall>(u"KlonkBall", u"KlonkPart", SetGameEntityDefaults),
    ZFClassTypeRow<KlonkCore>(u"KlonkCore", u"KlonkPart", SetGameEntityDefaults),
    ZFClassTypeRow<KlonkHead>(u"KlonkHead", u"KlonkPart", SetGameEntityDefaults),
    ZFClassTypeRow<BlueshellPowerup>(u"BlueshellPowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<CloakPowerupEffect>(u"CloakPowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFClassTypeRow<DecoyPowerup>(u"DecoyPowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<DisguisedProximityMinePowerup>(u"DisguisedProximityMinePowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<EnergyFluxPowerupEffect>(u"EnergyFluxPowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFWithRecordFlags(ZFClassTypeRow<InterpTestAvatarLogic>(u"InterpTestAvatarLogic", u"Engine.ZOAvatarLogic"),
                      ERF_HasProxyClass),
    ZFClassTypeRow<InvulnerabilityPowerupEffect>(u"InvulnerabilityPowerupEffect", u"SkirmishGambitPowerupEffect"),
    ZFWithRecordFlags(ZFClassTypeRow<JeepAvatarLogic>(u"JeepAvatarLogic", u"Engine.ZOAvatarLogic"), ERF_HasProxyClass),
    ZFRecordTypeRow<ZCUniverseMapEntityIconInfo>(u"ZCUniverseMapEntityIconInfo"),
    ZFClassTypeRow<ZOSOSetEnergyRechargeRate>(u"ZOSOSetEnergyRechargeRate", u"ZOSOSetHealthRechargeRate"),
    ZFRecordTypeRow<PerProfileStats>(u"PerProfileStats"),
    ZFClassTypeRow<FlarionTorpedoPowerup>(u"FlarionTorpedoPowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<ProximityMinePowerup>(u"ProximityMinePowerup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<UmbriteBullet>(u"UmbriteBullet", u"SkirmishBullet", SetGameEntityDefaults),
    ZFClassTypeRow<UmbriteSpecialPickup>(u"UmbriteSpecialPickup", u"SkirmishGambitPowerup"),
    ZFClassTypeRow<SeekingBullet>(u"SeekingBullet", u"SkirmishBullet", SetGameEntityDefaults),
    ZFClassTypeRow<Skirmish360Gun>(u"Skirmish360Gun", u"SkirmishGun"),
    ZFWithRecordFlags(ZFClassTypeRow<SkirmishAvatarLogic>(u"SkirmishAvatarLogic", u"Engine.ZOAvatarLogic",
                                                          kAvatarLogicFunctions),
                      ERF_HasProxyClass),
    ZFClassTypeRow<SkirmishCapturePointGameLogic>(u"SkirmishCapturePointGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishCaptureTheFlagGameLogic>(u"SkirmishCaptureTheFlagGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishCoopDefenseGameLogic>(u"SkirmishCoopDefenseGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishDeathMatchGameLogic>(u"SkirmishDeathMatchGameLogic", u"SkirmishGameLogic"),
    ZFClassTypeRow<SkirmishDisguiseMine>(u"SkirmishDisguiseMine", u"SkirmishMine", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishDisguisedProximityMine>(u"SkirmishDisguisedProximityMine", u"SkirmishMine",
                                                   SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishFighterGun>(u"SkirmishFighterGun", u"SkirmishGun"),
    ZFClassTypeRow<SkirmishFlagShipGun>(u"SkirmishFlagShipGun", u"SkirmishGun"),
    ZFWithRecordFlags(ZFClassTypeRow<SkirmishLocalAIBrainProxy>(u"SkirmishLocalAIBrainProxy", u"SkirmishPlayerBrainProxy"),
                      ERF_ProxyClass),
    ZFWithRecordFlags(
        ZFClassTypeRow<SkirmishLocalHumanBrainProxy>(
            u"SkirmishLocalHumanBrainProxy", u"SkirmishPlayerBrainProxy", kLocalHumanBrainProxyFunctions),
        ERF_ProxyClass),
    ZFClassTypeRow<SkirmishPlayerBrain>(u"SkirmishPlayerBrain", u"Engine.ZOLocalBrain"),
    ZFClassTypeRow<SkirmishShip>(u"SkirmishShip", u"SkirmishEntity", kShipFunctions, SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishSupportShip>(u"SkirmishSupportShip", u"SkirmishShip", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishSurvivalGameLogic>(u"SkirmishSurvivalGameLogic", u"SkirmishGameLogic"),
    ZFWithRecordFlags(ZFClassTypeRow<TransporterAvatarLogic>(u"TransporterAvatarLogic", u"Engine.ZOAvatarLogic"),
                      ERF_HasProxyClass),
    ZFWithRecordFlags(ZFClassTypeRow<TransporterPlayerBrain>(u"TransporterPlayerBrain", u"Engine.ZOLocalBrain"),
                      ERF_HasProxyClass),
    ZFClassTypeRow<VirusPowerupBullet>(u"VirusPowerupBullet", u"SeekingBullet", SetGameEntityDefaults),
    // Run 3.
    ZFClassTypeRow<EscapePod>(u"EscapePod", u"SkirmishShip", SetGameEntityDefaults),
    ZFClassTypeRow<FlarionTorpedoBullet>(u"FlarionTorpedoBullet", u"SeekingBullet", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishAssaultGameLogic>(u"SkirmishAssaultGameLogic", u"SkirmishCapturePointGameLogic"),
    ZFClassTypeRow<SkirmishFlagShip>(u"SkirmishFlagShip", u"SkirmishShip", SetGameEntityDefaults),
    ZFWithRecordFlags(ZFClassTypeRow<SkirmishLocalAIBrain>(u"SkirmishLocalAIBrain", u"SkirmishPlayerBrain"),
                      ERF_HasProxyClass),
    ZFWithRecordFlags(ZFClassTypeRow<SkirmishLocalHumanBrain>(u"SkirmishLocalHumanBrain", u"SkirmishPlayerBrain",
                                                              kLocalHumanBrainFunctions),
                      ERF_HasProxyClass),
    ZFClassTypeRow<SkirmishMissileFrigate>(u"SkirmishMissileFrigate", u"SkirmishShip", SetGameEntityDefaults),
    ZFClassTypeRow<SkirmishRammer>(u"SkirmishRammer", u"SkirmishShip", SetGameEntityDefaults),
};
}  // namespace

// Hands the whole table to the binder: VelmoraDataTypeLoader passes the result to ZFBindModule,
// which is how the rows above reach the type system. Calling this binds nothing by itself; it only
// describes the module, so it can be called more than once. The binding is what has to wait for
// the engine's types, because many rows name an "Engine." base. If the row builders run at
// start-up and not at compile time, the table is filled during static initialisation, so another
// file's static initialiser should not read the rows through this function.
const ZCModuleTypes& ZFGetVelmoraModuleTypes()
{
  // Built on the first call and kept from then on; the language makes that first initialisation
  // happen once even if two threads arrive together. The row count is worked out from the array,
  // so adding or removing a row needs no change here: with rows of 64 bytes, a table of 19200
  // bytes would give 19200 / 64 = 300. This works only while sRows is a true array visible in this
  // file. Were it turned into a pointer, sizeof would measure the pointer and the count would be
  // wrong without an error. The division yields a size_t, hence the cast to int32.
  static const ZCModuleTypes sModule = {u"Velmora", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0])), true};
  // Returning a reference is sound because sModule is static and lives until the program ends, as
  // does the sRows array it describes. Each call gives the same object, so a caller may keep the
  // reference and must not free it, and the const keeps the description from being changed through
  // it.
  return sModule;
}
