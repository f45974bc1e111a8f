// zvggen --types <folder> --text <Name>.txt --out <file> [--cooked <file>]
// Writes the vector-graphics container <Name> to <file> through the container save, with the
// engine's classes bound from the compiled-script containers in <folder>, and copies it to the
// cooked file when one is named.
//
// The text is an object text (tools/zsectorgen/SectorWriter.h) whose characters are declared and
// filled like any other object, plus frame scripts, which an object text cannot state:
//   [script <Sprite> <frame>]   the lines up to the next '[' line are the script of frame
//                               <frame> of the sprite <Sprite> (a name in this container), in the
//                               assembler's text (tools/zvggen/VGAssembler.h); the frame's
//                               meta data must exist (declare it in the sprite's block)
// Exit status: 0 written, 1 the text or the build failed (message on stderr), 2 usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/Reflection.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "tools/zsectorgen/ToolStart.h"
#include "tools/zvggen/VGAssembler.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
int Usage()
{
  std::fprintf(stderr, "usage: zvggen --types <folder> --text <Name>.txt --out <file> [--cooked <file>]\n");
  return 2;
}

bool ApplyScripts(const std::u16string& inContainer, const std::vector<ZCVGTextScript>& inScripts, std::string& outError)
{
  for (const ZCVGTextScript& script : inScripts)
  {
    const std::string where = "line " + std::to_string(script.mLine) + ": ";
    const std::u16string path = inContainer + u"." + ZFToolWide(script.mSprite);
    ZOObject* object = ZFFindObject(path.c_str());
    if (!object || !object->IsOfClass(ZOVGSprite::sClass))
    {
      outError = where + "no sprite '" + script.mSprite + "' in this text";
      return false;
    }
    ZOVGSprite* sprite = static_cast<ZOVGSprite*>(object);
    if (script.mFrame >= sprite->mFrameMetaData.GetLength())
    {
      outError = where + "the sprite has no meta data for frame " + std::to_string(script.mFrame);
      return false;
    }
    std::string why;
    if (!ZFVGAssemble(script.mText, sprite->mFrameMetaData[script.mFrame].mACF, &why))
    {
      outError = where + "the script: " + why;
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string types, textFile, out, cooked;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!std::strcmp(argv[i], "--types"))
      types = argv[i + 1];
    else if (!std::strcmp(argv[i], "--text"))
      textFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out"))
      out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--cooked"))
      cooked = argv[i + 1];
    else
      return Usage();
  }
  if (types.empty() || textFile.empty() || out.empty() || argc % 2 == 0)
    return Usage();

  std::ifstream input(textFile, std::ios::binary);
  if (!input)
  {
    std::fprintf(stderr, "zvggen: cannot read %s\n", textFile.c_str());
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  std::string objectText;
  std::vector<ZCVGTextScript> scripts;
  ZCSectorText text;
  std::string error;
  if (!ZFSplitVGText(data, objectText, scripts, error) ||
      !ZFParseSectorText(objectText.data(), objectText.size(), text, error))
  {
    std::fprintf(stderr, "zvggen: %s: %s\n", textFile.c_str(), error.c_str());
    return 1;
  }

  const std::filesystem::path outPath = std::filesystem::absolute(out);
  std::error_code ignored;
  std::filesystem::create_directories(outPath.parent_path(), ignored);
  ZFStartToolFileManager(outPath.parent_path(), types);
  ZFLoadEngineDataTypes();

  const std::u16string name = ZFToolWide(std::filesystem::path(textFile).stem().string());
  ZOContainer* container = ZFBuildSectorContainer(name.c_str(), text, error);
  bool written = container && ApplyScripts(name, scripts, error);
  if (written)
  {
    gFileManager->SetContainerFileName(container->mID, ZUString(ZFToolEnginePath(outPath).c_str()));
    container->mNeedsSave = 1;
    written = container->Save(EFSM_UserRequested) != 0;
    if (!written)
      error = "the container could not be written to " + outPath.string();
  }
  if (container)
    container->Unload();
  if (!written)
  {
    std::fprintf(stderr, "zvggen: %s: %s\n", textFile.c_str(), error.c_str());
    return 1;
  }
  if (!cooked.empty())
  {
    std::filesystem::create_directories(std::filesystem::absolute(cooked).parent_path(), ignored);
    std::error_code error2;
    if (!std::filesystem::copy_file(outPath, cooked, std::filesystem::copy_options::overwrite_existing, error2))
    {
      std::fprintf(stderr, "zvggen: %s could not be copied to %s\n", outPath.string().c_str(), cooked.c_str());
      return 1;
    }
  }
  ZFDestroyFileManager();
  return 0;
}
