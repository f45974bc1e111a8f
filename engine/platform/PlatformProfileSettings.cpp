/*
 * Keeps typed player settings by number, one map per controller, and packs a map into a compact
 * bit stream and back. Key sources on a class template name the settings. The manager registers
 * them into every map, which has to happen before values can be read, set or loaded, since a blob
 * carries identifiers but no types. An entry holds a type and an index into the value array of
 * that type, so access goes from identifier to entry to value. Saving writes two counted groups
 * split by identifier; loading walks them in the same order and stops at the first record it
 * cannot read.
 */
#include "engine/platform/PlatformProfileSettings.h"

#include <cstring>
#include <new>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCKeySource, ZCKEYSOURCE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOProfileSettingManagerKeySource, ZOPROFILESETTINGMANAGERKEYSOURCE_MEMBERS)

namespace
{
constexpr int32 kMaxBytesLength = 32768;
// Serves twice: as the size of the character buffer on load and as the flag bit in a string's
// length byte on save.
constexpr int32 kMaxBlobStringLength = 0x80;
// Identifiers up to this one go into the blob's first pass, the others into the second.
constexpr int32 kLastFirstPassID = 69;

void AddFloatSource(ZOProfileSettingManagerKeySource* ioSource, int32 inID, const ZChar* inName, float inDefault)
{
  // Placement new runs the constructor in the slot that AddEmpty returns, so the string members
  // exist before they are assigned.
  ZCKeySource* source = new (ioSource->mKeySources.AddEmpty()) ZCKeySource();
  source->mKeyIndex = inID;
  source->mName = ZUString(inName);
  source->mType = EST_Float;
  source->mFlags = 0;
  source->mDefaultFloat = inDefault;
  // Registration reads only the default that fits mType; the other two just get a known value.
  source->mDefaultBool = 0;
  source->mDefaultInt = 0;
}

void AddIntSource(ZOProfileSettingManagerKeySource* ioSource, int32 inID, const ZChar* inName, int32 inDefault)
{
  ZCKeySource* source = new (ioSource->mKeySources.AddEmpty()) ZCKeySource();
  source->mKeyIndex = inID;
  source->mName = ZUString(inName);
  source->mType = EST_Int;
  source->mFlags = 0;
  source->mDefaultFloat = 0.0f;
  source->mDefaultBool = 0;
  source->mDefaultInt = inDefault;
}

// Fields of the blob, most significant bit of byte 0 first.
class ZUBlobWriter
{
public:
  // Holds a reference and never grows the array: the caller sizes it before the first write and
  // keeps it alive.
  explicit ZUBlobWriter(ZUArray<uint8>& ioBytes) : mBytes(ioBytes) {}

  // The inCount most significant bits of inValue.
  void WriteBits(uint8 inValue, int32 inCount)
  {
    // Bits are cleared as well as set, so a field can be written over an older one. At position 17
    // the first bit goes to byte 2 with mask 0x40.
    for (int32 i = 0; i < inCount; ++i)
    {
      const int32 byte = mPos >> 3;
      const uint8 mask = static_cast<uint8>(0x80u >> (mPos & 7));
      if (inValue & (0x80u >> i))
        mBytes[byte] = static_cast<uint8>(mBytes[byte] | mask);
      else
        mBytes[byte] = static_cast<uint8>(mBytes[byte] & ~mask);
      ++mPos;
    }
  }
  // An 8-bit field: the bits of its two bytes at once.
  void WriteByte(uint8 inValue)
  {
    const int32 byte = mPos >> 3;
    const int32 shift = mPos & 7;
    // An aligned byte is handled apart because the split below would touch the next byte, which
    // does not exist at the end of the array.
    if (shift == 0)
    {
      mBytes[byte] = inValue;
    }
    else
    {
      // Masks the bits already written in the first byte. With shift 3 it is 0xE0: the value's
      // upper five bits fill the rest of this byte and its lower three the top of the next, whose
      // own lower five survive.
      const uint8 keep = static_cast<uint8>(0xFF << (8 - shift));
      mBytes[byte] = static_cast<uint8>((mBytes[byte] & keep) | (inValue >> shift));
      mBytes[byte + 1] = static_cast<uint8>((mBytes[byte + 1] & ~keep) | (inValue << (8 - shift)));
    }
    mPos += 8;
  }
  // Lowest byte first, whatever the machine's order: 0x12345678 goes out as 78 56 34 12.
  void WriteLittleEndian(uint32 inValue)
  {
    for (int32 i = 0; i < 4; ++i)
      WriteByte(static_cast<uint8>(inValue >> (8 * i)));
  }
  int32 GetPos() const { return mPos; }
  // Lets the save go back and fill in a count; the masks in WriteByte keep the neighbouring bits.
  void SetPos(int32 inPos) { mPos = inPos; }

private:
  ZUArray<uint8>& mBytes;
  int32 mPos = 0;
};

// Reads fields back; every field is checked against the bits left, so a blob cut short (or a
// count larger than its records) ends the read instead of running past the data.
class ZUBlobReader
{
public:
  // The bit count is 64-bit because an int32 byte count times 8 overflows from 268435456 bytes on.
  // The data is not copied, so it must outlive the reader.
  ZUBlobReader(const uint8* inData, int32 inByteCount) : mData(inData), mBitCount(int64(inByteCount) * 8) {}

