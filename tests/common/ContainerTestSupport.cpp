/*
 * Gives container tests a folder tree, a file manager and scripted answers, so that saves and
 * loads run with no person present. SetUp installs two responders, which record what they were
 * asked in static members and take their answers from queues there; a test fills the queues before
 * the action that asks. TearDown closes container streams and removes the responders before it
 * destroys the file manager. The other helpers build, read, reorder and discard containers.
 */
#include "tests/common/ContainerTestSupport.h"

#include <fstream>
#include <sstream>

#include "tests/common/ReflectionTestSupport.h"
#include "windows/files/WindowsFile.h"

ZREFL_DEFINE_CLASS(ZTSaveNode, ZTSAVENODE_MEMBERS)

std::vector<ZTBox> ZTContainerTest::sBoxes;
std::deque<int> ZTContainerTest::sAnswers;
int ZTContainerTest::sDefaultAnswer = EMBA_OK;
std::deque<std::u16string> ZTContainerTest::sDialogNames;
std::u16string ZTContainerTest::sDialogFolder;
std::vector<std::u16string> ZTContainerTest::sDialogProposals;

static int ZTAnswerBox(const ZChar* inText, const ZChar* inCaption, uint32)
{
  // Recorded before an answer is chosen, so a box the test did not expect is on record too; a null
  // caption is kept as empty text.
  ZTContainerTest::sBoxes.push_back({inCaption ? inCaption : u"", inText});
  if (ZTContainerTest::sAnswers.empty())
    return ZTContainerTest::sDefaultAnswer;
  const int answer = ZTContainerTest::sAnswers.front();
  ZTContainerTest::sAnswers.pop_front();
  return answer;
}

static bool ZTAnswerDialog(bool, const ZChar*, ZChar* ioBuffer, int32 inBufferLength, int32*, uint32)
{
  ZTContainerTest::sDialogProposals.push_back(ioBuffer);
  if (ZTContainerTest::sDialogNames.empty())
    return false;
  // An empty name cancels one dialog but still uses up its place in the queue.
  const std::u16string name = ZTContainerTest::sDialogNames.front();
  ZTContainerTest::sDialogNames.pop_front();
  if (name.empty())
    return false;
  const std::u16string path = ZTContainerTest::sDialogFolder + u"\\" + name;
  // Equality is refused too, since the terminator needs a place: a buffer of 260 takes at most 259
  // characters.
  if (static_cast<int32>(path.size()) >= inBufferLength)
    return false;
  std::copy(path.begin(), path.end(), ioBuffer);
  ioBuffer[path.size()] = 0;
  return true;
}

void ZTContainerTest::SetUp()
{
  ZTRegisterTestTypesOnce();
  static ZOClass* sBound = nullptr;
  // Registers again only when ZOObject::sClass has changed since the last time, because the node
  // class is bound to that base.
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZTSaveNode>(u"ZTSaveNode", ZOObject::sClass);
  }
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  mOldWorkingFolder = cwd;
  std::filesystem::create_directories(mTree / "bin");
  std::filesystem::create_directories(mTree / "Objects");
  const std::u16string bin = ZTEnginePath(mTree / "bin");
  mManager = new ZTFaultyFileManager(bin.c_str());
  mManager->Init(u"Velmora");
  // The queues are static and outlive a test, so leftovers of the previous one are dropped here.
  sBoxes.clear();
  sAnswers.clear();
  sDefaultAnswer = EMBA_OK;
  sDialogNames.clear();
  sDialogProposals.clear();
  sDialogFolder = ZTEnginePath(mTree / "Objects");
  ZFSetMessageBoxResponder(ZTAnswerBox);
  ZFSetFileDialogResponder(ZTAnswerDialog);
  mSavedIsEditor = gIsEditor;
  gIsEditor = 1;
  mKeepMarks = new ZTKeepPostLoadedMarks;
}

