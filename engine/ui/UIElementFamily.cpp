/*
 * Registers the sound, network-editing, content-search and vehicle-instrument elements with
 * reflection and draws the two vehicle meters. Each meter's Draw turns a published speed or
 * engine-speed global into a needle angle and hands it, with its two textures, to one shared
 * routine. The meters keep no reading of their own, so a frame shows whatever the globals hold at
 * that moment.
 */
#include "engine/ui/UIElementFamily.h"

#include "engine/world/VehicleEntity.h"
#include "foundation/core/FoundationInit.h"

ZREFL_DEFINE_CLASS(ZOUISoundElement, ZOUISOUNDELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIEditNetworkElement, ZOUIEDITNETWORKELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIParticleSystemNetworkElement, ZOUIPARTICLESYSTEMNETWORKELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUISearchingForContentMenuHandler, ZOUISEARCHINGFORCONTENTMENUHANDLER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIVehicleMiniMapHUD, ZOUIVEHICLEMINIMAPHUD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIVehicleRPMMeterHUD, ZOUIVEHICLERPMMETERHUD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIVehicleSpeedMeterHUD, ZOUIVEHICLESPEEDMETERHUD_MEMBERS)

float ZFSpeedMeterDegrees(float inMPH)
{
  if (inMPH < 20.0f)
    return inMPH * 0.5f;
  if (inMPH < 120.0f)
    return inMPH - 10.0f;
  // The last stretch is compressed: 210 mph cover 140 degrees, so 225 mph gives 105 / 210 * 140 +
  // 110 = 180.
  return (inMPH - 120.0f) / 210.0f * 140.0f + 110.0f;
}

float ZFRPMMeterDegrees(float inRPM)
{
  return (inRPM - 500.0f) / 6000.0f * 180.0f;
}

namespace
{
// The dial, then the needle turned about the dial's centre; the batch is emptied after drawing. A
// quad whose texture is unset is left out (the drawer needs one for the rotated quad).
void DrawMeter(ZU2DDrawer* ioDrawer, int32 inIsVisible, ZOTexture* inDial, ZOTexture* inNeedle, float inDegrees)
{
  if (gIsEditor || !inIsVisible)
    return;
  const ZCRect rect(0.0f, 0.0f, 256.0f, 256.0f);
  const ZCRect noMask(0.0f, 0.0f, 0.0f, 0.0f);
  ioDrawer->SetColor(ZCByteColor(255, 255, 255, 255));
  if (inDial)
    ioDrawer->DrawTexturedRect(rect, 0.0f, 0.0f, 1.0f, 1.0f, inDial, 2, nullptr, noMask);
  // A full turn is 65536 drawer units, 182.04445 to a degree: 90 degrees, from 3500 rpm, become
  // 16384.
  const int32 angle = static_cast<int32>(inDegrees * 182.04445f);
  if (inNeedle)
    ioDrawer->DrawRotatedTexturedRect(rect, 0.0f, 0.0f, 1.0f, 1.0f, inNeedle, 2, angle, nullptr, noMask);
  ioDrawer->Flush();
}
}  // namespace

void ZOUIVehicleRPMMeterHUD::Draw(ZU2DDrawer* inDrawer)
{
  DrawMeter(inDrawer, mIsVisible, mTexRPMMeter, mTexRPMMeterPointer, ZFRPMMeterDegrees(gVehicleRPM));
}

void ZOUIVehicleSpeedMeterHUD::Draw(ZU2DDrawer* inDrawer)
{
  DrawMeter(inDrawer, mIsVisible, mTexSpeedMeter, mTexSpeedMeterPointer, ZFSpeedMeterDegrees(gVehicleSpeedMPH));
}
