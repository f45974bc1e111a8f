// Writes the seed corpora with the project's own writers (the compressor, the bit writers, the
// identifier and number formatters): fuzz_replay --make-seeds tests/fuzz/corpus. The output is
// checked in; run again only when a target's input layout changes.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/core/TextFormat.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/BitStreamUtils.h"
#include "foundation/io/Compression.h"
#include "foundation/io/StreamFormat.h"
#include "tests/common/MemberVarTestTypes.h"
#include "tests/common/OldStreamWriter.h"
#include "tests/common/StreamTestSupport.h"
#include "tests/common/WaveTestFile.h"

// Fills one folder per fuzz target with small inputs that already have a valid shape. ZTMakeSeeds
// initialises the runtime once and then calls a maker for each folder, some defined here and some
// declared below and defined elsewhere. A maker here appends fields to a byte vector with Put and
// PutText, in the order its target will take them off again, and hands the result to Save. Field
// order and width are therefore a contract with the target: changing one side alone turns the
// seeds into noise.
void ZTRegisterStreamFuzzTypesOnce();
void ZTNetAddressSeeds(const std::filesystem::path& inFolder);
void ZTNavMeshSeeds(const std::filesystem::path& inFolder);
void ZTSkirmholeCurveSeeds(const std::filesystem::path& inFolder);
void ZTTextureSeeds(const std::filesystem::path& inFolder);
void ZTNetManagerSeeds(const std::filesystem::path& inFolder);
void ZTNetChannelSeeds(const std::filesystem::path& inFolder);
void ZTNetDatagramSeeds(const std::filesystem::path& inFolder);
void ZTNetMembersSeeds(const std::filesystem::path& inFolder);
void ZTNetSessionSeeds(const std::filesystem::path& inFolder);
void ZTNetPeerSeeds(const std::filesystem::path& inFolder);
void ZTNetMovementSeeds(const std::filesystem::path& inFolder);
void ZTShipStatusSeeds(const std::filesystem::path& inFolder);
void ZTShipMovementSeeds(const std::filesystem::path& inFolder);
void ZTGameCallsSeeds(const std::filesystem::path& inFolder);
void ZTGameLogicPacketSeeds(const std::filesystem::path& inFolder);
void ZTVGScriptSeeds(const std::filesystem::path& inFolder);
void ZTVGShapesSeeds(const std::filesystem::path& inFolder);
void ZTNetDiscoverySeeds(const std::filesystem::path& inFolder);

