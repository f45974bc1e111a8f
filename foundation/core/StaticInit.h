// Construction order of the program's globals.
//
// C++ orders dynamic initialisation only within one source file, and the linker may place
// source files (and libraries) in any order. Globals whose construction or destruction depends
// on another global therefore carry one of the ranks below:
//
//   ZSTATIC_INIT(ESIO_IniCache) ZUIniCache gIniCache;
//
// Ranked globals are built in rank order before every unranked global of every source file,
// and each registers its destructor as it is built, so at exit they are destroyed in the
// reverse order: first the function-local statics (registered while the program ran), then
// the unranked globals, then the ranked ones from the last rank to the first. Globals of one
// rank in one source file keep their declaration order.
//
// Constants need no rank: they are constexpr/constinit (see ZarnithConstants.h), so they hold
// their values before any code runs. The same holds for any global whose constructor is
// constexpr and does no work (an empty array or string); a rank only orders its destruction.
#pragma once

// Ranks, in build order. Gaps leave room for globals added later.
enum EStaticInitOrder
{
  ESIO_StartupLeaderboardNames = 1010,  // start-up: leaderboard name table
  ESIO_ReflectionTables = 1020,         // object, type and creator tables
  ESIO_NameTable = 1030,                // identifier name table
  ESIO_NullID = 1040,                   // the null identifier
  ESIO_IniCache = 1050,                 // gIniCache
  ESIO_Colors = 1060,                   // colour constants, gTimeVector
  ESIO_GlobalStrings = 1070,            // gCommandLine, gOkayButtonText, gMessageTitleText
  ESIO_EmptyString = 1075,              // gEmptyString
  ESIO_GCRootLists = 1080,              // garbage collector root lists
  ESIO_MathConstants = 1090,            // gIdentityMatrix to gZeroVector4
  ESIO_NamedObjectRegistry = 1100,
  ESIO_DebugDrawBatch = 1110,
  ESIO_PhysicsAdapters = 1120,  // physics SDK allocator and error output
  ESIO_ParticleLists = 1130,
  ESIO_CommandLineHistory = 1140,  // in-game command line history
  ESIO_ShaderGeneratorTables = 1150,
  ESIO_ScriptOperationList = 1160,
  ESIO_VectorGraphicsColorTransform = 1170,
  ESIO_VectorGraphicsObjects = 1180,
  ESIO_FontNames = 1190,
  ESIO_SkinnedMeshes = 1200,
  ESIO_VectorGraphicsValues = 1210,
  ESIO_CameraViews = 1220,
  ESIO_DefaultRenderLight = 1230,
  ESIO_BloomTables = 1240,
  ESIO_BroadPhaseHits = 1250,
  ESIO_GraphicsBufferPools = 1260,
  ESIO_PacketQueuePool = 1270,
  ESIO_TestSuiteNames = 1280,
  ESIO_PrototypeUpVectors = 1290,
  ESIO_ShipTuning = 1300,
  ESIO_VoiceState = 1310,
  ESIO_VoiceLeaderboardNames = 1320,
  ESIO_OnlineLeaderboardNames = 1330,
  ESIO_FatalErrorTexts = 1340,  // gLastFatalErrorText and its two companions
  ESIO_WindowManagerList = 1350,
  ESIO_TextQueryDialogTexts = 1360,
  ESIO_RenderMatrix = 1370,  // copies gIdentityMatrix
  ESIO_LockedMipPool = 1380,
  ESIO_PacketBufferPool = 1390,  // gPacketBufferPool
};

// Marks a global's declaration with its rank: ZSTATIC_INIT(ESIO_IniCache) ZUIniCache gIniCache;
#define ZSTATIC_INIT(inOrder) [[gnu::init_priority(inOrder)]]
