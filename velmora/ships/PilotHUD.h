// The HUD movie's clips as the pilot's brain drives them (PilotHUD.cpp). A clip is a sprite
// instance placed under a name in the HUD screen's movie (or inside another clip); a missing clip
// is null and every operation on null does nothing, so a HUD without a piece simply lacks it.
#pragma once

#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/core/ZUString.h"

class ZOUIScreen;

// The clip placed under inName in the HUD screen's movie, or null.
ZUVGSpriteInstanceData* ZFFindHUDClip(ZOUIScreen* inHUDScreen, const ZChar* inName);
// The clip placed under inName inside inParent, or null.
ZUVGSpriteInstanceData* ZFFindHUDChildClip(ZUVGSpriteInstanceData* inParent, const ZChar* inName);
// Shows frame inFrame and stops; a frame past the clip's end shows its last frame, one below 0
// the first.
void ZFShowHUDClipFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame);
// Goes to the first frame labelled inLabel (frame 0 when none is) and plays from it; the frame's
// script runs again, so a label that holds (stops) keeps holding when asked every frame.
void ZFPlayHUDClipFromLabel(ZUVGSpriteInstanceData* inClip, const ZChar* inLabel);
// Goes to inFrame (held to the clip's frames) and plays from it, its script run again.
void ZFPlayHUDClipFromFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame);
// Plays from where the clip stands.
void ZFPlayHUDClip(ZUVGSpriteInstanceData* inClip);
// The clip's current frame (0 for a missing clip).
int32 ZFGetHUDClipFrame(const ZUVGSpriteInstanceData* inClip);
// The first frame labelled inLabel in the clip's sprite, 0 when none is.
int32 ZFGetHUDClipLabelFrame(const ZUVGSpriteInstanceData* inClip, const ZChar* inLabel);
// Open: not at frame 0 (a missing clip is never open).
bool ZFIsHUDClipOpen(const ZUVGSpriteInstanceData* inClip);
bool ZFIsHUDClipPlaying(const ZUVGSpriteInstanceData* inClip);

// The assault arrow's alpha: 255 at or beyond inMaxDistance, 0 at or below inMinDistance, the
// ramp between (truncated).
uint8 ZFAssaultArrowAlpha(float inDistance, float inMinDistance, float inMaxDistance);