namespace
{
typedef std::vector<uint8_t> Bytes;

void Put(Bytes& ioBytes, const void* inData, size_t inSize)
{
  // Pushed one by one: GCC 12's optimiser takes the range insert here for a null copy.
  const uint8_t* p = static_cast<const uint8_t*>(inData);
  for (size_t i = 0; i < inSize; ++i)
    ioBytes.push_back(p[i]);
}
// Appends the value's own bytes, so the argument's type sets the field width and the machine sets
// the byte order. Callers cast for this reason: uint8_t(3) adds one byte, int32(3) adds four.
template <class T>
void Put(Bytes& ioBytes, T inValue)
{
  Put(ioBytes, &inValue, sizeof(T));
}
// The terminator is written too, as the loop tests a unit after storing it. An empty text still
// adds one 0 unit, which keeps the next text from being read in its place. The text must not be
// null.
void PutText(Bytes& ioBytes, const ZChar* inText)
{
  for (const ZChar* p = inText;; ++p)
  {
    Put(ioBytes, *p);
    if (*p == 0)
      break;
  }
}

// Truncates an existing file, so running again replaces seeds by name; seeds whose names are no
// longer made stay behind.
void Save(const std::filesystem::path& inFolder, const std::string& inName, const Bytes& inBytes)
{
  std::filesystem::create_directories(inFolder);
  std::ofstream(inFolder / inName, std::ios::binary)
      .write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
}

void ZUIDSeeds(const std::filesystem::path& inFolder)
{
  // Starts from a fresh identifier table, as the fuzz target does for each input.
  ZFInitIDTable();
  // Several names sit on an edge of the parser: 2147483647 is the largest int32 and 99999999999 is
  // beyond it. U+015F has the low byte of '_', and U+4E00 and U+0100 have a low byte of 0, which
  // would show up if units were cut to 8 bits.
  const ZChar* const names[] = {u"CubeMesh_12",      u"Tree",           u"Drone_99999999999",
                                u"Probe_2147483647", u"Kara\u015Fehir", u"\u4E00_1",
                                u"Me\u0100sh_3",     u"A_B_7",          u"_5",
                                u"Minus_-5"};
  // One file per value of the target's mode byte, which it takes modulo 3.
  for (int mode = 0; mode < 3; ++mode)
  {
    Bytes bytes;
    Put(bytes, uint8_t(mode));
    for (const ZChar* name : names)
    {
      // The text as the identifier itself writes it.
      const ZUID id(name, 1);
      // Each name goes in twice, first as the identifier prints it and then as typed, so one file
      // carries 20 terminated texts.
      PutText(bytes, id.ToString().GetCString());
      PutText(bytes, name);
    }
    Save(inFolder, "mode" + std::to_string(mode), bytes);
  }
  // 100 letters, then "_9", with no terminating 0: the target has to end this text at the end of
  // the input and add the 0 itself.
  Bytes longName;
  Put(longName, uint8_t(2));
  for (int i = 0; i < 100; ++i)
    Put(longName, ZChar(u'a' + i % 26));
  Put(longName, ZChar(u'_'));
  Put(longName, ZChar(u'9'));
  Save(inFolder, "long", longName);
}

void WideTextSeeds(const std::filesystem::path& inFolder)
{
  // The value is held as a double for both kinds of conversion; the integer flag says that the
  // format needs an int argument, and the call below converts to match.
  struct Seed
  {
    const char* name;
    const ZChar* format;
    double value;
    bool integer;
  };
  // The formatted results are the texts to parse: 48879 becomes "0xBEEF", 511 becomes "0777", and
  // 1e20 gives 21 digits, more than a uint64 can hold.
  const Seed seeds[] = {{"int", u"%d", -2147483648.0, true}, {"big", u"%.0f", 1e30, false},
                        {"float", u"%g", 3.25e-7, false},    {"hex", u"0x%X", 48879, true},
                        {"space", u"  +%d", 42, true},       {"exp", u"%e", -1.5e300, false},
                        {"octal", u"0%o", 511, true},        {"overflow", u"%.0f", 1e20, false}};
  int i = 0;
  for (const Seed& seed : seeds)
  {
    ZChar text[128];
    if (seed.integer)
      ZFFormat(text, 128, -1, seed.format, static_cast<int>(static_cast<long long>(seed.value)));
    else
      ZFFormat(text, 128, -1, seed.format, seed.value);
    Bytes bytes;
    // Indexes the target's radix table, so the eight seeds use its first eight entries; "hex", the
    // fourth, is parsed with radix 10.
    Put(bytes, uint8_t(i++));  // radix choice
    Put(bytes, uint8_t(3));    // three conversions
    PutText(bytes, text);
    for (int c = 0; c < 3; ++c)
    {
      // 13 bytes in the order FuzzOneConversion reads them: flags, shape, width, precision,
      // conversion, buffer size, character limit. For c = 0, shape 0x0D asks for a '*' width and a
      // written precision, giving "%*.3d" with width 5. The conversion index c * 6 selects 'd',
      // 'c' and 'g' in turn. A size byte of 16 means a buffer of 1 + 16 * 8 = 129 units.
      const uint8_t conversion[] = {
          uint8_t(0x1F * c), uint8_t(0x0D + c * 0x20), 5, 0, 0, 0, 3, 0, 0, 0, uint8_t(c * 6), 16, 0x7F};
      Put(bytes, conversion, sizeof(conversion));
      // The argument bits, completing 21 bytes per conversion. Read as a double they are pi, which
      // suits 'g'; 'd' uses the low 32 bits and 'c' the low 16.
      Put(bytes, uint64(0x400921FB54442D18ull));
    }
    // Read last, as a format without arguments. The target turns "%q" into "%%" but leaves the
    // final '%' alone, so the formatter also meets a lone '%' at the end of its text.
    PutText(bytes, u"100%% of %q and %");
    Save(inFolder, seed.name, bytes);
  }
}

void BitStreamSeeds(const std::filesystem::path& inFolder)
{
  // A buffer laid out by the bit writers, then reads of every width over it.
  ZPByte buffer[16] = {};
  int pos = 0;
  // The widths add up to 5 + 32 + 3 + 13 = 53 bits, within the 128 of the buffer. None of the
  // later fields starts on a byte boundary, so the writes have to straddle bytes.
  ZFWriteBitsOf(buffer, &pos, int16(-3), 5);
  ZFWriteBitsOf(buffer, &pos, uint32(0xDEADBEEF), 32);
  ZFWriteBits(buffer, &pos, 0x5, 3);
  ZFWriteBitsOf(buffer, &pos, uint16(0x1234), 13);
  Bytes bytes;
  // The size byte must agree with the buffer that follows, or the reads after it would be taken
  // from the wrong place.
  Put(bytes, uint8_t(16));
  Put(bytes, buffer, sizeof(buffer));
  const uint8_t reads[] = {0x84, 5,    0x07, 32,   0x02, 2,    0x05, 13,   0x00, 0x7E, 0x00, 0x82, 7,
                           0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x07, 1,    0x00, 0xF8, 0xFF, 0x03, 8};
  Put(bytes, reads, sizeof(reads));
  Save(inFolder, "written", bytes);
  Bytes empty;
  Put(empty, uint8_t(0));
  Put(empty, uint8_t(2));
  Put(empty, uint8_t(0));
  Save(inFolder, "empty", empty);
}

void RingBufferSeeds(const std::filesystem::path& inFolder)
{
  const uint8_t wrap[] = {4, 0, 10, 0, 1, 6, 0, 0, 9, 0, 1, 13, 0, 2, 0, 0, 0, 15, 0, 0, 16, 0};
  // sizeof serves as the element count here and in the similar calls below because the arrays hold
  // single bytes.
  Save(inFolder, "wrap", Bytes(wrap, wrap + sizeof(wrap)));
  const uint8_t tiny[] = {0, 0, 1, 0, 1, 0, 0, 2, 1, 0};
  Save(inFolder, "tiny", Bytes(tiny, tiny + sizeof(tiny)));
}

void DecompressSeeds(const std::filesystem::path& inFolder)
{
  // 200 nearly equal lines, 5090 bytes in total, give the compressor plenty of repeats to refer
  // back to.
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "Velmora object stream " + std::to_string(i) + "\n";
  for (int level = 0; level < 3; ++level)
  {
    std::vector<uint8_t> packed(size_t(ZFGetMaxCompressedSize(ECT_ZLIB, int(text.size()))));
    // Goes in as the capacity of the packed buffer and comes back as the number of bytes used;
    // only that many are stored in the seed.
    int packedLength = int(packed.size());
    ZFCompress(ECT_ZLIB, packed.data(), &packedLength, text.data(), int(text.size()), level);
    Bytes bytes;
    Put(bytes, int32(level));
    // The unpacked size in units of four bytes, rounded up: 5090 gives 1273, that is 5092 bytes.
    // In this form the text may grow to about 256 KB before the 16-bit field overflows.
    Put(bytes, uint16_t((text.size() + 3) / 4));
    Put(bytes, packed.data(), size_t(packedLength));
    Save(inFolder, "level" + std::to_string(level), bytes);
    Bytes tooSmall = bytes;
    // Bytes 4 and 5 are the size field, right after the four bytes of the level. Low byte first
    // they now say 1 unit, or 4 bytes, far too little for the 5090 that the data unpacks to. A
    // change to the fields above must move these indexes too.
    tooSmall[4] = 1;
    tooSmall[5] = 0;
    Save(inFolder, "small" + std::to_string(level), tooSmall);
  }
}

void PacketBufferSeeds(const std::filesystem::path& inFolder)
{
  Bytes bytes;
  Put(bytes, uint16_t(64));
  // Must equal the size of the datagram below: four leading bytes, the seven letters of "payload"
  // and a 0.
  Put(bytes, uint16_t(12));
  const uint8_t datagram[] = {0xD4, 0xC3, 0xB2, 0xA1, 'p', 'a', 'y', 'l', 'o', 'a', 'd', 0};
  Put(bytes, datagram, sizeof(datagram));
  const uint8_t reads[] = {4, 8, 1, 0xFF, 2, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x80, 3};
  Put(bytes, reads, sizeof(reads));
  Save(inFolder, "datagram", bytes);
}

void GeometrySeeds(const std::filesystem::path& inFolder)
{
  // A square, a concave L, and coincident and NaN corners.
  const uint8_t square[] = {1, 4, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 10, 0x80, 10, 0x80, 10, 0x80, 10, 0x80, 0};
  Save(inFolder, "square", Bytes(square, square + sizeof(square)));
  const uint8_t ell[] = {1, 6,    0x80, 0,    0x80, 0,    0x80, 0,    0x80, 4,    0x80, 2,    0x80,
                         4, 0x80, 2,    0x80, 2,    0x80, 6,    0x80, 2,    0x80, 6,    0x80, 0};
  Save(inFolder, "ell", Bytes(ell, ell + sizeof(ell)));
  const uint8_t degenerate[] = {1, 5, 8, 8, 0, 0, 0, 0, 9, 10, 0, 0};
  Save(inFolder, "degenerate", Bytes(degenerate, degenerate + sizeof(degenerate)));
  Bytes tests;
  Put(tests, uint8_t(0));
  // 66 bytes that cycle through 0 to 14, so neighbouring values differ.
  for (int i = 0; i < 16 * 3 + 2 + 16; ++i)
    Put(tests, uint8_t(i % 15));
  Save(inFolder, "tests", tests);
  Bytes zeroAxes;
  Put(zeroAxes, uint8_t(0));
  // The same length as the seed above, but just one byte in three is nonzero.
  for (int i = 0; i < 16 * 3 + 2 + 16; ++i)
    Put(zeroAxes, uint8_t(i % 3 == 0 ? 8 : 0));
  Save(inFolder, "zeroaxes", zeroAxes);
}
// Hand-made: ini files with CR LF and LF-only lines, and rich-text markup with key values.
void TextSeeds(const std::filesystem::path& inFolder)
{
  struct Seed
  {
    const char* name;
    uint8_t flags;
    const ZChar* key;
    const ZChar* section;
    const ZChar* body;
  };
  const Seed seeds[] = {
      {"ini-crlf", 0, u"Width", u"Display",
       u"[Display]\r\nWidth = 1024\r\nHeight = 768\r\n[Sound]\r\nVolume = 0.5"},
      {"ini-lf", 2, u"Name", u"My Section", u"[My Section]\nName = Velmora\nEmpty = \n[]\nAfter = x"},
      {"ini-header", 4, u"Width", u"Display Width", u"[Display] Width = 1024\r\nKey = [v]\r\n"},
      {"markup", 6, u"color", u"", u"<font color=255,128,0 size=12>Hello</font> {x} [y] 0x1F #ff"},
      {"markup-line", 8, u"text", u"", u"text = a line\nnext=0x7FFFFFFF file.name.ext"},
  };
  for (const Seed& seed : seeds)
  {
    Bytes bytes;
    // The fields go out as flags, key, section and body. The markup seeds have an empty section,
    // which still takes its terminator, so the body stays the third text.
    Put(bytes, seed.flags);
    PutText(bytes, seed.key);
    PutText(bytes, seed.section);
    PutText(bytes, seed.body);
    Save(inFolder, seed.name, bytes);
  }
}

// Containers as the engine's writer makes them, in both byte orders, and streams of the older
// versions from the test-only writer.
void StreamSeeds(const std::filesystem::path& inFolder)
{
  // The types have to be registered before the first object of them is created below.
  ZTRegisterStreamFuzzTypesOnce();
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"SeedBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  ZTNode* node = ZTMake<ZTNode>(u"Node", box);
  ZTDerivedNode* derived = ZTMake<ZTDerivedNode>(u"Derived", box);
  ZTOther* other = ZTMake<ZTOther>(u"Other", box);
  ZTTarget* target = ZTMake<ZTTarget>(u"Target", box);
  other->mSpeed = 2.5f;
  target->mHitPoints = 40;
  // The references form loops on purpose-built paths: node and derived share each other, node
  // refers to itself, and derived is both a child and the shared object. A reader of these streams
  // must cope with an object that is reached again before it is complete.
  node->mOwned = other;
  node->mChildren.Append(derived);
  node->mChildren.Append(target);
  node->mShared = derived;
  node->mPlainRef = node;
  node->mName = ZUString(u"Velmora \u4E00");
  node->mValues.Append(7);
  node->mValues.Append(-1);
  node->mNames.Append(ZUString(u"wide \u015F"));
  node->mNames.Append(ZUString(u"narrow"));
  node->mPair.mCount = 3;
  node->mPair.mLabel = ZUString(u"pair");
  node->mPairs[1].mLabel = ZUString(u"second");
  derived->mExtra = 9;
  derived->mExtraName = ZUString(u"extra");
  derived->mShared = node;

  ZTHolder* holder = ZTMake<ZTHolder>(u"Holder", box);
  ZTItem* item = ZTMake<ZTItem>(u"Item", box);
  item->mName = ZUString(u"item");
  item->mCount = 4;
  holder->mItems.Append(item);
  // A null entry after a real one, so the stream holds both kinds of reference in one array.
  holder->mItems.Append(nullptr);
  holder->mFixedItems[1] = item;
  holder->mBest = item;
  holder->mInner.mDepth = 1;
  holder->mInner.mRef = item;
  holder->mInner.mValues.Append(5);
  // Makes two zeroed elements first; the assignment to index 1 below needs them to exist. Element
  // 0 stays zeroed.
  holder->mInners.InsertZeroed(0, 2);
  holder->mInners[1].mRef = item;
  holder->mValue = 12;
  ZTLink* link = ZTMake<ZTLink>(u"Link", box);
  // The shortest possible loop, an object that names itself as the next one.
  link->mNext = link;
  link->mValue = 1;

  ZTStreamFiles files;
  const std::vector<ZOObject*> objects = {node, holder, link};
  // The same objects are written twice, so the two files differ in byte order and not in content.
  for (int32 sameOrder = 0; sameOrder < 2; ++sameOrder)
    Save(inFolder, sameOrder ? "current" : "current-swapped", files.Write(box, objects, sameOrder));
  Save(inFolder, "one-object", files.Write(box, {link}));
  for (int32 version : {3, 4, 6, 7, 8, 9})
    Save(inFolder, "version" + std::to_string(version), ZTOldStreamWriter(version).Build());

  // Types defined in the data alone, with an object of them: one that fits, and one whose
  // never-stored member lies past the class's end (the object is written by the sound layout).
  ZOContainer* typeBox = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"SeedTypes", 1), nullptr, nullptr, nullptr, 0));
  typeBox->SetIsRoot(true);
  ZORecord* part = ZFCreateRecordType(ZUID(u"SeedPart", 1), nullptr, typeBox, 0);
  ZFAddMemberVar(part, 0, u"mSpeed", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions());
  ZFAddMemberVar(part, 4, u"mWeight", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions());
  // The record's size must be settled before the class below takes the record as a member type.
  part->CalcSize();
  const uint32 header = ZOObject::sClass->mSize;
  ZOClass* typeClass = ZFCreateClassType(ZUID(u"SeedHolder", 1), ZOObject::sClass, typeBox, 0);
  // Offsets are placed by hand behind the base class's own bytes. The two ints take 8 bytes from
  // header, so mPart starts at header + 8.
  ZFAddMemberVar(typeClass, header, u"mValues", ZREFL_PRIM(Int), 0, 2, ZReflMemberOptions());
  ZFAddMemberVar(typeClass, header + 8, u"mPart", part, 0, 1, ZReflMemberOptions());
  ZFAddMemberVar(typeClass, header + 12, u"mSpare", ZREFL_PRIM(Int), 0x1, 1, ZReflMemberOptions());
  // Comes after the last member is added and before the object is created, since the object is
  // made from this class's layout.
  typeClass->CalcSize();
  typeClass->BuildGarbageCollectionOffsets();
  ZOObject* typed = ZFCreateObject(typeClass, ZUID(u"Typed", 1), typeBox, ZO_NO_TEMPLATE, nullptr, 0);
  const std::vector<ZOObject*> typeObjects = {typeClass, part, typed};
  Save(inFolder, "data-type", files.Write(typeBox, typeObjects));
  // Index 2 is mSpare, the third member added. The offset changes only after the object exists and
  // the sound file is written, so nothing in memory was created with the bad layout.
  typeClass->mMemberVars[2].mOffset = typeClass->mSize;
  Save(inFolder, "data-type-member-past-end", files.Write(typeBox, typeObjects));
  // Puts the offset back, because the class and its object live on after this function.
  typeClass->mMemberVars[2].mOffset = header + 12;
}

