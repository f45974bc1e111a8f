// Glyph recognition: the engine object's one recognizer decides which glyph of its search list
// is active and tells the scripts (and the game logic) when one becomes active or is lost. Its
// input is the seen glyph, one process-wide value that the console word FAKEGLYPH sets by name.
// The script operations edit the search list and the time-out of the engine's recognizer and do
// nothing without one.
#pragma once

#include "engine/script/Strudel.h"

#define ZOGLYPH_MEMBERS(X)                               \
  X(Member, ZUString, mTextData, ZREFL_PRIM(String), 0x0) \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)

// A glyph is named by its identifier's name text.
class ZOGlyph : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOGLYPH_MEMBERS)

  // A glyph that goes away stops being the seen one, so the next Update reads no freed memory.
  void Delete() override;

  ZREFL_REFLECTED_CLASS(ZOGlyph)
};

#define ZOGLYPHRECOGNIZER_MEMBERS(X)                                        \
  X(Member, ZUArray<ZOGlyph*>, mGlyphSearchList, ZREFL_CLASS(ZOGlyph), 0x0)  \
  X(Member, float, mLostGlyphTimeOut, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZOGlyph*, mActiveGlyph, ZREFL_CLASS(ZOGlyph), 0x0)               \
  X(Member, float, mLastTimeRecognized, ZREFL_PRIM(Float), 0x0)

class ZOGlyphRecognizer : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOGLYPHRECOGNIZER_MEMBERS)

  ZOGlyphRecognizer() : mLostGlyphTimeOut(0.0f), mActiveGlyph(nullptr), mLastTimeRecognized(0.0f) {}

  // Once per frame, after the game logic's tick: a seen, searched glyph becomes (or stays)
  // active; an active one unseen for longer than the time-out is lost. Times are gTotalTime.
  void Update();
  // The seen glyph := the first searched glyph whose name equals inWord, case aside; none when
  // no name matches. The word is only compared.
  void SetSeenGlyphByName(const ZUString& inWord);

  // The process-wide seen glyph (null: nothing seen).
  static ZOGlyph* GetSeenGlyph();
  static void SetSeenGlyph(ZOGlyph* inGlyph);

  // Fires inTriggerClass in the top screen's pieces, then in the current sector's.
  void FireGlyphTriggers(ZOClass* inTriggerClass);

  ZREFL_REFLECTED_CLASS(ZOGlyphRecognizer)

private:
  // A time-out that is NaN or negative counts as 0; said once per recognizer.
  float UsableTimeOut();
  bool mReportedBadTimeOut = false;
};

// The engine object's recognizer (null when it has none). engine/core sets it; tests swap it.
extern ZOGlyphRecognizer* (*gGetGlyphRecognizer)();

#define ZOSOSETLOSTGLYPHTIMEOUT_MEMBERS(X) X(Member, float, mTimeOut, ZREFL_PRIM(Float), 0x0)
class ZOSOSetLostGlyphTimeOut : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETLOSTGLYPHTIMEOUT_MEMBERS)
  ZOSOSetLostGlyphTimeOut() : mTimeOut(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetLostGlyphTimeOut)
};

// The three list operations read the object array "Glyphs"; entries that are not glyphs are
// ignored.
#define ZOSOADDGLYPHSTOSEARCHLIST_MEMBERS(X)
class ZOSOAddGlyphsToSearchList : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAddGlyphsToSearchList)
};

#define ZOSOREMOVEGLYPHSFROMSEARCHLIST_MEMBERS(X)
class ZOSORemoveGlyphsFromSearchList : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORemoveGlyphsFromSearchList)
};

#define ZOSOSETGLYPHSEARCHLIST_MEMBERS(X)
class ZOSOSetGlyphSearchList : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetGlyphSearchList)
};

// The triggers write the recognizer's active glyph to their pin before firing; the lost one
// still sees the glyph that was lost.
#define ZOSTNEWGLYPHACTIVEGLYPH_MEMBERS(X)
class ZOSTNewGlyphActiveGlyph : public ZOStrudelTrigger
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTNewGlyphActiveGlyph)
};

#define ZOSTLOSTACTIVEGLYPH_MEMBERS(X)
class ZOSTLostActiveGlyph : public ZOStrudelTrigger
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTLostActiveGlyph)
};
