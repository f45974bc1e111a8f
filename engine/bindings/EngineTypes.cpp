/*
 * Builds the two static tables that describe the engine's and the editor's types to the binder:
 * each row joins a data type name to its compiled type and, where needed, a parent name, a
 * function table, record flags and a function that fills in default values. ZFLoadEngineDataTypes
 * fetches the engine table first and the editor table second and passes each to ZFBindModule. The
 * function tables and setters above the rows have internal linkage and are reached through the
 * rows alone. Row order matters, because records stand before the types that use them and parents
 * before their children.
 */
#include "engine/bindings/EngineTypes.h"

#include "engine/ai/AIComponents.h"
#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/AIStrudelOperations.h"
#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "engine/audio/AmbientSound.h"
#include "engine/audio/RawSoundData.h"
#include "engine/audio/Sounds.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameFlow.h"
#include "engine/session/LanDiscovery.h"
#include "engine/core/GameInputHandler.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/AnimatedSprite.h"
#include "engine/mesh/CSGMesh.h"
#include "engine/mesh/Decals.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Lights.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/mesh/TerrainMesh.h"
#include "engine/mesh/Substance.h"
#include "engine/particles/Particles.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshSearch.h"
#include "engine/world/CSGEntity.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/MapIcon.h"
#include "engine/world/VehicleEntity.h"
#include "engine/world/NavMeshTracker.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/ParamBlocks.h"
#include "engine/particles/NoiseSpec.h"
#include "engine/particles/ParticleFlowControl.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/Octree.h"
#include "engine/physics/ShatterableDonk.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/render/DebugText.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "engine/render/Textures.h"
#include "engine/render/VertexDeclaration.h"
#include "engine/script/EditNetworkNode.h"
#include "engine/script/GlyphRecognizer.h"
#include "engine/script/Montagio.h"
#include "engine/script/ProfileManagerStrudel.h"
#include "engine/script/MontagioSubTracks.h"
#include "engine/script/UIMontagio.h"
#include "engine/script/SectorLoadingStrudel.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelEntityOperations.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/script/StrudelMathOperations.h"
#include "engine/script/StrudelOperations.h"
#include "engine/script/StrudelStateMachine.h"
#include "engine/script/StrudelSustained.h"
#include "engine/script/StrudelVariables.h"
#include "engine/script/SweepTestStrudel.h"
#include "engine/session/EngineNetworking.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/MessageBoxHelper.h"
#include "engine/ui/NotOnlineMenuHandler.h"
#include "engine/ui/UIElementFamily.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UIPopupMenus.h"
#include "engine/ui/UIThumbnail.h"
#include "engine/ui/UILayoutManagers.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsHost.h"

#include "engine/ui/UIListContainer.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UISeparator.h"
#include "engine/ui/UIStrudel.h"
#include "engine/ui/UISlider.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Damage.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Entities.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Inventory.h"
#include "engine/world/GameLogic.h"
#include "engine/world/JointEntities.h"
#include "engine/world/LightEntities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/SoundEntity.h"
#include "engine/world/CubeMapRenderer.h"
#include "engine/world/StockEntities.h"
#include "engine/bindings/DataRecords.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
// A class and its proxy bind the same list of functions; the proxy's entries have no thunk.
#define ZREFL_FUNCTION_ROW(name)       {u"" #name, &Invoke##name},
// Keeps the name and drops the thunk: a list entry Foo becomes {u"Foo", nullptr}, where the row
// macro above gives {u"Foo", &InvokeFoo}. The empty u"" in front makes the stringized name a
// UTF-16 literal, since adjacent literals join and take the prefix. Both macros end in a comma, so
// a list macro can expand straight into an array initializer, where a trailing comma is allowed.
// Code that reads these rows has to expect a null thunk in a proxy's table.
#define ZREFL_PROXY_FUNCTION_ROW(name) {u"" #name, nullptr},

// Expands the function list declared with the entity class into one row for each name, so a
// function added to that list appears here with no edit to this table. Each name needs a matching
// Invoke function visible at this point, or the expansion does not compile. The table goes to the
// ZEEntity row alone, next to SetEntityDefaults; the rows of derived entities pass the setter but
// no table, so a function added here is bound at the base class.
const ZCFunctionRow kEntityFunctions[] = {ZEENTITY_FUNCTIONS(ZREFL_FUNCTION_ROW)};
// The game logic has no proxy table beside it: its row derives straight from ZONetworkObject and
// carries no record flag, while the three classes with proxies derive from
// ZOProxyableNetworkObject and are flagged. Giving this class a proxy would therefore take a
// second table built with the proxy macro, a row for the proxy class, and the flag on both rows.
const ZCFunctionRow kGameLogicFunctions[] = {ZOGAMELOGIC_FUNCTIONS(ZREFL_FUNCTION_ROW)};
// The list macro is named after the interface, but the table is bound to the row of ZOAvatarLogic,
// the class that implements it. The interface's own row is made with ZFInterfaceTypeRow and gets
// no functions. The thunks named here are what a call by name can reach, so the name text and the
// Invoke name must stay paired; the macro guarantees that by deriving both from one token.
const ZCFunctionRow kAvatarLogicFunctions[] = {ZOAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_FUNCTION_ROW)};
// Comes from the same list as the table above, so both hold the same names in the same order and
// with the same count; entry 2 of one names the same function as entry 2 of the other. Writing the
// proxy's rows by hand would lose that match as soon as the list changed. The table belongs to the
// ZOAvatarLogicProxy row, which is marked ERF_ProxyClass, while the row of the real class is
// marked ERF_HasProxyClass.
const ZCFunctionRow kAvatarLogicProxyFunctions[] = {ZOAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_PROXY_FUNCTION_ROW)};
// Bound to the ZOLocalBrain row, which stands late in the engine table, after the avatar, the game
// logic and the sector. The position of this array among the other function tables has no effect
// on binding order; the order of the type rows decides that. Moving the class row is therefore a
// change of behaviour, while moving this definition is not, as long as it stays above the function
// that uses it.
const ZCFunctionRow kLocalBrainFunctions[] = {ZOLOCALBRAININTERFACE_FUNCTIONS(ZREFL_FUNCTION_ROW)};
// The rows hold null thunks, so this table can tell which functions exist and what they are called
// but cannot run one of them. That suits a class which stands in for the real brain: a function is
// known by name on both sides, and the code that would execute it is present in the other table
// alone. Code that walks the rows must test the thunk before calling through it.
const ZCFunctionRow kLocalBrainProxyFunctions[] = {ZOLOCALBRAININTERFACE_FUNCTIONS(ZREFL_PROXY_FUNCTION_ROW)};
// Used by the row of ZOTestClass, which sits near the end of the network classes, whereas its
// proxy is listed much earlier, ahead of ZOSustainedOperationTargetObject. The two rows are
// deliberately not neighbours, since the table keeps the order in which functions are bound. Both
// derive from ZOProxyableNetworkObject, which precedes them, so either position satisfies the rule
// that a parent comes first.
const ZCFunctionRow kTestClassFunctions[] = {ZOTESTCLASSINTERFACE_FUNCTIONS(ZREFL_FUNCTION_ROW)};
// The first function table to be used in the engine rows, because ZOTestClassProxy leads the
// classes with user functions. As with the other lists, an array built from an empty macro would
// have no elements and would not compile, so a list that loses its last function needs its table
// and the table argument in the row removed together, here and in the table for the real class.
const ZCFunctionRow kTestClassProxyFunctions[] = {ZOTESTCLASSINTERFACE_FUNCTIONS(ZREFL_PROXY_FUNCTION_ROW)};

// Set when the editor's class is bound; it has no compiled class to hold it.
ZOClass* sZarnithEditorClass = nullptr;

// The engine object's values that its constructor leaves alone. Our own choices: seconds
// between collection cycles, and the length of a background-music cross-fade. The cameras
// draw again once a threaded load ends (the loader switched them off); a visual script can
// still keep them off.
// The next game's slots: those of its default type (12 public, none private), so that a game
// hosted from the command line takes joiners without a lobby having set them.
void SetGameConfigurationDefaults(ZOObject* ioTemplate)
{
  // The cast is unchecked, so this setter may be named only by a row whose compiled type is
  // ZOGameConfiguration or derives from it; on another type it would run ClampSlots over unrelated
  // memory. Unlike the other setters it writes no field itself and leaves the slot counts to the
  // class's own method, so the limits stay in one place. A change to those limits belongs in
  // ClampSlots, and the template picks it up from there.
  static_cast<ZOGameConfiguration*>(ioTemplate)->ClampSlots();
}

// Serves two rows: ZOZarnith in the engine table and ZOZarnithEditor in the editor table. Both
// class templates therefore start from the same values, and a field added here reaches the
// editor's engine object as well as the game's. Anything meant for one of them alone needs a
// setter of its own. The function receives the class template, so what it writes is a starting
// point for objects made from that template, not a change to an object that already exists.
void SetZarnithDefaults(ZOObject* ioTemplate)
{
  // The downcast holds for the editor's class too, because its data-only row is declared with
  // ZOZarnith as its compiled type and has no C++ class of its own. static_cast makes no check at
  // run time, so naming this setter in a row of an unrelated type would compile and then write
  // outside the fields meant here.
  ZOZarnith* zarnith = static_cast<ZOZarnith*>(ioTemplate);
  // Five seconds is a compromise between cost and memory: a shorter interval spends more time on
  // collection, a longer one lets unreachable objects pile up. Zero would be a poor starting value
  // for an interval, since an elapsed-time test against zero passes at once. At 60 frames a
  // second, 5.0 covers about 300 frames between cycles.
  zarnith->mTimeBetweenGC = 5.0f;
  // The fade needs a length above zero, because a progress value found by dividing elapsed time by
  // the length has no meaning at zero. With 2.0 the midpoint of the fade falls at 1.0. The value
  // is a starting point for the template and is independent of the collection interval set just
  // before it, so either can be tuned without the other.
  zarnith->mBackgroundMusicTransitionTime = 2.0f;
  // The flag is an integer used as a boolean, so 1 means on. It has to start on: the loader leaves
  // the cameras off during a threaded load, and with a 0 here nothing in this setter would ask for
  // them to come back, which would leave the view undrawn after the first such load. A script that
  // wants a dark screen after loading has to clear it explicitly.
  zarnith->mEnableCameraRenderingWhenFinishedLoading = 1;
  // The widest icon column of a pop-up menu.
  zarnith->mMenuNubbinSize = 16.0f;
}

// Values no loaded template fixes. A zero scale would make every spawned transform singular;
// the pool index -1 means "not pooled".
void SetEntityDefaults(ZOObject* ioTemplate)
{
  // The compiled type of each row that names this setter is ZEEntity or a class below it, which is
  // what makes the unchecked cast valid. The engine table repeats the setter on every entity row
  // rather than on the base row alone, so the row for a new entity class should name it as well.
  // The cast goes to the base type, so fields that a derived entity declares are out of reach
  // here.
  ZEEntity* entity = static_cast<ZEEntity*>(ioTemplate);
  // One on each axis is the neutral scale: a point at (2, 3, 4) stays at (2, 3, 4). With zeros the
  // same point lands on the origin, and the matrix has determinant 0 and so no inverse, which
  // breaks any step that maps world positions back into the entity's space. Setting a single axis
  // to zero is enough to cause this, so all three are given.
  entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // Zero cannot serve as the "not pooled" mark, because it is a valid index and would make a
  // freshly made entity look like the first member of a pool. A test for pooling should therefore
  // compare with -1 or check for a value of at least 0, not test for non-zero: -1 is non-zero and
  // would count as pooled, while the real index 0 would be missed.
  entity->mIndexInPool = -1;
}

