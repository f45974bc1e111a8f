// The bot operations that fly an escape pod after its ship broke apart: find the nearest spotted
// enemy (once a second), pick a navigation-mesh face to flee to, away from it, and tell whether
// the pod is dying. They run where the bot's brain runs (the authority).
#pragma once

#include "velmora/bots/SkirmishShipAI.h"

// Writes the nearest spotted enemy to "Nearest" and fires "InRange" (closer than 40) or
// "NotInRange"; between searches (one a second per pod) it does nothing and fires nothing.
#define ZOSOESCAPEPODNEARESTENEMY_MEMBERS(X)
class ZOSOEscapePodNearestEnemy : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEscapePodNearestEnemy)
};

// Up to four random faces other than the pod's own; the first whose first leg leads away from
// "Nearest" (or any, with no enemy) keeps its path and switches the boost on.
#define ZOSOESCAPEPODFINDFACETOFLEE_MEMBERS(X)
class ZOSOEscapePodFindFaceToFlee : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEscapePodFindFaceToFlee)
};

// "Dieing" for an escape pod without health left, "Alive" for anything else.
#define ZOSOISESCAPEPODDIEING_MEMBERS(X)
class ZOSOIsEscapePodDieing : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Is the Escape Pod Dieing?"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsEscapePodDieing)
};