// Registry values and localised texts with braces and brackets, naming themselves.
void ExpanderSeeds(const std::filesystem::path& inFolder)
{
  struct Seed
  {
    const char* name;
    const ZChar* value;
    const ZChar* localised;
    const ZChar* text;
  };
  // In "self-key" the localised text holds [Loop] twice, so an expander that kept expanding its
  // own results would double them on each round: 1, 2, 4, 8. "deep" nests five brackets and five
  // braces around one name.
  const Seed seeds[] = {
      {"self-value", u"{Player.mBest.mName}", u"Hello {Player.mBest.mName}!",
       u"[Loop] wins {Player.mValue.i}"},
      {"self-key", u"[Loop] {x", u"[Loop] and [Loop]", u"<b>[Loop]</b> {Player.mValue.t}"},
      {"deep", u"}{", u"{[Loop]}", u"[[[[[Loop]]]]] {{{{{Player.mBest.mName}}}}}"},
      {"plain", u"Ann", u"Velmora", u"Score: {Player.mValue.i} [Missing] {Nobody.mValue}"},
  };
  for (const Seed& seed : seeds)
  {
    Bytes bytes;
    // Three terminated texts in a fixed order: the value, the localised text, then the text to
    // expand.
    PutText(bytes, seed.value);
    PutText(bytes, seed.localised);
    PutText(bytes, seed.text);
    Save(inFolder, seed.name, bytes);
  }
}

