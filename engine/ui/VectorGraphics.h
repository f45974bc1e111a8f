// Vector-graphics characters: the shared, read-only definitions of sprites (layered timelines
// with frame scripts and labels), buttons, shapes, text fields, fonts and textures, loaded from
// containers. What changes while a graphic plays lives in the instances
// (engine/ui/VectorGraphicsInstances.h); the scripts are read by engine/ui/VectorGraphicsScript.h.
#pragma once

#include "engine/render/Fonts.h"
#include "engine/render/Textures.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZOFont;
class ZUTextExpanderNode;
class ZUVGCharacterInstanceData;
struct ZCVGAFunction;

// ---- Stored scripts --------------------------------------------------------------------------

// A script: its byte code, its constant pool and the functions it defines. A function holds a
// script of its own, so the two records would name each other; the object model's loader needs
// a record's member types ready before the record, so mFunctions is described to it as a
// dynamic array of bytes that the generic walk leaves alone (flag 0x1) and ZFRegisterVGSerializers
// gives the record a serializer that stores the functions itself.
#define ZCVGACTIONSCONSTANTSFUNCTIONS_MEMBERS(X)                        \
  X(Member, ZUArray<uint8>, mActions, ZREFL_PRIM(Byte), 0x0)             \
  X(Member, ZUArray<ZUString>, mConstants, ZREFL_PRIM(String), 0x0)      \
  X(Member, ZUArray<ZCVGAFunction>, mFunctions, ZREFL_PRIM(Byte), 0x1)

struct ZCVGActionsConstantsFunctions
{
  ZREFL_DECLARE_MEMBERS(ZCVGACTIONSCONSTANTSFUNCTIONS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGActionsConstantsFunctions)
};

// Where one parameter goes: register slot mRegister - 1, or (0 or less) a local named mID.
#define ZCVGAFUNCPARAM_MEMBERS(X)                  \
  X(Member, int32, mRegister, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)

struct ZCVGAFuncParam
{
  ZREFL_DECLARE_MEMBERS(ZCVGAFUNCPARAM_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGAFuncParam)
};

#define ZCVGAFUNCTION_MEMBERS(X)                                                       \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                               \
  X(Member, uint32, mNumParams, ZREFL_PRIM(UInt), 0x0)                                    \
  X(Member, int32, mRegisterCount, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, int32, mShouldPreloadParent, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32, mShouldPreloadRoot, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, int32, mShouldPreloadSuper, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, int32, mShouldPreloadArguments, ZREFL_PRIM(Bool), 0x0)                        \
  X(Member, int32, mShouldPreloadThis, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, int32, mShouldPreloadGlobal, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32, mShouldSuppressSuper, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32, mShouldSuppressArguments, ZREFL_PRIM(Bool), 0x0)                       \
  X(Member, int32, mShouldSuppressThis, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZUArray<ZCVGAFuncParam>, mRegisterParams, ZREFL_RECORD(ZCVGAFuncParam), 0x0) \
  X(Member, ZCVGActionsConstantsFunctions, mACF, ZREFL_RECORD(ZCVGActionsConstantsFunctions), 0x0)

struct ZCVGAFunction
{
  ZREFL_DECLARE_MEMBERS(ZCVGAFUNCTION_MEMBERS)

  ZCVGAFunction() = default;
  ZCVGAFunction(const ZCVGAFunction&) = default;
  ZCVGAFunction& operator=(const ZCVGAFunction&) = default;
  // Script values name functions by handle; a record that goes away takes its handle with it,
  // so a stale value reads as no function.
  ~ZCVGAFunction();

  ZREFL_REFLECTED_RECORD(ZCVGAFunction)
};

// Stores and reads the functions of actions records (call after the engine's types are bound).
void ZFRegisterVGSerializers();
// Functions nest at most this deep in stored scripts; deeper ones are read as empty.
static const int32 kVGMaxStoredFunctionDepth = 16;

// ---- Records of the characters ---------------------------------------------------------------

