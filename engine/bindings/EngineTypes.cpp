#include "engine/bindings/EngineTypes.h"

#include "engine/core/GameFlow.h"
#include "engine/core/GameInputHandler.h"
#include "engine/core/Zarnith.h"
#include "engine/net/EngineNetworking.h"
#include "engine/render/DebugText.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/RenderView.h"
#include "engine/ui/MessageBoxHelper.h"
#include "engine/ui/UIElements.h"

namespace
{
// Set when the editor's class is bound; it has no compiled class to hold it.
ZOClass* sZarnithEditorClass = nullptr;

// The engine object's values that its constructor leaves alone. Our own choices: seconds
// between collection cycles, and the length of a background-music cross-fade.
void SetZarnithDefaults(ZOObject* ioTemplate)
{
  ZOZarnith* zarnith = static_cast<ZOZarnith*>(ioTemplate);
  zarnith->mTimeBetweenGC = 5.0f;
  zarnith->mBackgroundMusicTransitionTime = 2.0f;
}
}  // namespace

const ZCModuleTypes& ZFGetEngineModuleTypes()
{
  // Records before the types whose members use them.
  static const ZCTypeRow sRows[] = {
      ZFRecordTypeRow<ZCSectorAndContext>(u"ZCSectorAndContext"),
      ZFRecordTypeRow<ZCSectorsForMode>(u"ZCSectorsForMode"),
      ZFRecordTypeRow<ZCDebugTextRecord>(u"ZCDebugTextRecord"),
      ZFRecordTypeRow<ZCLevelContainerRequirement>(u"ZCLevelContainerRequirement"),
      ZFRecordTypeRow<ZCRenderTarget>(u"ZCRenderTarget"),
      ZFRecordTypeRow<ZCEngineTextures>(u"ZCEngineTextures"),
      ZFRecordTypeRow<ZCMessageBoxHelper>(u"ZCMessageBoxHelper"),
      ZFRecordTypeRow<ZCSideLayout>(u"ZCSideLayout"),
      ZFClassTypeRow<ZOTexture>(u"ZOTexture", nullptr),
      ZFClassTypeRow<ZOCursor>(u"ZOCursor", nullptr),
      ZFClassTypeRow<ZOUIElement>(u"ZOUIElement", nullptr),
      ZFClassTypeRow<ZOUIContainer>(u"ZOUIContainer", u"ZOUIElement"),
      ZFClassTypeRow<ZOUIScreen>(u"ZOUIScreen", u"ZOUIContainer"),
      ZFClassTypeRow<ZOGameConfiguration>(u"ZOGameConfiguration", nullptr),
      ZFClassTypeRow<ZOFoundGame>(u"ZOFoundGame", nullptr),
      ZFClassTypeRow<ZOZarnith>(u"ZOZarnith", nullptr, SetZarnithDefaults),
  };
  static const ZCModuleTypes sModule = {u"Engine", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  return sModule;
}

const ZCModuleTypes& ZFGetEditorModuleTypes()
{
  static const ZCTypeRow sRows[] = {
      ZFDataOnlyClassTypeRow<ZOZarnith>(u"ZOZarnithEditor", u"Engine.ZOZarnith", &sZarnithEditorClass,
                                        SetZarnithDefaults),
  };
  static const ZCModuleTypes sModule = {u"Editor", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  return sModule;
}
