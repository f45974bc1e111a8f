// The in-flight HUD overlay: a HUD element that draws, over the 3D view, a name tag for every
// other player's ship (the name, a level icon, and for a support-ship pilot the health of the
// allies), a tag where a ship's decoy flies, and, while the pilot's own ship travels a wormhole
// tube, a marker for every other ship in that tube with the distance to it, held on the screen.
// Ships deep inside a tube other than the pilot's are made invisible here.
//
// Names are drawn as plain text, never as mark-up: they come from other players.
#pragma once

#include "engine/ui/UIElements.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class SkirmishLocalHumanBrain;
class SkirmishShip;
class ZOFont;
class ZOTexture;
class ZOUIScreen;

#define ZOUISKIRMISHHUDOVERLAY_MEMBERS(X)                                            \
  X(Member, SkirmishShip*, mOwnerShip, ZREFL_CLASS(ZEEntity), 0x0)                   \
  X(Member, ZPFloat, mMaxDistanceToDraw, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mMaxDistanceAtFullAlpha, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZPFloat, mDistanceMulScale, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZCVector2, mOverlayDimensions, ZREFL_RECORD(ZCVector2), 0x0)             \
  X(Member, ZOTexture*, mOverlayTexture, ZREFL_CLASS(ZOTexture), 0x0)                \
  X(Member, ZPFloat, mMaxDistanceBehindToDraw, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZOFont*, mPlayerNameFont, ZREFL_CLASS(ZOFont), 0x0)                      \
  X(Member, ZPFloat, mNameStereoscopicDepth, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, SkirmishLocalHumanBrain*, mOwnerBrain, ZREFL_CLASS(ZOObject), 0x0)

class ZOUISkirmishHUDOverlay : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISKIRMISHHUDOVERLAY_MEMBERS)
  ZOUISkirmishHUDOverlay() = default;

  // In the editor only the base element; otherwise the name tags, then the tube markers.
  void Draw(ZU2DDrawer* inDrawer) override;
  // Stores the ship and shows the element exactly while there is one.
  void SetOwnerShip(SkirmishShip* inShip);

  ZREFL_REFLECTED_CLASS(ZOUISkirmishHUDOverlay)

private:
  void DrawNameTags(ZU2DDrawer* ioDrawer);
  void DrawTubeMarkers(ZU2DDrawer* ioDrawer);
  // The tag of inShip's pilot at inAt (pixels) in inColor, as the owner brain's settings say.
  void DrawShipTag(ZU2DDrawer* ioDrawer, SkirmishShip* inShip, const ZCByteColor& inColor, const ZCVector2& inAt);
  // inShip's tag where its decoy is, when that is strictly inside the window.
  void DrawDecoyTag(ZU2DDrawer* ioDrawer, SkirmishShip* inShip);
};

// The overlay element inName of the HUD screen, or null.
ZOUISkirmishHUDOverlay* ZFFindSkirmishHUDOverlay(ZOUIScreen* inHUD, const ZChar* inName);
// The pilot's tube overlay ("ZOUISkirmholeOverlay_1") follows inShip (null: the ship left the tube).
void ZFSetSkirmholeOverlayShip(SkirmishLocalHumanBrain* inBrain, SkirmishShip* inShip);