#define ZCVGCOLORTRANSFORM_MEMBERS(X)                          \
  X(Member, ZCFloatColor, mMul, ZREFL_RECORD(ZCFloatColor), 0x0) \
  X(Member, ZCFloatColor, mAdd, ZREFL_RECORD(ZCFloatColor), 0x0)

struct ZCVGColorTransform
{
  ZREFL_DECLARE_MEMBERS(ZCVGCOLORTRANSFORM_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGColorTransform)
};

class ZOVGCharacter;

#define ZCVGFRAMEDATA_MEMBERS(X)                                                       \
  X(Member, ZCMatrix, mMatrix, ZREFL_RECORD(ZCMatrix), 0x0)                               \
  X(Member, int32, mUsesColorTransform, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZCVGColorTransform, mColorTransform, ZREFL_RECORD(ZCVGColorTransform), 0x0)   \
  X(Member, ZUID, mInstanceID, ZREFL_PRIM(ID), 0x0)                                       \
  X(Member, ZOVGCharacter*, mCharacter, ZREFL_CLASS(ZOVGCharacter), 0x0)                  \
  X(Member, int32, mRatio, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, int32, mBlendMode, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, int32, mClipDepth, ZREFL_PRIM(Int), 0x0)

struct ZCVGFrameData
{
  ZREFL_DECLARE_MEMBERS(ZCVGFRAMEDATA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGFrameData)
};

// One layer of a timeline: one frame data per frame; a shorter array holds its last entry.
#define ZCVGLAYER_MEMBERS(X)                    \
  X(Member, int32, mDepth, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUArray<ZCVGFrameData>, mFrames, ZREFL_RECORD(ZCVGFrameData), 0x0)

struct ZCVGLayer
{
  ZREFL_DECLARE_MEMBERS(ZCVGLAYER_MEMBERS)
  // The frame data shown at inFrame (the last entry past the end), or null without frames.
  const ZCVGFrameData* GetFrameData(int32 inFrame) const;
  ZREFL_REFLECTED_RECORD(ZCVGLayer)
};

#define ZCVGFRAMEMETADATA_MEMBERS(X)          \
  X(Member, ZUID, mLabel, ZREFL_PRIM(ID), 0x0) \
  X(Member, ZCVGActionsConstantsFunctions, mACF, ZREFL_RECORD(ZCVGActionsConstantsFunctions), 0x0)

struct ZCVGFrameMetaData
{
  ZREFL_DECLARE_MEMBERS(ZCVGFRAMEMETADATA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGFrameMetaData)
};

#define ZCVGBUTTONLAYER_MEMBERS(X)                                                     \
  X(Member, int32, mDepth, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZCMatrix, mMatrix, ZREFL_RECORD(ZCMatrix), 0x0)                               \
  X(Member, int32, mUsesColorTransform, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZCVGColorTransform, mColorTransform, ZREFL_RECORD(ZCVGColorTransform), 0x0)   \
  X(Member, ZOVGCharacter*, mCharacter, ZREFL_CLASS(ZOVGCharacter), 0x0)                  \
  X(Member, int32, mRatio, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, int32, mBlendMode, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, int32, mClipDepth, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, int32, mStateMask, ZREFL_PRIM(Int), 0x0)

struct ZCVGButtonLayer
{
  ZREFL_DECLARE_MEMBERS(ZCVGBUTTONLAYER_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGButtonLayer)
};

#define ZCVGTRANSITIONACTIONS_MEMBERS(X)                 \
  X(Member, int32, mTransitionMask, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCVGActionsConstantsFunctions, mACF, ZREFL_RECORD(ZCVGActionsConstantsFunctions), 0x0)

struct ZCVGTransitionActions
{
  ZREFL_DECLARE_MEMBERS(ZCVGTRANSITIONACTIONS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGTransitionActions)
};

#define ZCVGEDGE_MEMBERS(X)                                    \
  X(Member, ZCVector2, mVertex, ZREFL_RECORD(ZCVector2), 0x0) \
  X(Member, ZCVector2, mCurveControlPoint, ZREFL_RECORD(ZCVector2), 0x0)

struct ZCVGEdge
{
  ZREFL_DECLARE_MEMBERS(ZCVGEDGE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGEdge)
};

