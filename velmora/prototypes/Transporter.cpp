// Transporter: the board's rules (dealing, sinking, pads, figures), the pieces' rise, the cursor
// and the player's brain (input, camera, score display).
#include "velmora/prototypes/Transporter.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/RawSoundData.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/net/NetRole.h"
#include "engine/physics/Octree.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"

// Runs a puzzle in which columns of coloured body parts sink and the player moves parts through
// four pads to line up a head, body, hips and legs of one colour. The game logic holds the
// columns, pads and draw bag; its Tick sinks the board, adds rows and places the pieces by column
// and row. A press reaches the brain's HandleInput, which moves the cursor indices or calls
// ActivatePad and adds the points to the avatar's score. The level follows from that score and
// sets the sinking speed. The brain's per-frame calls show the score, the cursor and the camera
// view.
ZREFL_DEFINE_CLASS(BaseTransporterPiece, BASETRANSPORTERPIECE_MEMBERS)
ZREFL_DEFINE_CLASS(HeadTransporterPiece, ZREFL_NO_PIECE_MEMBERS)
ZREFL_DEFINE_CLASS(BodyTransporterPiece, ZREFL_NO_PIECE_MEMBERS)
ZREFL_DEFINE_CLASS(HipsTransporterPiece, ZREFL_NO_PIECE_MEMBERS)
ZREFL_DEFINE_CLASS(LegsTransporterPiece, ZREFL_NO_PIECE_MEMBERS)
ZREFL_DEFINE_CLASS(BombTransporterPiece, ZREFL_NO_PIECE_MEMBERS)
ZREFL_DEFINE_CLASS(TransporterPointer, TRANSPORTERPOINTER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTransporterColumn, ZCTRANSPORTERCOLUMN_MEMBERS)
ZREFL_DEFINE_CLASS(TransporterGameLogic, TRANSPORTERGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(TransporterAvatarLogic, TRANSPORTERAVATARLOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(TransporterPlayerBrain, TRANSPORTERPLAYERBRAIN_MEMBERS)

namespace
{
const ZChar* const kWho = u"TransporterGameLogic";
// Both the length of a rise and the divisor of its progress, so it must stay above zero.
const float kRiseSeconds = 0.25f;
const float kSecondsBetweenBombs = 30.0f;
const float kRemovedPieceLifetime = 2.0f;
// A column holding more pieces ends the game.
const int32 kMaxColumnPieces = 11;

const ZCVector3 kPadPositions[4] = {
    ZCVector3(-7.0f, 1.0f, -3.5f), ZCVector3(-9.0f, 1.0f, -1.5f), ZCVector3(-5.0f, 1.0f, -1.5f),
    ZCVector3(-7.0f, 1.0f, 0.5f)};

// The four body parts in figure order (head to legs) and their templates.
struct PartKind
{
  const ZChar* mTemplatePath;
  ZOClass** mClass;
};
// The index is the part number that PartOf returns and the figure search compares with the
// distance from the head, so the order of this table is a rule of the game.
const PartKind kParts[4] = {
    {u"TransporterTheory.HeadTPTemplate", reinterpret_cast<ZOClass**>(&HeadTransporterPiece::sClass)},
    {u"TransporterTheory.BodyTPTemplate", reinterpret_cast<ZOClass**>(&BodyTransporterPiece::sClass)},
    {u"TransporterTheory.HipsTPTemplate", reinterpret_cast<ZOClass**>(&HipsTransporterPiece::sClass)},
    {u"TransporterTheory.LegsTPTemplate", reinterpret_cast<ZOClass**>(&LegsTransporterPiece::sClass)}};
// Indexed by colour; a piece's mType is this index plus one.
const ZChar* const kColourMaterials[3] = {u"TransporterTheory.KlonkBlue", u"TransporterTheory.KlonkGreen",
                                          u"TransporterTheory.KlonkRed"};

// 0 head, 1 body, 2 hips, 3 legs; -1 for a bomb or anything else.
int32 PartOf(const BaseTransporterPiece* inPiece)
{
  // The figure search passes empty cells here without a test of its own: they give -1, which
  // matches no part.
  if (!inPiece)
    return -1;
  for (int32 i = 0; i < 4; ++i)
    if (*kParts[i].mClass && inPiece->IsOfClass(*kParts[i].mClass))
      return i;
  return -1;
}

// Material slot 0 of the piece's main donk; a missing material leaves the piece's own.
void SetPieceMaterial(BaseTransporterPiece* inPiece, const ZChar* inMaterialPath)
{
  ZODerivedMaterial* material = static_cast<ZODerivedMaterial*>(
      ZFFindPrototypeObject(inMaterialPath, ZODerivedMaterial::sClass, kWho));
  if (!material || !inPiece)
    return;
  // A null main donk, or one of neither class, fails both casts and keeps its look.
  if (auto* rigid = dynamic_cast<ZORigidMeshDonk*>(inPiece->mMainDonk))
    rigid->SetMaterial(0, material);
  else if (auto* skinned = dynamic_cast<ZOSkinnedMeshDonk*>(inPiece->mMainDonk))
    skinned->SetMaterial(0, material);
}

void MovePiece(BaseTransporterPiece* inPiece, const ZCVector3& inLocation)
{
  // mOffset is added here, so callers pass the bare cell or pad position. Code that sets a
  // destination itself has to add mOffset too, as LayOutColumn does.
  if (inPiece)
    inPiece->SetLocationAndRotation(inLocation + inPiece->mOffset, inPiece->mRotation, 0);
}
}  // namespace

// ---- Pieces ----

void BaseTransporterPiece::Tick()
{
  ZEEntity::Tick();
  if (IsAnyFlags(EOF_IsDestroyed))
    return;
  const float since = gGameTime - mStartMovementTime;
  // The first test keeps a piece whose start time is still 0 from rising during the first quarter
  // second of the game.
  if (gGameTime > kRiseSeconds && since < kRiseSeconds)
  {
    // Only the length of the path is used and the move is straight up, so start and destination
    // must share x and y. With 6 to cover and 0.125 of the 0.25 seconds gone, the piece stands 3
    // above its start.
    const float distance = (mFinalDestination - mStartingLocation).GetLength();
    const ZCVector3 rise(0.0f, 0.0f, distance * since / kRiseSeconds);
    // The board's Tick puts the same piece at its cell, so whichever of the two runs later in the
    // frame decides where it is seen.
    SetLocationAndRotation(mStartingLocation + rise, mRotation, 0);
  }
}

// ---- The board ----

ZCVector3 TransporterGameLogic::GetBoardPosition(int32 inColumn, int32 inRow) const
{
  // Column 3 lies at x = 0 and row 0 is the top. With an offset of 0.25, column 5 and row 2 give x
  // = 2 and z = 4.75.
  return ZCVector3(static_cast<float>(inColumn - 3), 0.0f,
                   7.0f - static_cast<float>(inRow) - mVerticalOffset);
}

ZCVector3 TransporterGameLogic::GetPadPosition(int32 inPad)
{
  return inPad >= 0 && inPad < 4 ? kPadPositions[inPad] : ZCVector3(0.0f, 0.0f, 0.0f);
}

ZCVector3 TransporterGameLogic::GetCursorPosition() const
{
  // The cell's own formula plus half a unit, so the cursor sinks together with the pieces.
  return ZCVector3(static_cast<float>(mActiveColumn - 3), 0.0f,
                   7.0f - static_cast<float>(mActiveRow) - mVerticalOffset + 0.5f);
}

int32 TransporterGameLogic::GetActiveColumnCount() const
{
  // An active column out of range counts as empty, so callers can loop up to the result or compare
  // a row with it without checking the column.
  return mActiveColumn >= 0 && mActiveColumn < mColumns.GetLength() ? mColumns[mActiveColumn].mPieces.GetLength()
                                                                     : 0;
}

BaseTransporterPiece* TransporterGameLogic::SpawnPiece(const ZChar* inTemplatePath, ZOClass* inClass,
                                                       const ZCVector3& inLocation)
{
  auto* pieceTemplate = static_cast<BaseTransporterPiece*>(ZFFindPrototypeObject(inTemplatePath, inClass, kWho));
  if (!pieceTemplate || !gUniverse)
    return nullptr;
  ZEEntity* entity =
      gUniverse->SpawnEntity(pieceTemplate->mClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, pieceTemplate);
  return entity && entity->IsOfClass(BaseTransporterPiece::sClass) ? static_cast<BaseTransporterPiece*>(entity)
                                                                    : nullptr;
}

BaseTransporterPiece* TransporterGameLogic::SpawnBomb()
{
  // The time is noted before the spawn, so a missing bomb template also starts a new wait, and
  // ordinary pieces are dealt meanwhile.
  mLastBombTime = gGameTime;
  return SpawnPiece(u"TransporterTheory.BombTPTemplate", BombTransporterPiece::sClass, ZCVector3(0.0f, 0.0f, 0.0f));
}

void TransporterGameLogic::PostSectorLoad()
{
  // The rules run where the game is decided; a client only shows what it is sent.
  if (gIsEditor || ZFIsClient())
    return;
  sMaxDonksPerNode = 100;
  FindBestSpawner();
  // The cursor is the local player's main entity: the player is spawned at once.
  if (ZOAvatar* avatar = SpawnAvatar(false, true, nullptr))
    SpawnMainEntity(avatar, nullptr, nullptr);
  for (int32 c = 0; c < mNumColumns; ++c)
  {
    ZCTransporterColumn column;
    for (int32 r = 0; r < mNumStartingRows; ++r)
    {
      // Tested anew for each cell: SpawnBomb resets the time, so the opening board gets one bomb
      // at most. A failed spawn only leaves the column shorter.
      BaseTransporterPiece* piece = gGameTime > mLastBombTime + kSecondsBetweenBombs ? SpawnBomb() : DealPiece();
      if (piece)
        column.mPieces.Append(piece);
    }
    // The pieces stay where they were spawned until the first Tick lays the columns out.
    mColumns.Append(column);
  }
  FireStartupTriggers();
}

ZEEntity* TransporterGameLogic::FindBestSpawner()
{
  // Picks the generator whose nearest live pointer is farthest away. If one has pointers at 3 and
  // 9 and another at 5 and 6, their scores are 3 and 5 and the second wins.
  ZEEntity* best = nullptr;
  float bestScore = 0.0f;
  for (ZUEntityIterator generators(ZEPlayerGenerator::sClass); generators.IsValid(); generators.Next())
  {
    ZEEntity* generator = generators.GetCurrent();
    // Larger than a real distance, so with no pointer in the world each generator scores the same
    // and the first one is taken.
    float nearest = 1e37f;
    for (ZUEntityIterator pointers(TransporterPointer::sClass); pointers.IsValid(); pointers.Next())
    {
      ZEEntity* pointer = pointers.GetCurrent();
      if (pointer->IsAnyFlags(EOF_IsDestroyed))
        continue;
      const float distance = (pointer->mLocation - generator->mLocation).GetLength();
      if (distance < nearest)
        nearest = distance;
    }
    // The strict comparison keeps the earlier generator on a tie and passes over one that has a
    // pointer exactly on it.
    if (nearest > bestScore)
    {
      bestScore = nearest;
      best = generator;
    }
  }
  if (!best)
    ZFAssertFailed("bestSpawner", __FILE__, __LINE__);
  return best;
}

void TransporterGameLogic::FillRandomSet()
{
  // This forgets the pieces in the bag without destroying them, so fill the bag only when it is
  // empty, as DealPiece does.
  mRandomSet.Reset();
  for (const PartKind& part : kParts)
  {
    for (int32 colour = 0; colour < 3; ++colour)
    {
      // The pieces are real entities from now on and wait at z = -10 until they are dealt and a
      // column is laid out.
      BaseTransporterPiece* piece = SpawnPiece(part.mTemplatePath, *part.mClass, ZCVector3(0.0f, 0.0f, -10.0f));
      if (!piece)
        continue;
      piece->mType = colour + 1;
      SetPieceMaterial(piece, kColourMaterials[colour]);
      if (!piece->mVisibleDonks.IsEmpty() && piece->mVisibleDonks[0])
        piece->mVisibleDonks[0]->mUseInPhysicsEngine = 0;
      mRandomSet.Append(piece);
    }
  }
}

BaseTransporterPiece* TransporterGameLogic::DealPiece()
{
  if (mRandomSet.IsEmpty())
    FillRandomSet();
  // Every template missing leaves the bag empty: nothing to deal.
  if (mRandomSet.IsEmpty())
    return nullptr;
  // Drawn without putting back: a full bag holds 12 pieces, one of each part in each colour, so
  // twelve draws from it give every combination once.
  const int32 index = ZFRandomInt(mRandomSet.GetLength());
  BaseTransporterPiece* piece = mRandomSet[index];
  mRandomSet.RemoveAt(index);
  return piece;
}

// Places come from the row index alone, so after a piece is inserted or removed the ones behind it
// move at the next call. inColumn must be a valid index.
void TransporterGameLogic::LayOutColumn(int32 inColumn, bool inSetDestinations)
{
  ZUArray<BaseTransporterPiece*>& pieces = mColumns[inColumn].mPieces;
  for (int32 r = 0; r < pieces.GetLength(); ++r)
  {
    BaseTransporterPiece* piece = pieces[r];
    if (!piece)
      continue;
    MovePiece(piece, GetBoardPosition(inColumn, r));
    if (inSetDestinations)
      piece->mFinalDestination = GetBoardPosition(inColumn, r) + piece->mOffset;
  }
}

void TransporterGameLogic::Tick()
{
  if (mIsGameOver || ZFIsClient())
    return;
  // Level 1 sinks 1.1 / 20 = 0.055 units a second, about 18 seconds a row; level 10 sinks 0.1,
  // which is 10 seconds a row.
  mVerticalOffset += gFrameDeltaTime / 20.0f * (static_cast<float>(mLevel) / 10.0f + 1.0f);
  // A new top row raises each index by one while the offset falls by one, so nothing jumps: row 2
  // at offset 1.02 is at z = 3.98, and so is row 3 at 0.02. Subtracting one instead of clearing
  // the offset keeps that 0.02.
  if (mVerticalOffset >= 1.0f)
  {
    const int32 bombColumn = ZFRandomInt(6);
    for (int32 i = 0; i < mColumns.GetLength(); ++i)
    {
      BaseTransporterPiece* piece = gGameTime > mLastBombTime + kSecondsBetweenBombs && i == bombColumn
                                        ? SpawnBomb()
                                        : DealPiece();
      if (piece)
        mColumns[i].mPieces.InsertFirst(piece);
    }
    // The cursor stays on its piece, whose index has just grown by one.
    mActiveRow += 1;
    mNumRows += 1;
    mVerticalOffset -= 1.0f;
  }
  // Eleven pieces still play on and twelve end the game. The board is laid out once more in this
  // frame; after that Tick returns at once and presses are ignored.
  for (int32 i = 0; i < mColumns.GetLength(); ++i)
    if (mColumns[i].mPieces.GetLength() > kMaxColumnPieces)
      mIsGameOver = 1;
  // This has to follow the insertion above, or the pieces would be drawn for one frame with old
  // rows and the new offset.
  for (int32 i = 0; i < mColumns.GetLength(); ++i)
    LayOutColumn(i, false);
  for (int32 pad = 0; pad < 4; ++pad)
    MovePiece(mPads[pad], GetPadPosition(pad));
}

void TransporterGameLogic::PlayBoardSound(ZORawSoundData* inSound)
{
  if (gAudioDriver && inSound)
    gAudioDriver->PlayRawSound(inSound, 1.0f, 1.0f, 1);
}

void TransporterGameLogic::RemoveWithEffect(int32 inColumn, int32 inRow, const ZChar* inMaterialPath)
{
  ZUArray<BaseTransporterPiece*>& pieces = mColumns[inColumn].mPieces;
  BaseTransporterPiece* piece = pieces[inRow];
  // Once out of the column the piece is neither laid out nor matched again. The entity stays where
  // it was, in the new material, with a limited time to live. Both indices must be valid.
  pieces.RemoveAt(inRow);
  if (!piece)
    return;
  SetPieceMaterial(piece, inMaterialPath);
  piece->mTimeToLive = kRemovedPieceLifetime;
}

int32 TransporterGameLogic::ActivatePad(int32 inPadIndex)
{
  if (inPadIndex < 0 || inPadIndex > 3)
  {
    ZFPrintf(gTextWriter, u"TransporterGameLogic: Bad pad number!!");
    return 0;
  }
  const bool hasColumn = mActiveColumn >= 0 && mActiveColumn < mColumns.GetLength();
  // A reference to the slot, so assigning to pad below fills or empties the board's own pad.
  BaseTransporterPiece*& pad = mPads[inPadIndex];
  if (pad && BombTransporterPiece::sClass && pad->IsOfClass(BombTransporterPiece::sClass))
  {
    // A bomb is used up even when the active column is empty. It clears the whole column for 10
    // points a piece, so six pieces give 60, and no figure is searched for.
    pad->Destroy();
    pad = nullptr;
    const int32 count = GetActiveColumnCount();
    PlayBoardSound(mVexbeamSound);
    // From the last row to the first, so the rows still to be removed keep their indices.
    for (int32 r = count - 1; r >= 0; --r)
      RemoveWithEffect(mActiveColumn, r, u"TransporterTheory.VexbeamMat");
    return count * 10;
  }
  if (pad)
  {
    if (hasColumn)
    {
      const int32 count = GetActiveColumnCount();
      // The piece enters from below and rises to the end of the column. With four pieces there it
      // goes from z = -3 to z = 3, less the offset at both ends.
      const ZCVector3 start(static_cast<float>(mActiveColumn - 3), 0.0f, -3.0f - mVerticalOffset);
      MovePiece(pad, start);
      pad->mFinalDestination = GetBoardPosition(mActiveColumn, count) + pad->mOffset;
      // Start and destination both include mOffset, so it cancels out of the distance. The start
      // has to be read before LayOutColumn, which moves the piece to its cell.
      pad->mStartingLocation = pad->mLocation;
      pad->mStartMovementTime = gGameTime;
      mColumns[mActiveColumn].mPieces.Append(pad);
      pad = nullptr;
      LayOutColumn(mActiveColumn, true);
    }
  }
  else if (hasColumn && mActiveRow >= 0 && mActiveRow < GetActiveColumnCount())
  {
    // An empty pad takes the piece under the cursor. The row was checked above because it can lie
    // below the end of a short column.
    ZUArray<BaseTransporterPiece*>& pieces = mColumns[mActiveColumn].mPieces;
    pad = pieces[mActiveRow];
    pieces.RemoveAt(mActiveRow);
    MovePiece(pad, GetPadPosition(inPadIndex));
  }
  int32 bonus = 0;
  // Each pass removes one figure and may bring another together. One figure gives 200 points, two
  // give 400 and three give 800. The search runs only here, so a figure completed by a new row
  // waits for the next use of a pad.
  while (TransportOneFigure())
    bonus = bonus == 0 ? 1 : bonus * 2;
  return bonus * 200;
}

bool TransporterGameLogic::TransportOneFigure()
{
  struct Cell
  {
    int32 mColumn;
    int32 mRow;
  };
  Cell figure[4];
  bool found = false;
  // Down a column: head at j, legs at j + 3, one colour.
  for (int32 c = 0; c < mColumns.GetLength() && !found; ++c)
  {
    const ZUArray<BaseTransporterPiece*>& pieces = mColumns[c].mPieces;
    // A column of fewer than four pieces makes the bound zero or less and is skipped.
    for (int32 j = 0; j < pieces.GetLength() - 3 && !found; ++j)
    {
      bool matches = true;
      // The part is tested before mType is read, so an empty cell ends the match before it is
      // dereferenced.
      for (int32 k = 0; k < 4 && matches; ++k)
        matches = PartOf(pieces[j + k]) == k && pieces[j + k]->mType == pieces[j]->mType;
      if (matches)
      {
        for (int32 k = 0; k < 4; ++k)
          figure[k] = {c, j + k};
        found = true;
      }
    }
  }
  // Along a row over four neighbouring columns, head to legs either way.
  for (int32 i = 0; i < mColumns.GetLength() - 3 && !found; ++i)
  {
    for (int32 j = 0; j < mColumns[i].mPieces.GetLength() && !found; ++j)
    {
      const BaseTransporterPiece* first = mColumns[i].mPieces[j];
      bool forward = true;
      bool backward = true;
      for (int32 k = 0; k < 4; ++k)
      {
        // The columns share one offset, so equal row indices mean equal height. A column too short
        // for row j gives a null piece, which rules out both directions.
        const ZUArray<BaseTransporterPiece*>& pieces = mColumns[i + k].mPieces;
        const BaseTransporterPiece* piece = j < pieces.GetLength() ? pieces[j] : nullptr;
        const bool sameType = piece && first && piece->mType == first->mType;
        forward = forward && sameType && PartOf(piece) == k;
        backward = backward && sameType && PartOf(piece) == 3 - k;
      }
      if (forward || backward)
      {
        for (int32 k = 0; k < 4; ++k)
          figure[k] = {i + k, j};
        found = true;
      }
    }
  }
  if (!found)
    return false;
  PlayBoardSound(mTransportSound);
  // Last first, so that the rows of a vertical figure stay valid while it goes.
  for (int32 k = 3; k >= 0; --k)
    RemoveWithEffect(figure[k].mColumn, figure[k].mRow, u"TransporterTheory.TransportMat");
  return true;
}

// ---- The cursor's avatar logic ----

void TransporterAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  (void)inRotation;
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  if (!avatar || !gUniverse)
    return;
  // The given rotation is not used. The location holds only until the brain's next per-frame
  // update puts the pointer on the cursor's cell.
  ZEEntity* pointer =
      gUniverse->SpawnEntity(TransporterPointer::sClass, inLocation, ZCEulerRot(16384, 0, 0), avatar, nullptr);
  ZFSetPrototypeMainEntity(avatar, pointer);
}

// ---- The player's brain ----

TransporterGameLogic* TransporterPlayerBrain::GetBoard()
{
  // Null when another game logic runs, so each caller has to test the result.
  ZOObject* logic = ZFGetGameLogic();
  return logic && TransporterGameLogic::sClass && logic->IsOfClass(TransporterGameLogic::sClass)
             ? static_cast<TransporterGameLogic*>(logic)
             : nullptr;
}

void TransporterPlayerBrain::Delete()
{
  ZFFreePrototypeEars(this);
  ZOLocalBrain::Delete();
}

void TransporterPlayerBrain::CreateEars()
{
  ZOLocalBrain::CreateEars();
  ZFCreatePrototypeEars(this);
}

void TransporterPlayerBrain::OnSpawned()
{
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

void TransporterPlayerBrain::RefreshScoreDisplay()
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view)
    return;
  // The screen is pushed on the first frame that finds the stack empty, and pushed again if it is
  // ever emptied. While the screen is missing, the lookup is repeated every frame.
  if (view->mUIStack.IsEmpty())
  {
    auto* screenTemplate =
        static_cast<ZOUIScreen*>(ZFFindPrototypeObject(u"TransporterTheory.GameUI", ZOUIScreen::sClass, kWho));
    // Without the screen there is no score to show.
    if (!screenTemplate)
      return;
    // Both flags are set on the loaded screen object itself, before it is instanced.
    screenTemplate->mCanPopSelfOffStack = 0;
    screenTemplate->mShouldIgnoreFocusChangeButtons = 1;
    view->InstanceAndPushScreen(screenTemplate);
  }
  ZOUIScreen* screen = view->GetBottomScreen();
  ZFAssert(screen);
  if (!screen)
    return;
  const int32 score = mAvatar && mAvatar->mMainEntity ? mAvatar->mScore : 0;
  TransporterGameLogic* board = GetBoard();
  if (ZOUIElement* text = ZFFindElementByID(screen, ZUID(u"PlayerScoreText", 1)))
    text->SetText(ZUString::Format(u"Score: %d ", score));
  if (ZOUIElement* text = ZFFindElementByID(screen, ZUID(u"PlayerLevelText", 1)))
    text->SetText(ZUString::Format(u"Level: %d ", board ? board->mLevel : 0));
}