// Console sessions over the fixture graph: a settings byte, then lines ended by a newline.
void ConsoleSeeds(const std::filesystem::path& inFolder)
{
  struct Seed
  {
    const char* name;
    uint8_t settings;
    const ZChar* lines;
  };
  // The settings byte differs between otherwise similar sessions: 1 for the editor one, 2 for the
  // cancelled delete and 0 for the rest. Commands appear in upper and lower case.
  const Seed seeds[] = {
      {"get-set", 0,
       u"GET FuzzBox.Player mValue\nSET FuzzBox.Player mBest.mName a b  c\nget Player mInner.mDepth\n"
       u"SET Player mItems 3\nSET FuzzBox.Item mCount -7\nOBJECTCOUNT"},
      {"delete-ok", 0,
       u"DELETE FuzzBox.Item\nDELETE FuzzBox.Shelf\ndelete FuzzBox.Link\nGET FuzzBox.Player mBest"},
      {"delete-cancel", 2, u"DELETE FuzzBox.Spare_2\nDELETE FuzzBox\nOBJECTCOUNT"},
      {"containers-editor", 1,
       u"LOAD\nLOAD FuzzBox\nSAVE FuzzBox.Shelf\nSAVEALL\nUNLOAD FuzzBox\nLOAD NewBox\nQUIT"},
      {"containers-game", 0,
       u"LOAD Missing_3\nUNLOAD FuzzBox.Shelf\nSET FuzzBox.Player mValue 5\nSAVEALL\nQ"},
      {"unknown", 0, u"DESTROY FuzzBox.Player\n   \nSET\nGET\nSET FuzzBox.Player\nFROB a b c"},
      {"set-without-text-form", 0,
       u"SET FuzzBox.Player mInner x\nSET FuzzBox.Player FunctionTable 0\nSET FuzzBox.Player mInners 1\n"
       u"SET ZTHolder mReceiveFunctionMap 1 2\nGET FuzzBox.Player mValue"},
      {"interface-reference", 0,
       u"GET FuzzBox.Pointer mPointable\nGET FuzzBox.Pointer mPointable.mPoints\n"
       u"SET FuzzBox.Pointer mPointable.mPoints 4\nGET FuzzBox.Pointer mPointables.1.mPoints\n"
       u"SET FuzzBox.Pointer mPointable FuzzBox.Item\nSET FuzzBox.Pointer mPointable FuzzBox.Pointee\n"
       u"SET FuzzBox.Pointer mPointables.1.mPoints 2\nGET FuzzBox.Pointer mPointable.mPoints"},
  };
  for (const Seed& seed : seeds)
  {
    Bytes bytes;
    Put(bytes, seed.settings);
    // Unlike PutText this leaves out the terminator: the lines run to the end of the input, and
    // the last one has no newline either.
    for (const ZChar* p = seed.lines; *p; ++p)
      Put(bytes, *p);
    Save(inFolder, seed.name, bytes);
  }
}

