// A Transporter board built in code: the piece templates at their data paths (optional, so a
// test can leave them missing), a board of given columns (each piece a kind and a colour), and a
// recording audio driver for the board's sounds.
#pragma once

#include <vector>

#include "engine/audio/RawSoundData.h"
#include "engine/render/Materials.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/Transporter.h"

// Piece kinds in figure order, then the bomb.
enum ETestPiece
{
  H = 0,
  B = 1,
  P = 2,  // hips
  L = 3,
  X = 4,  // bomb
};

struct ZTPiece
{
  int32 mKind;
  int32 mType;  // 1 blue, 2 green, 3 red
};

class ZTTransporterTest : public ZTPrototypeTest
{
public:
  static ZOClass* ClassOf(int32 inKind)
  {
    ZOClass* classes[] = {HeadTransporterPiece::sClass, BodyTransporterPiece::sClass, HipsTransporterPiece::sClass,
                          LegsTransporterPiece::sClass, BombTransporterPiece::sClass};
    return classes[inKind];
  }

  // The five templates and the five materials at their data paths.
  void MakeTheoryObjects()
  {
    const ZChar* templates[] = {u"TransporterTheory.HeadTPTemplate", u"TransporterTheory.BodyTPTemplate",
                                u"TransporterTheory.HipsTPTemplate", u"TransporterTheory.LegsTPTemplate",
                                u"TransporterTheory.BombTPTemplate"};
    for (int32 kind = H; kind <= X; ++kind)
    {
      auto* pieceTemplate = static_cast<BaseTransporterPiece*>(
          ZFCreateObjectAtPath(ClassOf(kind), templates[kind], nullptr, nullptr, EOF_IsTemplate));
      ASSERT_NE(pieceTemplate, nullptr);
      pieceTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    }
    for (const ZChar* material : {u"TransporterTheory.KlonkBlue", u"TransporterTheory.KlonkGreen",
                                  u"TransporterTheory.KlonkRed", u"TransporterTheory.VexbeamMat",
                                  u"TransporterTheory.TransportMat"})
      ASSERT_NE(ZFCreateObjectAtPath(ZODerivedMaterial::sClass, material, nullptr, nullptr, 0), nullptr);
  }

  // A board of the columns given (column 0 first, row 0 at the top), cursor at column 0, row 0,
  // level 1, with a transport and a beam sound.
  TransporterGameLogic* MakeBoard(const std::vector<std::vector<ZTPiece>>& inColumns)
  {
    auto* board = static_cast<TransporterGameLogic*>(MakeGameLogic(TransporterGameLogic::sClass));
    board->mNumColumns = static_cast<int32>(inColumns.size());
    board->mLevel = 1;
    board->mVexbeamSound = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    board->mTransportSound = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    for (const std::vector<ZTPiece>& pieces : inColumns)
    {
      ZCTransporterColumn column;
      for (const ZTPiece& piece : pieces)
        column.mPieces.Append(MakePiece(piece));
      board->mColumns.Append(column);
    }
    board->mNumRows = board->GetActiveColumnCount();
    return board;
  }

  BaseTransporterPiece* MakePiece(const ZTPiece& inPiece)
  {
    auto* piece = static_cast<BaseTransporterPiece*>(
        mUniverse->SpawnEntity(ClassOf(inPiece.mKind), ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    piece->mType = inPiece.mType;
    return piece;
  }

  // Every piece of the board, column by column, as (kind, type).
  static std::vector<std::vector<ZTPiece>> Layout(TransporterGameLogic* inBoard)
  {
    std::vector<std::vector<ZTPiece>> result;
    for (const ZCTransporterColumn& column : inBoard->mColumns)
    {
      std::vector<ZTPiece> pieces;
      for (BaseTransporterPiece* piece : column.mPieces)
      {
        int32 kind = X;
        for (int32 k = H; k <= X; ++k)
          if (piece->IsOfClass(ClassOf(k)))
            kind = k;
        pieces.push_back({kind, piece->mType});
      }
      result.push_back(pieces);
    }
    return result;
  }

  // The sounds played so far, as the data each voice queued.
  std::vector<ZORawSoundData*> Played()
  {
    std::vector<ZORawSoundData*> played;
    for (ZTRecordingSource* source : mAudio->mCreated)
      for (const ZTRecordingSource::Buffer& buffer : source->mBuffers)
        played.push_back(buffer.mData);
    return played;
  }

  ZTScopedRecordingDriver mAudio;
};

inline bool operator==(const ZTPiece& inA, const ZTPiece& inB)
{
  return inA.mKind == inB.mKind && inA.mType == inB.mType;
}
