// The ship selection's test aid: the frame after a pilot's selection screen opens, the template
// named by ZARNITH_TEST_SHIP (a test aid of the local environment, e.g. "SkirmishArena.Fighter")
// is chosen for the pilot through the steps the screen's buttons run (the template set, the
// selection closed, the avatar logic told) and the screen leaves the stack. Without it the screen
// is the person's to answer and the pilot waits. The choice is logged when it differs from the
// last one logged, so a respawn does not repeat the line. When a screen opens, its graphic is
// handed the ships the pilot may choose (on a joined client, those of the game's avatar logic
// template), one slot each.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/mesh/Donks.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIThumbnail.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "engine/ui/VectorGraphicsScript.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// The brain whose screen opened and the frame it opened in; the brain is only compared, never
// followed, so a brain gone meanwhile is harmless.
const SkirmishLocalHumanBrain* sPendingBrain = nullptr;
uint32 sPendingFrame = 0;
// The last choice logged, by path (a template's address can be reused by a later load); a plain
// string, as it outlives the engine's allocator at exit.
std::u16string sLastLoggedChoice;
// Each selection picture's place in the graphic's coordinates, by the template element's path.
std::map<std::u16string, ZCRect> sPicturePlaces;

bool IsShipTemplate(const ZOObject* inObject)
{
  return ZFIsOfClass(inObject, SkirmishShip::sClass) && !ZFIsOfClass(inObject, EscapePod::sClass) &&
         inObject->IsAnyFlags(EOF_IsTemplate);
}

uint32 FrameNow()
{
  return gZarnith ? gZarnith->mFrameCount : 0;
}
}  // namespace

namespace
{
// The selection screen of inBrain's that is up, and the template it came from.
ZOUIScreen* ShownSelectionScreen(const SkirmishLocalHumanBrain* inBrain, ZOUIScreen*& outTemplate)
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view)
    return nullptr;
  for (ZOUIScreen* screenTemplate : inBrain->mShipSelectScreens)
  {
    for (int32 i = view->mUIStack.GetLength() - 1; screenTemplate && i >= 0; --i)
    {
      ZOUIScreen* screen = view->mUIStack[i];
      if (ZURenderView::IsFromTemplate(screen, screenTemplate))
      {
        outTemplate = screenTemplate;
        return screen;
      }
    }
  }
  return nullptr;
}
}  // namespace

void ZFOnShipSelectShown(SkirmishLocalHumanBrain* inBrain)
{
  sPendingBrain = inBrain;
  sPendingFrame = FrameNow();
  const std::vector<ZEEntity*> ships = ZFGetOfferedShipTemplates(inBrain);
  ZFFillShipSelectSlots(ships);
  ZOUIScreen* screenTemplate = nullptr;
  if (ZOUIScreen* screen = ShownSelectionScreen(inBrain, screenTemplate))
    ZFShowShipSelectPictures(screen, screenTemplate, ships);
}

ZORigidMesh* ZFGetShipHullMesh(ZEEntity* inShip)
{
  if (!inShip)
    return nullptr;
  for (ZOVisibleDonk* donk : inShip->mVisibleDonks)
  {
    ZORigidMeshDonk* rigid = DynamicCast<ZORigidMeshDonk>(donk);
    if (rigid && rigid->mRigidMesh && !rigid->mInvisible)
      return rigid->mRigidMesh;
  }
  return nullptr;
}

void ZFShowShipSelectPictures(ZOUIScreen* inScreen, ZOUIScreen* inTemplate, const std::vector<ZEEntity*>& inShips)
{
  if (!inScreen || !inTemplate || !inScreen->mVGSprite || !ZFIsOfClass(inScreen->mVGSprite, ZOVGSprite::sClass))
    return;
  const ZCVGScreenMapping mapping = ZFGetVGScreenMapping(static_cast<ZOVGSprite*>(inScreen->mVGSprite)->mFrameRect,
                                                         inScreen->mShouldMaintainVGAspectRatio != 0);
  // The template's thumbnails hold their places in the graphic's own coordinates. A shown screen
  // shares its template's elements, so the first place seen of each is kept (by path: an address
  // may be reused by a later load) and the element itself gets pixels.
  int32 templateIndex = 0;
  int32 slot = 0;
  for (ZOUIElement* element : inScreen->mUIElements)
  {
    ZOUIThumbnailElement* picture = DynamicCast<ZOUIThumbnailElement>(element);
    if (!picture)
      continue;
    ZOUIThumbnailElement* placed = nullptr;
    while (!placed && templateIndex < inTemplate->mUIElements.GetLength())
      placed = DynamicCast<ZOUIThumbnailElement>(inTemplate->mUIElements[templateIndex++]);
    ZORigidMesh* hull = slot < static_cast<int32>(inShips.size()) && slot < kShipSelectSlots
                            ? ZFGetShipHullMesh(inShips[slot])
                            : nullptr;
    ++slot;
    picture->ClearDonks();
    picture->mIsVisible = hull && placed && mapping.IsValid() ? 1 : 0;
    if (!picture->mIsVisible)
      continue;
    const std::u16string key = placed->GetFullPath().GetCString();
    auto place = sPicturePlaces.find(key);
    if (place == sPicturePlaces.end())
      place = sPicturePlaces.emplace(key, placed->mBounds).first;
    const ZCVector2 topLeft = mapping.ToPixels(place->second.mTopLeft);
    const ZCVector2 bottomRight = mapping.ToPixels(place->second.mBottomRight);
    picture->SetBoundsFromScreenRect(ZCRect(topLeft.mX, topLeft.mY, bottomRight.mX, bottomRight.mY));
    picture->SetPreviewedObject(hull);
  }
}

