/*
 * Turns the glyph last reported as seen into the active glyph, and tells scripts and game logic
 * when one becomes active or is lost. The setters only store the seen glyph in sSeenGlyph, shared
 * by the whole program; Update later checks it against the search list, changes mActiveGlyph and
 * fires the triggers. Script operations reach the recognizer through gGetGlyphRecognizer to edit
 * its search list and time-out. The two trigger nodes read the active glyph back while they are
 * being fired.
 */
#include "engine/script/GlyphRecognizer.h"

#include <cmath>

#include "engine/render/RenderView.h"
#include "engine/script/StrudelPins.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOGlyph, ZOGLYPH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOGlyphRecognizer, ZOGLYPHRECOGNIZER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetLostGlyphTimeOut, ZOSOSETLOSTGLYPHTIMEOUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAddGlyphsToSearchList, ZOSOADDGLYPHSTOSEARCHLIST_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORemoveGlyphsFromSearchList, ZOSOREMOVEGLYPHSFROMSEARCHLIST_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetGlyphSearchList, ZOSOSETGLYPHSEARCHLIST_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTNewGlyphActiveGlyph, ZOSTNEWGLYPHACTIVEGLYPH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTLostActiveGlyph, ZOSTLOSTACTIVEGLYPH_MEMBERS)

namespace
{
// The initial target of gGetGlyphRecognizer, so callers can call through the pointer unchecked and
// need only test the result for null.
ZOGlyphRecognizer* NoRecognizer()
{
  return nullptr;
}

// Main thread only, like everything the recognizer touches.
ZOGlyph* sSeenGlyph = nullptr;

// Gives null for a null object, an unbound glyph class or an object of another class, which lets
// ReadGlyphs skip such entries.
ZOGlyph* AsGlyph(ZOObject* inObject)
{
  return inObject && ZOGlyph::sClass && inObject->IsOfClass(ZOGlyph::sClass) ? static_cast<ZOGlyph*>(inObject)
                                                                             : nullptr;
}

// The glyphs of the "Glyphs" pin, in order, duplicates kept.
ZUArray<ZOGlyph*> ReadGlyphs(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment)
{
  ZUArray<ZOObject*> objects;
  ZStrudelPins::ReadObjects(inOperation, inEnvironment, u"Glyphs", objects);
  ZUArray<ZOGlyph*> glyphs;
  for (ZOObject* object : objects)
  {
    if (ZOGlyph* glyph = AsGlyph(object))
      glyphs.Append(glyph);
  }
  return glyphs;
}

ZOGameLogic* RunningGameLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && ZOGameLogic::sClass && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic)
                                                                                : nullptr;
}

// FireGlyphTriggers passes the recognizer itself as owner, so its own glyph is used; with another
// owner, or none, the global recognizer answers.
ZOGlyph* ActiveGlyphOf(ZOObject* inOwner)
{
  if (inOwner && inOwner->IsOfClass(ZOGlyphRecognizer::sClass))
    return static_cast<ZOGlyphRecognizer*>(inOwner)->mActiveGlyph;
  ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer();
  return recognizer ? recognizer->mActiveGlyph : nullptr;
}
} // namespace

ZOGlyphRecognizer* (*gGetGlyphRecognizer)() = NoRecognizer;

// Clears the shared pointer before the base deletion, so Update cannot pick up this glyph through
// sSeenGlyph afterwards.
void ZOGlyph::Delete()
{
  if (sSeenGlyph == this)
    sSeenGlyph = nullptr;
  ZOObject::Delete();
}

ZOGlyph* ZOGlyphRecognizer::GetSeenGlyph()
{
  return sSeenGlyph;
}

void ZOGlyphRecognizer::SetSeenGlyph(ZOGlyph* inGlyph)
{
  sSeenGlyph = inGlyph;
}

void ZOGlyphRecognizer::SetSeenGlyphByName(const ZUString& inWord)
{
  // Cleared first, so a word that matches nothing in the search list leaves no glyph seen.
  sSeenGlyph = nullptr;
  const ZUString word = inWord.ToUpper();
  for (ZOGlyph* glyph : mGlyphSearchList)
  {
    // Both sides are upper-cased, so "Star" matches a glyph named "STAR"; the first match in list
    // order wins.
    if (glyph && ZUString(glyph->mID.GetName()).ToUpper() == word)
    {
      sSeenGlyph = glyph;
      return;
    }
  }
}

float ZOGlyphRecognizer::UsableTimeOut()
{
  // NaN needs its own test because every comparison with it is false: Update's elapsed-time check
  // would never pass and the glyph would never be lost.
  if (std::isnan(mLostGlyphTimeOut) || mLostGlyphTimeOut < 0.0f)
  {
    if (!mReportedBadTimeOut)
    {
      ZFPrintf(gTextWriter, u"Glyph recognizer: lost glyph time-out %f is unusable, 0 is used",
               static_cast<double>(mLostGlyphTimeOut));
      // Update may ask on every call, so the message is written only once per recognizer.
      mReportedBadTimeOut = true;
    }
    return 0.0f;
  }
  return mLostGlyphTimeOut;
}