// A path's render cache at one scale; the buffers belong to the drawing (null until drawn).
#define ZCVGCACHEDRENDERUNIT_MEMBERS(X)                                 \
  X(Member, float, mScale, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, float, mMinAcceptableScale, ZREFL_PRIM(Float), 0x0)            \
  X(Member, float, mMaxAcceptableScale, ZREFL_PRIM(Float), 0x0)            \
  X(Member, int32, mNumFillPrims, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, int32, mNumLinePrims, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, int32, mMinFillVertexIndex, ZREFL_PRIM(Int), 0x0)              \
  X(Member, int32, mMaxFillVertexIndex, ZREFL_PRIM(Int), 0x0)              \
  X(Member, int32, mMinLineVertexIndex, ZREFL_PRIM(Int), 0x0)              \
  X(Member, int32, mMaxLineVertexIndex, ZREFL_PRIM(Int), 0x0)              \
  X(Member, void*, mFillVertexBuffer, ZREFL_PRIM(PtrMirror), 0x3)          \
  X(Member, void*, mLineVertexBuffer, ZREFL_PRIM(PtrMirror), 0x3)          \
  X(Member, void*, mFillIndexBuffer, ZREFL_PRIM(PtrMirror), 0x3)           \
  X(Member, void*, mLineIndexBuffer, ZREFL_PRIM(PtrMirror), 0x3)

struct ZCVGCachedRenderUnit
{
  ZREFL_DECLARE_MEMBERS(ZCVGCACHEDRENDERUNIT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGCachedRenderUnit)
};

#define ZCVGPATH_MEMBERS(X)                                                           \
  X(Member, uint8, mFill0StyleIndex, ZREFL_PRIM(Byte), 0x0)                              \
  X(Member, uint8, mFill1StyleIndex, ZREFL_PRIM(Byte), 0x0)                              \
  X(Member, uint8, mLineStyleIndex, ZREFL_PRIM(Byte), 0x0)                               \
  X(Member, uint8, mIsClosed, ZREFL_PRIM(Byte), 0x0)                                     \
  X(Member, ZCVector2, mPathStartPos, ZREFL_RECORD(ZCVector2), 0x0)                      \
  X(Member, ZUArray<ZCVGEdge>, mEdges, ZREFL_RECORD(ZCVGEdge), 0x0)                      \
  X(Member, ZUArray<ZCVGCachedRenderUnit>, mRenderUnits, ZREFL_RECORD(ZCVGCachedRenderUnit), 0x0)

struct ZCVGPath
{
  ZREFL_DECLARE_MEMBERS(ZCVGPATH_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGPath)
};

#define ZCVGFILLSTYLE_MEMBERS(X)                                        \
  X(Member, int32, mFillStyleType, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZCFloatColor, mColor, ZREFL_RECORD(ZCFloatColor), 0x0)         \
  X(Member, ZOVGTexture*, mTexture, ZREFL_CLASS(ZOVGTexture), 0x0)         \
  X(Member, ZCMatrix, mFillTransformMatrix, ZREFL_RECORD(ZCMatrix), 0x0)   \
  X(Member, int16, mSpreadMode, ZREFL_PRIM(Short), 0x0)                    \
  X(Member, int16, mInterpolationMode, ZREFL_PRIM(Short), 0x0)             \
  X(Member, int32, mFocalPoint, ZREFL_PRIM(Int), 0x0)

class ZOVGTexture;

struct ZCVGFillStyle
{
  ZREFL_DECLARE_MEMBERS(ZCVGFILLSTYLE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGFillStyle)
};

#define ZCVGLINESTYLE_MEMBERS(X)                                \
  X(Member, float, mWidth, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZCFloatColor, mColor, ZREFL_RECORD(ZCFloatColor), 0x0) \
  X(Member, int32, mStartCapStyle, ZREFL_PRIM(Int), 0x0)           \
  X(Member, int32, mJoinStyle, ZREFL_PRIM(Int), 0x0)               \
  X(Member, int32, mUseFillType, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, int32, mNoHScaleFlag, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, int32, mNoVScaleFlag, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, int32, mAlignAnchorsToFullPixels, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mCapEndsEvenIfClosed, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, int32, mEndCapStyle, ZREFL_PRIM(Int), 0x0)             \
  X(Member, int32, mMiterLimitFactor, ZREFL_PRIM(Int), 0x0)        \
  X(Member, ZCVGFillStyle, mFillStyle, ZREFL_RECORD(ZCVGFillStyle), 0x0)