// Hand-made: the command lines start-up knows, and typed test commands.
void CommandLineSeeds(const std::filesystem::path& inFolder)
{
  struct Seed
  {
    const char* name;
    uint8_t flags;
    const ZChar* text;
  };
  // The frame numbers probe the 32-bit limit: 4294967295 is the largest value that fits, and
  // 4294967296 in "commands-bad" is one too many. "xblhost" is followed by a plain space and then
  // U+3000, a wide space outside ASCII.
  const Seed seeds[] = {
      {"empty", 0, u""},
      {"sector", 0, u"Foo Beta_2 Alpha"},
      {"host", 0, u"host Alpha nolog"},
      {"join", 0, u"join 127.0.0.1 Alpha"},
      {"xblhost", 0, u"xblhost \u3000Beta_2"},
      {"lobby", 0, u"+connect_lobby 109775240917312345 Alpha"},
      {"editor", 1, u"host Alpha"},
      {"test", 0, u"test mem"},
      {"commands", 2, u"BLOOM;3:loadSector Alpha;;10:DESTROY Ship_1;4294967295:x"},
      {"commands-bad", 2, u"4294967296:late;:no frame;12x:odd"},
  };
  for (const Seed& seed : seeds)
  {
    Bytes bytes;
    Put(bytes, seed.flags);
    // No terminator is written, so the "empty" seed is a single flags byte.
    for (const ZChar* p = seed.text; *p; ++p)
      Put(bytes, *p);
    Save(inFolder, seed.name, bytes);
  }
}
}  // namespace

