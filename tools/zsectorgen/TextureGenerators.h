// Generators of texture levels for object texts (see SectorGenerators.h):
//   generate SolidTexture <width> <height> <colour>
//       one A8R8G8B8 level of one colour (8 hex digits, AARRGGBB)
//   generate CheckerTexture <size> <cells> <colour> <colour> <DXT1|DXT5|None>
//       a square of <cells> x <cells> squares of the two colours with its whole mip chain
//       (each level the box filter of the one above), compressed by the engine's codec
// Both set the texture's size, level count, format and compression from what they make.
// Besides, the start-up pictures the program shows while it loads (StartupScreens/Startup<n>.jpg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZOClass;
class ZOObject;

// The class whose objects they fill in (ZO2DTexture).
ZOClass* ZFTextureGeneratorClass();

bool ZFGenerateSolidTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
bool ZFGenerateCheckerTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                              std::string& outError);
// The menus' glyphs: <size> <check|arrow>, white on transparent, one uncompressed level. The
// check mark is two strokes meeting low left of the middle; the arrow a triangle pointing right.
bool ZFGenerateMenuGlyphTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                std::string& outError);

// The maps' icons: <size> <arrow|disc|ring> <colour>, one uncompressed level of the colour (8 hex
// digits, AARRGGBB) on transparent, the edges smoothed over a pixel. The arrow is a notched
// dart pointing up (toward the first row): a map icon turned by a quarter turn points right. The
// disc fills the square's inscribed circle; the ring is that circle's edge, a 32nd of the size
// (at least a pixel) wide.
bool ZFGenerateMapIconTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                              std::string& outError);

// The tool cursors' pictures: <arrow|we|ns|nwse|nesw>, one uncompressed 32 x 32 level, white
// with a black rim on transparent. The arrow is the pointer with its tip at pixel (1, 1); the
// others are double-headed arrows through the middle: left-right, up-down and the two diagonals.
bool ZFGenerateCursorTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);

// The start-up pictures: kStartupPictureCount of kStartupPictureWidth x kStartupPictureHeight,
// each one flat colour inside a white frame line around the 16:9 picture, so that a picture
// drawn out of shape or out of place shows at once.
constexpr int kStartupPictureCount = 3;
constexpr unsigned kStartupPictureWidth = 1280;
constexpr unsigned kStartupPictureHeight = 720;
constexpr unsigned kStartupPictureFrameWidth = 8;
// The flat colour of picture inNumber (1 to kStartupPictureCount), as 0xAARRGGBB.
uint32_t ZFStartupPictureColour(int inNumber);
// Picture inNumber as a JPEG file's bytes, encoded by the D3DX save from a texture of the
// recording device; false with the reason when a step fails.
bool ZFEncodeStartupPicture(int inNumber, std::vector<uint8_t>& outBytes, std::string& outError);
// Writes Startup1.jpg to Startup<count>.jpg into inFolder (made when missing); each file is
// written beside its name and moved over it, so a failed run leaves no half picture.
bool ZFWriteStartupPictures(const std::string& inFolder, std::string& outError);
