// The in-flight HUD overlay's drawing: name tags, decoy tags and tube markers.
#include "velmora/maps/HUDOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/maps/MiniMap.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOUISkirmishHUDOverlay, ZOUISKIRMISHHUDOVERLAY_MEMBERS)

namespace
{
// Also the tint for pictures, which then show in their own colours.
const ZCByteColor kTagWhite(255, 255, 255, 255);
// Traversal distances within this of the entrance count as not yet inside the tube.
constexpr float kTubeEntrySlack = 0.1f;
// The health textures run from entry 0 (empty) to entry 10 (full).
constexpr int32 kHealthEntries = 10;

bool IsFinite(const ZCVector3& inPoint)
{
  return std::isfinite(inPoint.mX) && std::isfinite(inPoint.mY) && std::isfinite(inPoint.mZ);
}

// Null, a dead object and another class all give null. A ship in its death sequence is not tested
// for here; DrawNameTags does that itself.
SkirmishShip* AsLiveShip(ZEEntity* inEntity)
{
  return ZFIsLiveMapObject(inEntity) && ZFIsOfClass(inEntity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(inEntity)
                                                                          : nullptr;
}

ZCByteColor TeamColor(const SkirmishShip* inShip)
{
  // A ship without an avatar, or whose avatar has no team, is tagged white.
  ZOAvatar* avatar = inShip->mAvatar;
  return avatar && avatar->mTeam ? avatar->mTeam->mColor : kTagWhite;
}

// 0..255 from a float share of it, truncated; out of range and not-a-number held to the ends.
uint8 AlphaOf(float inValue)
{
  // Written as a negated comparison so that not-a-number, which fails every comparison, also ends
  // at 0.
  if (!(inValue > 0.0f))
    return 0;
  // The upper end is tested before the cast because converting a float outside the range of uint8
  // is undefined.
  return inValue >= 255.0f ? 255 : static_cast<uint8>(inValue);
}

void DrawWhitePicture(ZU2DDrawer* ioDrawer, ZOTexture* inTexture, float inLeft, float inTop)
{
  // Replaces the drawer's current colour, so a caller that draws text afterwards has to set its
  // own colour again.
  ioDrawer->SetColor(kTagWhite);
  ioDrawer->DrawTexturedRect(ZCRect(inLeft, inTop, inLeft + float(inTexture->mWidth), inTop + float(inTexture->mHeight)),
                             0.0f, 0.0f, 1.0f, 1.0f, inTexture, EBM_Translucent, nullptr, ZCRect(0.0f, 0.0f, 0.0f, 0.0f));
}

// The screen point of inPoint in the view, with the drawer's origin at the screen's corner.
bool ScreenPoint(ZU2DDrawer* ioDrawer, const ZUCameraView& inView, const ZCVector3& inPoint, ZCVector2& outAt)
{
  // Overwrites the drawer's origin and leaves it so; Draw puts the old one back after both passes.
  ioDrawer->mOrigin = ZCVector2(0.0f, 0.0f);
  // Tags take the projected point whether in front of the eye or not; markers ask themselves.
  inView.WorldToScreen(inPoint, outAt.mX, outAt.mY);
  return std::isfinite(outAt.mX) && std::isfinite(outAt.mY);
}

bool IsStrictlyInside(const ZCVector2& inAt, const ZURenderView& inWindow)
{
  return inAt.mX > 0.0f && inAt.mX < inWindow.mWidth && inAt.mY > 0.0f && inAt.mY < inWindow.mHeight;
}

SkirmishLocalHumanBrain* HumanBrainOf(ZOAvatar* inAvatar)
{
  // The brain is only fetched once the avatar says it has a local one.
  ZOLocalBrain* brain = inAvatar && inAvatar->HasLocalBrain() ? inAvatar->GetLocalBrain() : nullptr;
  return ZFIsOfClass(brain, SkirmishLocalHumanBrain::sClass) ? static_cast<SkirmishLocalHumanBrain*>(brain) : nullptr;
}
}  // namespace

ZOUISkirmishHUDOverlay* ZFFindSkirmishHUDOverlay(ZOUIScreen* inHUD, const ZChar* inName)
{
  ZOUIElement* element = inHUD ? ZFFindElementByID(inHUD, ZUID(inName)) : nullptr;
  return ZFIsOfClass(element, ZOUISkirmishHUDOverlay::sClass) ? static_cast<ZOUISkirmishHUDOverlay*>(element)
                                                              : nullptr;
}

void ZFSetSkirmholeOverlayShip(SkirmishLocalHumanBrain* inBrain, SkirmishShip* inShip)
{
  // A null brain gives a null screen, for which the search returns null, so the call then does
  // nothing.
  if (ZOUISkirmishHUDOverlay* overlay =
          ZFFindSkirmishHUDOverlay(inBrain ? inBrain->mHUDScreen : nullptr, u"ZOUISkirmholeOverlay_1"))
    overlay->SetOwnerShip(inShip);
}

void ZOUISkirmishHUDOverlay::SetOwnerShip(SkirmishShip* inShip)
{
  mOwnerShip = inShip;
  mIsVisible = inShip ? 1 : 0;
}

void ZOUISkirmishHUDOverlay::Draw(ZU2DDrawer* inDrawer)
{
  if (gIsEditor)
  {
    ZOUIElement::Draw(inDrawer);
    return;
  }
  // Both passes change the origin and the font, so they are saved here and restored at the end for
  // whatever is drawn next.
  const ZCVector2 origin = inDrawer->mOrigin;
  ZOFont* font = inDrawer->GetFont();
  inDrawer->SetFont(mPlayerNameFont);
  DrawNameTags(inDrawer);
  DrawTubeMarkers(inDrawer);
  inDrawer->SetFont(font);
  inDrawer->mOrigin = origin;
}

void ZOUISkirmishHUDOverlay::DrawNameTags(ZU2DDrawer* ioDrawer)
{
  SkirmishLocalHumanBrain* brain = mOwnerBrain;
  ZURenderView* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  // With the universe map open no tags are drawn, and the visibility of ships in tubes is not
  // updated either.
  if (!brain || brain->mUniverseMap.IsEnabled() || !brain->mAvatar || !brain->mCameraView || !window || !gUniverse)
    return;
  ZEEntity* own = brain->mAvatar->mMainEntity;
  SkirmishShip* ownShip = AsLiveShip(own);
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    SkirmishShip* ship = ZFIsLiveMapObject(avatar) ? AsLiveShip(avatar->mMainEntity) : nullptr;
    // Ships in their death sequence get neither a name tag nor a decoy tag, as this skips the
    // whole body of the loop.
    if (!ship || ship == own || ship->mIsInDeathSequence || !IsFinite(ship->mLocation))
      continue;
    ZCVector2 at;
    if (!ScreenPoint(ioDrawer, *brain->mCameraView, ship->mLocation, at))
      continue;
    Skirmhole* tube = ship->mSkirmhole;
    // A ship in a tube is handled even when its point is off the window, because this block also
    // decides whether the ship is visible.
    if (IsStrictlyInside(at, *window) || tube)
    {
      ZCByteColor color = TeamColor(ship);
      const float d = ship->mSkirmholeTraversalDistance;
      const SkirmholeDonk* donk = tube ? tube->GetTube() : nullptr;
      // Outside a tube, still at its entrance, or in one without a tube object: the ship is shown
      // and its tag keeps the team colour's own alpha.
      if (!tube || d <= kTubeEntrySlack || !donk)
        ship->SetInvisible(0);
      else
      {
        const float length = donk->GetTubeLength();
        // The tag fades out over the first skin of the tube and in again over the last. With
        // length 1000 and skin 100, a distance of 25 gives 255 - 63.75, so alpha 191, and 950
        // gives 50 / 100 * 255, so alpha 127. The exit is tested first and wins in a tube shorter
        // than two skins.
        const float skin = donk->mVisibleButNotEnteredSkinDist;
        // A skin of 0 or less has no fade to speak of: the tag shows in full.
        if (d > length - skin)
          color.mA = skin > 0.0f ? AlphaOf((d - (length - skin)) / skin * 255.0f) : 255;
        else if (d < skin)
          color.mA = AlphaOf(std::max(0.0f, 255.0f - d / skin * 255.0f));
        else if (!tube->mExitWormholeTrigger || !tube->mExitWormholeTrigger->mIsDuckPond)
        {
          // Between the skins the ship is visible only to a pilot in the same tube, and its name
          // has alpha 0 for everyone. When the exit trigger has mIsDuckPond set, this branch is
          // skipped and both stay as they were.
          ship->SetInvisible(ownShip && ownShip->mSkirmhole == tube ? 0 : 1);
          color.mA = 0;
        }
      }
      DrawShipTag(ioDrawer, ship, color, at);
    }
    // Outside the window test above, since the decoy can be on the screen while its ship is not.
    DrawDecoyTag(ioDrawer, ship);
  }
}

