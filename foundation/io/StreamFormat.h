// The stored object format: the header and info block of a stream that carries reflected
// objects, the tables that let a reader recreate them (objects, objects outside the stream,
// identifier names), and the record, member and string encodings.
//
// Layout (all values in the writer's byte order, nothing aligned):
//   0   "ZRTH" mark (reversed: the reader swaps every multi-byte value), u32 info position,
//       i32 version (10)
//   12  object data, in row order: record = i32 member count, then per member an identifier
//       index (u16 from version 10, i32 before), i32 size counting itself, i32 element count
//       (dynamic arrays only from version 10), the elements
//   info: u32 checksum (from version 9), i32 ID-table position, i32 object row count + rows
//       (20 bytes each from version 10), i32 external row count + rows (path string)
//   ID table (last): i32 count + strings. String: i32 n, n >= 0 narrow bytes, n < 0 -n wide
//   units (before version 10: units with terminator, count including it).
// A reader checks every count, size, index and position against the bytes that are left and
// the tables it has; data that fails marks the stream corrupt and is not used.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/Reflection.h"

constexpr int32 kStreamVersion = 10;
// The lowest version a reader accepts.
constexpr int32 kOldestStreamVersion = 1;
constexpr uint32 kNoInfoPos = 0xFFFFFFFFu;

class ZUStreamHeader : public ZISerializable
{
public:
  ZUStreamHeader();
  void Serialize(ZUStream* inStream) override;

  uint32 mZarnithBOM;
  uint32 mInfoPos;
  uint32 mInfoPosFieldPos;  // run time: where mInfoPos was written
  int32 mVersion;
};

class ZUStreamObjectTableRow : public ZISerializable
{
public:
  void Serialize(ZUStream* inStream) override;

  ZOObject* mObject = nullptr;
  ZUID mID;
  ZUID mClassID;  // streams before version 4
  int32 mClassRowNum = 0;
  int32 mTemplateRowNum = 0;
  uint32 mDataPos = 0;
  int32 mLocalContainerRowNum = 0;
  uint32 mRowFlags = 0;
};

class ZUExternalStreamObjectTableRow : public ZISerializable
{
public:
  void Serialize(ZUStream* inStream) override;

  ZOObject* mObject = nullptr;
  ZUString mPath;
  ZOClass* mClass = nullptr;
  ZUID mOldID;  // streams before version 4
};

class ZUStreamInfo : public ZISerializable
{
public:
  ZUStreamInfo(ZUStream* inStream, ZOContainer* inContainer);
  ~ZUStreamInfo() override;
  // The info block and the ID-string table (the reader's order: strings first).
  void Serialize(ZUStream* inStream) override;

  // Writing: the reference of an object, adding the rows it needs.
  int32 GetRowReference(ZOObject* inObject);
  void ComputeChecksum();
  // Index of a name in mIDStrings, added when absent.
  int32 GetIDStringIndex(const ZUID& inID);
  // Reading: the identifier of a stored name index (made once per index).
  ZUID GetIDOfString(int32 inIndex);
  // True when a stored row reference names a row of the tables.
  bool IsValidRowReference(int32 inReference) const
  {
    return inReference >= -mExternalObjectTable.GetLength() && inReference <= mObjectTable.GetLength();
  }
  // The object a row reference names now (null when it has none yet).
  ZOObject* GetObjectOfReference(int32 inReference);

  // Link pass (StreamFormat.cpp).
  void QueueReference(void* inReference, ZODataType* inRequiredType);
  void QueueRowReference(int32* inRowNumber);
  static bool IsQueued(const void* inReference);
  // Resolves one entry of the link list; false when the entry was put back on the list.
  bool ResolveReference(int32 inEntryIndex);
  void ForgetExternalObjects();
  // The end of a link pass: every live container's stream information forgets the objects of
  // its external rows. Only infos that took such an object since they last forgot are visited.
  static void ForgetExternalObjectsOfLiveContainers();
  // A container going away: infos made for it are no longer visited (their container pointer
  // would dangle).
  static void StopVisitingInfosOf(const ZOContainer* inContainer);

  uint32 mChecksum;
  ZUArray<ZUString> mIDStrings;
  ZUArray<ZUStreamObjectTableRow> mObjectTable;
  ZUArray<ZUExternalStreamObjectTableRow> mExternalObjectTable;
  ZOContainer* mContainer;
  ZUStream* mStream;

  // Reads the info block and the ID-string table at the head; false when they are not sound.
  bool ReadTables(ZUStream* inStream);

private:
  // An external row took an object: the end of the next link pass looks at this info.
  void NoteExternalObjectHeld();
  // Whether a walk over the live containers of the object table would reach this info.
  bool IsOnLiveContainer() const;
  bool mHoldsExternalObjects = false;
  bool mIsContainerGone = false;
  // Writing: name index of the name table -> index in mIDStrings + 1 (0: not yet).
  ZUArray<int32> mStringOfName;
  // Reading: index in mIDStrings -> name index of the name table + 1 (0: not made yet).
  ZUArray<int32> mNameOfString;
  bool CheckRows(ZUStream* inStream);
  bool CreateObjectOfRow(int32 inRowNum, int32 inEntryIndex, bool& outRequeued);
};

// One member of a record at the base (the body of ZCMemberVar::Serialize).
void ZFSerializeMemberVar(const ZCMemberVar& inMember, ZUStream* inStream, void* inBase, void* inTemplateBase);

// One string of the format.
void ZFSerializeString(ZUStream* inStream, ZUString& ioString);

// The compact forms of ZCVector3 and ZCEulerRot (version 8 on; ordinary records before).
void ZFSerializeVector3Record(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase);
void ZFSerializeEulerRotRecord(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase);