// The common base step for drawable components. Most donk rows name it directly;
// SetMarkerDonkDefaults and SetLightDonkDefaults call it first and then write their own values, so
// a default added here reaches the markers and the lights too. Each row from ZOVisibleDonk
// downwards names one of these three setters, and a new donk row should do the same. ZODonk itself
// names none, as it lacks the fields written here.
void SetVisibleDonkDefaults(ZOObject* ioTemplate)
{
  // Defaults no data fixes: the middle draw layer, a mass not yet computed, lit and casting.
  auto* donk = static_cast<ZOVisibleDonk*>(ioTemplate);
  // The neutral scale for the component's own transform, set separately from the entity's because
  // a donk has its own field. A mesh 10 by 20 by 30 units keeps that size. If a transform combines
  // the two scales by multiplying them, both have to start at 1, since a zero on either side makes
  // the product zero however the other is set.
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // Planes are numbered from 0, so 1 is a real choice and not a mere "on" flag: 0 would put the
  // donk in a different layer and change what it is drawn over. The marker and light setters leave
  // this value alone, so those donks share the middle layer until their data or code moves them.
  // Keep it in step with the numbering if layers are ever added or reordered.
  donk->mDrawPlane = 1;
  // A negative number cannot be a real mass, so it marks the value as still to be worked out. Zero
  // would not do, because a computed mass may come out as 0 and would then look as if it had never
  // been computed. Code that reads the field should test for a value below zero before using it in
  // arithmetic; otherwise a division such as force 10 by mass -1 gives -10, an acceleration in the
  // wrong direction.
  donk->mAmbulationMass = -1.0f;
  // Lighting is on for all donks that pass through this setter, including the markers and the
  // lights, since neither of their setters clears the flag afterwards. A donk that should show its
  // plain material colour regardless of the lights has to turn it off in its own data or code. The
  // flag is separate from shadow casting, so one can be changed without touching the other.
  donk->mShouldBeLit = 1;
  // This is the one value written here that a later step reverses: SetMarkerDonkDefaults sets it
  // back to 0. Lights keep the 1. Because of that override, this line has to run before the
  // marker's own writes, and moving the shared call to the end of the marker setter would give
  // spheres, boxes and arrows a shadow.
  donk->mIsShadowCaster = 1;
}
// The simple donks and the animated sprite are gathered into the opaque list (used flags 1) and
// cast no shadow.
void SetMarkerDonkDefaults(ZOObject* ioTemplate)
{
  // Has to come first. The shared step sets mIsShadowCaster to 1 and the last line of this
  // function sets it to 0, so the order decides the result: shared step first ends with 0, shared
  // step last ends with 1. Calling it also keeps the markers in line with the other donks for
  // scale, draw plane, mass and lighting without repeating those values here.
  SetVisibleDonkDefaults(ioTemplate);
  // The pointer is cast again because the shared setter takes the plain object and returns
  // nothing. Casting to ZOVisibleDonk rather than to a marker class is enough, since both fields
  // written below belong to that base; it is also what lets one function serve the animated sprite
  // and the sphere, box, camera, arrow and curve donks, which have no nearer common parent in the
  // table.
  auto* donk = static_cast<ZOVisibleDonk*>(ioTemplate);
  // An assignment, not an OR, so the value replaces the whole set of flags and leaves the opaque
  // bit alone set. These donks need it spelled out because the list they are gathered into is
  // chosen from the flags, and with 0 they would match no list and not be drawn. The shared setter
  // does not write this field, so other donks must get their flags elsewhere, for instance from
  // their materials.
  donk->mUsedMaterialFlags = 1;
  // Overrides the 1 that the shared step has just written. A marker then starts with scale (1, 1,
  // 1), draw plane 1, mass -1, lighting on, the opaque flag set and no shadow. Markers are aids
  // for seeing positions and directions, and a shadow from an arrow or a camera shape would darken
  // the scene around it.
  donk->mIsShadowCaster = 0;
}
// A light shines white at full brightness and takes part until switched off.
void SetLightDonkDefaults(ZOObject* ioTemplate)
{
  // The light gets the ordinary drawable defaults first and its own afterwards, the same pattern
  // as for the markers. None of the fields written below is touched by the shared step, so here
  // the order does not alter the result today, but keeping it lets a light override a shared value
  // later. Lights keep mIsShadowCaster at 1 from this call, which the markers do not.
  SetVisibleDonkDefaults(ioTemplate);
  // ZOLightDonk is the common parent of the point, spot and directional lights, and all four rows
  // name this setter, so the cast stops at the parent. Values that exist on one kind of light
  // alone cannot be set here; they would need a setter for that kind which calls this one first.
  // Passing a donk that is not a light would be undefined behaviour, as nothing is checked at run
  // time.
  auto* light = static_cast<ZOLightDonk*>(ioTemplate);
  // Each of the four channels takes the largest value a byte can hold, so the order of the
  // channels in the record makes no difference here. It would matter for a tint: a value such as
  // {255, 0, 0, 255} is red or blue depending on that order. White leaves a surface's own colour
  // unchanged, since 255 / 255 gives a factor of 1 on each channel.
  light->mColor = ZCByteColor{255, 255, 255, 255};
  // Brightness is on the same 0 to 255 scale as a colour byte, although the field is a float. Full
  // brightness is thus 255.0 and not 1.0; writing 1.0 by habit would give 1 / 255, about 0.4
  // percent, and the light would look switched off. Half brightness is 127.5, which the float can
  // hold exactly.
  light->mBrightness = 255.0f;
  // Starts on so that a light placed without further settings has an effect. The flag is separate
  // from colour and brightness, which lets code switch a light off and on again without having to
  // remember either of them: clearing it and setting it once more brings back white at 255.
  // Setting the brightness to 0 instead would lose the old value.
  light->mIsActive = 1;
}
// Sound data made from the class template (a voice frame, a sound made at run time) is 16-bit
// mono at 11025 samples a second until its maker says otherwise; a template without a format
// would be refused as unplayable when the class container loads.
void SetRawSoundDataDefaults(ZOObject* ioTemplate)
{
  // The class stands directly below the root in the engine table, with no parent name, and this
  // setter is named by its row alone. The fields below describe one format in two places, the
  // object's own channel count and frequency and the nested format record, and they must agree.
  // Whoever changes one of them for a real sound has to bring the dependent values along, as the
  // notes on the following lines work out.
  auto* data = static_cast<ZORawSoundData*>(ioTemplate);
  // One channel means that a sample frame is a single sample, and the block size below relies on
  // that. For stereo the count becomes 2 and the block size 2 * 16 / 8 = 4 bytes, with the byte
  // rate doubled as well. Changing the count alone would leave the object saying stereo while its
  // format record still describes mono.
  data->mChannelCount = 1;
  // Counted in samples a second for each channel, a quarter of the CD rate of 44100. A sound of
  // 5512 samples lasts about half a second. By the sampling theorem this rate carries frequencies
  // up to about 5500 Hz, enough for intelligible speech and low for music. The number appears
  // again in the byte rate at the end of this function and has to be changed in both places.
  data->mFrequency = 11025;
  // Taken by reference so that the writes below land in the template. A copy would compile just
  // the same and be thrown away at the end of the function, leaving the template without a format.
  // The record sits inside the object by value, so there is nothing to allocate and no null to
  // check for.
  ZCXAudio2FormatExtras& format = data->mBufferXAudio2FormatExtras;
  // In the wave format header that XAudio2 takes, tag 1 stands for uncompressed PCM. That choice
  // is what allows the size and rate below to be found by plain multiplication; a compressed
  // format has its own block size and an average rate that does not follow from the sample width.
  // A maker that stores compressed data must therefore replace the tag and these derived values
  // together.
  format.mFormatTag = 1;
  // Sixteen bits make two bytes per sample, with values from -32768 to 32767 and silence at 0. The
  // width is given in bits while the next two fields are in bytes, so a division by 8 lies between
  // them. Code that fills the data should write signed 16-bit samples; treating 8-bit data as this
  // format would play at double speed as noise, because two samples would be read as one.
  format.mBitsPerSample = 16;
  // The bytes in one sample frame: channels times bits per sample divided by 8, here 1 * 16 / 8 =
  // 2. PCM players require this value to match the other fields and the data length to be a whole
  // number of frames, so 4410 bytes are 2205 frames and about 0.2 seconds, while 4411 bytes would
  // leave half a sample at the end.
  format.mBlockAlign = 2;
  // Bytes for one second of sound: block size times sample rate, 2 * 11025 = 22050. It is written
  // as a product to show where the two factors come from, but they are literals, not reads of the
  // fields above, so a change to the rate or the block size is not carried over. At 22050 samples
  // a second the right value would be 44100, and for stereo at that rate 88200.
  format.mAvgBytesPerSec = 2 * 11025;
}
}  // namespace

