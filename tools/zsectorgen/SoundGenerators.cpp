/*
 * Fills a raw sound object from one file of a folder kept in a static variable, so
 * ZFSetGeneratedSoundFolder has to run before ZFGenerateWaveSound, which fails with a message
 * while the folder is empty.
 */
#include "tools/zsectorgen/SoundGenerators.h"

#include "engine/audio/RawSoundData.h"
#include "tools/zsectorgen/ToolStart.h"

namespace
{
std::filesystem::path& SoundFolder()
{
  // Built on the first call, so the folder can be set at any point of start-up without depending
  // on the order of static initialisation.
  static std::filesystem::path sFolder;
  return sFolder;
}
}  // namespace

void ZFSetGeneratedSoundFolder(const std::filesystem::path& inFolder)
{
  SoundFolder() = inFolder;
}

ZOClass* ZFSoundGeneratorClass()
{
  return ZORawSoundData::sClass;
}

bool ZFGenerateWaveSound(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  // Only a plain name: the text picks one of the build's sounds, not any file of the machine.
  if (inArguments.size() != 1 || inArguments[0].find_first_of("/\\") != std::string::npos || inArguments[0] == ".." ||
      inArguments[0] == ".")
  {
    outError = "WaveSound takes the name of one file of the sound folder";
    return false;
  }
  if (SoundFolder().empty())
  {
    outError = "WaveSound needs the sound folder (--sounds)";
    return false;
  }
  // The cast below is unchecked: ioObject must be of the class ZFSoundGeneratorClass returns.
  const std::filesystem::path file = SoundFolder() / inArguments[0];
  if (!ZFImportRawSoundDataInto(static_cast<ZORawSoundData*>(ioObject), ZFToolEnginePath(file).c_str()))
  {
    outError = "cannot import " + file.string();
    return false;
  }
  return true;
}
