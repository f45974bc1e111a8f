// The HUD movie's clips as the pilot's brain drives them (PilotClips.cpp): a clip is a sprite
// instance placed under a name in the HUD screen's movie (or in another clip). Every operation
// takes a missing clip (null) and does nothing, so a HUD without a piece still runs.
#pragma once

#include "foundation/core/ZUID.h"

class ZOUIScreen;
class ZUVGSpriteInstanceData;

// The clip placed under inName in the HUD screen's movie, or null.
ZUVGSpriteInstanceData* ZFFindHUDClip(ZOUIScreen* inHUDScreen, const ZUID& inName);
// The clip placed under inName inside inClip, or null.
ZUVGSpriteInstanceData* ZFFindClipChild(ZUVGSpriteInstanceData* inClip, const ZUID& inName);

// Next frame inFrame, stopped; a frame past the clip's end is its last.
void ZFClipShowFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame);
// Next frame inFrame, playing.
void ZFClipGoToAndPlay(ZUVGSpriteInstanceData* inClip, int32 inFrame);
// The frame labelled inLabel (frame 0 when the label is missing) shown and stopped.
void ZFClipShowLabel(ZUVGSpriteInstanceData* inClip, const ZUID& inLabel);
// The frame labelled inLabel (frame 0 when the label is missing), playing from it.
void ZFClipPlayFromLabel(ZUVGSpriteInstanceData* inClip, const ZUID& inLabel);
// Playing from where it stands.
void ZFClipPlay(ZUVGSpriteInstanceData* inClip);
// The frame shown now (0 for no clip).
int32 ZFClipFrame(const ZUVGSpriteInstanceData* inClip);
bool ZFClipIsPlaying(const ZUVGSpriteInstanceData* inClip);
// Seconds a frame of the clip lasts (0 for no clip).
float ZFClipSecondsPerFrame(const ZUVGSpriteInstanceData* inClip);
