// The generator of fonts for object texts (see SectorGenerators.h):
//   generate Font <TTF file> <pixel height> <style flags> <face name ...>
//       the codes 32-126 and 160-255 drawn from the TTF file, packed onto 256 x 256 pages made by
//       ZOFont::CreateTexturePage, each page one A8R8G8B8 level (white, alpha the coverage) that
//       loads from its mips; '?' is the default character.
#pragma once

#include <string>
#include <vector>

class ZOClass;
class ZOObject;

ZOClass* ZFFontGeneratorClass();
bool ZFGenerateFont(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
