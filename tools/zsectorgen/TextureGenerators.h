// Generators of texture levels for object texts (see SectorGenerators.h):
//   generate SolidTexture <width> <height> <colour>
//       one A8R8G8B8 level of one colour (8 hex digits, AARRGGBB)
//   generate CheckerTexture <size> <cells> <colour> <colour> <DXT1|DXT5|None>
//       a square of <cells> x <cells> squares of the two colours with its whole mip chain
//       (each level the box filter of the one above), compressed by the engine's codec
// Both set the texture's size, level count, format and compression from what they make.
#pragma once

#include <string>
#include <vector>

class ZOClass;
class ZOObject;

// The class whose objects they fill in (ZO2DTexture).
ZOClass* ZFTextureGeneratorClass();

bool ZFGenerateSolidTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
bool ZFGenerateCheckerTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                              std::string& outError);
