/*
 * Exercises the file layer on real files below a temporary root, passing paths in as char16_t text
 * and then checking the disk through the root folder object rather than through the layer alone.
 * Handles go through open, write, seek, read and close, where a failed open is -1 and other calls
 * report failure as false. The remaining tests cover path spelling, folders, moves, wildcard
 * listings and the program's own path, which need no open handle.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "compat/CompatFile.h"
#include "tests/common/TempFolder.h"

namespace
{
class CompatFileTest : public ::testing::Test
{
protected:
  // The listing test expects exactly the names it created, so this folder has to start empty for
  // each test.
  TempFolder mRoot;
  std::u16string P(const std::string& inName) const { return Wide(mRoot / inName); }
};

TEST_F(CompatFileTest, WriteSeekAndReadBack)
{
  int out = CFOpenForWriting(P("a.bin").c_str());
  ASSERT_GE(out, 0);
  uint64_t written = 0;
  EXPECT_TRUE(CFWrite(out, "0123456789", 10, &written));
  EXPECT_EQ(written, 10u);
  int64_t pos = 0;
  EXPECT_TRUE(CFSeek(out, 2, ECFSO_Begin, &pos));
  EXPECT_EQ(pos, 2);
  // This overwrites in place and does not insert: after the seek to 2, "ab" replaces "23" and the
  // length stays 10.
  EXPECT_TRUE(CFWrite(out, "ab", 2, &written));
  EXPECT_TRUE(CFFlush(out));
  EXPECT_TRUE(CFClose(out));
  EXPECT_EQ(mRoot.Read("a.bin"), "01ab456789");

  int in = CFOpenForReading(P("a.bin").c_str());
  ASSERT_GE(in, 0);
  uint64_t size = 0;
  EXPECT_TRUE(CFGetFileSize(in, &size));
  EXPECT_EQ(size, 10u);
  struct Case
  {
    int64_t distance;
    int origin;
    // The cases share one handle, so their order matters: 3 from the start, then 2 further on
    // gives 5, then one back from the end of 10 bytes gives 9.
    int64_t expected;
  } cases[] = {{3, ECFSO_Begin, 3}, {2, ECFSO_Current, 5}, {-1, ECFSO_End, 9}};
  for (const Case& c : cases)
  {
    EXPECT_TRUE(CFSeek(in, c.distance, c.origin, &pos));
    EXPECT_EQ(pos, c.expected);
  }
  // From 9 this would land at -11, before the start, so the seek fails and the position reads -1.
  EXPECT_FALSE(CFSeek(in, -20, ECFSO_Current, &pos));
  EXPECT_EQ(pos, -1);

  // A read that runs into the end of the file succeeds with the bytes that are there.
  char buffer[8] = {};
  // A starting value that is not a possible answer shows that the read really stores its count.
  uint64_t got = 99;
  EXPECT_TRUE(CFSeek(in, 7, ECFSO_Begin, &pos));
  EXPECT_TRUE(CFRead(in, buffer, sizeof(buffer), &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_TRUE(CFClose(in));
}

TEST_F(CompatFileTest, OpenFailuresReturnMinusOne)
{
  std::filesystem::create_directory(mRoot / "Folder");
  EXPECT_EQ(CFOpenForReading(P("missing.txt").c_str()), -1);
  // A plain POSIX open for reading succeeds on a folder, so the layer has to refuse folders by a
  // check of its own.
  EXPECT_EQ(CFOpenForReading(P("Folder").c_str()), -1);
  EXPECT_EQ(CFOpenForWriting(P("Folder").c_str()), -1);
  EXPECT_EQ(CFOpenForWriting(P("nofolder/x.txt").c_str()), -1);
}

TEST_F(CompatFileTest, SecondWriterIsRefusedAndDoesNotTruncate)
{
  int first = CFOpenForWriting(P("log.txt").c_str());
  ASSERT_GE(first, 0);
  uint64_t written = 0;
  ASSERT_TRUE(CFWrite(first, "kept", 4, &written));

  // The refusal has to come before any truncation. An open that emptied the file first and then
  // tried for the hold would return -1 too, but would lose "kept".
  EXPECT_EQ(CFOpenForWriting(P("log.txt").c_str()), -1);
  EXPECT_EQ(mRoot.Read("log.txt"), "kept");
  // Readers are never held off by a writer.
  int reader = CFOpenForReading(P("log.txt").c_str());
  EXPECT_GE(reader, 0);
  CFClose(reader);

  // Closing the handle gives up the hold, so the next open succeeds and starts from an empty file.
  CFClose(first);
  int again = CFOpenForWriting(P("log.txt").c_str());
  ASSERT_GE(again, 0);
  EXPECT_EQ(mRoot.Read("log.txt"), "");
  CFClose(again);
}

TEST_F(CompatFileTest, BackslashesAndLetterCaseReachExistingNames)
{
  mRoot.Write("Data/Ships.zo", "ship");
  int in = CFOpenForReading(Wide(mRoot.Path() + "\\DATA\\ships.ZO").c_str());
  ASSERT_GE(in, 0);
  char buffer[4];
  uint64_t got = 0;
  EXPECT_TRUE(CFRead(in, buffer, 4, &got));
  EXPECT_EQ(std::string(buffer, got), "ship");
  CFClose(in);

  // A new file goes into the existing folder of another spelling.
  int out = CFOpenForWriting(Wide(mRoot.Path() + "\\data\\New.txt").c_str());
  ASSERT_GE(out, 0);
  CFClose(out);
  // Both checks are needed: the file must land in "Data", and no second folder spelled "data" may
  // appear beside it.
  EXPECT_TRUE(mRoot.Exists("Data/New.txt"));
  EXPECT_FALSE(mRoot.Exists("data"));

  // ".." is resolved by the text, so folders on the way need not exist.
  in = CFOpenForReading(Wide(mRoot.Path() + "\\Missing\\.\\..\\Data\\Ships.zo").c_str());
  EXPECT_GE(in, 0);
  CFClose(in);
}

TEST_F(CompatFileTest, FolderOperations)
{
  EXPECT_TRUE(CFCreateFolder(P("Log").c_str()));
  EXPECT_FALSE(CFCreateFolder(P("Log").c_str()));
  // Only the last part of a path is created; the missing parent "a" makes the call fail.
  EXPECT_FALSE(CFCreateFolder(P("a/b").c_str()));

  mRoot.Write("x.txt", "x");
  EXPECT_TRUE(CFDeleteFile(P("x.txt").c_str()));
  EXPECT_FALSE(CFDeleteFile(P("x.txt").c_str()));
  EXPECT_FALSE(CFDeleteFile(P("Log").c_str()));
}

TEST_F(CompatFileTest, MoveFileReplacesOnlyWhenAsked)
{
  struct Case
  {
    bool targetExists;
    bool replace;
    bool moved;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.targetExists << c.replace);
    mRoot.Write("from.tmpsave", "new");
    // Clears the target left by the case before; remove does not throw when there is nothing to
    // delete.
    std::filesystem::remove(mRoot / "to.zo");
    if (c.targetExists)
      mRoot.Write("to.zo", "old");
    EXPECT_EQ(CFMoveFile(P("from.tmpsave").c_str(), P("to.zo").c_str(), c.replace), c.moved);
    // A refused move must leave both files as they were: the target keeps "old" and the source is
    // still there.
    EXPECT_EQ(mRoot.Read("to.zo"), c.moved ? "new" : "old");
    EXPECT_EQ(mRoot.Exists("from.tmpsave"), !c.moved);
  }
}

TEST_F(CompatFileTest, FullPathIsLexicalAndUsesBackslashes)
{
  // Doubled and trailing separators vanish, and ".." at the root stays at the root, so "/../.."
  // ends as a single backslash.
  struct Case
  {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"/a/b/../c", u"\\a\\c"},
      {u"\\a\\bin\\..\\VelmoraGame\\.\\Config", u"\\a\\VelmoraGame\\Config"},
      {u"/a//b/", u"\\a\\b"},
      {u"/../..", u"\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFGetFullPath(c.in), c.out);

  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  // A relative path is joined to the working directory. "sub" and "x" exist nowhere, which the
  // lexical method does not mind.
  std::u16string expected = Wide(std::string(cwd) + "/sub/f.txt");
  std::replace(expected.begin(), expected.end(), u'/', u'\\');
  EXPECT_EQ(CFGetFullPath(u"sub\\x\\..\\f.txt"), expected);
}

TEST_F(CompatFileTest, ListFolderMatchesPatternAndSortsIgnoringCase)
{
  mRoot.Write("beta.zo", "");
  mRoot.Write("Alpha.zo", "");
  mRoot.Write("gamma.txt", "");
  mRoot.Write("noext", "");
  mRoot.Write(".hidden", "");
  std::filesystem::create_directory(mRoot / "Charlie");

  // "*.*" also matches names without a dot, such as "noext", as Windows wildcards do. Plain
  // character order would put "Charlie" before "beta.zo", so the expected lists show that case is
  // ignored in sorting as well.
  struct Case
  {
    const char16_t* pattern;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"*", {u".hidden", u"Alpha.zo", u"beta.zo", u"Charlie", u"gamma.txt", u"noext"}},
      {u"*.*", {u".hidden", u"Alpha.zo", u"beta.zo", u"Charlie", u"gamma.txt", u"noext"}},
      {u"*.ZO", {u"Alpha.zo", u"beta.zo"}},
      {u"?amma.*", {u"gamma.txt"}},
  };
  for (const Case& c : cases)
  {
    std::vector<CFFolderEntry> entries;
    ASSERT_TRUE(CFListFolder(P("").c_str(), c.pattern, entries));
    std::vector<std::u16string> names;
    for (const CFFolderEntry& e : entries)
    {
      names.push_back(e.mName);
      EXPECT_EQ(e.mIsFolder, e.mName == u"Charlie");
    }
    EXPECT_EQ(names, c.names);
  }
  std::vector<CFFolderEntry> entries;
  EXPECT_FALSE(CFListFolder(P("missing").c_str(), u"*", entries));
}

TEST(CompatExecutableTest, PathNamesThisProgram)
{
  std::u16string path = CFGetExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], u'\\');
  // This depends on the name of the test binary, so renaming that target means changing the text
  // here.
  EXPECT_NE(path.find(u"compat_tests"), std::u16string::npos);
}
}  // namespace