struct ZCVGLineStyle
{
  ZREFL_DECLARE_MEMBERS(ZCVGLINESTYLE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGLineStyle)
};

#define ZCVGGLYPH_MEMBERS(X)                   \
  X(Member, uint32, mCode, ZREFL_PRIM(UInt), 0x0) \
  X(Member, ZUArray<ZCVGPath>, mPaths, ZREFL_RECORD(ZCVGPath), 0x0)

struct ZCVGGlyph
{
  ZREFL_DECLARE_MEMBERS(ZCVGGLYPH_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGGlyph)
};

#define ZCVGKERNINGRECORD_MEMBERS(X)                   \
  X(Member, uint16, mLeftCharCode, ZREFL_PRIM(Word), 0x0)  \
  X(Member, uint16, mRightCharCode, ZREFL_PRIM(Word), 0x0) \
  X(Member, int32, mKerningAdjust, ZREFL_PRIM(Int), 0x0)

struct ZCVGKerningRecord
{
  ZREFL_DECLARE_MEMBERS(ZCVGKERNINGRECORD_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVGKerningRecord)
};

// ---- Characters ------------------------------------------------------------------------------

#define ZOVGCHARACTER_MEMBERS(X) X(Member, int32, mIDNum, ZREFL_PRIM(Int), 0x0)

class ZOVGCharacter : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGCHARACTER_MEMBERS)

  virtual bool IsSprite() { return false; }
  // The run-time state of one placement, or null for characters that need none.
  virtual ZUVGCharacterInstanceData* CreateInstanceData(ZUVGCharacterInstanceData* inParent);
  // Draws with the current drawing state; sprites and buttons are drawn through their instances.
  virtual void Draw() {}

  ZREFL_REFLECTED_CLASS(ZOVGCharacter)
};

#define ZOVGSPRITE_MEMBERS(X)                                                     \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                    \
  X(Member, ZUArray<ZCVGLayer>, mLayers, ZREFL_RECORD(ZCVGLayer), 0x0)               \
  X(Member, int32, mFrameCount, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, float, mSecondsPerFrame, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZCRect, mFrameRect, ZREFL_RECORD(ZCRect), 0x0)                           \
  X(Member, ZUArray<ZCVGFrameMetaData>, mFrameMetaData, ZREFL_RECORD(ZCVGFrameMetaData), 0x0)

class ZOVGSprite : public ZOVGCharacter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGSPRITE_MEMBERS)

  bool IsSprite() override { return true; }
  ZUVGCharacterInstanceData* CreateInstanceData(ZUVGCharacterInstanceData* inParent) override;
  void Draw() override;
  // The first frame whose label is inLabel (name and number), else -1.
  int32 FindFrameIndexByLabel(const ZUID& inLabel) const;

  ZREFL_REFLECTED_CLASS(ZOVGSprite)
};

#define ZOVGBUTTON_MEMBERS(X)                                                     \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                    \
  X(Member, ZUArray<ZCVGButtonLayer>, mLayers, ZREFL_RECORD(ZCVGButtonLayer), 0x0)   \
  X(Member, int32, mTrackAsMenu, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, ZUArray<ZCVGTransitionActions>, mTransitionActions, ZREFL_RECORD(ZCVGTransitionActions), 0x0)

class ZOVGButton : public ZOVGCharacter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGBUTTON_MEMBERS)

  ZUVGCharacterInstanceData* CreateInstanceData(ZUVGCharacterInstanceData* inParent) override;
  void Draw() override;

  ZREFL_REFLECTED_CLASS(ZOVGButton)
};