// Fires on the main window's top screen first, then on the last sector in the universe's list;
// either is skipped when absent. The recognizer is both owner and triggerer, which is how the
// trigger nodes find its active glyph.
void ZOGlyphRecognizer::FireGlyphTriggers(ZOClass* inTriggerClass)
{
  if (!inTriggerClass)
    return;
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (ZOUIScreen* screen = window ? window->GetTopScreen() : nullptr)
    ZCStrudelEnvironment::FireTriggersOfClass(&screen->mStrudelEnv, screen->mStrudelPieces, inTriggerClass, this,
                                              this, nullptr);
  if (gUniverse && !gUniverse->mSectors.IsEmpty())
  {
    if (ZOSector* sector = gUniverse->mSectors.GetLast())
      ZCStrudelEnvironment::FireTriggersOfClass(&gUniverse->mDefaultStrudelEnvironment, sector->mStrudelPieces,
                                                inTriggerClass, this, this, nullptr);
  }
}

void ZOGlyphRecognizer::Update()
{
  // A seen glyph outside the search list counts as not seen, so taking the active glyph off the
  // list lets it time out.
  if (sSeenGlyph && mGlyphSearchList.Contains(sSeenGlyph))
  {
    if (sSeenGlyph != mActiveGlyph)
    {
      // Set before firing, because the trigger reads mActiveGlyph for its pin. Going straight from
      // one glyph to another fires no lost trigger for the first.
      mActiveGlyph = sSeenGlyph;
      FireGlyphTriggers(ZOSTNewGlyphActiveGlyph::sClass);
      // A trigger may have changed the active glyph; the hook hears of the one now active.
      if (ZOGameLogic* logic = RunningGameLogic())
        logic->OnNewActiveGlyph(mActiveGlyph);
    }
    // Refreshed on each Update while the glyph stays seen, so the time-out runs from the last
    // sighting, not from activation.
    mLastTimeRecognized = gTotalTime;
    return;
  }
  // The comparison is strict: with a time-out of 2 and a last sighting at 10, the glyph is still
  // active at 12 and lost at 12.5. A time-out of 0 loses it as soon as the clock has moved on.
  if (mActiveGlyph && gTotalTime - mLastTimeRecognized > UsableTimeOut())
  {
    FireGlyphTriggers(ZOSTLostActiveGlyph::sClass);
    if (ZOGameLogic* logic = RunningGameLogic())
      logic->OnLostActiveGlyph(mActiveGlyph);
    // Cleared last, so the trigger and the game logic hook can still read which glyph was lost.
    mActiveGlyph = nullptr;
  }
}

void ZOSOSetLostGlyphTimeOut::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer())
    recognizer->mLostGlyphTimeOut = mTimeOut;
}

void ZOSOAddGlyphsToSearchList::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer();
  if (!recognizer)
    return;
  for (ZOGlyph* glyph : ReadGlyphs(this, ioEnvironment))
  {
    // The pin may deliver the same glyph twice, so each is checked against the growing list before
    // it is appended.
    if (!recognizer->mGlyphSearchList.Contains(glyph))
      recognizer->mGlyphSearchList.Append(glyph);
  }
}

void ZOSORemoveGlyphsFromSearchList::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer();
  if (!recognizer)
    return;
  for (ZOGlyph* glyph : ReadGlyphs(this, ioEnvironment))
  {
    // A negative index means the glyph is not listed, and it is passed over.
    const int32 index = recognizer->mGlyphSearchList.Find(glyph);
    if (index >= 0)
      recognizer->mGlyphSearchList.RemoveAt(index);
  }
}

void ZOSOSetGlyphSearchList::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer();
  if (!recognizer)
    return;
  // The new glyphs are collected before the old list is reset. If the pin yields none, the search
  // list ends up empty.
  const ZUArray<ZOGlyph*> glyphs = ReadGlyphs(this, ioEnvironment);
  recognizer->mGlyphSearchList.Reset();
  for (ZOGlyph* glyph : glyphs)
    recognizer->mGlyphSearchList.Append(glyph);
}

void ZOSTNewGlyphActiveGlyph::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                                      const ZUArray<int32>* inOutputs)
{
  // The pin is written before the base Trigger runs, so whatever that sets going finds the new
  // glyph there.
  ZStrudelPins::WriteObject(this, ioEnvironment, u"NewActiveGlyph", ActiveGlyphOf(inOwner));
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

void ZOSTLostActiveGlyph::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                                  const ZUArray<int32>* inOutputs)
{
  // Still the lost glyph at this point, since Update clears mActiveGlyph only after firing.
  ZStrudelPins::WriteObject(this, ioEnvironment, u"LostActiveGlyph", ActiveGlyphOf(inOwner));
  ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}
