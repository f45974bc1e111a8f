// The fixed shaders (see FixedShaders.h). The shader table owns every fixed shader it holds; the
// start-up pair of user-interface texture shaders is ours until the table's replace it.
#include "engine/render/FixedShaders.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/VertexDeclaration.h"
#include "engine/render/Textures.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"

#include <initializer_list>

ZUVertexDeclaration* gUITextureVertexDeclaration = nullptr;
ZUVertexDeclaration* gUITextureGloballyMaskedVertexDeclaration = nullptr;
ZUVertexDeclaration* gVectorGraphicsVertexDeclaration = nullptr;
ZUVertexDeclaration* gUnlitColorVertexDeclaration = nullptr;

ZUVertexShader* gUnlitColorVertexShader = nullptr;
ZUPixelShader* gUnlitColorPixelShader = nullptr;
ZUPixelShader* gReliefMapGenerationPixelShader = nullptr;
ZUVertexShader* gUITextureVertexShader = nullptr;
ZUPixelShader* gUITexturePixelShader = nullptr;
ZUVertexShader* gVectorGraphicsVertexShader = nullptr;
ZUPixelShader* gVectorGraphicsPixelShader = nullptr;
ZUPixelShader* gDistortionPixelShader = nullptr;
ZUPixelShader* gUITextureGloballyMaskedPixelShader = nullptr;
ZUVertexShader* gUITextureGloballyMaskedVertexShader = nullptr;
ZUPixelShader* gMotionBlurPixelShader = nullptr;
ZUPixelShader* gBrightPassFilterPixelShader = nullptr;
ZUPixelShader* gBloomPixelShader = nullptr;
ZUPixelShader* gMergeVelocityPixelShader = nullptr;
ZUPixelShader* gFinalPassPixelShader = nullptr;
ZUPixelShader* gDepthOfFieldPixelShader = nullptr;

ZUD3DLinkedShader* gUITextureLinkedShader = nullptr;
ZUD3DLinkedShader* gUITextureGloballyMaskedLinkedShader = nullptr;
ZUD3DLinkedShader* gUnlitColorLinkedShader = nullptr;
ZUD3DLinkedShader* gVectorGraphicsLinkedShader = nullptr;