void ZTContainerTest::TearDown()
{
  // Containers of this test keep no file open once its tree is gone.
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    // Table slots can be null, and the class check has to come before the cast.
    if (object && object->IsOfClass(ZOContainer::sClass))
    {
      ZOContainer* container = static_cast<ZOContainer*>(object);
      container->CloseStream();
      container->mNeedsSave = 0;
    }
  }
  delete mKeepMarks;
  mKeepMarks = nullptr;
  ZFSetMessageBoxResponder(nullptr);
  ZFSetFileDialogResponder(nullptr);
  gIsEditor = mSavedIsEditor;
  ZFDestroyFileManager();
  chdir(mOldWorkingFolder.c_str());
}

ZOContainer* ZTContainerTest::MakeContainer(const ZChar* inPrefix, bool inRegisterFile)
{
  ZOContainer* container = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(inPrefix), nullptr, nullptr, nullptr, 0));
  // The container stays a root until Forget takes the mark away.
  container->SetIsRoot(true);
  if (inRegisterFile)
  {
    const std::u16string name = container->mID.ToString().GetCString();
    mManager->SetContainerFileName(container->mID, ZUString((sDialogFolder + u"\\" + name + u".zo").c_str()));
  }
  return container;
}

ZTSaveNode* ZTContainerTest::Node(ZOObject* inBox, const ZChar* inID, int32 inValue)
{
  ZTSaveNode* node =
      static_cast<ZTSaveNode*>(ZFCreateObject(ZTSaveNode::sClass, ZUID(inID, 1), inBox, nullptr, nullptr, 0));
  node->mValue = inValue;
  return node;
}

std::string ZTContainerTest::HostFile(ZOContainer* inContainer) const
{
  std::u16string path = mManager->GetContainerFileName(inContainer->mID).GetCString();
  std::string host;
  // Each character is cut to one byte, so the result is right only for paths in plain ASCII.
  for (char16_t c : path)
    host += c == u'\\' ? '/' : static_cast<char>(c);
  return host;
}

std::string ZTContainerTest::ReadHostFile(const std::string& inPath) const
{
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(inPath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ZTContainerTest::Forget(ZOContainer* inContainer)
{
  inContainer->CloseStream();
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    // Only marks the objects; none is deleted here.
    if (object && object->IsInContainerTree(inContainer))
      object->SetIsGarbage(true);
  }
  inContainer->SetIsRoot(false);
  inContainer->SetIsGarbage(true);
}

void ZTContainerTest::WriteReversed(ZOContainer* inContainer)
{
  const std::u16string path = mManager->GetContainerFileName(inContainer->mID).GetCString();
  ZUFileOutputStream* out = mManager->OpenFileForWriting(path.c_str(), 0);
  ASSERT_NE(out, nullptr);
  out->OpenObjectStream(inContainer);
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && !object->IsGarbage() && object->IsInContainerTree(inContainer))
      out->AddObject(object);
  }
  // Rows are written (and references to them numbered) at the close: reorder them now.
  ZUArray<ZUStreamObjectTableRow>& rows = out->mStreamInfo->mObjectTable;
  const int32 count = rows.GetLength();
  auto flip = [count](int32& ioRef)
  {
    // Rows count from 1, so with 3 rows reference 1 becomes 3 and 2 stays 2; zero and negative
    // values pass unchanged.
    if (ioRef > 0)
      ioRef = count + 1 - ioRef;
  };
  ZUArray<ZUStreamObjectTableRow> reversed;
  for (int32 i = count - 1; i >= 0; --i)
  {
    ZUStreamObjectTableRow row = rows[i];
    flip(row.mClassRowNum);
    flip(row.mTemplateRowNum);
    flip(row.mLocalContainerRowNum);
    // The object's own number must follow its row, as references are numbered at the close: with 3
    // rows, i = 2 gives 1.
    row.mObject->mStreamInfoObjectTableRowNum = count - i;
    reversed.Append(row);
  }
  rows = reversed;
  out->ComputeChecksum();
  out->CloseObjectStream();
  delete out;
}
