// What plays on screen: a tree of instances of vector-graphics characters. A sprite instance
// runs its timeline (frames by time, each frame's script once when it becomes current, play,
// stop and go-to requests) and keeps one display-list entry per layer, whose sprite and button
// characters get child instances. Instances are also the objects scripts see.
#pragma once

#include "engine/ui/VectorGraphicsScript.h"

// Characters come from files: a sprite that places itself, or a tree that grows without end,
// stops making instances at these bounds.
static const int32 kVGMaxInstanceDepth = 32;
static const int32 kVGMaxInstancesPerTree = 65536;
// Frame steps one Tick takes at most (a tiny frame duration would otherwise hold the frame).
static const int32 kVGMaxStepsPerTick = 10000;

class ZUVGCharacterInstanceData : public ZUVGAObject
{
public:
  ZUVGCharacterInstanceData(ZUVGAObject* inClass, ZUVGCharacterInstanceData* inParent);
  ~ZUVGCharacterInstanceData() override;

  // mStereoDepth sets the stereo depth and binds nothing.
  void SetVariable(const ZUID& inName, const ZUVGValue& inValue) override;
  bool IsInstance() const override { return true; }
  ZUVGAObject* GetParentInstance() const override { return mParent; }

  virtual void Tick(float inSeconds) = 0;
  virtual void Draw() = 0;
  virtual void SetPlaying(bool inPlaying, bool inRecursive) = 0;
  virtual ZUVGCharacterInstanceData* FindChild(const ZUID& inInstanceName) = 0;

  // Makes the character's instance under this one, within the tree's bounds (null otherwise).
  ZUVGCharacterInstanceData* CreateChild(ZOVGCharacter* inCharacter);

  ZUVGCharacterInstanceData* mParent;
  float mStereoDepth = 0.0f;

protected:
  ZUVGCharacterInstanceData* GetRoot();
  int32 mDepth = 0;
  int32 mTreeCount = 1;  // the root's count of live instances in its tree
};

struct ZCVGDisplayListEntry
{
  const ZCVGFrameData* mFrameData = nullptr;
  ZUVGCharacterInstanceData* mChild = nullptr;  // owned
};

class ZUVGSpriteInstanceData : public ZUVGCharacterInstanceData
{
public:
  ZUVGSpriteInstanceData(ZOVGSprite* inSprite, ZUVGCharacterInstanceData* inParent);
  ~ZUVGSpriteInstanceData() override;

  bool IsSprite() const override { return true; }
  void Tick(float inSeconds) override;
  void Draw() override;
  void SetPlaying(bool inPlaying, bool inRecursive) override;
  ZUVGCharacterInstanceData* FindChild(const ZUID& inInstanceName) override;
  // Shows the frame now; its script runs at the next Tick.
  void SetCurrentFrame(int32 inFrame);

  ZOVGSprite* mSprite;
  int32 mIsPlaying = 1;
  int32 mCurrentFrame = 0;
  int32 mLastFrameScriptRun = -1;
  int32 mPendingFrame = -1;
  float mTimeAccumulator = 0.0f;
  ZUArray<ZCVGDisplayListEntry> mDisplayList;

private:
  void UpdateDisplayList();
  void TickChildren(float inSeconds);
  void RunFrameScript();
};

class ZUVGButtonInstanceData : public ZUVGCharacterInstanceData
{
public:
  ZUVGButtonInstanceData(ZOVGButton* inButton, ZUVGCharacterInstanceData* inParent);
  ~ZUVGButtonInstanceData() override;

  void Tick(float inSeconds) override;
  void Draw() override;
  void SetPlaying(bool inPlaying, bool inRecursive) override;
  ZUVGCharacterInstanceData* FindChild(const ZUID&) override { return nullptr; }

  ZOVGButton* mButton;
  ZUArray<ZUVGCharacterInstanceData*> mChildren;  // one per layer, owned
  int32 mState = 1;
};

// The class objects of sprite and button instances (made by ZFInitVGScript).
extern ZUVGAObject* gVGSpriteClass;
extern ZUVGAObject* gVGButtonClass;

// The sprite natives gotoAndPlay, gotoAndStop and play.
void ZFVGGotoAndPlay(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis);
void ZFVGGotoAndStop(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis);
void ZFVGPlay(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis);