#define ZOVGSHAPE_MEMBERS(X)                                                  \
  X(Member, ZCRect, mShapeBounds, ZREFL_RECORD(ZCRect), 0x0)                     \
  X(Member, ZCRect, mEdgeBounds, ZREFL_RECORD(ZCRect), 0x0)                      \
  X(Member, ZUArray<ZCVGPath>, mPaths, ZREFL_RECORD(ZCVGPath), 0x0)              \
  X(Member, ZUArray<ZCVGFillStyle>, mFillStyles, ZREFL_RECORD(ZCVGFillStyle), 0x0) \
  X(Member, ZUArray<ZCVGLineStyle>, mLineStyles, ZREFL_RECORD(ZCVGLineStyle), 0x0) \
  X(Member, int32, mHasAlreadyFixedThisForPS3Japan, ZREFL_PRIM(Int), 0x0)

class ZOVGShape : public ZOVGCharacter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGSHAPE_MEMBERS)

  // The path's fill and stroke styles (1-based in the path); null for 0 and for an index past
  // its array, so a path with a bad index draws nothing.
  const ZCVGFillStyle* GetFillStyle(const ZCVGPath& inPath) const;
  const ZCVGLineStyle* GetLineStyle(const ZCVGPath& inPath) const;
  // Draws the paths with the current drawing state (engine/ui/VectorGraphicsRender.cpp).
  void Draw() override;
  // Frees the paths' render units with the shape.
  void Delete() override;

  ZREFL_REFLECTED_CLASS(ZOVGShape)
};

#define ZOVGTEXT_MEMBERS(X)                                        \
  X(Member, ZOFont*, mFont, ZREFL_CLASS(ZOFont), 0x0)                 \
  X(Member, ZCRect, mBounds, ZREFL_RECORD(ZCRect), 0x0)               \
  X(Member, ZCMatrix, mMatrix, ZREFL_RECORD(ZCMatrix), 0x0)           \
  X(Member, ZUString, mText, ZREFL_PRIM(String), 0x0)                 \
  X(Member, ZUTextExpanderNode*, mTextNode, ZREFL_PRIM(PtrMirror), 0x3) \
  X(Member, ZCFloatColor, mColor, ZREFL_RECORD(ZCFloatColor), 0x0)    \
  X(Member, int32, mAlignment, ZREFL_PRIM(Int), 0x0)

class ZOVGText : public ZOVGCharacter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGTEXT_MEMBERS)

  void Delete() override;
  void Draw() override;
  // The parsed text, made on first use and kept until the object is deleted.
  ZUTextExpanderNode* GetTextNode();

  ZREFL_REFLECTED_CLASS(ZOVGText)
};

#define ZOVGFONT_MEMBERS(X)                                                        \
  X(Member, ZUString, mFontName, ZREFL_PRIM(String), 0x0)                             \
  X(Member, int32, mFontSize, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, int32, mStyleFlags, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, ZUArray<ZCVGGlyph>, mGlyphTable, ZREFL_RECORD(ZCVGGlyph), 0x0)            \
  X(Member, int16, mFontAscent, ZREFL_PRIM(Short), 0x0)                               \
  X(Member, int16, mFontDescent, ZREFL_PRIM(Short), 0x0)                              \
  X(Member, int16, mFontLeading, ZREFL_PRIM(Short), 0x0)                              \
  X(Member, int16, mPadding, ZREFL_PRIM(Short), 0x0)                                  \
  X(Member, ZUArray<int16>, mFontAdvanceTable, ZREFL_PRIM(Short), 0x0)                \
  X(Member, ZUArray<ZCRect>, mFontBoundsTable, ZREFL_RECORD(ZCRect), 0x0)             \
  X(Member, ZUArray<ZCVGKerningRecord>, mKernings, ZREFL_RECORD(ZCVGKerningRecord), 0x0)

class ZOVGFont : public ZOVGCharacter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGFONT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOVGFont)
};

#define ZOVGTEXTURE_MEMBERS(X)                         \
  X(Member, int32, mActualWidth, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mActualHeight, ZREFL_PRIM(Int), 0x0) \
  X(Member, uint32, mCRC, ZREFL_PRIM(UInt), 0x0)

class ZOVGTexture : public ZO2DTexture
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVGTEXTURE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOVGTexture)
};