// Takes the root and not a folder of its own, because it fills several folders.
void ZTMakeD3DSeeds(const std::filesystem::path& inRoot);

// WAV files of every form the reader tells apart.
static void WavImportSeeds(const std::filesystem::path& inFolder)
{
  // Each spec starts from the defaults and changes just the fields its form needs; "mono" in the
  // table below is the defaults unchanged.
  ZTWaveSpec stereo;
  stereo.mChannels = 2;
  stereo.mDataBytes = 64;
  ZTWaveSpec eightBits;
  eightBits.mBits = 8;
  ZTWaveSpec extensible;
  extensible.mTag = 0xFFFE;
  extensible.mChannels = 6;
  extensible.mFormatSize = 40;
  // 63 has six bits set, one for each of the six channels.
  extensible.mChannelMask = 63;
  ZTWaveSpec adpcm;
  adpcm.mTag = 2;
  adpcm.mBits = 4;
  adpcm.mFormatSize = 50;
  adpcm.mWithSampler = true;
  ZTWaveSpec oddChunk;
  // An odd body length matters because RIFF chunks start at even offsets: a reader must step over
  // a pad byte after these five to find the next chunk.
  oddChunk.mBetween = ZTWaveChunk("LIST", std::string(5, 'x'));
  oddChunk.mFormatId = "FMT ";
  ZTWaveSpec overclaim;
  overclaim.mDataOverclaim = 4096;
  const std::pair<const char*, ZTWaveSpec> seeds[] = {
      {"mono", ZTWaveSpec()}, {"stereo", stereo},     {"eightbits", eightBits}, {"extensible", extensible},
      {"adpcm", adpcm},       {"oddchunk", oddChunk}, {"overclaim", overclaim},
  };
  for (const auto& seed : seeds)
  {
    const std::string file = ZTMakeWave(seed.second);
    Save(inFolder, seed.first, Bytes(file.begin(), file.end()));
  }
}

