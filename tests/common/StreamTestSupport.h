// Writing containers to stream files and reading them back, for the stream-format and link
// tests and benchmarks; and the hand-made hex fixtures.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/io/StreamFormat.h"
#include "foundation/object/Reflection.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFile.h"

typedef std::vector<uint8> ZTBytes;

class ZTStreamFiles
{
public:
  // Writes the objects (and what they need) of a container as a stream file; returns its bytes.
  ZTBytes Write(ZOContainer* inContainer, const std::vector<ZOObject*>& inObjects, int32 inSameOrder = 1)
  {
    const std::u16string path = Wide(mRoot / "out.zo");
    ZUFileOutputStream* out = new ZUFileOutputStream(ZFWinOpenFileForWriting(path.c_str()), path.c_str());
    out->SetSameByteOrder(inSameOrder);
    out->OpenObjectStream(inContainer);
    for (ZOObject* object : inObjects)
      out->AddObject(object);
    out->ComputeChecksum();
    out->CloseObjectStream();
    delete out;
    const std::string text = mRoot.Read("out.zo");
    return ZTBytes(text.begin(), text.end());
  }

  // Opens a stream file of these bytes for a new container; null when the stream is refused.
  // The stream stays open on the container until Close.
  ZOContainer* Open(const ZTBytes& inBytes, const ZUID& inContainerID)
  {
    mRoot.Write("in.zo", std::string(inBytes.begin(), inBytes.end()));
    const std::u16string path = Wide(mRoot / "in.zo");
    ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
    ZOContainer* container = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, inContainerID, nullptr, nullptr, nullptr, 0));
    if (!in->OpenObjectStream(container))
    {
      delete in;
      return nullptr;
    }
    return container;
  }

  static void Close(ZOContainer* ioContainer)
  {
    ZUStream* stream = ioContainer->mStream;
    stream->CloseObjectStream();
    delete stream;
  }

  // Opens, loads every top-level object and closes; null when the stream is refused.
  ZOContainer* Read(const ZTBytes& inBytes, const ZUID& inContainerID)
  {
    ZOContainer* container = Open(inBytes, inContainerID);
    if (container)
    {
      container->mStream->LinkAllObjects();
      Close(container);
    }
    return container;
  }

  TempFolder mRoot;
};

#ifdef ZT_FIXTURE_DIR
// A hex fixture: bytes as pairs of hex digits, "#" starting a comment to the line's end.
inline ZTBytes ZTLoadHexFixture(const std::string& inName)
{
  std::ifstream in(std::string(ZT_FIXTURE_DIR) + "/" + inName);
  ZTBytes bytes;
  std::string line;
  while (std::getline(in, line))
  {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word)
      bytes.push_back(static_cast<uint8>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}
#endif

// Where a byte sequence starts in a stream, or -1.
inline long ZTFindBytes(const ZTBytes& inBytes, const ZTBytes& inPattern, size_t inFrom = 0)
{
  for (size_t i = inFrom; i + inPattern.size() <= inBytes.size(); ++i)
    if (std::equal(inPattern.begin(), inPattern.end(), inBytes.begin() + long(i)))
      return long(i);
  return -1;
}

inline ZTBytes ZTNarrowBytes(const char* inText)
{
  return ZTBytes(inText, inText + std::char_traits<char>::length(inText));
}
