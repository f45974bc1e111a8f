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
// The template a stacked screen was instanced from (mOriginalScreen), or null.
ZOUIScreen* ZFGetOriginalScreen(ZOUIScreen* inScreen);
void ZFSetOriginalScreen(ZOUIScreen* inScreen, ZOUIScreen* inOriginal);
bool ZFIsLoadingScreen(ZOUIScreen* inScreen);
// Bounds (0, 0, w, h), the edit-mode side layouts, then a relayout.
void ZFLayOutScreen(ZOUIScreen* inScreen, int32 inWidth, int32 inHeight);
// The top of the bounds of the element named inName in the screen's tree; false when none.
bool ZFGetScreenElementTop(ZOUIScreen* inScreen, const ZChar* inName, float& outTop);
// The view is the main window's; the main window takes the mouse again.
bool ZFIsMainWindowView(const ZURenderView* inView);
void ZFCaptureMainWindowMouse();
class ZU2DDrawer;
// The screen's mIsAlwaysVisible, and its draw with the view's drawer.
bool ZFIsAlwaysVisibleScreen(ZOUIScreen* inScreen);
bool ZFScreenWantsAAWithoutDistortion(ZOUIScreen* inScreen);
void ZFDrawScreen(ZOUIScreen* inScreen, ZU2DDrawer* inDrawer);