// The folder names are the link to the targets, as "zuid" and "widetext" are the names those
// targets register under. A new maker needs a call here to have its seeds written. The path must
// not be null.
void ZTMakeSeeds(const char* inFolder)
{
  // Must come first, since the makers below use the runtime's identifiers, strings and objects.
  ZTFuzzInitOnce();
  const std::filesystem::path root(inFolder);
  ZUIDSeeds(root / "zuid");
  WideTextSeeds(root / "widetext");
  BitStreamSeeds(root / "bitstream");
  RingBufferSeeds(root / "ringbuffer");
  DecompressSeeds(root / "decompress");
  PacketBufferSeeds(root / "packetbuffer");
  GeometrySeeds(root / "geometry");
  TextSeeds(root / "text");
  StreamSeeds(root / "stream");
  ExpanderSeeds(root / "expander");
  ConsoleSeeds(root / "console");
  ZTNetAddressSeeds(root / "netaddress");
  ZTNetManagerSeeds(root / "netmanager");
  ZTNetChannelSeeds(root / "net_channel");
  ZTNetDatagramSeeds(root / "net_datagram");
  ZTNetMembersSeeds(root / "net_members");
  ZTNetSessionSeeds(root / "net_session");
  ZTNetPeerSeeds(root / "net_peer");
  ZTNetMovementSeeds(root / "net_movement");
  ZTShipStatusSeeds(root / "ship_status");
  ZTShipMovementSeeds(root / "ship_movement");
  ZTGameCallsSeeds(root / "game_calls");
  ZTGameLogicPacketSeeds(root / "game_logic_packet");
  ZTVGScriptSeeds(root / "vg_script");
  ZTVGShapesSeeds(root / "vg_shapes");
  ZTNetDiscoverySeeds(root / "net_discovery");
  CommandLineSeeds(root / "commandline");
  WavImportSeeds(root / "wav_import");
  ZTNavMeshSeeds(root / "navmesh");
  ZTSkirmholeCurveSeeds(root / "skirmhole_curve");
  ZTTextureSeeds(root / "texture");
  ZTMakeD3DSeeds(root);
}