void ZOUISkirmishHUDOverlay::DrawDecoyTag(ZU2DDrawer* ioDrawer, SkirmishShip* inShip)
{
  ZEEntity* decoy = inShip->mDecoyShip;
  ZURenderView* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!ZFIsLiveMapObject(decoy) || !window || !mOwnerBrain || !mOwnerBrain->mCameraView || !IsFinite(decoy->mLocation))
    return;
  ZCVector2 at;
  // The decoy is tagged with the name and team colour of the ship it belongs to, at full team
  // alpha even while that ship's own tag is faded.
  if (ScreenPoint(ioDrawer, *mOwnerBrain->mCameraView, decoy->mLocation, at) && IsStrictlyInside(at, *window))
    DrawShipTag(ioDrawer, inShip, TeamColor(inShip), at);
}

void ZOUISkirmishHUDOverlay::DrawShipTag(ZU2DDrawer* ioDrawer, SkirmishShip* inShip, const ZCByteColor& inColor,
                                         const ZCVector2& inAt)
{
  ZOAvatar* avatar = inShip->mAvatar;
  SkirmishLocalHumanBrain* brain = mOwnerBrain;
  if (!avatar || !brain)
    return;
  ZOAvatar* viewer = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
  // Hides a cloaked ship's name from its enemies only; allies still see it. Without a local player
  // avatar there is no one to compare with and the tag is drawn.
  if (inShip->mIsCloaked && viewer && avatar->IsEnemy(viewer))
    return;
  // Mode 2 draws no tags, mode 0 draws the name with its level icon, and other values draw the
  // name alone.
  if (brain->mNameDrawMode == 2)
    return;
  const int32 powerups = ZFIsOfClass(avatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(avatar)->mPowerupCount : 0;
  // Two powerups make one level, rounded down: 5 powerups give level 2.
  const int32 level = powerups / 2;
  const ZUArray<ZOTexture*>* icons =
      avatar->mFaction == 1 ? &brain->mArvLevelIcons : avatar->mFaction == 2 ? &brain->mKetLevelIcons : nullptr;
  ZOTexture* icon = nullptr;
  // A level past the end of the icon list leaves the icon null, and the tag falls back to the
  // centred name.
  if (brain->mNameDrawMode == 0 && level >= 0 && icons && level < icons->GetLength())
    icon = (*icons)[level];

  // Stays set for every draw call below and is put back to 1 at the end, so a return added in
  // between would leave it on the drawer.
  ioDrawer->SetOpacity(mNameStereoscopicDepth);
  ioDrawer->SetFont(mPlayerNameFont);
  // Without a font the sizes stay 0 and the name starts at the centre instead of being centred on
  // it.
  float w = 0.0f;
  float h = 0.0f;
  if (mPlayerNameFont)
    ZRMeasureText(avatar->mPlayerName, w, h, nullptr, mPlayerNameFont);
  const ZCVector2 half(mOverlayDimensions.mX / 2.0f, mOverlayDimensions.mY / 2.0f);
  const float y0 = brain->mNameOffset.mY + inAt.mY + half.mY;
  if (!icon)
  {
    ioDrawer->SetColor(inColor);
    ioDrawer->DrawText(brain->mNameOffset.mX + inAt.mX - w / 2.0f, y0 + h / 2.0f, avatar->mPlayerName);
  }
  else
  {
    const float iconWidth = float(icon->mWidth);
    const float iconHeight = float(icon->mHeight);
    // Half the width of name, padding and icon together, which centres the row on the point. A
    // name 64 wide, padding 4 and an icon 32 wide give 50, so the row starts 50 to the left and
    // the icon 68 after that. The health bar is not counted and hangs off the right end.
    const float t = (iconWidth + brain->mLevelIconPadding + w) / 2.0f;
    const float x0 = brain->mNameOffset.mX + inAt.mX - t;
    DrawWhitePicture(ioDrawer, icon, x0 + w + brain->mLevelIconPadding, y0 - iconHeight / 2.0f);
    ioDrawer->SetColor(inColor);
    ioDrawer->DrawText(x0, y0 + h / 2.0f, avatar->mPlayerName);
    ZOAvatar* player = brain->mAvatar;
    SkirmishShip* ownShip = player ? AsLiveShip(player->mMainEntity) : nullptr;
    // A maximum of 0 or less counts as empty health, which avoids dividing by zero.
    const float share = inShip->mMaxHealth > 0.0f ? inShip->mHealth / inShip->mMaxHealth : 0.0f;
    // Health is shown only to a pilot whose own live ship is a support ship, and only for the same
    // faction. The finite test keeps the cast to an integer below from meeting infinity or
    // not-a-number.
    if (ownShip && ZFIsOfClass(ownShip, SkirmishSupportShip::sClass) && avatar->mFaction == player->mFaction &&
        std::isfinite(share))
    {
      // Health past the maximum (or below 0) would index past the ten steps.
      const int32 entry = std::clamp(static_cast<int32>(share * 10.0f), 0, kHealthEntries);
      const ZUArray<ZOTexture*>& health =
          player->mFaction == 1 ? brain->mArvHealthLevelTextures : brain->mKetHealthLevelTextures;
      // A texture list with fewer entries than the steps need shows no bar instead of being read
      // past its end.
      ZOTexture* bar = entry < health.GetLength() ? health[entry] : nullptr;
      if (bar)
        DrawWhitePicture(ioDrawer, bar, x0 + w + iconWidth + brain->mLevelIconPadding + brain->mHealthBarPadding,
                         y0 - float(bar->mHeight) / 2.0f);
    }
  }
  ioDrawer->SetOpacity(1.0f);
}

void ZOUISkirmishHUDOverlay::DrawTubeMarkers(ZU2DDrawer* ioDrawer)
{
  SkirmishShip* own = mOwnerShip;
  if (!own)
    return;
  // The overlay expects an owner ship that is inside a tube and flown by a human brain. The return
  // below repeats both tests so that nothing is dereferenced if execution goes on after an
  // assertion.
  if (!own->mSkirmhole)
    ZFAssertFailed("sk", "SkirmishUI", __LINE__);
  SkirmishLocalHumanBrain* brain = HumanBrainOf(own->mAvatar);
  if (!brain)
    ZFAssertFailed("skpb", "SkirmishUI", __LINE__);
  if (!own->mSkirmhole || !brain || !brain->mCameraView)
    return;
  const ZCVector2 centre(float(gScreenWidth) / 2.0f, float(gScreenHeight) / 2.0f);
  const ZCVector2 half(mOverlayDimensions.mX / 2.0f, mOverlayDimensions.mY / 2.0f);
  for (SkirmishShip* other : own->mSkirmhole->mInternalShips)
  {
    if (!ZFIsLiveMapObject(other) || other == own || !IsFinite(other->mLocation))
      continue;
    // Positive for a ship further along the tube than the pilot's, negative for one behind.
    const float r = other->mSkirmholeTraversalDistance - own->mSkirmholeTraversalDistance;
    // Ahead and behind have separate limits, both exclusive. The negated form also drops a
    // distance that is not a number.
    if (!(-mMaxDistanceBehindToDraw < r && r < mMaxDistanceToDraw))
      continue;
    ioDrawer->mOrigin = ZCVector2(0.0f, 0.0f);
    ZCVector2 at;
    // Called directly and not through ScreenPoint, which discards the answer whether the point
    // lies in front of the camera.
    const bool inFront = brain->mCameraView->WorldToScreen(other->mLocation, at.mX, at.mY);
    if (!std::isfinite(at.mX) || !std::isfinite(at.mY))
      continue;
    ZCByteColor color = TeamColor(other);
    // Fades with distance ahead: full alpha up to 1000 and a limit of 3000 give 127 at 2000. The
    // divisor is positive here, because r lies above the one distance and below the other.
    if (r > mMaxDistanceAtFullAlpha)
      color.mA = AlphaOf(255.0f - (r - mMaxDistanceAtFullAlpha) * 255.0f / (mMaxDistanceToDraw - mMaxDistanceAtFullAlpha));
    const float shown = std::fabs(r * mDistanceMulScale);
    // The bound is the largest float below 2^31, so the cast cannot overflow; larger values and
    // not-a-number print as INT32_MAX.
    const ZUString text = ZUString::Format(u"%i", shown < 2147483520.0f ? static_cast<int32>(shown) : INT32_MAX);
    float w = 0.0f;
    float h = 0.0f;
    if (mPlayerNameFont)
      ZRMeasureText(text, w, h, nullptr, mPlayerNameFont);
    const float hh = h / 2.0f;
    // Held on the screen: a point off it slides toward the centre until the marker fits; one
    // behind the camera is thrown far to the other side first.
    ZCVector2 d(at.mX - centre.mX, at.mY - centre.mY);
    // An offset of (10, -5) becomes (-1000, 500), which keeps its line through the centre but
    // reverses the side.
    if (!inFront)
      d = ZCVector2(d.mX * -100.0f, d.mY * -100.0f);
    // The factor by which the offset must shrink to reach the side limit: with centre 960, half
    // width 32 and an offset of 1856 it is 928 / 1856 = 0.5. An offset of 0 divides to infinity
    // and so never asks for shrinking.
    const float kx = (centre.mX - half.mX) / std::fabs(d.mX);
    const float ky = (centre.mY - half.mY - hh) / std::fabs(d.mY);
    // The smaller factor is applied to both axes, so the marker stays on its line to the centre
    // and fits in width and height. If neither is below 1, the point already fits and stays put.
    if (kx < 1.0f && kx <= ky)
      at = ZCVector2(centre.mX + d.mX * kx, centre.mY + d.mY * kx);
    else if (ky < 1.0f)
      at = ZCVector2(centre.mX + d.mX * ky, centre.mY + d.mY * ky);
    ioDrawer->SetColor(color);
    // The picture is raised by half the text height and the number lowered by the same amount, so
    // the two do not overlap. The limit for ky leaves room for this.
    if (mOverlayTexture)
      ioDrawer->DrawTexturedRect(ZCRect(at.mX - half.mX, at.mY - half.mY - hh, at.mX + half.mX, at.mY + half.mY - hh),
                                 0.0f, 0.0f, 1.0f, 1.0f, mOverlayTexture, EBM_Translucent, nullptr,
                                 ZCRect(0.0f, 0.0f, 0.0f, 0.0f));
    ioDrawer->DrawText(at.mX - w / 2.0f, at.mY + half.mY + hh, text);
    // Uses the held position and the faded colour, so the name moves with the marker and fades
    // with it.
    DrawShipTag(ioDrawer, other, color, at);
  }
}