namespace
{
// True while gUITextureVertexShader and gUITexturePixelShader are the start-up compiles.
bool sOwnsStartupUITextureShaders = false;

template <class Shader>
Shader* CompileFixed(const ZChar* inFileName)
{
  ZUArray<ZCShaderDefine> defines;
  ZFAddPlatformDefines(defines);
  Shader* shader = new Shader;
  const ZUString path = gFileManager ? gFileManager->GetShaderCodePath(inFileName) : ZUString(inFileName);
  shader->CompileFromFile(path.GetCString(), defines);
  shader->CreatePlatformData();
  shader->mPlatformData->CreateDeviceShader();
  return shader;
}

// Pre-transformed position (transform flag 0), colour, texture coordinate.
ZUVertexDeclaration* MakeUITextureLayout()
{
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(-1);
  declaration->AddElement(0, EVET_Float4, 0, EVEU_PositionT, 0);
  declaration->AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  declaration->AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
  declaration->CreatePlatformData();
  return declaration;
}

void Replace(ZUVertexDeclaration*& ioDeclaration, ZUVertexDeclaration* inNew)
{
  delete ioDeclaration;
  ioDeclaration = inNew;
}

void ReplaceLinked(ZUD3DLinkedShader*& ioLinked, ZUVertexDeclaration* inDeclaration, ZUVertexShader* inVertexShader,
                   ZUPixelShader* inPixelShader)
{
  delete ioLinked;
  ioLinked = ZRCreateLinkedShader(inDeclaration, inVertexShader, inPixelShader);
}

// One fixed shader: its table record (vertex or pixel), template file, stored vdaType and
// process-wide pointer.
struct ZCFixedShaderRow
{
  ZCStoredVertexShader ZOShaderTable::*mVertexRecord;
  ZCStoredPixelShader ZOShaderTable::*mPixelRecord;
  const ZChar* mFileName;
  int32 mVdaType;
  ZUVertexShader** mVertexShader;
  ZUPixelShader** mPixelShader;
};

#define ZR_FIXED_VS(inName, inVda) \
  {&ZOShaderTable::m##inName, nullptr, u## #inName ".hlsl", inVda, &g##inName, nullptr}
#define ZR_FIXED_PS(inName) {nullptr, &ZOShaderTable::m##inName, u## #inName ".hlsl", 9, nullptr, &g##inName}
const ZCFixedShaderRow kFixedShaders[] = {
    ZR_FIXED_VS(UnlitColorVertexShader, 0),
    ZR_FIXED_PS(UnlitColorPixelShader),
    ZR_FIXED_PS(ReliefMapGenerationPixelShader),
    ZR_FIXED_VS(UITextureVertexShader, 9),
    ZR_FIXED_PS(UITexturePixelShader),
    ZR_FIXED_VS(VectorGraphicsVertexShader, 9),
    ZR_FIXED_PS(VectorGraphicsPixelShader),
    ZR_FIXED_PS(DistortionPixelShader),
    ZR_FIXED_PS(UITextureGloballyMaskedPixelShader),
    ZR_FIXED_VS(UITextureGloballyMaskedVertexShader, 9),
    ZR_FIXED_PS(MotionBlurPixelShader),
    ZR_FIXED_PS(BrightPassFilterPixelShader),
    ZR_FIXED_PS(BloomPixelShader),
    ZR_FIXED_PS(MergeVelocityPixelShader),
    ZR_FIXED_PS(FinalPassPixelShader),
    ZR_FIXED_PS(DepthOfFieldPixelShader),
};
#undef ZR_FIXED_VS
#undef ZR_FIXED_PS

// A stored shader gets device data; a missing one is compiled and stored. True when compiled.
template <class Shader, class Record>
bool LoadOrCompile(Record& ioRecord, const ZCFixedShaderRow& inRow, Shader*& outShader, Shader* (*inCompile)(const ZChar*))
{
  const bool compile = ioRecord.mShader == nullptr;
  if (compile)
  {
    ioRecord.mShader = inCompile(inRow.mFileName);
    ioRecord.mVdaType = inRow.mVdaType;
    ioRecord.mLightType = 0;
    ioRecord.mShadowType = 0;
  }
  else
  {
    ioRecord.mShader->CreatePlatformData();
    ioRecord.mShader->mPlatformData->CreateDeviceShader();
  }
  outShader = ioRecord.mShader;
  return compile;
}

// Deletes a shader of ours and forgets it in the table record that holds it, so that the table
// does not delete it a second time.
template <class Shader, class Record>
void DeleteFixed(Shader*& ioShader, Record ZOShaderTable::*inRecord)
{
  if (ZOShaderTable* table = ZFGetShaderTable())
  {
    Record& record = table->*inRecord;
    if (record.mShader == ioShader)
      record.mShader = nullptr;
  }
  delete ioShader;
  ioShader = nullptr;
}
}  // namespace

ZUVertexShader* ZRCompileFixedVertexShader(const ZChar* inFileName)
{
  return CompileFixed<ZUVertexShader>(inFileName);
}

ZUPixelShader* ZRCompileFixedPixelShader(const ZChar* inFileName)
{
  return CompileFixed<ZUPixelShader>(inFileName);
}

ZUVertexShader* ZRCompileFixedRigidMeshVertexShader(const ZChar* inFileName)
{
  return CompileFixed<ZURigidMeshVertexShader>(inFileName);
}

void ZRLoadBaseDefines()
{
  if (gFileManager)
    gBaseDefinesText.LoadFromFile(gFileManager->GetShaderCodePath(u"BaseDefines.hlsl").GetCString());
}

void ZRInitStartupScreenShaders()
{
  ZRLoadBaseDefines();
  if (sOwnsStartupUITextureShaders)
  {
    delete gUITextureVertexShader;
    delete gUITexturePixelShader;
  }
  gUITextureVertexShader = ZRCompileFixedVertexShader(u"UITextureVertexShader.hlsl");
  gUITexturePixelShader = ZRCompileFixedPixelShader(u"UITexturePixelShader.hlsl");
  sOwnsStartupUITextureShaders = true;
  Replace(gUITextureVertexDeclaration, MakeUITextureLayout());
}

void ZRCreateFixedVertexDeclarations()
{
  ZUVertexDeclaration* masked = new ZUVertexDeclaration(-1);
  masked->AddElement(0, EVET_Float4, 0, EVEU_Position, 0);
  masked->AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  masked->AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
  masked->CreatePlatformData();
  // Its positions are pre-transformed like the plain user-interface layout's.
  masked->mTransformFlag = 0;
  Replace(gUITextureGloballyMaskedVertexDeclaration, masked);

  ZUVertexDeclaration* vectorGraphics = new ZUVertexDeclaration(-1);
  vectorGraphics->AddElement(0, EVET_Float2, 0, EVEU_Position, 0);
  vectorGraphics->CreatePlatformData();
  Replace(gVectorGraphicsVertexDeclaration, vectorGraphics);

  ZUVertexDeclaration* unlitColor = new ZUVertexDeclaration(-1);
  unlitColor->AddElement(0, EVET_Float4, 0, EVEU_Position, 0);
  unlitColor->AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  unlitColor->CreatePlatformData();
  Replace(gUnlitColorVertexDeclaration, unlitColor);
}

void ZRInitFixedShaders()
{
  ZOShaderTable* table = ZFGetShaderTable();
  if (!table)
    return;
  // A tree without the engine's shader code (a bare test tree) cannot compile them; the table
  // stays as it is instead of stopping on the first missing template.
  if (!table->mUITextureVertexShader.mShader && gFileManager)
  {
    ZUString probe;
    probe.LoadFromFile(gFileManager->GetShaderCodePath(u"UITextureVertexShader.hlsl").GetCString());
    if (probe.GetStringLength() == 0)
    {
      ZFPrintf(gTextWriter, u"Fixed shaders not built: no shader code at %ls",
               gFileManager->GetShaderCodePath(u"").GetCString());
      return;
    }
  }
  // Without a device the layouts were never made; the linked shaders need them.
  if (!gUITextureVertexDeclaration)
    gUITextureVertexDeclaration = MakeUITextureLayout();
  if (!gUnlitColorVertexDeclaration)
    ZRCreateFixedVertexDeclarations();
  if (sOwnsStartupUITextureShaders)
  {
    delete gUITextureVertexShader;
    delete gUITexturePixelShader;
    gUITextureVertexShader = nullptr;
    gUITexturePixelShader = nullptr;
    sOwnsStartupUITextureShaders = false;
  }
  bool compiled = false;
  for (const ZCFixedShaderRow& row : kFixedShaders)
  {
    if (row.mVertexRecord)
    {
      ZUVertexShader* (*compile)(const ZChar*) =
          row.mVdaType == 0 ? &ZRCompileFixedRigidMeshVertexShader : &ZRCompileFixedVertexShader;
      compiled = LoadOrCompile(table->*row.mVertexRecord, row, *row.mVertexShader, compile) || compiled;
    }
    else
    {
      compiled = LoadOrCompile(table->*row.mPixelRecord, row, *row.mPixelShader, &ZRCompileFixedPixelShader) || compiled;
    }
    if (row.mPixelShader == &gVectorGraphicsPixelShader)
      ReplaceLinked(gVectorGraphicsLinkedShader, gVectorGraphicsVertexDeclaration, gVectorGraphicsVertexShader,
                    gVectorGraphicsPixelShader);
    if (row.mVertexShader == &gUITextureGloballyMaskedVertexShader)
    {
      ReplaceLinked(gUnlitColorLinkedShader, gUnlitColorVertexDeclaration, gUnlitColorVertexShader,
                    gUnlitColorPixelShader);
      ReplaceLinked(gUITextureLinkedShader, gUITextureVertexDeclaration, gUITextureVertexShader,
                    gUITexturePixelShader);
      ReplaceLinked(gUITextureGloballyMaskedLinkedShader, gUITextureGloballyMaskedVertexDeclaration,
                    gUITextureGloballyMaskedVertexShader, gUITextureGloballyMaskedPixelShader);
    }
  }
  if (compiled)
    table->MarkContainerNeedsSave();
}

void ZRReleaseFixedShaderData()
{
  ZRReleaseStartupShaders();
  Replace(gUITextureVertexDeclaration, nullptr);
  Replace(gUnlitColorVertexDeclaration, nullptr);
  // The start-up pair when no shader table ever replaced it.
  if (sOwnsStartupUITextureShaders)
  {
    delete gUITextureVertexShader;
    delete gUITexturePixelShader;
    gUITextureVertexShader = nullptr;
    gUITexturePixelShader = nullptr;
    sOwnsStartupUITextureShaders = false;
  }
  delete gUnlitColorLinkedShader;
  gUnlitColorLinkedShader = nullptr;
}

void ZRBindUIShader(int32 inKind)
{
  ZRSetAlphaTest(0);
  const ZUD3DLinkedShader* linked = nullptr;
  switch (inKind)
  {
    case 2:
      linked = gUITextureLinkedShader;
      break;
    case 4:
      linked = gUnlitColorLinkedShader;
      break;
    case 8:
      linked = gUITextureGloballyMaskedLinkedShader;
      break;
    default:
      break;
  }
  if (linked)
    ZRBindLinkedShader(linked);
}

void ZRReleaseStartupShaders()
{
  if (!gUITextureVertexShader)
    return;
  if (sOwnsStartupUITextureShaders)
  {
    delete gUITextureVertexShader;
    delete gUITexturePixelShader;
    gUITextureVertexShader = nullptr;
    gUITexturePixelShader = nullptr;
    sOwnsStartupUITextureShaders = false;
  }
  DeleteFixed(gUITextureVertexShader, &ZOShaderTable::mUITextureVertexShader);
  DeleteFixed(gUITexturePixelShader, &ZOShaderTable::mUITexturePixelShader);
  DeleteFixed(gUITextureGloballyMaskedVertexShader, &ZOShaderTable::mUITextureGloballyMaskedVertexShader);
  DeleteFixed(gUITextureGloballyMaskedPixelShader, &ZOShaderTable::mUITextureGloballyMaskedPixelShader);
  DeleteFixed(gVectorGraphicsVertexShader, &ZOShaderTable::mVectorGraphicsVertexShader);
  DeleteFixed(gVectorGraphicsPixelShader, &ZOShaderTable::mVectorGraphicsPixelShader);
  DeleteFixed(gDistortionPixelShader, &ZOShaderTable::mDistortionPixelShader);
  Replace(gUITextureVertexDeclaration, nullptr);
  Replace(gUITextureGloballyMaskedVertexDeclaration, nullptr);
  Replace(gVectorGraphicsVertexDeclaration, nullptr);
  // The linked shaders of the deleted shaders would point at nothing.
  for (ZUD3DLinkedShader** linked : {&gUITextureLinkedShader, &gUITextureGloballyMaskedLinkedShader,
                                     &gVectorGraphicsLinkedShader})
  {
    delete *linked;
    *linked = nullptr;
  }
}

// Containers of the shader build are all the file manager's containers but the test data, the
// sectors, the shader table, the compiled script classes, the editor's objects and leftovers.
const ZChar* const kShaderBuildSkippedPaths[] = {
    u"ObjectFiles\\DataContainers\\DemoAndTestStuff",
    u"ObjectFiles\\Sectors",
    u"ShaderTable",
    u"Velmora.zo",
    u"Engine.zo",
    u"Editor.zo",
    u"TestSuite.zo",
    // The build's container of test-only script classes sits beside the others; the program
    // binds none of its classes, so loading its objects would leave their members unowned.
    u"TestModule.zo",
    u"EditorObjects.zo",
    u".zsc",
    u".zo.tmp",
};

bool ZRIsSkippedByShaderBuild(const ZUString& inPath)
{
  for (const ZChar* skipped : kShaderBuildSkippedPaths)
    if (inPath.Find(skipped) >= 0)
      return true;
  return false;
}

void ZRBuildShaders()
{
  // No device textures while containers load only to reach their materials.
  gIsBuildingShaders = 1;
  gLogEnabled = 1;
  if (!gFileManager)
    return;
  // The per-material build reads which vertex layouts each material is drawn with.
  gShaderBuildUsageTable = new ZCMaterialUsageTable();
  gShaderBuildUsageTable->Load();
  // Loading can name more containers; the build walks the list as it stood.
  const ZUMap<ZUID, ZUString> entries = gFileManager->mContainerFileTable;
  for (const ZUMapPair<ZUID, ZUString>& entry : entries)
  {
    if (ZRIsSkippedByShaderBuild(entry.mValue))
      continue;
    const ZUString name = entry.mKey.ToString();
    ZOContainer* container = ZFFindContainer(name.GetCString());
    if (!container)
      container = ZFCreateContainerAtPath(name.GetCString(), nullptr, nullptr);
    ZFPrintf(gTextWriter, u"Force loading container '%ls'", name.GetCString());
    if (!container)
      continue;
    container->Load();
    BuildShadersForContainer(container);
    container->Unload();
    ZFCollectGarbage();
  }
  delete gShaderBuildUsageTable;
  gShaderBuildUsageTable = nullptr;
}