void TransporterPlayerBrain::UpdateAvatarNetStats()
{
  RefreshScoreDisplay();
  TransporterGameLogic* board = GetBoard();
  // Null until the avatar has a live pointer as its main entity; the score display is refreshed
  // even then.
  ZEEntity* pointer = ZFPrototypeMainEntityOf(this, TransporterPointer::sClass);
  if (board && pointer)
    pointer->SetLocationAndRotation(board->GetCursorPosition(), pointer->mRotation, 0);
}

void TransporterPlayerBrain::Tick()
{
  if (!ZFPrototypeMainEntityOf(this, TransporterPointer::sClass) || !mCameraView)
    return;
  // The projection is set only when the view is not orthographic yet; location and rotation are
  // written every frame.
  if (mCameraView->mProjectionKind != ECPK_Orthographic)
    mCameraView->SetProjection(ECPK_Orthographic, mCameraView->mViewportRect, 0.018f, 1.0f, 262144.0f);
  mLookLocation = ZCVector3(0.0f, 15.0f, 0.0f);
  mLookRotation = ZCEulerRot(0, 16384, 0);
  mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
}

int32 TransporterPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  TransporterGameLogic* board = GetBoard();
  int32 handled = 0;
  // A client never runs the board's rules.
  if (board && inEventType == EIET_Press && !board->mIsGameOver && !ZFIsClient())
  {
    const int32 columns = board->mColumns.GetLength();
    switch (inCode)
    {
      case 37:
      case 219:
      case 1009:
        // Columns wrap round at both ends: with seven columns, 6 goes on to 0, and the opposite
        // step leads from 0 to 6. The row is left as it is, even if the new column is shorter.
        board->mActiveColumn = board->mActiveColumn + 1 >= columns ? 0 : board->mActiveColumn + 1;
        board->mNumRows = board->GetActiveColumnCount();
        handled = 1;
        break;
      case 39:
      case 221:
      case 1011:
        board->mActiveColumn = board->mActiveColumn - 1 < 0 ? columns - 1 : board->mActiveColumn - 1;
        board->mNumRows = board->GetActiveColumnCount();
        handled = 1;
        break;
      case 38:
      case 1008:
        // The step is taken first and undone if it goes below 1, so from row 1 the cursor stays on
        // row 1 and does not reach row 0.
        board->mActiveRow -= 1;
        board->mNumRows = board->GetActiveColumnCount();
        if (board->mActiveRow < 1)
          board->mActiveRow += 1;
        handled = 1;
        break;
      case 40:
      case 1010:
        board->mActiveRow += 1;
        // mNumRows has to be refreshed before the comparison. In a column of five, row 4 would
        // become 5 and is put back to 4.
        board->mNumRows = board->GetActiveColumnCount();
        if (board->mActiveRow >= board->mNumRows)
          board->mActiveRow -= 1;
        handled = 1;
        break;
      case 49:
      case 50:
      case 51:
      case 52:
      case 1000:
      case 1001:
      case 1002:
      case 1003:
      {
        // Two runs of codes lead to the same pads: 49 to 52 and 1000 to 1003 both become 0 to 3.
        const int32 points = board->ActivatePad(inCode >= 1000 ? inCode - 1000 : inCode - 49);
        if (mAvatar)
          mAvatar->mScore += points;
        handled = 1;
        break;
      }
      case 1006:
        // The quit request leaves handled at 0, unlike the other codes acted on here.
        ZFRequestPrototypeQuit();
        break;
      default:
        break;
    }
  }
  // Worked out on every input event, whatever its type, and after the points are added. A score of
  // 499 gives level 1, 500 gives level 2 and 1200 gives level 3.
  if (board && mAvatar && !ZFIsClient())
    board->mLevel = mAvatar->mScore / 500 + 1;
  return handled;
}

int32 TransporterPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inCode;
  (void)inEventType;
  (void)inValue;
  // Analog input changes nothing and is reported unhandled; the board is steered by presses alone.
  return 0;
}
