// The HUD movie's clip operations. A frame past a clip's end shows as its last frame rather than
// an index the timeline does not have.
#include "velmora/ships/PilotClips.h"

#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsInstances.h"

namespace
{
// Finds named sprite clips in the HUD movie and moves them by frame or label. Jumps are queued in
// mPendingFrame and not written to mCurrentFrame, which is what ZFClipFrame reads. The label
// functions resolve a frame first and then share the frame functions, so every jump is held to the
// clip's range.
int32 ClampedFrame(const ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  const int32 last = inClip->mSprite ? inClip->mSprite->mFrameCount - 1 : 0;
  if (inFrame > last)
    inFrame = last;
  return inFrame < 0 ? 0 : inFrame;
}

// The lookup's negative result for an unknown label must not reach mPendingFrame, so it becomes 0.
int32 LabelFrame(const ZUVGSpriteInstanceData* inClip, const ZUID& inLabel)
{
  const int32 frame = inClip->mSprite ? inClip->mSprite->FindFrameIndexByLabel(inLabel) : -1;
  return frame < 0 ? 0 : frame;
}
}  // namespace

ZUVGSpriteInstanceData* ZFFindHUDClip(ZOUIScreen* inHUDScreen, const ZUID& inName)
{
  ZUVGCharacterInstanceData* root =
      inHUDScreen ? static_cast<ZUVGCharacterInstanceData*>(inHUDScreen->mSpriteInstanceData) : nullptr;
  // The root is cast to a sprite only after IsSprite has confirmed it.
  return root && root->IsSprite() ? ZFFindClipChild(static_cast<ZUVGSpriteInstanceData*>(root), inName) : nullptr;
}

ZUVGSpriteInstanceData* ZFFindClipChild(ZUVGSpriteInstanceData* inClip, const ZUID& inName)
{
  ZUVGCharacterInstanceData* child = inClip ? inClip->FindChild(inName) : nullptr;
  // A child of another kind under this name counts as missing.
  return child && child->IsSprite() ? static_cast<ZUVGSpriteInstanceData*>(child) : nullptr;
}

void ZFClipShowFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  if (!inClip)
    return;
  inClip->mPendingFrame = ClampedFrame(inClip, inFrame);
  inClip->SetPlaying(false, false);
}

void ZFClipGoToAndPlay(ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  if (!inClip)
    return;
  inClip->mPendingFrame = ClampedFrame(inClip, inFrame);
  inClip->SetPlaying(true, false);
}

void ZFClipShowLabel(ZUVGSpriteInstanceData* inClip, const ZUID& inLabel)
{
  if (inClip)
    ZFClipShowFrame(inClip, LabelFrame(inClip, inLabel));
}

// The null test has to come first, because LabelFrame reads the clip without checking it.
void ZFClipPlayFromLabel(ZUVGSpriteInstanceData* inClip, const ZUID& inLabel)
{
  if (inClip)
    ZFClipGoToAndPlay(inClip, LabelFrame(inClip, inLabel));
}

void ZFClipPlay(ZUVGSpriteInstanceData* inClip)
{
  if (inClip)
    inClip->SetPlaying(true, false);
}

int32 ZFClipFrame(const ZUVGSpriteInstanceData* inClip)
{
  return inClip ? inClip->mCurrentFrame : 0;
}

bool ZFClipIsPlaying(const ZUVGSpriteInstanceData* inClip)
{
  return inClip && inClip->mIsPlaying;
}

float ZFClipSecondsPerFrame(const ZUVGSpriteInstanceData* inClip)
{
  // A clip without a sprite also gives 0, so a caller must not divide by the result unchecked.
  return inClip && inClip->mSprite ? inClip->mSprite->mSecondsPerFrame : 0.0f;
}