// Both the rows and the module record are local statics, so they are built on the first call and
// kept until the program ends; later calls return the same object. Parents are given by name, with
// nullptr for none, and in this table each named parent already stands in an earlier row. To add a
// type, put it after its parent and after the records its members hold, add the setter or function
// table it needs, and wrap the row in ZFWithRecordFlags if a proxy is involved.
const ZCModuleTypes& ZFGetEngineModuleTypes()
{
  // Records before the types whose members use them.
  static const ZCTypeRow sRows[] = {
      ZFRecordTypeRow<ZCSectorAndContext>(u"ZCSectorAndContext"),
      ZFRecordTypeRow<ZCSectorsForMode>(u"ZCSectorsForMode"),
      ZFRecordTypeRow<ZCDebugTextRecord>(u"ZCDebugTextRecord"),
      ZFRecordTypeRow<ZCLevelContainerRequirement>(u"ZCLevelContainerRequirement"),
      ZFRecordTypeRow<ZCEditorEntityGroup>(u"ZCEditorEntityGroup"),
      ZFRecordTypeRow<ZCEntityNetChannelPair>(u"ZCEntityNetChannelPair"),
      ZFRecordTypeRow<ZCRenderTarget>(u"ZCRenderTarget"),
      ZFRecordTypeRow<ZCMaterialUsagePair>(u"ZCMaterialUsagePair"),
      ZFRecordTypeRow<ZCMaterialUsageTable>(u"ZCMaterialUsageTable"),
      ZFRecordTypeRow<ZCEngineTextures>(u"ZCEngineTextures"),
      ZFRecordTypeRow<ZCMipData>(u"ZCMipData"),
      ZFRecordTypeRow<ZCSpriteSheetEntry>(u"ZCSpriteSheetEntry"),
      ZFRecordTypeRow<ZCMessageBoxHelper>(u"ZCMessageBoxHelper"),
      ZFRecordTypeRow<ZCSideLayout>(u"ZCSideLayout"),
      // The node graphs and the visual scripts: records, then the classes from the bases down.
      ZFRecordTypeRow<ZCEditNetworkNodeIOConnection>(u"ZCEditNetworkNodeIOConnection"),
      ZFRecordTypeRow<ZCEditNetworkNodeIO>(u"ZCEditNetworkNodeIO"),
      ZFRecordTypeRow<ZCEditNetworkVariableIO>(u"ZCEditNetworkVariableIO", u"ZCEditNetworkNodeIO"),
      ZFRecordTypeRow<ZCEditNetworkEnvironment>(u"ZCEditNetworkEnvironment"),
      ZFRecordTypeRow<ZCStrudelStringMapping>(u"ZCStrudelStringMapping"),
      ZFRecordTypeRow<ZCStrudelIntMapping>(u"ZCStrudelIntMapping"),
      ZFRecordTypeRow<ZCStrudelFloatMapping>(u"ZCStrudelFloatMapping"),
      ZFRecordTypeRow<ZCStrudelVector3Mapping>(u"ZCStrudelVector3Mapping"),
      ZFRecordTypeRow<ZCStrudelObjectMapping>(u"ZCStrudelObjectMapping"),
      ZFRecordTypeRow<ZCStrudelObjectArrayMapping>(u"ZCStrudelObjectArrayMapping"),
      ZFRecordTypeRow<ZCStrudelSustainedOperationInstance>(u"ZCStrudelSustainedOperationInstance"),
      ZFRecordTypeRow<ZCStrudelEnvironment>(u"ZCStrudelEnvironment", u"ZCEditNetworkEnvironment"),
      ZFClassTypeRow<ZOEditNetworkNode>(u"ZOEditNetworkNode", nullptr),
      ZFClassTypeRow<ZOEditNetworkComment>(u"ZOEditNetworkComment", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZOStrudelPiece>(u"ZOStrudelPiece", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZOStrudelOperation>(u"ZOStrudelOperation", u"ZOStrudelPiece"),
      ZFClassTypeRow<ZOStrudelSustainedOperation>(u"ZOStrudelSustainedOperation", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOStrudelTrigger>(u"ZOStrudelTrigger", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOStrudelOutVariable>(u"ZOStrudelOutVariable", u"ZOStrudelPiece"),
      ZFClassTypeRow<ZOStrudelOutVariableProxy>(u"ZOStrudelOutVariableProxy", u"ZOStrudelOutVariable"),
      ZFClassTypeRow<ZOStrudelInOutVariable>(u"ZOStrudelInOutVariable", u"ZOStrudelOutVariable"),
      ZFClassTypeRow<ZOSVInt>(u"ZOSVInt", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVFloat>(u"ZOSVFloat", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVVector3>(u"ZOSVVector3", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVString>(u"ZOSVString", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVObject>(u"ZOSVObject", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVObjectArray>(u"ZOSVObjectArray", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVUIText>(u"ZOSVUIText", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVGetObjectVariable>(u"ZOSVGetObjectVariable", u"ZOStrudelOutVariableProxy"),
      ZFClassTypeRow<ZOSVSelectedObject>(u"ZOSVSelectedObject", u"ZOStrudelOutVariable"),
      ZFClassTypeRow<ZOSTStartup>(u"ZOSTStartup", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTGameStarted>(u"ZOSTGameStarted", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTGameEnded>(u"ZOSTGameEnded", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTCollision>(u"ZOSTCollision", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTDestroyed>(u"ZOSTDestroyed", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTLocalBrainSpawned>(u"ZOSTLocalBrainSpawned", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTImpulse>(u"ZOSTImpulse", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTNamedTrigger>(u"ZOSTNamedTrigger", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTCommander>(u"ZOSTCommander", u"ZOStrudelTrigger"),
      ZFRecordTypeRow<ZCHandleableInput>(u"ZCHandleableInput"),
      ZFClassTypeRow<ZOSTHandleInput>(u"ZOSTHandleInput", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTClicked>(u"ZOSTClicked", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTFocusChanged>(u"ZOSTFocusChanged", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTUIPushedOnStack>(u"ZOSTUIPushedOnStack", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTLeaderboardReadCompleted>(u"ZOSTLeaderboardReadCompleted", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTUIPoppedOffStack>(u"ZOSTUIPoppedOffStack", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSOSetVisible>(u"ZOSOSetVisible", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOToggleEntity>(u"ZOSOToggleEntity", u"ZOStrudelOperation"),
      // State machines' script side.
      ZFClassTypeRow<ZOStrudelStateMachineState>(u"ZOStrudelStateMachineState", u"ZOStrudelPiece"),
      ZFClassTypeRow<ZOSTStateEnter>(u"ZOSTStateEnter", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTStateExit>(u"ZOSTStateExit", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTStateTick>(u"ZOSTStateTick", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSOStateChangeState>(u"ZOSOStateChangeState", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSVStateCurrentStateName>(u"ZOSVStateCurrentStateName", u"ZOStrudelInOutVariable"),
      ZFClassTypeRow<ZOSVStateCurrentStateType>(u"ZOSVStateCurrentStateType", u"ZOStrudelInOutVariable"),
      // The flow, comparison and debugging operations.
      ZFClassTypeRow<ZOSOBinaryGate>(u"ZOSOBinaryGate", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSwitch>(u"ZOSOSwitch", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSwitchByPlatform>(u"ZOSOSwitchByPlatform", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSwitchByNetworking>(u"ZOSOSwitchByNetworking", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCompareInt>(u"ZOSOCompareInt", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCompareFloat>(u"ZOSOCompareFloat", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCompareString>(u"ZOSOCompareString", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIsObjectNull>(u"ZOSOIsObjectNull", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOAreObjectsEqual>(u"ZOSOAreObjectsEqual", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIsEntityAlive>(u"ZOSOIsEntityAlive", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIntCounter>(u"ZOSOIntCounter", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOFloatCounter>(u"ZOSOFloatCounter", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOTimer>(u"ZOSOTimer", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOSONamedTriggerFirer>(u"ZOSONamedTriggerFirer", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOLog>(u"ZOSOLog", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOExecute>(u"ZOSOExecute", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOTextExpander>(u"ZOSOTextExpander", u"ZOStrudelOperation"),
      // The triggers the game fires or scripts place, and the operation without behaviour.
      ZFClassTypeRow<ZOSTLevelTimeReachesValue>(u"ZOSTLevelTimeReachesValue", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTRemotePlayerJoined>(u"ZOSTRemotePlayerJoined", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTSignInOccurred>(u"ZOSTSignInOccurred", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTContentCacheCompleted>(u"ZOSTContentCacheCompleted", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSOChangeID>(u"ZOSOChangeID", u"ZOStrudelOperation"),
      // Glyph recognition.
      ZFClassTypeRow<ZOSOSetLostGlyphTimeOut>(u"ZOSOSetLostGlyphTimeOut", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOAddGlyphsToSearchList>(u"ZOSOAddGlyphsToSearchList", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSORemoveGlyphsFromSearchList>(u"ZOSORemoveGlyphsFromSearchList", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetGlyphSearchList>(u"ZOSOSetGlyphSearchList", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSTNewGlyphActiveGlyph>(u"ZOSTNewGlyphActiveGlyph", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTLostActiveGlyph>(u"ZOSTLostActiveGlyph", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSOTestAndProfileSweeps>(u"ZOSOTestAndProfileSweeps", u"ZOStrudelOperation"),
      // Profile, online and leaderboard operations.
      ZFClassTypeRow<ZOSOChangeLeaderboardFilter>(u"ZOSOChangeLeaderboardFilter", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetFirstLeaderboard>(u"ZOSOGetFirstLeaderboard", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetNextLeaderboardView>(u"ZOSOGetNextLeaderboardView", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetPreviousLeaderboardMode>(u"ZOSOGetPreviousLeaderboardMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetNextLeaderboardMode>(u"ZOSOGetNextLeaderboardMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetPreviousLeaderboardPage>(u"ZOSOGetPreviousLeaderboardPage", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetNextLeaderboardPage>(u"ZOSOGetNextLeaderboardPage", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOLoadLeaderboardPosition>(u"ZOSOLoadLeaderboardPosition", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSaveLeaderboardPosition>(u"ZOSOSaveLeaderboardPosition", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSendUserToAchievements>(u"ZOSOSendUserToAchievements", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOShowPartySessions>(u"ZOSOShowPartySessions", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOShowInvitesUI>(u"ZOSOShowInvitesUI", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOInviteParty>(u"ZOSOInviteParty", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCanInvite>(u"ZOSOCanInvite", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIsInParty>(u"ZOSOIsInParty", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOClearPendingInvite>(u"ZOSOClearPendingInvite", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOHasPendingInvite>(u"ZOSOHasPendingInvite", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIsSignedIn>(u"ZOSOIsSignedIn", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUnlockAchievement>(u"ZOSOUnlockAchievement", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIsAchievementUnlocked>(u"ZOSOIsAchievementUnlocked", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOOpenAvatarProfile>(u"ZOSOOpenAvatarProfile", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSaveProfileSettings>(u"ZOSOSaveProfileSettings", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOLoadProfileSettings>(u"ZOSOLoadProfileSettings", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCheckForSaveSpaceInProfile>(u"ZOSOCheckForSaveSpaceInProfile", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSignInPlayer>(u"ZOSOSignInPlayer", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOSOFindQuickMatch>(u"ZOSOFindQuickMatch", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOSOFindMatches>(u"ZOSOFindMatches", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOSORetrieveStats>(u"ZOSORetrieveStats", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetPresence>(u"ZOSOSetPresence", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOHasProceededToMainMenu>(u"ZOSOHasProceededToMainMenu", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOReturnToStartSectorIfRemoteSigninNeeded>(u"ZOSOReturnToStartSectorIfRemoteSigninNeeded",
                                                                  u"ZOStrudelOperation"),
      // The game-flow and sector-loading operations.
      ZFClassTypeRow<ZOSOReturnToMainMenu>(u"ZOSOReturnToMainMenu", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetGameMode>(u"ZOSOSetGameMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMultiplayerMode>(u"ZOSOSetMultiplayerMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetOnlineOnlyMenu>(u"ZOSOSetOnlineOnlyMenu", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMultiplayerType>(u"ZOSOSetMultiplayerType", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMatchPrivacy>(u"ZOSOSetMatchPrivacy", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOQuit>(u"ZOSOQuit", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetBroadcastListening>(u"ZOSOSetBroadcastListening", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCreateMatch>(u"ZOSOCreateMatch", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCacheSectorsForModes>(u"ZOSOCacheSectorsForModes", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetNextGameBotCount>(u"ZOSOSetNextGameBotCount", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOLoadNextGameFromConfig>(u"ZOSOLoadNextGameFromConfig", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOStartGame>(u"ZOSOStartGame", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSwitchNextGameHostType>(u"ZOSOSwitchNextGameHostType", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetMultiplayerMode>(u"ZOSOGetMultiplayerMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetTutorialMode>(u"ZOSOSetTutorialMode", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetFoundGame>(u"ZOSOGetFoundGame", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetNextGameHostType>(u"ZOSOSetNextGameHostType", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEndGame>(u"ZOSOEndGame", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetNextGameSectorName>(u"ZOSOSetNextGameSectorName", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetRandomNextGameSectorName>(u"ZOSOSetRandomNextGameSectorName", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetNextGameSectorNameByIndex>(u"ZOSOSetNextGameSectorNameByIndex", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOJoinFoundGame>(u"ZOSOJoinFoundGame", u"ZOStrudelOperation"),
      // The particle node graph, from the bases down, and the flow control units' shapers.
      ZFClassTypeRow<ZOParticleNodeBase>(u"ZOParticleNodeBase", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZOParticleUnitBaseNode>(u"ZOParticleUnitBaseNode", u"ZOParticleNodeBase"),
      ZFClassTypeRow<ZOParticleUnitNode>(u"ZOParticleUnitNode", u"ZOParticleUnitBaseNode"),
      ZFClassTypeRow<ZOSpriteFilmStripParticleUnitNode>(u"ZOSpriteFilmStripParticleUnitNode", u"ZOParticleUnitNode"),
      ZFClassTypeRow<ZOParticleFlowControlUnitNode>(u"ZOParticleFlowControlUnitNode", u"ZOParticleUnitNode"),
      ZFClassTypeRow<ZOPhysicsEngineFluidParticleUnitNode>(u"ZOPhysicsEngineFluidParticleUnitNode",
                                                           u"ZOParticleUnitNode"),
      ZFClassTypeRow<ZOShaftParticleUnitNode>(u"ZOShaftParticleUnitNode", u"ZOParticleUnitBaseNode"),
      ZFClassTypeRow<ZODynamicShaftParticleUnitNode>(u"ZODynamicShaftParticleUnitNode", u"ZOShaftParticleUnitNode"),
      ZFClassTypeRow<ZOParticleNode>(u"ZOParticleNode", u"ZOParticleNodeBase"),
      ZFClassTypeRow<ZOParticleInitNode>(u"ZOParticleInitNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOParticleUpdateNode>(u"ZOParticleUpdateNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOShaftParticleHolderInitNode>(u"ZOShaftParticleHolderInitNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOShaftParticleHolderUpdateNode>(u"ZOShaftParticleHolderUpdateNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOShaftParticlePointInitNode>(u"ZOShaftParticlePointInitNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOShaftParticlePointUpdateNode>(u"ZOShaftParticlePointUpdateNode", u"ZOParticleNode"),
      ZFClassTypeRow<ZOPHISphereUserFunction>(u"ZOPHISphereUserFunction", u"ZOShaftParticleHolderInitNode"),
      ZFClassTypeRow<ZOPHUPointToPoint>(u"ZOPHUPointToPoint", u"ZOShaftParticleHolderUpdateNode"),
      ZFClassTypeRow<ZOPHUSin>(u"ZOPHUSin", u"ZOShaftParticleHolderUpdateNode"),
      ZFClassTypeRow<ZOPPIOverHolderLength>(u"ZOPPIOverHolderLength", u"ZOShaftParticlePointInitNode"),
      ZFClassTypeRow<ZOPPUOffsetFromHolderOriginOverHolderLength>(u"ZOPPUOffsetFromHolderOriginOverHolderLength",
                                                                  u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPPUOffsetFromHolderOriginOverWorldLength>(u"ZOPPUOffsetFromHolderOriginOverWorldLength",
                                                                 u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPPUOffsetFromHolderOriginOverTime>(u"ZOPPUOffsetFromHolderOriginOverTime",
                                                          u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPPUOverHolderIndex>(u"ZOPPUOverHolderIndex", u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPPUOverHolderLength>(u"ZOPPUOverHolderLength", u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPPUPointToPointPointUpdate>(u"ZOPPUPointToPointPointUpdate", u"ZOShaftParticlePointUpdateNode"),
      ZFClassTypeRow<ZOPHUTrail>(u"ZOPHUTrail", u"ZOShaftParticleHolderUpdateNode"),
      ZFRecordTypeRow<ZCNoiseSpec>(u"ZCNoiseSpec"),
      ZFRecordTypeRow<ZCAsr>(u"ZCAsr"),
      ZFClassTypeRow<ZOPINSize>(u"ZOPINSize", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINFrameIndex>(u"ZOPINFrameIndex", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINSpawnAtOffset>(u"ZOPINSpawnAtOffset", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINSpawnInSphere>(u"ZOPINSpawnInSphere", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINVelocity>(u"ZOPINVelocity", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINRotationAndRate>(u"ZOPINRotationAndRate", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPINColor>(u"ZOPINColor", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPUNNoisyNozzle>(u"ZOPUNNoisyNozzle", u"ZOParticleInitNode"),
      ZFClassTypeRow<ZOPUNColorByFunction>(u"ZOPUNColorByFunction", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNFrameIndexByFunction>(u"ZOPUNFrameIndexByFunction", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNSizeByFunction>(u"ZOPUNSizeByFunction", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNVelocityByFunction>(u"ZOPUNVelocityByFunction", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNFrameIndexByLoop>(u"ZOPUNFrameIndexByLoop", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNPositionByVelocity>(u"ZOPUNPositionByVelocity", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNRotationByRate>(u"ZOPUNRotationByRate", u"ZOParticleUpdateNode"),
      ZFClassTypeRow<ZOPUNVelocityByCollision>(u"ZOPUNVelocityByCollision", u"ZOParticleUpdateNode"),
      // Sounds: the raw data, then the node classes, then the sounds that hold them.
      ZFRecordTypeRow<ZCXAudio2FormatExtras>(u"ZCXAudio2FormatExtras"),
      ZFRecordTypeRow<ZCTimeWord>(u"ZCTimeWord"),
      ZFRecordTypeRow<ZCTimePhoneme>(u"ZCTimePhoneme"),
      ZFClassTypeRow<ZORawSoundData>(u"ZORawSoundData", nullptr, SetRawSoundDataDefaults),
      ZFRecordTypeRow<ZCSoundParam>(u"ZCSoundParam"),
      ZFClassTypeRow<ZOSoundNode>(u"ZOSoundNode", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZOSoundNodeMain>(u"ZOSoundNodeMain", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeLoop>(u"ZOSoundNodeLoop", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeConcatenate>(u"ZOSoundNodeConcatenate", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeMix>(u"ZOSoundNodeMix", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeRandom>(u"ZOSoundNodeRandom", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeVolume>(u"ZOSoundNodeVolume", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodePitch>(u"ZOSoundNodePitch", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeParam>(u"ZOSoundNodeParam", u"ZOSoundNode"),
      ZFClassTypeRow<ZOSoundNodeRawSoundDataParam>(u"ZOSoundNodeRawSoundDataParam", u"ZOSoundNodeParam"),
      ZFClassTypeRow<ZODerivedSound>(u"ZODerivedSound", nullptr),
      ZFClassTypeRow<ZOSound>(u"ZOSound", u"ZODerivedSound"),
      // Substances: their rules name sounds, particle systems and materials as plain objects.
      ZFRecordTypeRow<ZCSubstanceImpactEffect>(u"ZCSubstanceImpactEffect"),
      ZFClassTypeRow<ZOSubstance>(u"ZOSubstance", nullptr),
      ZFRecordTypeRow<ZCChangedMeshIndex>(u"ZCChangedMeshIndex"),
      ZFRecordTypeRow<ZCMeshSection>(u"ZCMeshSection"),
      ZFClassTypeRow<ZOPlatformRenderObject>(u"ZOPlatformRenderObject", nullptr),
      ZFClassTypeRow<ZOTexture>(u"ZOTexture", u"ZOPlatformRenderObject"),
      ZFClassTypeRow<ZO2DTexture>(u"ZO2DTexture", u"ZOTexture"),
      ZFClassTypeRow<ZO2DTextureFilmStrip>(u"ZO2DTextureFilmStrip", u"ZO2DTexture"),
      ZFClassTypeRow<ZOCubeTexture>(u"ZOCubeTexture", u"ZOTexture"),
      // The map icon names a texture.
      ZFRecordTypeRow<ZCUniverseMapIconDonk>(u"ZCUniverseMapIconDonk"),
      ZFClassTypeRow<ZOSpriteSheet>(u"ZOSpriteSheet", nullptr),
      ZFRecordTypeRow<ZC2DCollisionGroup>(u"ZC2DCollisionGroup"),
      ZFRecordTypeRow<ZC2DAnimationFrame>(u"ZC2DAnimationFrame"),
      ZFRecordTypeRow<ZC2DAnimation>(u"ZC2DAnimation"),
      ZFClassTypeRow<ZO2DAnimSet>(u"ZO2DAnimSet", nullptr),
      ZFRecordTypeRow<ZCFontChar>(u"ZCFontChar"),
      ZFClassTypeRow<ZOFont>(u"ZOFont", nullptr),
      ZFRecordTypeRow<ZCDrawStateInfo>(u"ZCDrawStateInfo"),
      ZFRecordTypeRow<ZCDrawStateInfos>(u"ZCDrawStateInfos"),
      ZFClassTypeRow<ZOSkinReference>(u"ZOSkinReference", nullptr),
      ZFClassTypeRow<ZOCursor>(u"ZOCursor", nullptr),
      ZFClassTypeRow<ZOInputHandler>(u"ZOInputHandler", nullptr),
      ZFClassTypeRow<ZOUIEventHandler>(u"ZOUIEventHandler", nullptr),
      ZFClassTypeRow<ZOUINotOnlineMenuHandler>(u"ZOUINotOnlineMenuHandler", u"ZOUIEventHandler"),
      ZFClassTypeRow<ZOUISearchingForContentMenuHandler>(u"ZOUISearchingForContentMenuHandler", u"ZOUIEventHandler"),
      ZFClassTypeRow<ZOLeaderboardMenuHandler>(u"ZOLeaderboardMenuHandler", nullptr),
      // The profile settings the engine data defines, in the template's key sources.
      ZFRecordTypeRow<ZCKeySource>(u"ZCKeySource"),
      ZFClassTypeRow<ZOProfileSettingManagerKeySource>(u"ZOProfileSettingManagerKeySource", nullptr,
                                                       ZFSetProfileSettingKeySourceDefaults),
      ZFRecordTypeRow<ZCBox3>(u"ZCBox3"),
      ZFRecordTypeRow<ZCOrientedBox3>(u"ZCOrientedBox3"),
      ZFRecordTypeRow<ZCVertexBox3>(u"ZCVertexBox3"),
      ZFRecordTypeRow<ZCHitRecord>(u"ZCHitRecord"),
      ZFRecordTypeRow<ZCSweepInfo>(u"ZCSweepInfo"),
      ZFRecordTypeRow<ZCCollisionShapeBase>(u"ZCCollisionShapeBase"),
      ZFRecordTypeRow<ZCCollisionShapeBox>(u"ZCCollisionShapeBox"),
      ZFRecordTypeRow<ZCCollisionShapeSphere>(u"ZCCollisionShapeSphere"),
      ZFRecordTypeRow<ZCCollisionShapeConvexMesh>(u"ZCCollisionShapeConvexMesh"),
      ZFRecordTypeRow<ZCCollisionShapeNonconvexMesh>(u"ZCCollisionShapeNonconvexMesh"),
      ZFRecordTypeRow<ZCCollisionShapeCapsule>(u"ZCCollisionShapeCapsule"),
      ZFRecordTypeRow<ZCCollisionShapeCylinder>(u"ZCCollisionShapeCylinder"),
      ZFRecordTypeRow<ZCCollisionShapeHeightField>(u"ZCCollisionShapeHeightField"),
      ZFRecordTypeRow<ZCCollisionShapeDescription>(u"ZCCollisionShapeDescription"),
      ZFRecordTypeRow<ZCOnlineId>(u"ZCOnlineId"),
      ZFRecordTypeRow<ZCNavMeshEntityTracker>(u"ZCNavMeshEntityTracker"),
      // Navigation meshes, their builder's records and the path searches.
      ZFRecordTypeRow<ZCNavMeshVertex>(u"ZCNavMeshVertex"),
      ZFRecordTypeRow<ZCNavMeshFaceEdge>(u"ZCNavMeshFaceEdge"),
      ZFRecordTypeRow<ZCNavMeshFace>(u"ZCNavMeshFace"),
      ZFRecordTypeRow<ZCNavMeshQuadTreeNode>(u"ZCNavMeshQuadTreeNode"),
      ZFRecordTypeRow<ZCNavMesh>(u"ZCNavMesh"),
      ZFRecordTypeRow<ZCNMBVertexAdjecencyInfo>(u"ZCNMBVertexAdjecencyInfo"),
      ZFRecordTypeRow<ZCNMBFloodFillFaceInfo>(u"ZCNMBFloodFillFaceInfo"),
      ZFRecordTypeRow<ZCMBFlatTriangleFloodFill>(u"ZCMBFlatTriangleFloodFill"),
      ZFRecordTypeRow<ZCNMBWalkableSurfaceCutupObstacleFace>(u"ZCNMBWalkableSurfaceCutupObstacleFace"),
      ZFRecordTypeRow<ZCNMBWalkableSurfaceCutupWalkabkeFace>(u"ZCNMBWalkableSurfaceCutupWalkabkeFace"),
      ZFRecordTypeRow<ZCNMBWalkableSurfaceCutup>(u"ZCNMBWalkableSurfaceCutup"),
      ZFRecordTypeRow<ZCNavMeshBuilder>(u"ZCNavMeshBuilder"),
      ZFRecordTypeRow<ZCNavMeshPathStep>(u"ZCNavMeshPathStep"),
      ZFRecordTypeRow<ZCNavMeshAStarNode>(u"ZCNavMeshAStarNode"),
      ZFRecordTypeRow<ZCNavMeshDijkstraNode>(u"ZCNavMeshDijkstraNode"),
      ZFRecordTypeRow<ZCNavMeshAStar>(u"ZCNavMeshAStar"),
      ZFRecordTypeRow<ZCNavMeshDijkstra>(u"ZCNavMeshDijkstra"),
      ZFRecordTypeRow<ZCPBAddVelocity>(u"ZCPBAddVelocity"),
      ZFRecordTypeRow<ZCPBFireNamedTrigger>(u"ZCPBFireNamedTrigger"),
      ZFRecordTypeRow<ZCPBForceDamage>(u"ZCPBForceDamage"),
      ZFRecordTypeRow<ZCPBHandleFailedToSwapTeams>(u"ZCPBHandleFailedToSwapTeams"),
      ZFRecordTypeRow<ZCPBResendHelloAsClient>(u"ZCPBResendHelloAsClient"),
      ZFRecordTypeRow<ZCPBSetCollisionMembers>(u"ZCPBSetCollisionMembers"),
      ZFRecordTypeRow<ZCPBSetHasHeadset>(u"ZCPBSetHasHeadset"),
      ZFRecordTypeRow<ZCPBSetListenPort>(u"ZCPBSetListenPort"),
      ZFRecordTypeRow<ZCPBSetOnlineIDAndInvited>(u"ZCPBSetOnlineIDAndInvited"),
      ZFRecordTypeRow<ZCPBSetPlayerName>(u"ZCPBSetPlayerName"),
      ZFRecordTypeRow<ZCPBSwitchTeams>(u"ZCPBSwitchTeams"),
      ZFRecordTypeRow<ZCPBTestFunction>(u"ZCPBTestFunction"),
      ZFRecordTypeRow<ZCPBUnlockAchievement>(u"ZCPBUnlockAchievement"),
      ZFClassTypeRow<ZOGameConfiguration>(u"ZOGameConfiguration", nullptr, SetGameConfigurationDefaults),
      ZFClassTypeRow<ZOFoundGame>(u"ZOFoundGame", nullptr),
      ZFClassTypeRow<ZOZarnith>(u"ZOZarnith", nullptr, SetZarnithDefaults),
      ZFInterfaceTypeRow<ZOAvatarLogicInterface>(u"ZOAvatarLogicInterface", nullptr),
      ZFInterfaceTypeRow<ZOLocalBrainInterface>(u"ZOLocalBrainInterface", nullptr),
      ZFInterfaceTypeRow<ZOTestClassInterface>(u"ZOTestClassInterface", nullptr),
      ZFClassTypeRow<ZONetworkObject>(u"ZONetworkObject", nullptr),
      ZFClassTypeRow<ZOProxyableNetworkObject>(u"ZOProxyableNetworkObject", u"ZONetworkObject"),
      // The classes with user functions, in the order their functions are bound.
      ZFWithRecordFlags(ZFClassTypeRow<ZOTestClassProxy>(u"ZOTestClassProxy", u"ZOProxyableNetworkObject",
                                                         kTestClassProxyFunctions),
                        ERF_ProxyClass),
      ZFClassTypeRow<ZOSustainedOperationTargetObject>(u"ZOSustainedOperationTargetObject",
                                                       u"ZONetworkObject"),
      // The user-interface element tree, on the sustained-operation base.
      ZFRecordTypeRow<ZCPopupMenuItem>(u"ZCPopupMenuItem"),
      ZFRecordTypeRow<ZCShortcut>(u"ZCShortcut"),
      ZFClassTypeRow<ZOUIElement>(u"ZOUIElement", u"ZOSustainedOperationTargetObject", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIContainer>(u"ZOUIContainer", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIScreen>(u"ZOUIScreen", u"ZOUIContainer", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUITextLabel>(u"ZOUITextLabel", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIButton>(u"ZOUIButton", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIExternalDrawerProxy>(u"ZOUIExternalDrawerProxy", nullptr),
      ZFClassTypeRow<ZOUIExternalDrawer>(u"ZOUIExternalDrawer", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIProgressBar>(u"ZOUIProgressBar", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUITextEdit>(u"ZOUITextEdit", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUICommanderEdit>(u"ZOUICommanderEdit", u"ZOUITextEdit", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIScrollBar>(u"ZOUIScrollBar", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIScrollButton>(u"ZOUIScrollButton", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUISlider>(u"ZOUISlider", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIStatBar>(u"ZOUIStatBar", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFRecordTypeRow<ZCListContainerSortStyle>(u"ZCListContainerSortStyle"),
      ZFClassTypeRow<ZOUIListContainer>(u"ZOUIListContainer", u"ZOUIContainer", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIDraggableSeparator>(u"ZOUIDraggableSeparator", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIPopupMenuItem>(u"ZOUIPopupMenuItem", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIPopupMenuButton>(u"ZOUIPopupMenuButton", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUISoundElement>(u"ZOUISoundElement", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIEditNetworkElement>(u"ZOUIEditNetworkElement", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIParticleSystemNetworkElement>(u"ZOUIParticleSystemNetworkElement", u"ZOUIEditNetworkElement",
                                                       ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIVehicleMiniMapHUD>(u"ZOUIVehicleMiniMapHUD", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIVehicleRPMMeterHUD>(u"ZOUIVehicleRPMMeterHUD", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOUIVehicleSpeedMeterHUD>(u"ZOUIVehicleSpeedMeterHUD", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOGlyph>(u"ZOGlyph", nullptr),
      ZFClassTypeRow<ZOGlyphRecognizer>(u"ZOGlyphRecognizer", nullptr),
      ZFClassTypeRow<ZOUILayoutManager>(u"ZOUILayoutManager", nullptr),
      ZFClassTypeRow<ZOUIUberLayoutManager>(u"ZOUIUberLayoutManager", u"ZOUILayoutManager"),
      ZFClassTypeRow<ZOUIMenuLayoutManager>(u"ZOUIMenuLayoutManager", u"ZOUILayoutManager"),
      ZFClassTypeRow<ZOUIGridMenuLayoutManager>(u"ZOUIGridMenuLayoutManager", u"ZOUIMenuLayoutManager"),
      ZFClassTypeRow<ZODonk>(u"ZODonk", nullptr),
      ZFClassTypeRow<ZOVisibleDonk>(u"ZOVisibleDonk", u"ZODonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZONavMeshDonk>(u"ZONavMeshDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOAmbientSoundDonk>(u"ZOAmbientSoundDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      // Materials and particle systems before the donks and entities that refer to them.
      ZFRecordTypeRow<ZCMaterialParam>(u"ZCMaterialParam"),
      ZFRecordTypeRow<ZCShaderPair>(u"ZCShaderPair"),
      ZFRecordTypeRow<ZCShaderLightSet>(u"ZCShaderLightSet"),
      ZFRecordTypeRow<ZCShaderShadowSet>(u"ZCShaderShadowSet"),
      ZFRecordTypeRow<ZCStoredShader>(u"ZCStoredShader"),
      ZFRecordTypeRow<ZCStoredVertexShader>(u"ZCStoredVertexShader", u"ZCStoredShader"),
      ZFRecordTypeRow<ZCStoredPixelShader>(u"ZCStoredPixelShader", u"ZCStoredShader"),
      ZFRecordTypeRow<ZCStoredShaderPair>(u"ZCStoredShaderPair"),
      ZFRecordTypeRow<ZCStoredShaderLightSet>(u"ZCStoredShaderLightSet"),
      ZFRecordTypeRow<ZCStoredShaderShadowSet>(u"ZCStoredShaderShadowSet"),
      ZFRecordTypeRow<ZCStoredShaderSet>(u"ZCStoredShaderSet"),
      ZFRecordTypeRow<ZCShaderHashBucket>(u"ZCShaderHashBucket"),
      ZFClassTypeRow<ZOShaderTable>(u"ZOShaderTable", nullptr),
      ZFClassTypeRow<ZODerivedMaterial>(u"ZODerivedMaterial", nullptr),
      ZFClassTypeRow<ZOMaterial>(u"ZOMaterial", u"ZODerivedMaterial"),
      ZFClassTypeRow<ZOMaterialNode>(u"ZOMaterialNode", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZOMaterialNodeMain>(u"ZOMaterialNodeMain", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeParam>(u"ZOMaterialNodeParam", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorParam>(u"ZOMaterialNodeVectorParam", u"ZOMaterialNodeParam"),
      ZFClassTypeRow<ZOMaterialNode2DTextureParam>(u"ZOMaterialNode2DTextureParam", u"ZOMaterialNodeParam"),
      ZFClassTypeRow<ZOMaterialNodeCubeTextureParam>(u"ZOMaterialNodeCubeTextureParam", u"ZOMaterialNodeParam"),
      ZFClassTypeRow<ZOMaterialNodeFilmStripTextureParam>(u"ZOMaterialNodeFilmStripTextureParam", u"ZOMaterialNodeParam"),
      ZFClassTypeRow<ZOMaterialNode2DReliefParam>(u"ZOMaterialNode2DReliefParam", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNode2DSceneTexture>(u"ZOMaterialNode2DSceneTexture", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeAbs>(u"ZOMaterialNodeAbs", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeAdd>(u"ZOMaterialNodeAdd", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeClamp>(u"ZOMaterialNodeClamp", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeConcatVector>(u"ZOMaterialNodeConcatVector", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeCos>(u"ZOMaterialNodeCos", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeDistToMainEntity>(u"ZOMaterialNodeDistToMainEntity", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeDotProduct>(u"ZOMaterialNodeDotProduct", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeFrac>(u"ZOMaterialNodeFrac", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeIfThen>(u"ZOMaterialNodeIfThen", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeLerp>(u"ZOMaterialNodeLerp", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeMultiply>(u"ZOMaterialNodeMultiply", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeOneMinus>(u"ZOMaterialNodeOneMinus", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodePan>(u"ZOMaterialNodePan", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeParticleColor>(u"ZOMaterialNodeParticleColor", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodePixelDepth>(u"ZOMaterialNodePixelDepth", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodePow>(u"ZOMaterialNodePow", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeReverseLerp>(u"ZOMaterialNodeReverseLerp", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeRotate>(u"ZOMaterialNodeRotate", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeSaturate>(u"ZOMaterialNodeSaturate", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeSceneTexCoords>(u"ZOMaterialNodeSceneTexCoords", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeSin>(u"ZOMaterialNodeSin", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeSwizzleAndMask>(u"ZOMaterialNodeSwizzleAndMask", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTan>(u"ZOMaterialNodeTan", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTangentLight>(u"ZOMaterialNodeTangentLight", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTangentReflection>(u"ZOMaterialNodeTangentReflection", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTangentView>(u"ZOMaterialNodeTangentView", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTexCoords>(u"ZOMaterialNodeTexCoords", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeTime>(u"ZOMaterialNodeTime", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorConstant>(u"ZOMaterialNodeVectorConstant", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorConstant1>(u"ZOMaterialNodeVectorConstant1", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorConstant2>(u"ZOMaterialNodeVectorConstant2", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorConstant3>(u"ZOMaterialNodeVectorConstant3", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeVectorConstant4>(u"ZOMaterialNodeVectorConstant4", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMaterialNodeWorldReflection>(u"ZOMaterialNodeWorldReflection", u"ZOMaterialNode"),
      ZFClassTypeRow<ZOMesh>(u"ZOMesh", u"ZOPlatformRenderObject"),
      ZFClassTypeRow<ZORigidMesh>(u"ZORigidMesh", u"ZOMesh"),
      ZFClassTypeRow<ZOTerrainMesh>(u"ZOTerrainMesh", u"ZOPlatformRenderObject"),
      ZFClassTypeRow<ZOCSGMesh>(u"ZOCSGMesh", u"ZORigidMesh"),
      ZFClassTypeRow<ZOCSGBoxMesh>(u"ZOCSGBoxMesh", u"ZOCSGMesh"),
      ZFRecordTypeRow<ZCTetraMeshVert>(u"ZCTetraMeshVert"),
      ZFRecordTypeRow<ZCTetraMeshARefWithWinding>(u"ZCTetraMeshARefWithWinding"),
      ZFRecordTypeRow<ZCTetraMeshBaseTri>(u"ZCTetraMeshBaseTri"),
      ZFRecordTypeRow<ZCTetraMeshTri>(u"ZCTetraMeshTri", u"ZCTetraMeshBaseTri"),
      ZFRecordTypeRow<ZCTetraMeshSurfaceTri>(u"ZCTetraMeshSurfaceTri", u"ZCTetraMeshBaseTri"),
      ZFRecordTypeRow<ZCTetraMeshTetra>(u"ZCTetraMeshTetra"),
      ZFRecordTypeRow<ZCTetraMeshData>(u"ZCTetraMeshData"),
      ZFClassTypeRow<ZOTetraMesh>(u"ZOTetraMesh", nullptr),
      ZFClassTypeRow<ZORigidMeshDonk>(u"ZORigidMeshDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZODecalDonk>(u"ZODecalDonk", u"ZORigidMeshDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOTerrainMeshDonk>(u"ZOTerrainMeshDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFRecordTypeRow<ZCRMPickInfo>(u"ZCRMPickInfo"),
      ZFClassTypeRow<ZORMPickDonk>(u"ZORMPickDonk", u"ZORigidMeshDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOCSGMeshDonk>(u"ZOCSGMeshDonk", u"ZORigidMeshDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOCSGBoxMeshDonk>(u"ZOCSGBoxMeshDonk", u"ZOCSGMeshDonk", SetVisibleDonkDefaults),
      ZFRecordTypeRow<ZC3DAnimSetPickInfo>(u"ZC3DAnimSetPickInfo"),
      ZFClassTypeRow<ZOSkinnedMeshPickDonk>(u"ZOSkinnedMeshPickDonk", u"ZORigidMeshDonk", SetVisibleDonkDefaults),
      // Skinned meshes, their animation sets and networks, then the donk that plays them.
      ZFRecordTypeRow<ZCBone>(u"ZCBone"),
      ZFRecordTypeRow<ZCAttachmentPoint>(u"ZCAttachmentPoint"),
      ZFRecordTypeRow<ZCBlendShapeSection>(u"ZCBlendShapeSection"),
      ZFRecordTypeRow<ZCBlendShape>(u"ZCBlendShape"),
      ZFClassTypeRow<ZOBonePhysics>(u"ZOBonePhysics", nullptr),
      ZFClassTypeRow<ZOSkinnedMesh>(u"ZOSkinnedMesh", u"ZOMesh"),
      ZFRecordTypeRow<ZCAnimEvent>(u"ZCAnimEvent"),
      ZFRecordTypeRow<ZCAnimEventTrack>(u"ZCAnimEventTrack"),
      ZFRecordTypeRow<ZCBaseAnim>(u"ZCBaseAnim"),
      ZFRecordTypeRow<ZC3DAnimChannel>(u"ZC3DAnimChannel"),
      ZFRecordTypeRow<ZC3DAnim>(u"ZC3DAnim", u"ZCBaseAnim"),
      ZFRecordTypeRow<ZCBlendShapeAnimChannel>(u"ZCBlendShapeAnimChannel"),
      ZFRecordTypeRow<ZCBlendShapeAnim>(u"ZCBlendShapeAnim", u"ZCBaseAnim"),
      ZFClassTypeRow<ZOBaseAnimSet>(u"ZOBaseAnimSet", nullptr),
      ZFClassTypeRow<ZO3DAnimSet>(u"ZO3DAnimSet", u"ZOBaseAnimSet"),
      ZFClassTypeRow<ZOBlendShapeAnimSet>(u"ZOBlendShapeAnimSet", u"ZOBaseAnimSet"),
      ZFClassTypeRow<ZO3DAnimNetworkNode>(u"ZO3DAnimNetworkNode", u"ZOEditNetworkNode"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeMain>(u"ZO3DAnimNetworkNodeMain", u"ZO3DAnimNetworkNode"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeLeaf>(u"ZO3DAnimNetworkNodeLeaf", u"ZO3DAnimNetworkNode"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeSyncSource>(u"ZO3DAnimNetworkNodeSyncSource", u"ZO3DAnimNetworkNode"),
      ZFClassTypeRow<ZO3DAnimNetworkNodePlayer>(u"ZO3DAnimNetworkNodePlayer", u"ZO3DAnimNetworkNodeLeaf"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeBlend>(u"ZO3DAnimNetworkNodeBlend", u"ZO3DAnimNetworkNodeSyncSource"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeBlendFromSpeed>(u"ZO3DAnimNetworkNodeBlendFromSpeed",
                                                        u"ZO3DAnimNetworkNodeBlend"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeBlendFromDirection>(u"ZO3DAnimNetworkNodeBlendFromDirection",
                                                            u"ZO3DAnimNetworkNodeBlend"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeBlendMasked>(u"ZO3DAnimNetworkNodeBlendMasked", u"ZO3DAnimNetworkNodeBlend"),
      ZFClassTypeRow<ZO3DAnimNetworkNodeBoneMask>(u"ZO3DAnimNetworkNodeBoneMask", u"ZO3DAnimNetworkNode"),
      ZFRecordTypeRow<ZCAnimTransition>(u"ZCAnimTransition"),
      ZFClassTypeRow<ZO3DAnimNetwork>(u"ZO3DAnimNetwork", nullptr),
      ZFClassTypeRow<ZOSkinnedMeshDonk>(u"ZOSkinnedMeshDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFRecordTypeRow<ZCSubShatterableDonkVert>(u"ZCSubShatterableDonkVert"),
      ZFRecordTypeRow<ZCSubShatterableDonk>(u"ZCSubShatterableDonk"),
      ZFClassTypeRow<ZOShatterableDonk>(u"ZOShatterableDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOParticleSystem>(u"ZOParticleSystem", nullptr),
      ZFRecordTypeRow<ZCParticleSpurt>(u"ZCParticleSpurt"),
      ZFClassTypeRow<ZOParticleUnitBase>(u"ZOParticleUnitBase", nullptr),
      ZFClassTypeRow<ZOParticleUnitSpriteBase>(u"ZOParticleUnitSpriteBase", u"ZOParticleUnitBase"),
      ZFClassTypeRow<ZOParticleUnit>(u"ZOParticleUnit", u"ZOParticleUnitSpriteBase"),
      ZFClassTypeRow<ZOSpriteFilmStripParticleUnit>(u"ZOSpriteFilmStripParticleUnit", u"ZOParticleUnit"),
      ZFClassTypeRow<ZOPhysicsEngineFluidParticleUnit>(u"ZOPhysicsEngineFluidParticleUnit", u"ZOParticleUnitSpriteBase"),
      ZFRecordTypeRow<ZCFlowControlParams>(u"ZCFlowControlParams"),
      ZFClassTypeRow<ZOParticleFlowControlUnit>(u"ZOParticleFlowControlUnit", u"ZOParticleUnit"),
      ZFRecordTypeRow<ZCShaftParticleHolder>(u"ZCShaftParticleHolder"),
      ZFRecordTypeRow<ZCShaftParticleHolderSphere>(u"ZCShaftParticleHolderSphere", u"ZCShaftParticleHolder"),
      ZFClassTypeRow<ZOShaftParticleUnit>(u"ZOShaftParticleUnit", u"ZOParticleUnitBase"),
      ZFClassTypeRow<ZODynamicShaftParticleUnit>(u"ZODynamicShaftParticleUnit", u"ZOShaftParticleUnit"),
      ZFRecordTypeRow<ZCParticleSystemData>(u"ZCParticleSystemData"),
      ZFClassTypeRow<ZOParticleSystemDonk>(u"ZOParticleSystemDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      // Lights and the editor's billboard sprite, before the universe that lists the lights.
      ZFClassTypeRow<ZO2DBillboardSpriteDonk>(u"ZO2DBillboardSpriteDonk", u"ZOVisibleDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOUIThumbnailElement>(u"ZOUIThumbnailElement", u"ZOUIElement", ZFSetUIElementDefaults),
      ZFClassTypeRow<ZOPhysicsEngineFluidParticleSystem>(u"ZOPhysicsEngineFluidParticleSystem", nullptr),
      ZFClassTypeRow<ZOFluidDonk>(u"ZOFluidDonk", u"ZO2DBillboardSpriteDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZOCloudDonk>(u"ZOCloudDonk", u"ZOFluidDonk", SetVisibleDonkDefaults),
      ZFClassTypeRow<ZO2DAnimatedSpriteDonk>(u"ZO2DAnimatedSpriteDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFClassTypeRow<ZOSphereDonk>(u"ZOSphereDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFClassTypeRow<ZOBoxDonk>(u"ZOBoxDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFClassTypeRow<ZOCameraDonk>(u"ZOCameraDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFClassTypeRow<ZOArrowDonk>(u"ZOArrowDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFClassTypeRow<ZOCurveDonk>(u"ZOCurveDonk", u"ZOVisibleDonk", SetMarkerDonkDefaults),
      ZFRecordTypeRow<ZCShadowSplit>(u"ZCShadowSplit"),
      ZFRecordTypeRow<ZUDrawLayer>(u"ZUDrawLayer"),
      ZFClassTypeRow<ZOLightDonk>(u"ZOLightDonk", u"ZOVisibleDonk", SetLightDonkDefaults),
      ZFClassTypeRow<ZOPointLightDonk>(u"ZOPointLightDonk", u"ZOLightDonk", SetLightDonkDefaults),
      ZFClassTypeRow<ZOSpotLightDonk>(u"ZOSpotLightDonk", u"ZOPointLightDonk", SetLightDonkDefaults),
      ZFClassTypeRow<ZODirectionalLightDonk>(u"ZODirectionalLightDonk", u"ZOLightDonk", SetLightDonkDefaults),
      ZFClassTypeRow<ZEEntity>(u"ZEEntity", u"ZOSustainedOperationTargetObject", kEntityFunctions,
                               SetEntityDefaults),
      ZFClassTypeRow<ZENavMesh>(u"ZENavMesh", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZENavMeshBlockingEntity>(u"ZENavMeshBlockingEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZELight>(u"ZELight", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEPointLight>(u"ZEPointLight", u"ZELight", SetEntityDefaults),
      ZFClassTypeRow<ZESpotLight>(u"ZESpotLight", u"ZELight", SetEntityDefaults),
      ZFClassTypeRow<ZEDirectionalLight>(u"ZEDirectionalLight", u"ZELight", SetEntityDefaults),
      // Joints, damage and push fields.
      ZFRecordTypeRow<ZCPhysicsJointInfo>(u"ZCPhysicsJointInfo"),
      ZFRecordTypeRow<ZCPerBonePhysics>(u"ZCPerBonePhysics"),
      ZFRecordTypeRow<ZCBonePhysicsJoint>(u"ZCBonePhysicsJoint"),
      ZFRecordTypeRow<ZCJointMotorParams>(u"ZCJointMotorParams"),
      ZFClassTypeRow<ZEPhysicsEngineJoint>(u"ZEPhysicsEngineJoint", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZOPhysicsEngineJointDonk>(u"ZOPhysicsEngineJointDonk", u"ZO2DBillboardSpriteDonk",
                                               SetVisibleDonkDefaults),
      ZFClassTypeRow<ZEDamageEntity>(u"ZEDamageEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEPushField>(u"ZEPushField", u"ZEEntity", SetEntityDefaults),
      // Stock entities: damage, death, spawning, destructibles and what they hold.
      ZFClassTypeRow<ZERigidMeshEntity>(u"ZERigidMeshEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZENonMovingRigidMeshEntity>(u"ZENonMovingRigidMeshEntity", u"ZERigidMeshEntity",
                                                 SetEntityDefaults),
      ZFClassTypeRow<ZECSGMeshEntity>(u"ZECSGMeshEntity", u"ZERigidMeshEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEPhysicsEngineRigidMeshEntity>(u"ZEPhysicsEngineRigidMeshEntity", u"ZERigidMeshEntity",
                                                     SetEntityDefaults),
      ZFClassTypeRow<ZEDecalEntity>(u"ZEDecalEntity", u"ZERigidMeshEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEMarker>(u"ZEMarker", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZECamera>(u"ZECamera", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZECurve>(u"ZECurve", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEQuadrant>(u"ZEQuadrant", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZESprite>(u"ZESprite", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEFluidEntity>(u"ZEFluidEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZECloudEntity>(u"ZECloudEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZECubeMapRenderer>(u"ZECubeMapRenderer", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZETerrainMeshEntity>(u"ZETerrainMeshEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZESkinnedMeshEntity>(u"ZESkinnedMeshEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEShatterableEntity>(u"ZEShatterableEntity", u"ZEEntity", SetEntityDefaults),
      // The wheeled vehicle: its records, then the entity that holds the descriptions.
      ZFRecordTypeRow<Vehicle>(u"Vehicle"),
      ZFRecordTypeRow<VehicleDesc>(u"VehicleDesc"),
      ZFRecordTypeRow<VehicleGearDesc>(u"VehicleGearDesc"),
      ZFRecordTypeRow<VehicleGears>(u"VehicleGears"),
      ZFRecordTypeRow<VehicleMotor>(u"VehicleMotor"),
      ZFRecordTypeRow<VehicleMotorDesc>(u"VehicleMotorDesc"),
      ZFRecordTypeRow<VehicleWheel>(u"VehicleWheel"),
      ZFRecordTypeRow<VehicleWheelDesc>(u"VehicleWheelDesc"),
      ZFClassTypeRow<VehicleEntity>(u"VehicleEntity", u"ZEEntity", SetEntityDefaults),
      ZFRecordTypeRow<ZCDeathFragment>(u"ZCDeathFragment"),
      ZFClassTypeRow<ZEDeathFragment>(u"ZEDeathFragment", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEDyingParticleSystems>(u"ZEDyingParticleSystems", u"ZEEntity", SetEntityDefaults),
      ZFRecordTypeRow<ZCSpawnableEntityTemplate>(u"ZCSpawnableEntityTemplate"),
      ZFClassTypeRow<ZEEntityFactory>(u"ZEEntityFactory", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZOEntitySpawner>(u"ZOEntitySpawner", nullptr),
#define ZSPAWNER_ROW(Name) ZFClassTypeRow<Name>(u"" #Name, u"ZOEntitySpawner"),
      ZFOR_EACH_ENTITY_SPAWNER(ZSPAWNER_ROW)
#undef ZSPAWNER_ROW
      ZFClassTypeRow<ZEPlayerGenerator>(u"ZEPlayerGenerator", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEFactionSpecificBlockingVolume>(u"ZEFactionSpecificBlockingVolume", u"ZEEntity",
                                                      SetEntityDefaults),
      ZFRecordTypeRow<ZCDestructibleFragment>(u"ZCDestructibleFragment"),
      ZFRecordTypeRow<ZCSpawnableItem>(u"ZCSpawnableItem"),
      ZFRecordTypeRow<ZCDestructionStage>(u"ZCDestructionStage"),
      ZFClassTypeRow<ZEDestructibleRigidMeshEntity>(u"ZEDestructibleRigidMeshEntity", u"ZERigidMeshEntity",
                                                    SetEntityDefaults),
      ZFClassTypeRow<ZOInventoryObject>(u"ZOInventoryObject", nullptr),
      ZFClassTypeRow<ZOTimedInventoryObject>(u"ZOTimedInventoryObject", u"ZOInventoryObject"),
      ZFRecordTypeRow<ZCInventorySlot>(u"ZCInventorySlot"),
      ZFRecordTypeRow<ZCInventory>(u"ZCInventory"),
      ZFClassTypeRow<ZEBaseInventoryObjectDepot>(u"ZEBaseInventoryObjectDepot", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEInventoryObjectDepot>(u"ZEInventoryObjectDepot", u"ZEBaseInventoryObjectDepot",
                                             SetEntityDefaults),
      // After the entity (its main entity) and before the brain (whose avatar it is).
      ZFClassTypeRow<ZOAvatar>(u"ZOAvatar", u"ZONetworkObject"),
      // The AI components and the AI script operations.
      ZFClassTypeRow<ZOAIComponent>(u"ZOAIComponent", nullptr),
      ZFRecordTypeRow<ZCAIComponentController>(u"ZCAIComponentController"),
      ZFClassTypeRow<ZOAICNavMeshInteractor>(u"ZOAICNavMeshInteractor", u"ZOAIComponent"),
      ZFClassTypeRow<ZOStateMachine>(u"ZOStateMachine", nullptr),
      ZFRecordTypeRow<ZCStateMachineInstance>(u"ZCStateMachineInstance"),
      ZFClassTypeRow<ZOAICStateMachine>(u"ZOAICStateMachine", u"ZOAIComponent"),
      ZFClassTypeRow<ZOAICSpotter>(u"ZOAICSpotter", u"ZOAIComponent"),
      ZFClassTypeRow<ZOSAIGotAttacked>(u"ZOSAIGotAttacked", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTAIEnterAttackState>(u"ZOSTAIEnterAttackState", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTAIEnterDefendState>(u"ZOSTAIEnterDefendState", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSTAIEnterRoamState>(u"ZOSTAIEnterRoamState", u"ZOStrudelTrigger"),
      ZFClassTypeRow<ZOSAIGetSpottedEntity>(u"ZOSAIGetSpottedEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIMoveToEntity>(u"ZOSAIMoveToEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIMoveToEntityPredictive>(u"ZOSAIMoveToEntityPredictive", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIMoveAwayFromEntity>(u"ZOSAIMoveAwayFromEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIDefendTargetEntity>(u"ZOSAIDefendTargetEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIWanderTargetEntity>(u"ZOSAIWanderTargetEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIWander>(u"ZOSAIWander", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainSetSpottedObstaclesInterval>(u"ZOSAIBrainSetSpottedObstaclesInterval",
                                                            u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainSetSpottedEnemiesInterval>(u"ZOSAIBrainSetSpottedEnemiesInterval",
                                                          u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainSetVisibilityRadius>(u"ZOSAIBrainSetVisibilityRadius", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainSetSpotAttackerRadius>(u"ZOSAIBrainSetSpotAttackerRadius", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainSetFOVHalfAngle>(u"ZOSAIBrainSetFOVHalfAngle", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIDetermineBestTarget>(u"ZOSAIDetermineBestTarget", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainUpdateSpottedObstacles>(u"ZOSAIBrainUpdateSpottedObstacles", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainUpdateSpottedEnemies>(u"ZOSAIBrainUpdateSpottedEnemies", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainGetVisibilityRadius>(u"ZOSAIBrainGetVisibilityRadius", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIBrainGetFOVHalfAngle>(u"ZOSAIBrainGetFOVHalfAngle", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIGetLastAttacker>(u"ZOSAIGetLastAttacker", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSAIGetMainEntity>(u"ZOSAIGetMainEntity", u"ZOStrudelOutVariable"),
      ZFRecordTypeRow<ZCPerClassReplication>(u"ZCPerClassReplication"),
      ZFWithRecordFlags(
          ZFClassTypeRow<ZOAvatarLogic>(u"ZOAvatarLogic", u"ZOProxyableNetworkObject", kAvatarLogicFunctions),
          ERF_HasProxyClass),
      ZFWithRecordFlags(ZFClassTypeRow<ZOAvatarLogicProxy>(u"ZOAvatarLogicProxy", u"ZOProxyableNetworkObject",
                                                           kAvatarLogicProxyFunctions),
                        ERF_ProxyClass),
      ZFRecordTypeRow<ZCGameScoreboard>(u"ZCGameScoreboard"),
      ZFClassTypeRow<ZOTeam>(u"ZOTeam", u"ZONetworkObject"),
      ZFClassTypeRow<ZOScoreboardEntry>(u"ZOScoreboardEntry", nullptr),
      ZFClassTypeRow<ZOGameLogic>(u"ZOGameLogic", u"ZONetworkObject", kGameLogicFunctions),
      ZFClassTypeRow<ZOSector>(u"ZOSector", nullptr),
      ZFWithRecordFlags(
          ZFClassTypeRow<ZOLocalBrain>(u"ZOLocalBrain", u"ZOProxyableNetworkObject", kLocalBrainFunctions),
          ERF_HasProxyClass),
      ZFWithRecordFlags(ZFClassTypeRow<ZOLocalBrainProxy>(u"ZOLocalBrainProxy", u"ZOProxyableNetworkObject",
                                                          kLocalBrainProxyFunctions),
                        ERF_ProxyClass),
      ZFWithRecordFlags(
          ZFClassTypeRow<ZOTestClass>(u"ZOTestClass", u"ZOProxyableNetworkObject", kTestClassFunctions),
          ERF_HasProxyClass),
      // The universe and what it holds, after the world's classes its members refer to.
      ZFRecordTypeRow<ZUGameOptionSetting>(u"ZUGameOptionSetting"),
      ZFRecordTypeRow<ZCAssaultParticipant>(u"ZCAssaultParticipant"),
      ZFRecordTypeRow<ZCPhysicsCallbackRecord>(u"ZCPhysicsCallbackRecord"),
      ZFRecordTypeRow<ZCFluidParams>(u"ZCFluidParams"),
      ZFRecordTypeRow<ZCFluidEmitterParams>(u"ZCFluidEmitterParams"),
      ZFRecordTypeRow<ZCPerSystemPool>(u"ZCPerSystemPool"),
      ZFRecordTypeRow<ZCPerTemplatePool>(u"ZCPerTemplatePool"),
      ZFClassTypeRow<ZEParticleSystemEntity>(u"ZEParticleSystemEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZEReplicateParticleSystemEntity>(u"ZEReplicateParticleSystemEntity", u"ZEEntity",
                                                      SetEntityDefaults),
      ZFClassTypeRow<ZESoundEntity>(u"ZESoundEntity", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZESound>(u"ZESound", u"ZEEntity", SetEntityDefaults),
      ZFClassTypeRow<ZOParticleAndTemplatePool>(u"ZOParticleAndTemplatePool", nullptr),
      ZFClassTypeRow<ZOUniverse>(u"ZOUniverse", nullptr),
      // The variable and math operations; the entity, inventory, damage and score operations; the
      // game-state, presentation and input operations (after the classes their members refer to).
      ZFClassTypeRow<ZOSOSetInt>(u"ZOSOSetInt", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOAddInt>(u"ZOSOAddInt", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOMultInt>(u"ZOSOMultInt", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetObject>(u"ZOSOSetObject", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetString>(u"ZOSOSetString", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOObjectVarNullify>(u"ZOSOObjectVarNullify", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSORandomInt>(u"ZOSORandomInt", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSORandomFloat>(u"ZOSORandomFloat", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIntMath>(u"ZOSOIntMath", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOFloatMath>(u"ZOSOFloatMath", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOVectorMath>(u"ZOSOVectorMath", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetObjectMember>(u"ZOSOGetObjectMember", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetObjectMemberInt>(u"ZOSOGetObjectMemberInt", u"ZOSOGetObjectMember"),
      ZFClassTypeRow<ZOSOGetObjectMemberFloat>(u"ZOSOGetObjectMemberFloat", u"ZOSOGetObjectMember"),
      ZFClassTypeRow<ZOSOGetObjectMemberVector3>(u"ZOSOGetObjectMemberVector3", u"ZOSOGetObjectMember"),
      ZFClassTypeRow<ZOSOGetObjectMemberString>(u"ZOSOGetObjectMemberString", u"ZOSOGetObjectMember"),
      ZFClassTypeRow<ZOSOGetObjectUsingIndex>(u"ZOSOGetObjectUsingIndex", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetLocalPlayerEntity>(u"ZOSOGetLocalPlayerEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetLocalPlayerBrain>(u"ZOSOGetLocalPlayerBrain", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetEntityIsDamageable>(u"ZOSOSetEntityIsDamageable", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetEntityLocation>(u"ZOSOGetEntityLocation", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetEntityLocation>(u"ZOSOSetEntityLocation", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetEntityByID>(u"ZOSOGetEntityByID", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityDistanceBetweenSphereBounds>(u"ZOSOEntityDistanceBetweenSphereBounds", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetCollision>(u"ZOSOSetCollision", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSODoDamage>(u"ZOSODoDamage", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSODamageDestructibleEntity>(u"ZOSODamageDestructibleEntity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGiveInventory>(u"ZOSOGiveInventory", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSORemoveInventory>(u"ZOSORemoveInventory", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCheckInventory>(u"ZOSOCheckInventory", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOChangeFactionScore>(u"ZOSOChangeFactionScore", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOChangeScore>(u"ZOSOChangeScore", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetOffset>(u"ZOSOEntityFactorySetOffset", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetVelocity>(u"ZOSOEntityFactorySetVelocity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetRotation>(u"ZOSOEntityFactorySetRotation", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetRotationVelocity>(u"ZOSOEntityFactorySetRotationVelocity", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetSpawnTime>(u"ZOSOEntityFactorySetSpawnTime", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetTimeToLive>(u"ZOSOEntityFactorySetTimeToLive", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactorySetTemplates>(u"ZOSOEntityFactorySetTemplates", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactoryForceSpawn>(u"ZOSOEntityFactoryForceSpawn", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOEntityFactoryDestroyActiveEntities>(u"ZOSOEntityFactoryDestroyActiveEntities", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOTogglePause>(u"ZOSOTogglePause", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOToggleScoreBoard>(u"ZOSOToggleScoreBoard", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOShouldRenderCameras>(u"ZOSOShouldRenderCameras", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOPlaySound>(u"ZOSOPlaySound", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOPlayBackgroundMusic>(u"ZOSOPlayBackgroundMusic", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOCacheSFXAndMusicVolumes>(u"ZOSOCacheSFXAndMusicVolumes", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOResetoreSFxAndMusicVolumes>(u"ZOSOResetoreSFxAndMusicVolumes", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMaterialParam>(u"ZOSOSetMaterialParam", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetGameDurationFromOptions>(u"ZOSOGetGameDurationFromOptions", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetGameDuration>(u"ZOSOSetGameDuration", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOIncreaseGameDuration>(u"ZOSOIncreaseGameDuration", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetGameDurationIncreaseIntervalTime>(u"ZOSOGetGameDurationIncreaseIntervalTime", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetSuddenDeathIncreaseIntervalTime>(u"ZOSOGetSuddenDeathIncreaseIntervalTime", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOMouseTrackingRotator>(u"ZOSOMouseTrackingRotator", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOSOChangePlayerBrain>(u"ZOSOChangePlayerBrain", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMessage>(u"ZOSOSetMessage", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetMessageBoxHelperPressedButtonIndex>(u"ZOSOSetMessageBoxHelperPressedButtonIndex", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUICloseWindow>(u"ZOSOUICloseWindow", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOShowUI>(u"ZOSOShowUI", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOPopUI>(u"ZOSOPopUI", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetAllowInputFromAnyController>(u"ZOSOSetAllowInputFromAnyController", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetCanBePoppedOff>(u"ZOSOSetCanBePoppedOff", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUIOpenContainerCatalog>(u"ZOSOUIOpenContainerCatalog", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOGetFocusedElement>(u"ZOSOGetFocusedElement", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUIGetCallingScreen>(u"ZOSOUIGetCallingScreen", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOSetUIVisibility>(u"ZOSOSetUIVisibility", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOAddToThumbnail>(u"ZOSOAddToThumbnail", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOToggleEffect>(u"ZOSOToggleEffect", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUIGetVGVariable>(u"ZOSOUIGetVGVariable", u"ZOStrudelOperation"),
      ZFClassTypeRow<ZOSOUIRunVGScript>(u"ZOSOUIRunVGScript", u"ZOStrudelOperation"),
      // Vector-graphics characters and their records.
      ZFClassTypeRow<ZOVGTexture>(u"ZOVGTexture", u"ZO2DTexture"),
      ZFRecordTypeRow<ZCVGAFuncParam>(u"ZCVGAFuncParam"),
      ZFRecordTypeRow<ZCVGActionsConstantsFunctions>(u"ZCVGActionsConstantsFunctions"),
      ZFRecordTypeRow<ZCVGAFunction>(u"ZCVGAFunction"),
      ZFRecordTypeRow<ZCVGColorTransform>(u"ZCVGColorTransform"),
      ZFRecordTypeRow<ZCVGFrameData>(u"ZCVGFrameData"),
      ZFRecordTypeRow<ZCVGLayer>(u"ZCVGLayer"),
      ZFRecordTypeRow<ZCVGFrameMetaData>(u"ZCVGFrameMetaData"),
      ZFRecordTypeRow<ZCVGButtonLayer>(u"ZCVGButtonLayer"),
      ZFRecordTypeRow<ZCVGTransitionActions>(u"ZCVGTransitionActions"),
      ZFRecordTypeRow<ZCVGEdge>(u"ZCVGEdge"),
      ZFRecordTypeRow<ZCVGCachedRenderUnit>(u"ZCVGCachedRenderUnit"),
      ZFRecordTypeRow<ZCVGPath>(u"ZCVGPath"),
      ZFRecordTypeRow<ZCVGFillStyle>(u"ZCVGFillStyle"),
      ZFRecordTypeRow<ZCVGLineStyle>(u"ZCVGLineStyle"),
      ZFRecordTypeRow<ZCVGGlyph>(u"ZCVGGlyph"),
      ZFRecordTypeRow<ZCVGKerningRecord>(u"ZCVGKerningRecord"),
      ZFClassTypeRow<ZOVGCharacter>(u"ZOVGCharacter", nullptr),
      ZFClassTypeRow<ZOVGSprite>(u"ZOVGSprite", u"ZOVGCharacter"),
      ZFClassTypeRow<ZOVGButton>(u"ZOVGButton", u"ZOVGCharacter"),
      ZFClassTypeRow<ZOVGShape>(u"ZOVGShape", u"ZOVGCharacter"),
      ZFClassTypeRow<ZOVGText>(u"ZOVGText", u"ZOVGCharacter"),
      ZFClassTypeRow<ZOVGFont>(u"ZOVGFont", u"ZOVGCharacter"),

      ZFRecordTypeRow<ZCMTrack>(u"ZCMTrack"),
      ZFRecordTypeRow<ZCMCameraCut>(u"ZCMCameraCut"),
      ZFRecordTypeRow<ZCMOutputEvent>(u"ZCMOutputEvent"),
      ZFRecordTypeRow<LinearInterpolationValues>(u"LinearInterpolationValues"),
      ZFRecordTypeRow<ZCCameraCutTrack>(u"ZCCameraCutTrack"),
      ZFRecordTypeRow<ZCMemberVarRef>(u"ZCMemberVarRef"),
      ZFRecordTypeRow<ZCOutputEventTrack>(u"ZCOutputEventTrack"),
      ZFRecordTypeRow<ZCVisibilitySet>(u"ZCVisibilitySet"),
      ZFRecordTypeRow<ZCPlaneOfVisibilitySets>(u"ZCPlaneOfVisibilitySets"),
      ZFRecordTypeRow<ZCTempTransformData>(u"ZCTempTransformData"),
      ZFRecordTypeRow<ZCUIMemberVarNubbin>(u"ZCUIMemberVarNubbin"),
      ZFClassTypeRow<ZOSOMontagio>(u"ZOSOMontagio", u"ZOStrudelSustainedOperation"),
      ZFClassTypeRow<ZOMSubTrack>(u"ZOMSubTrack", nullptr),
      ZFClassTypeRow<ZOMLocationSubTrack>(u"ZOMLocationSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMRotationSubTrack>(u"ZOMRotationSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMQuatRotationSubTrack>(u"ZOMQuatRotationSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMMotionSubTrack>(u"ZOMMotionSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMOrbitSubTrack>(u"ZOMOrbitSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMAimAtSubTrack>(u"ZOMAimAtSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMMatParamSubTrack>(u"ZOMMatParamSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMGenericSubTrack>(u"ZOMGenericSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMZCVector2SubTrack>(u"ZOMZCVector2SubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMZCVector3SubTrack>(u"ZOMZCVector3SubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMZCVector4SubTrack>(u"ZOMZCVector4SubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMZPFloatSubTrack>(u"ZOMZPFloatSubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMZCByteColorSubTrack>(u"ZOMZCByteColorSubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMZCFloatColorSubTrack>(u"ZOMZCFloatColorSubTrack", u"ZOMGenericSubTrack"),
      ZFClassTypeRow<ZOMUIBoundsSubTrack>(u"ZOMUIBoundsSubTrack", u"ZOMSubTrack"),
      ZFClassTypeRow<ZOMUIRotationSubTrack>(u"ZOMUIRotationSubTrack", u"ZOMSubTrack"),
  };
  // The count is worked out by the compiler as the size of the whole table divided by the size of
  // one row, so added rows, including those the entity spawner macro produces, are counted without
  // further work. If a row took 40 bytes and the table 4000, the count would be 100. This works
  // because sRows is a true array here; applied to a pointer the division would give a wrong
  // number. The cast narrows the size type to the int32 used for the count.
  static const ZCModuleTypes sModule = {u"Engine", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  // Returning a reference is valid because the record and the rows it points to have static
  // storage and outlive the call. Callers share this single object, which is const, so a caller
  // cannot alter the table for the next one. Making either static an ordinary local would leave
  // the caller with a dangling reference or row pointer.
  return sModule;
}

// Describes the module named Editor, which holds one class defined by data alone. It must be bound
// after the engine's module, as ZFLoadEngineDataTypes does, because the row names its parent as
// Engine.ZOZarnith: the parent lies in another module, so its name carries the module in front.
// Parent names in the engine table need no such prefix, since they refer to the same module. Like
// the engine's table, this one is built once, on the first call.
const ZCModuleTypes& ZFGetEditorModuleTypes()
{
  // The row differs from the engine's in two ways. Its template argument is ZOZarnith, the
  // compiled type that the editor's class is laid out as, while its data name is ZOZarnithEditor.
  // It also passes the address of sZarnithEditorClass, not its value, so that binding can store
  // the class there later; until then that pointer is null. The engine's classes keep this pointer
  // in a static member of their own. The setter is the engine object's, so both templates start
  // alike.
  static const ZCTypeRow sRows[] = {
      ZFDataOnlyClassTypeRow<ZOZarnith>(u"ZOZarnithEditor", u"Engine.ZOZarnith", &sZarnithEditorClass,
                                        SetZarnithDefaults),
  };
  // Uses the same count expression as the engine's table, which gives 1 for the single row here
  // and stays right if another editor class is added. The sRows it measures is this function's own
  // array; the engine's function has a separate local of the same name, and the two never meet.
  // The module name has to match the name under which the editor's data types are loaded, as it is
  // what the binder has to find them by.
  static const ZCModuleTypes sModule = {u"Editor", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  // The reference stays valid for the life of the program, as both statics above do. Fetching the
  // table binds nothing by itself and leaves sZarnithEditorClass null; the pointer is filled once
  // the result has gone through ZFBindModule, so code that wants the editor's class must run after
  // that step.
  return sModule;
}
