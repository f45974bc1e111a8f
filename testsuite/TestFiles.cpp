// File test of "files": raw text files, a buffered stream written with seeks, string dumps in
// both encodings and read back, an array dump and typed values, all in the file manager's
// temporary folder. It reports through the assertion routine, not the failure count; the files
// stay behind.
#include "foundation/core/Array.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"
#include "testsuite/TestSuite.h"

#include <initializer_list>

// Writes files through the global file manager, reads some of them back and asserts on the streams
// and the typed values. Each stream belongs to the function that opened it and is deleted there, a
// writer before its path is opened for reading. The order in TestFiles matters in one place:
// TestStringDumpsReadBack loads what TestStringDumps saved.
static const char* const kFatalSourceFile = ".\\Src\\TestFiles";

namespace
{
// Variadic so that a condition containing a comma still passes as one; the text reported is the
// condition as written.
#define ZTEST_FILE_ASSERT(...) ((__VA_ARGS__) ? (void)0 : (void)ZFAssertFailed(#__VA_ARGS__, kFatalSourceFile, __LINE__))

// Needs gFileManager to be set. Callers may use GetCString on the returned temporary directly,
// since it lives until the end of the full call expression.
ZUString TempPath(const ZChar* inName)
{
  return gFileManager->GetTempFilePath(inName);
}

void TestRawTextFiles()
{
  char text[] = "Yabadabadoo, said Fred.\r\nWilma sang";
  ZUFileOutputStream* outFile = gFileManager->OpenFileForWriting(TempPath(u"Yabadabadoo.txt").GetCString(), 0);
  ZTEST_FILE_ASSERT(outFile);
  // 35 is the length of the text without its terminating zero, so readBack is not a C string and
  // is handled by count.
  outFile->SerializeBytes(text, 35);
  delete outFile;

  char readBack[35];
  ZUFileInputStream* inFile = gFileManager->OpenFileForReading(TempPath(u"Yabadabadoo.txt").GetCString());
  ZTEST_FILE_ASSERT(inFile);
  inFile->SerializeBytes(readBack, 35);
  delete inFile;

  outFile = gFileManager->OpenFileForWriting(TempPath(u"Yabadabadoo2.txt").GetCString(), 0);
  ZTEST_FILE_ASSERT(outFile);
  // Written from the bytes just read, so the two files can be compared.
  outFile->SerializeBytes(readBack, 35);
  delete outFile;
}

void TestBufferedSeeks()
{
  const ZUString path = TempPath(u"buffering");
  ZUFileOutputStream* outFile = gFileManager->OpenFileForWriting(path.GetCString(), 0);
  ZTEST_FILE_ASSERT(outFile);
  // Each pass starts one slot further on: every slot keeps the value of the last pass over it.
  for (uint32 offset = 0; offset < 4000; offset += 4)
  {
    // Pass k writes 0 to 999 into slots k to k + 999. The last one, at offset 3996, covers slots
    // 999 to 1998, so slots 0 to 999 end as 0 and slot 1998 as 999.
    outFile->SetHeadPos(offset);
    for (uint32 i = 0; i < 1000; ++i)
    {
      uint32 value = i;
      outFile->Serialize32Bits(value);
    }
  }
  delete outFile;

  ZUFileInputStream* inFile = gFileManager->OpenFileForReading(path.GetCString());
  ZTEST_FILE_ASSERT(inFile);
  uint32 slots[2000] = {};
  int32 slot = 0;
  // The file should hold 1999 slots, 7996 bytes; the bound keeps a longer one from overrunning the
  // array.
  while (inFile->GetHeadPos() != inFile->GetSize() && slot < 2000)
    inFile->Serialize32Bits(slots[slot++]);
  delete inFile;
}

void TestStringDumps()
{
  const ZUString text(u"The quick brown fox jumps over the lazy dog, twice today.\r\n"
                      u"Pack my box with five dozen liquor jugs, said the sphinx.");
  text.SaveToFile(TempPath(u"TestStringDump.txt").GetCString(), 0);
  text.SaveToFile(TempPath(u"UnicodeTestStringDump.txt").GetCString(), 1);
}

void TestArrayDump()
{
  ZUArray<uint8> letters;
  for (const char letter : {'B', 'e', 'd', 'r', 'o', 'c', 'k', 's'})
    letters.Append(static_cast<uint8>(letter));
  letters.SaveToFile(TempPath(u"TestArrayDump.txt").GetCString());
  letters.Clear();
}

void TestStringDumpsReadBack()
{
  ZUString text;
  text.LoadFromFile(TempPath(u"TestStringDump.txt").GetCString());
  text.SaveToFile(TempPath(u"SecondTestStringDump.txt").GetCString(), 0);
  text.LoadFromFile(TempPath(u"UnicodeTestStringDump.txt").GetCString());
  text.SaveToFile(TempPath(u"SecondUnicodeTestStringDump.txt").GetCString(), 1);
  // Saves the text loaded from the Unicode dump in the other encoding, to be compared with
  // TestStringDump.txt.
  text.SaveToFile(TempPath(u"NonUnicodeSecondUnicodeTestStringDump.txt").GetCString(), 0);
}

void TestTypedValues()
{
  const ZUString path = TempPath(u"BinSerTest");
  ZUFileOutputStream* outFile = gFileManager->OpenFileForWriting(path.GetCString(), 0);
  ZTEST_FILE_ASSERT(outFile);
  uint16 a = 'a';
  uint16 b = 'b';
  uint16 c = 'c';
  uint32 oneTwoThree = 123;
  outFile->Serialize16Bits(a);
  outFile->Serialize16Bits(b);
  outFile->Serialize16Bits(c);
  outFile->Serialize32Bits(oneTwoThree);
  delete outFile;

  ZUFileInputStream* inFile = gFileManager->OpenFileForReading(path.GetCString());
  ZTEST_FILE_ASSERT(inFile);
  // Starting from zero, a value that was not read cannot pass the asserts below.
  uint16 newA = 0;
  uint16 newB = 0;
  uint16 newC = 0;
  uint32 newOneTwoThree = 0;
  // The reads must repeat the order and widths of the writes: three of 16 bits, then one of 32.
  inFile->Serialize16Bits(newA);
  inFile->Serialize16Bits(newB);
  inFile->Serialize16Bits(newC);
  inFile->Serialize32Bits(newOneTwoThree);
  delete inFile;
  ZTEST_FILE_ASSERT(newA == 'a');
  ZTEST_FILE_ASSERT(newB == 'b');
  ZTEST_FILE_ASSERT(newC == 'c');
  ZTEST_FILE_ASSERT(newOneTwoThree == 123);
}
}  // namespace

void TestFiles()
{
  TestRawTextFiles();
  TestBufferedSeeks();
  TestStringDumps();
  TestArrayDump();
  TestStringDumpsReadBack();
  TestTypedValues();
}
