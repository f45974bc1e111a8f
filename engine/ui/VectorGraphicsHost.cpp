#include "engine/ui/VectorGraphicsHost.h"

#include "engine/ui/VectorGraphicsInstances.h"

void ZFInitVGScript()
{
  ZFShutdownVGScript();
  gVGInterpreter = new ZUVGInterpreter;
  // The class objects' variables sit under the global ones, so instances see globals too.
  gVGSpriteClass = new ZUVGAObject(nullptr);
  gVGSpriteClass->mEnvironment = new ZUVGEnvironment(gVGInterpreter->GetGlobalEnvironment());
  gVGSpriteClass->BindNative(u"gotoAndPlay", ZFVGGotoAndPlay);
  gVGSpriteClass->BindNative(u"gotoAndStop", ZFVGGotoAndStop);
  gVGSpriteClass->BindNative(u"play", ZFVGPlay);
  gVGButtonClass = new ZUVGAObject(nullptr);
  gVGButtonClass->mEnvironment = new ZUVGEnvironment(gVGInterpreter->GetGlobalEnvironment());
}

void ZFShutdownVGScript()
{
  delete gVGButtonClass;
  gVGButtonClass = nullptr;
  delete gVGSpriteClass;
  gVGSpriteClass = nullptr;
  delete gVGInterpreter;
  gVGInterpreter = nullptr;
}