ZEEntity* ZFGetTestShipTemplate()
{
  const char* name = std::getenv("ZARNITH_TEST_SHIP");
  if (!name || !*name)
    return nullptr;
  ZOObject* object = ZFFindObject(ZUString(name).GetCString());
  if (!IsShipTemplate(object))
  {
    ZFPrintf(gTextWriter, u"ZARNITH_TEST_SHIP ignored: no ship template named %ls",
             ZUString(name).GetCString());
    return nullptr;
  }
  return static_cast<ZEEntity*>(object);
}

namespace
{
std::vector<ZEEntity*> ShipTemplatesOf(const ZOObject* inAvatarLogic)
{
  std::vector<ZEEntity*> ships;
  if (!ZFIsOfClass(inAvatarLogic, SkirmishAvatarLogic::sClass))
    return ships;
  for (ZEEntity* ship : static_cast<const SkirmishAvatarLogic*>(inAvatarLogic)->mShipTemplates)
  {
    if (IsShipTemplate(ship))
      ships.push_back(ship);
  }
  return ships;
}
}  // namespace

std::vector<ZEEntity*> ZFGetOfferedShipTemplates(const SkirmishLocalHumanBrain* inBrain)
{
  const ZOAvatar* avatar = inBrain ? inBrain->mAvatar : nullptr;
  ZOObject* owner = avatar && avatar->mAvatarLogic ? avatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  std::vector<ZEEntity*> ships = ShipTemplatesOf(owner);
  if (!ships.empty())
    return ships;
  // A joined client's pilot reaches its avatar logic through a proxy that holds no ship list:
  // the game's avatar logic template, which the client loaded with the sector, has the list.
  const ZOGameLogic* logic = static_cast<const ZOGameLogic*>(ZFGetGameLogic());
  return logic ? ShipTemplatesOf(logic->mAvatarLogicTemplate) : ships;
}

int32 ZFShipSelectKindOf(ZOObject* inTemplate)
{
  // The rammer chooses as a fighter but reads as a kind of its own.
  if (ZFIsOfClass(inTemplate, SkirmishRammer::sClass))
    return kShipSelectRammerWords;
  return ZFSelectedShipIndexOf(inTemplate);
}

void ZFFillShipSelectSlots(const std::vector<ZEEntity*>& inShips)
{
  if (!gVGInterpreter)
    return;
  ZUVGEnvironment* globals = gVGInterpreter->GetGlobalEnvironment();
  if (!globals)
    return;
  const int32 count = static_cast<int32>(std::min<size_t>(inShips.size(), kShipSelectSlots));
  int32 lastSlot = 0;
  bool lastFound = false;
  for (int32 i = 0; i < kShipSelectSlots; ++i)
  {
    ZEEntity* ship = i < count ? inShips[i] : nullptr;
    const ZUString path = ship ? ship->GetFullPath() : ZUString();
    const char16_t digit = static_cast<char16_t>(u'0' + i);
    globals->Assign(ZUID((std::u16string(u"gShip") + digit).c_str()), ZUVGValue::String(path));
    globals->Assign(ZUID((std::u16string(u"gShipKind") + digit).c_str()),
                    ZUVGValue::Integer(ship ? ZFShipSelectKindOf(ship) : 0));
    if (ship && !lastFound && ZFSelectedShipIndexOf(ship) == gLastSelectedShipIndex)
    {
      lastSlot = i;
      lastFound = true;
    }
  }
  globals->Assign(ZUID(u"gShipCount"), ZUVGValue::Integer(count));
  globals->Assign(ZUID(u"gLastShipSlot"), ZUVGValue::Integer(lastSlot));
}

void ZFChooseShipForPilot(SkirmishLocalHumanBrain* inBrain, ZEEntity* inTemplate)
{
  // What the selection screen's scripts do: the "set ship template" step, then "UI closed".
  ZFSetPilotShipTemplate(inBrain, inTemplate);
  ZFSignalShipSelectionClosed(inBrain);
  // The screen leaves as the UI would close it.
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view)
    return;
  for (ZOUIScreen* screenTemplate : inBrain->mShipSelectScreens)
  {
    for (int32 i = view->mUIStack.GetLength() - 1; i >= 0; --i)
    {
      ZOUIScreen* screen = view->mUIStack[i];
      if (screenTemplate && ZURenderView::IsFromTemplate(screen, screenTemplate))
      {
        view->RemoveScreen(screen, 1);
        break;
      }
    }
  }
}

void ZFTickShipSelectStandIn(SkirmishLocalHumanBrain* inBrain)
{
  if (sPendingBrain != inBrain || FrameNow() <= sPendingFrame)
    return;
  sPendingBrain = nullptr;
  if (!inBrain->mCurrentlyShipSelecting)
    return;
  ZEEntity* ship = ZFGetTestShipTemplate();
  if (!ship)
    return;
  const ZUString path = ship->GetFullPath();
  if (sLastLoggedChoice != path.GetCString())
  {
    sLastLoggedChoice = path.GetCString();
    ZFPrintf(gTextWriter, u"Ship selection: %ls (ZARNITH_TEST_SHIP)", path.GetCString());
  }
  ZFChooseShipForPilot(inBrain, ship);
}