  // The bits come back left-aligned, as WriteBits takes them: one set bit reads as 0x80. inCount
  // may be at most 8. On failure neither outValue nor the position changes.
  bool ReadBits(int32 inCount, uint8& outValue)
  {
    if (mPos + inCount > mBitCount)
      return false;
    uint8 value = 0;
    for (int32 i = 0; i < inCount; ++i)
    {
      if (mData[mPos >> 3] & (0x80u >> (mPos & 7)))
        value = static_cast<uint8>(value | (0x80u >> i));
      ++mPos;
    }
    outValue = value;
    return true;
  }
  bool ReadByte(uint8& outValue)
  {
    if (mPos + 8 > mBitCount)
      return false;
    const int64 byte = mPos >> 3;
    const int32 shift = static_cast<int32>(mPos & 7);
    // The check above covers the second byte too, because an unaligned 8-bit field reaches into
    // it. An aligned read must leave that byte alone, as it may lie past the end.
    outValue = shift == 0 ? mData[byte]
                          : static_cast<uint8>((mData[byte] << shift) | (mData[byte + 1] >> (8 - shift)));
    mPos += 8;
    return true;
  }
  // outValue is set only once all four bytes are in, though a failure can leave the position past
  // the first ones.
  bool ReadLittleEndian(uint32& outValue)
  {
    uint32 value = 0;
    for (int32 i = 0; i < 4; ++i)
    {
      uint8 byte = 0;
      if (!ReadByte(byte))
        return false;
      value |= static_cast<uint32>(byte) << (8 * i);
    }
    outValue = value;
    return true;
  }
  // Compares whole bytes, so unused padding bits in the last byte still count as data left.
  bool IsAtEnd() const { return (mPos >> 3) >= (mBitCount >> 3); }

private:
  const uint8* mData;
  int64 mBitCount;
  int64 mPos = 0;
};

// The same message stands for each kind of failed load: a missing count, an unknown identifier or
// a record cut short.
void ShowCorruptBlob()
{
  ZFShowMessage(u"Corrupted Profile Settings, failure with overlapped write a long time ago!!!");
}
}  // namespace

