/*
 * Binds the reflection records and classes of the vector-graphics characters and holds the small
 * lookups made on them: frame data by frame number, frames by label, styles by path. Sprites and
 * buttons create instance data for each placement, while the base character creates none. The
 * serializer near the end stores and reads the functions nested inside a script, and
 * ZFRegisterVGSerializers puts it into the script's record, which must already be bound at that
 * point.
 */
#include "engine/ui/VectorGraphics.h"

#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/io/TextExpander.h"
#include "foundation/io/ZarnithStream.h"

ZREFL_DEFINE_RECORD(ZCVGActionsConstantsFunctions, ZCVGACTIONSCONSTANTSFUNCTIONS_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGAFuncParam, ZCVGAFUNCPARAM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGAFunction, ZCVGAFUNCTION_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGColorTransform, ZCVGCOLORTRANSFORM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGFrameData, ZCVGFRAMEDATA_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGLayer, ZCVGLAYER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGFrameMetaData, ZCVGFRAMEMETADATA_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGButtonLayer, ZCVGBUTTONLAYER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGTransitionActions, ZCVGTRANSITIONACTIONS_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGEdge, ZCVGEDGE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGCachedRenderUnit, ZCVGCACHEDRENDERUNIT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGPath, ZCVGPATH_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGFillStyle, ZCVGFILLSTYLE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGLineStyle, ZCVGLINESTYLE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGGlyph, ZCVGGLYPH_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVGKerningRecord, ZCVGKERNINGRECORD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGCharacter, ZOVGCHARACTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGSprite, ZOVGSPRITE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGButton, ZOVGBUTTON_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGShape, ZOVGSHAPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGText, ZOVGTEXT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGFont, ZOVGFONT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVGTexture, ZOVGTEXTURE_MEMBERS)

const ZCVGFrameData* ZCVGLayer::GetFrameData(int32 inFrame) const
{
  const int32 count = mFrames.GetLength();
  if (count == 0)
    return nullptr;
  if (inFrame < 0)
    inFrame = 0;
  // With three frames, frame 7 gives entry 2, and frame -1 has already been raised to entry 0.
  return &mFrames[inFrame < count ? inFrame : count - 1];
}

ZUVGCharacterInstanceData* ZOVGCharacter::CreateInstanceData(ZUVGCharacterInstanceData*)
{
  return nullptr;
}

ZUVGCharacterInstanceData* ZOVGSprite::CreateInstanceData(ZUVGCharacterInstanceData* inParent)
{
  return new ZUVGSpriteInstanceData(this, inParent);
}

void ZOVGSprite::Draw()
{
  // Sprites are drawn through their instances; a direct draw is a caller's mistake, drawn as
  // nothing.
}

int32 ZOVGSprite::FindFrameIndexByLabel(const ZUID& inLabel) const
{
  for (int32 i = 0; i < mFrameMetaData.GetLength(); ++i)
  {
    if (mFrameMetaData[i].mLabel == inLabel)
      return i;
  }
  return -1;
}

ZUVGCharacterInstanceData* ZOVGButton::CreateInstanceData(ZUVGCharacterInstanceData* inParent)
{
  return new ZUVGButtonInstanceData(this, inParent);
}

void ZOVGButton::Draw()
{
}

const ZCVGFillStyle* ZOVGShape::GetFillStyle(const ZCVGPath& inPath) const
{
  const int32 index = inPath.mFill0StyleIndex;
  // Index 1 picks entry 0; with two styles, 0 and 3 both give null.
  return index >= 1 && index <= mFillStyles.GetLength() ? &mFillStyles[index - 1] : nullptr;
}

const ZCVGLineStyle* ZOVGShape::GetLineStyle(const ZCVGPath& inPath) const
{
  const int32 index = inPath.mLineStyleIndex;
  return index >= 1 && index <= mLineStyles.GetLength() ? &mLineStyles[index - 1] : nullptr;
}

ZUTextExpanderNode* ZOVGText::GetTextNode()
{
  if (!mTextNode)
  {
    // Parsed only while there is no node, so a change of mText after the first call does not show
    // in the result.
    mTextNode = new ZUTextExpanderNode;
    mText.ParseIntoTextExpanderNode(*mTextNode, 0);
  }
  return mTextNode;
}

void ZOVGText::Delete()
{
  // Text that was never parsed has a null node, on which delete does nothing.
  delete mTextNode;
  mTextNode = nullptr;
  ZOVGCharacter::Delete();
}

// ---- Stored functions ------------------------------------------------------------------------
// After the record's own members: the function count (int32), then each function as its
// record. Reading stops at the stream's end or at a count the rest of the stream cannot hold.
namespace
{
// Counts the nested function reads under way on this thread. Loads on other threads have their own
// count and do not use up this one's depth.
thread_local int32 tFunctionDepth = 0;

void SerializeActionsRecord(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase)
{
  ZFSerializeRecord(inRecord, inStream, inBase, inTemplateBase);
  ZCVGActionsConstantsFunctions* script = static_cast<ZCVGActionsConstantsFunctions*>(inBase);
  // A function's record holds a script in mACF, whose functions come back through this serializer;
  // that recursion is what the depth count limits.
  ZORecord* functionRecord = ZCVGAFunction::sRecord;
  if (!functionRecord)
    return;
  if (inStream->IsOutput())
  {
    int32 count = script->mFunctions.GetLength();
    inStream->SerializeInt(count);
    for (int32 i = 0; i < count; ++i)
      functionRecord->mSerializeRecord(functionRecord, inStream, &script->mFunctions[i], nullptr);
    return;
  }
  if (!inStream->CheckRead(4, u"function count"))
    return;
  int32 count = 0;
  inStream->SerializeInt(count);
  // Every stored function takes at least its member count.
  const int64 left = static_cast<int64>(inStream->GetReadLimit()) - inStream->GetHeadPos();
  // Multiplied in 64 bits, since a large count times 4 does not fit an int32. With 40 bytes left a
  // count of 10 passes and 11 is refused.
  if (count < 0 || static_cast<int64>(count) * 4 > left)
  {
    inStream->SetCorrupt(u"function count");
    return;
  }
  // Cleared before the depth check, so a script refused there ends up without functions; a bad
  // count returns earlier and leaves the list alone.
  script->mFunctions.Clear();
  if (tFunctionDepth >= kVGMaxStoredFunctionDepth)
  {
    inStream->SetCorrupt(u"functions nested too deep");
    return;
  }
  ++tFunctionDepth;
  // All slots at once (zero bytes are an empty function), so no element moves while it is read.
  script->mFunctions.InsertZeroed(0, count);
  // Once the stream is corrupt the remaining slots stay zeroed, as empty functions. The loop has
  // no early return, so the depth always comes back down.
  for (int32 i = 0; i < count && !inStream->IsCorrupt(); ++i)
    functionRecord->mSerializeRecord(functionRecord, inStream, &script->mFunctions[i], nullptr);
  --tFunctionDepth;
}
}  // namespace

void ZFRegisterVGSerializers()
{
  // Before the record is bound this changes nothing, and it would have to be called again.
  if (ZCVGActionsConstantsFunctions::sRecord)
    ZCVGActionsConstantsFunctions::sRecord->mSerializeRecord = &SerializeActionsRecord;
}
