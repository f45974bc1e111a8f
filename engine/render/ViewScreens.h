// What a render view asks of the user-interface screens on its stack. Screens live on a higher
// floor (engine/ui), which defines these functions; below it a screen is only ever a pointer.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOClass;
class ZOObject;
class ZOUIScreen;
class ZURenderView;

// The screen class, or null while it is not bound.
ZOClass* ZFGetScreenClass();
// A screen as an object (its class, name and template) and an object known to be a screen as
// one; both keep null.
ZOObject* ZFScreenAsObject(ZOUIScreen* inScreen);
ZOUIScreen* ZFObjectAsScreen(ZOObject* inObject);
// What the stack tells a screen: pushed onto inView, popped (with the pop's flag), on top.
void ZFTellScreenPushed(ZOUIScreen* inScreen, ZURenderView* inView);
void ZFTellScreenPopped(ZOUIScreen* inScreen, int32 inFlag);
void ZFTellScreenBecameTop(ZOUIScreen* inScreen);