// Gives the template one source for each identifier from 1 to 135: 3 volumes, 9 keys and 123
// statistics. The cast is unchecked, so ioTemplate must be of this class. Registration follows
// this order, which in turn decides the order of records within each group of a blob.
void ZFSetProfileSettingKeySourceDefaults(ZOObject* ioTemplate)
{
  ZOProfileSettingManagerKeySource* source = static_cast<ZOProfileSettingManagerKeySource*>(ioTemplate);
  // Starting empty keeps a second call from listing identifiers twice, which registration would
  // refuse.
  source->mKeySources.Clear();
  // The local brain's volume scalers (its kSettingSFXVolume and the two music settings).
  AddFloatSource(source, 67, u"SFXVolume", 1.0f);
  AddFloatSource(source, 68, u"SPMusicVolume", 1.0f);
  AddFloatSource(source, 69, u"MPMusicVolume", 1.0f);
  // The game pilot's key mapping: nine input codes, 0 while unbound.
  static const ZChar* const kKeymapNames[9] = {u"KeyUp",    u"KeyLeft",  u"KeyRight",
                                               u"KeyDown",  u"KeyWeapon", u"KeySpecial",
                                               u"KeyBoost", u"KeyEject", u"KeyMap"};
  // KeyUp gets 94 and KeyMap 102. The position of a name fixes its identifier, so reordering the
  // names would mix up keys that are already saved.
  for (int32 i = 0; i < 9; ++i)
    AddIntSource(source, 94 + i, kKeymapNames[i], 0);
  // The game pilot's lifetime statistics: counters, and three times (61 to 63) as floats.
  for (int32 id = 1; id <= 135; ++id)
  {
    // Skips the identifiers taken above, since each may be registered only once.
    if ((id >= 67 && id <= 69) || (id >= 94 && id <= 102))
      continue;
    const ZUString name = ZUString::Format(u"Stat%d", id);
    if (id >= 61 && id <= 63)
      AddFloatSource(source, id, name.GetCString(), 0.0f);
    else
      AddIntSource(source, id, name.GetCString(), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// ZUSettingMap

const ZUSettingMap::Entry* ZUSettingMap::FindEntry(int32 inID) const
{
  // The result points into mSettings, so it should not be held across a registration, which may
  // move the entries.
  for (const Entry& entry : mSettings)
    if (entry.mID == inID)
      return &entry;
  return nullptr;
}

const ZUSettingMap::Entry* ZUSettingMap::FindEntryFrom(int32 inID, int32& ioHint) const
{
  // Blobs list their records in registration order: the search starts after the last one found.
  const int32 count = mSettings.GetLength();
  for (int32 n = 0; n < count; ++n)
  {
    // The modulo wraps the search round, also when the hint equals count because the last entry
    // was found before. With the default sources, finding 69 at index 2 leaves the hint at 3, and
    // 1 is then found at index 12, past the nine keys. An empty map never gets here, so there is
    // no division by zero.
    const int32 i = (ioHint + n) % count;
    if (mSettings[i].mID == inID)
    {
      ioHint = i + 1;
      return &mSettings[i];
    }
  }
  return nullptr;
}

// Must agree with what SaveToBlob writes, as the blob is sized from it and the writer cannot grow
// it. A string of three characters takes 8 + 48 = 56 bits, a block of 200 bytes 16 + 1600.
int32 ZUSettingMap::ValueBits(const Entry& inEntry) const
{
  switch (inEntry.mType)
  {
  case EST_Byte:
    return 8;
  case EST_Int:
  case EST_Float:
    return 32;
  case EST_Bool:
    return 1;
  case EST_String:
    return 8 + 16 * mStringValues[inEntry.mValueIndex].GetStringLength();
  case EST_Bytes:
  {
    const int32 length = mByteArrayValues[inEntry.mValueIndex].GetLength();
    return (length >= 128 ? 16 : 8) + 8 * length;
  }
  default:
    ZFAssert(0);
    return 0;
  }
}

// An unregistered identifier answers EST_None, so this also tells whether a setting exists.
int32 ZUSettingMap::GetSettingType(int32 inID) const
{
  const Entry* entry = FindEntry(inID);
  return entry ? entry->mType : EST_None;
}

// Each pair looks the entry up, requires the exact type and then goes to the array for that type.
// Nothing is converted: GetFloat on an Int setting returns false and leaves outValue alone. A Set
// on an unknown identifier returns false and adds nothing.
#define ZSETTING_ACCESSORS(Name, Type, ParamType, Enum, Values)                  \
  bool ZUSettingMap::Get##Name(int32 inID, Type& outValue) const                 \
  {                                                                              \
    const Entry* entry = FindEntry(inID);                                        \
    if (!entry || entry->mType != Enum || !Values.IsValidIndex(entry->mValueIndex)) \
      return false;                                                              \
    outValue = Values[entry->mValueIndex];                                       \
    return true;                                                                 \
  }                                                                              \
  bool ZUSettingMap::Set##Name(int32 inID, ParamType inValue)                    \
  {                                                                              \
    const Entry* entry = FindEntry(inID);                                        \
    if (!entry || entry->mType != Enum || !Values.IsValidIndex(entry->mValueIndex)) \
      return false;                                                              \
    Values[entry->mValueIndex] = inValue;                                        \
    return true;                                                                 \
  }

ZSETTING_ACCESSORS(Byte, uint8, uint8, EST_Byte, mByteValues)
ZSETTING_ACCESSORS(Int, int32, int32, EST_Int, mIntValues)
ZSETTING_ACCESSORS(Bool, int32, int32, EST_Bool, mBoolValues)
ZSETTING_ACCESSORS(Float, float, float, EST_Float, mFloatValues)
ZSETTING_ACCESSORS(String, ZUString, const ZUString&, EST_String, mStringValues)

#undef ZSETTING_ACCESSORS

bool ZUSettingMap::SetString(int32 inID, const ZChar* inValue)
{
  // A null pointer stores an empty text. Passing a ZUString picks the generated overload instead
  // of calling this one again.
  return SetString(inID, inValue ? ZUString(inValue) : ZUString());
}

bool ZUSettingMap::GetBytes(int32 inID, ZUArray<uint8>& outValue) const
{
  const Entry* entry = FindEntry(inID);
  if (!entry || entry->mType != EST_Bytes || !mByteArrayValues.IsValidIndex(entry->mValueIndex))
    return false;
  outValue = mByteArrayValues[entry->mValueIndex];
  return true;
}

bool ZUSettingMap::SetBytes(int32 inID, const ZUArray<uint8>& inValue)
{
  const Entry* entry = FindEntry(inID);
  if (!entry || entry->mType != EST_Bytes || !mByteArrayValues.IsValidIndex(entry->mValueIndex))
    return false;
  // The blob's length field has 15 bits, so 32767 bytes is the longest block it can hold.
  ZFAssert(inValue.GetLength() < 32768);
  mByteArrayValues[entry->mValueIndex] = inValue;
  return true;
}

// Runs before anything is appended. A duplicate would sit behind the first entry, where FindEntry
// does not reach it.
void ZUSettingMap::CheckNotRegistered(int32 inID) const
{
  if (!FindEntry(inID))
    return;
  ZFPrintf(gTextWriter, u"There already is a setting with identifier %d", inID);
  // A negated string literal is false, so this assert fails whenever it is reached.
  ZFAssert(!"There already is a setting with identifier");
}

// inValueIndex refers to the array that belongs to inType, and the value must already be there.
void ZUSettingMap::AddEntry(int32 inID, int32 inType, const ZChar* inName, int32 inFlags, int32 inValueIndex)
{
  Entry* entry = new (mSettings.AddEmpty()) Entry();
  entry->mID = inID;
  entry->mType = inType;
  entry->mFlags = inFlags;
  entry->mName = inName ? ZUString(inName) : ZUString();
  entry->mValueIndex = inValueIndex;
}

void ZUSettingMap::RegisterByte(int32 inID, const ZChar* inName, uint8 inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  // Appending comes before AddEntry because the new value's index is the length minus one. The
  // third Byte setting gets index 2, however many settings of other types came between; the other
  // Register methods work the same way.
  mByteValues.Append(inDefault);
  AddEntry(inID, EST_Byte, inName, inFlags, mByteValues.GetLength() - 1);
}

void ZUSettingMap::RegisterInt(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  mIntValues.Append(inDefault);
  AddEntry(inID, EST_Int, inName, inFlags, mIntValues.GetLength() - 1);
}

void ZUSettingMap::RegisterBool(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  mBoolValues.Append(inDefault);
  AddEntry(inID, EST_Bool, inName, inFlags, mBoolValues.GetLength() - 1);
}

void ZUSettingMap::RegisterFloat(int32 inID, const ZChar* inName, float inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  mFloatValues.Append(inDefault);
  AddEntry(inID, EST_Float, inName, inFlags, mFloatValues.GetLength() - 1);
}

void ZUSettingMap::RegisterString(int32 inID, const ZChar* inName, const ZChar* inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  mStringValues.Append(inDefault ? ZUString(inDefault) : ZUString());
  AddEntry(inID, EST_String, inName, inFlags, mStringValues.GetLength() - 1);
}

void ZUSettingMap::RegisterBytes(int32 inID, const ZChar* inName, const ZUArray<uint8>& inDefault, int32 inFlags)
{
  CheckNotRegistered(inID);
  ZFAssert(inDefault.GetLength() < 32768);
  mByteArrayValues.Append(inDefault);
  AddEntry(inID, EST_Bytes, inName, inFlags, mByteArrayValues.GetLength() - 1);
}

int32 ZUSettingMap::SaveToBlob(ZUArray<uint8>& outBlob) const
{
  // Starts with the 8 bits of the first pass's count. The 135 default sources, all 32-bit values,
  // add 40 bits each, which makes 5408 bits; with the second count the blob takes 677 bytes.
  int32 totalBits = 8;
  int32 settingCount = 0;
  for (const Entry& entry : mSettings)
  {
    if (entry.mFlags & kSettingFlagNotSaved)
      continue;
    totalBits += 8 + ValueBits(entry);
    ++settingCount;
  }
  // Each count is a single byte. So is each identifier, which means a saved setting needs one from
  // 0 to 255 to be found again on load.
  ZFAssert(settingCount < 256);
  // The second pass's count is not in the total: room for it is added here.
  const int32 byteCount = (totalBits + 8 + 7) / 8;
  outBlob.Clear(byteCount);
  outBlob.SetLength(byteCount);
  // Gives the padding bits after the last record a fixed value.
  for (int32 i = 0; i < byteCount; ++i)
    outBlob[i] = 0;

  ZUBlobWriter writer(outBlob);
  for (int32 pass = 0; pass < 2; ++pass)
  {
    // The count is known only after the pass, so a zero holds its place. After a single Bool in
    // the first pass, the second count starts off a byte boundary.
    const int32 countPos = writer.GetPos();
    writer.WriteByte(0);
    int32 count = 0;
    for (const Entry& entry : mSettings)
    {
      if (entry.mFlags & kSettingFlagNotSaved)
        continue;
      // Selects the pass by comparing two truth values: identifier 69 is written in pass 0,
      // identifier 70 in pass 1.
      if ((pass == 0) != (entry.mID <= kLastFirstPassID))
        continue;
      writer.WriteByte(static_cast<uint8>(entry.mID));
      switch (entry.mType)
      {
      case EST_Byte:
        writer.WriteByte(mByteValues[entry.mValueIndex]);
        break;
      case EST_Int:
        writer.WriteLittleEndian(static_cast<uint32>(mIntValues[entry.mValueIndex]));
        break;
      case EST_Bool:
        // Takes a single bit, so the fields after it may straddle two bytes.
        writer.WriteBits(mBoolValues[entry.mValueIndex] ? 0x80 : 0, 1);
        break;
      case EST_Float:
      {
        uint32 bits = 0;
        // Copies the float's bits unchanged, so the value comes back exactly.
        std::memcpy(&bits, &mFloatValues[entry.mValueIndex], sizeof(bits));
        writer.WriteLittleEndian(bits);
        break;
      }
      case EST_String:
      {
        const ZUString& value = mStringValues[entry.mValueIndex];
        const int32 length = value.GetStringLength();
        ZFAssert(length < 0x80);
        // The top bit marks two bytes per character, low byte first: length 5 gives 0x85 and then
        // ten bytes. The assert above keeps the length itself out of that bit.
        writer.WriteByte(static_cast<uint8>(kMaxBlobStringLength | length));
        for (int32 i = 0; i < length; ++i)
        {
          writer.WriteByte(static_cast<uint8>(value[i] & 0xFF));
          writer.WriteByte(static_cast<uint8>(value[i] >> 8));
        }
        break;
      }
      case EST_Bytes:
      {
        const ZUArray<uint8>& inToSave = mByteArrayValues[entry.mValueIndex];
        ZFAssert(inToSave.GetLength() < 32768);
        const int32 length = inToSave.GetLength();
        // A length below 128 fits one byte with the top bit clear; a longer one sets that bit and
        // uses two bytes, high part first. 300 is written as 0x81, 0x2C.
        if (length < 128)
        {
          writer.WriteByte(static_cast<uint8>(length));
        }
        else
        {
          writer.WriteByte(static_cast<uint8>(0x80 | (length >> 8)));
          writer.WriteByte(static_cast<uint8>(length & 0xFF));
        }
        for (int32 i = 0; i < length; ++i)
          writer.WriteByte(inToSave[i]);
        break;
      }
      default:
        ZFAssert(0);
        break;
      }
      ++count;
    }
    // Goes back to overwrite the placeholder, then returns to the end so that the next pass
    // continues there.
    const int32 endPos = writer.GetPos();
    writer.SetPos(countPos);
    writer.WriteByte(static_cast<uint8>(count));
    writer.SetPos(endPos);
  }
  return 2;
}

// Overwrites the values of the settings the blob names; the others keep what they have. Null or
// empty data changes nothing and shows no message. After a failure the records read before it stay
// applied.
void ZUSettingMap::LoadFromBlob(const uint8* inData, int32 inByteCount)
{
  if (!inData || inByteCount <= 0)
    return;
  ZUBlobReader reader(inData, inByteCount);
  int32 hint = 0;
  for (int32 pass = 0; pass < 2; ++pass)
  {
    uint8 count = 0;
    if (!reader.ReadByte(count))
    {
      ShowCorruptBlob();
      return;
    }
    for (int32 record = 0; record < count; ++record)
    {
      uint8 id = 0;
      // A failed read and an unknown identifier both give a null entry and end up in the default
      // case. An unknown record cannot be skipped, because its length depends on a type that only
      // the map knows.
      const Entry* entry = reader.ReadByte(id) ? FindEntryFrom(id, hint) : nullptr;
      bool ok = entry != nullptr;
      switch (ok ? entry->mType : EST_None)
      {
      case EST_Byte:
      {
        uint8 value = 0;
        ok = reader.ReadByte(value);
        if (ok)
          mByteValues[entry->mValueIndex] = value;
        break;
      }
      case EST_Int:
      {
        uint32 value = 0;
        ok = reader.ReadLittleEndian(value);
        if (ok)
          mIntValues[entry->mValueIndex] = static_cast<int32>(value);
        break;
      }
      case EST_Bool:
      {
        uint8 value = 0;
        ok = reader.ReadBits(1, value);
        if (ok)
          mBoolValues[entry->mValueIndex] = value ? 1 : 0;
        break;
      }
      case EST_Float:
      {
        uint32 bits = 0;
        ok = reader.ReadLittleEndian(bits);
        if (ok)
          std::memcpy(&mFloatValues[entry->mValueIndex], &bits, sizeof(bits));
        break;
      }
      case EST_String:
      {
        uint8 lengthField = 0;
        ok = reader.ReadByte(lengthField);
        // With the top bit clear, each character is one byte and its high half stays 0. SaveToBlob
        // always sets the bit, but both forms load.
        const bool wide = (lengthField & 0x80) != 0;
        const int32 length = lengthField & 0x7F;
        // The 7-bit length is at most 127, so the buffer of 128 characters holds any string read
        // here.
        ZChar chars[kMaxBlobStringLength];
        for (int32 i = 0; ok && i < length; ++i)
        {
          uint8 low = 0;
          uint8 high = 0;
          ok = reader.ReadByte(low) && (!wide || reader.ReadByte(high));
          chars[i] = static_cast<ZChar>(low | (high << 8));
        }
        if (ok)
          mStringValues[entry->mValueIndex] = ZUString(chars, length);
        break;
      }
      case EST_Bytes:
      {
        uint8 first = 0;
        uint8 second = 0;
        ok = reader.ReadByte(first);
        int32 length = first & 0x7F;
        if (ok && (first & 0x80))
        {
          ok = reader.ReadByte(second);
          // 0x81, 0x2C gives 1 * 256 + 44 = 300. The largest result is 127 * 256 + 255 = 32767,
          // which bounds the reservation below even for damaged data.
          length = (first & 0x7F) * 256 + second;
        }
        // Collected apart and stored only when complete, so a record cut short leaves the old
        // block in place.
        ZUArray<uint8> value;
        value.SetCapacity(length);
        for (int32 i = 0; ok && i < length; ++i)
        {
          uint8 byte = 0;
          ok = reader.ReadByte(byte);
          value.Append(byte);
        }
        if (ok)
          mByteArrayValues[entry->mValueIndex] = value;
        break;
      }
      default:
        // An identifier the map does not know.
        ok = false;
        break;
      }
      if (!ok)
      {
        ShowCorruptBlob();
        return;
      }
      // Data that ends right after a record ends the load without the message, even when the
      // second group's count is absent.
      if (reader.IsAtEnd())
        return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// ZUPlatformProfileSettingsManager

ZUSettingMap& ZUPlatformProfileSettingsManager::GetMap(int32 inController)
{
  // Values are kept per controller, so an index meaning all of them, such as -1, fails here.
  ZFAssert(inController >= 0 && inController < kControllerCount);
  return mMaps[inController];
}

const ZUSettingMap& ZUPlatformProfileSettingsManager::GetMap(int32 inController) const
{
  ZFAssert(inController >= 0 && inController < kControllerCount);
  return mMaps[inController];
}

// Every map gets the same entries in the same order, which is why the checks on mMaps[0] below can
// speak for all of them.
void ZUPlatformProfileSettingsManager::RegisterByte(int32 inID, const ZChar* inName, uint8 inDefault, int32 inFlags)
{
  for (ZUSettingMap& map : mMaps)
    map.RegisterByte(inID, inName, inDefault, inFlags);
}

void ZUPlatformProfileSettingsManager::RegisterInt(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags)
{
  for (ZUSettingMap& map : mMaps)
    map.RegisterInt(inID, inName, inDefault, inFlags);
}

void ZUPlatformProfileSettingsManager::RegisterBool(int32 inID, const ZChar* inName, int32 inDefault, int32 inFlags)
{
  for (ZUSettingMap& map : mMaps)
    map.RegisterBool(inID, inName, inDefault, inFlags);
}

void ZUPlatformProfileSettingsManager::RegisterFloat(int32 inID, const ZChar* inName, float inDefault, int32 inFlags)
{
  for (ZUSettingMap& map : mMaps)
    map.RegisterFloat(inID, inName, inDefault, inFlags);
}

void ZUPlatformProfileSettingsManager::RegisterString(int32 inID, const ZChar* inName, const ZChar* inDefault,
                                                      int32 inFlags)
{
  for (ZUSettingMap& map : mMaps)
    map.RegisterString(inID, inName, inDefault, inFlags);
}

void ZUPlatformProfileSettingsManager::RegisterSettingsFromKeySources()
{
  // A second round would find every identifier already present and fail in CheckNotRegistered.
  if (mMaps[0].GetSettingCount() > 0)
    return;
  // Without the class or its template nothing is registered, and a later call can still do it.
  if (!ZOProfileSettingManagerKeySource::sClass || !ZOProfileSettingManagerKeySource::sClass->mObjectTemplate)
    return;
  const ZOProfileSettingManagerKeySource* source =
      static_cast<const ZOProfileSettingManagerKeySource*>(ZOProfileSettingManagerKeySource::sClass->mObjectTemplate);
  RegisterFromKeySources(source->mKeySources);
}

void ZUPlatformProfileSettingsManager::RegisterFromKeySources(const ZUArray<ZCKeySource>& inKeySources)
{
  // Settings registered by hand beforehand count too: the key sources are then left out entirely.
  if (mMaps[0].GetSettingCount() > 0)
    return;
  for (const ZCKeySource& source : inKeySources)
  {
    const ZChar* name = source.mName.GetCString();
    switch (source.mType)
    {
    case EST_Byte:
      // Byte settings share the integer default and keep its low eight bits: 300 becomes 44.
      RegisterByte(source.mKeyIndex, name, static_cast<uint8>(source.mDefaultInt & 0xFF), source.mFlags);
      break;
    case EST_Int:
      RegisterInt(source.mKeyIndex, name, source.mDefaultInt, source.mFlags);
      break;
    case EST_Bool:
      RegisterBool(source.mKeyIndex, name, source.mDefaultBool, source.mFlags);
      break;
    case EST_Float:
      RegisterFloat(source.mKeyIndex, name, source.mDefaultFloat, source.mFlags);
      break;
    case EST_String:
      RegisterString(source.mKeyIndex, name, source.mDefaultString.GetCString(), source.mFlags);
      break;
    // EST_Bytes has no case above, so a byte block in the key sources trips this assert just as an
    // unknown type does.
    default:
      ZFAssert(0);
      break;
    }
  }
}
