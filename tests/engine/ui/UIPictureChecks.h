// Checks of the user-interface runs' screenshots: a pixel's colour, and a picture against a
// reference in tests/data/ui (each channel within 2 on all but 0.1 % of the pixels: screens are
// flat colours and text, so the bound is tighter than the render references').
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

inline const uint8_t* ZTPixel(const ZTRGBAPicture& inPicture, int inX, int inY)
{
  return &inPicture.mRGBA[(size_t(inY) * inPicture.mWidth + size_t(inX)) * 4];
}

// Each channel within 2 of the colour.
inline ::testing::AssertionResult ZTIsColour(const ZTRGBAPicture& inPicture, int inX, int inY, int inR, int inG, int inB)
{
  const uint8_t* p = ZTPixel(inPicture, inX, inY);
  if (std::abs(p[0] - inR) <= 2 && std::abs(p[1] - inG) <= 2 && std::abs(p[2] - inB) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << inX << ", " << inY << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                       << int(p[2]) << ", not " << inR << " " << inG << " " << inB;
}

// ZARNITH_UPDATE_REFERENCES=1 writes the picture as the new reference instead (look at it before
// committing it).
inline ::testing::AssertionResult ZTMatchesUIReference(const ZTRGBAPicture& inActual,
                                                      const std::filesystem::path& inReference)
{
  const char* update = std::getenv("ZARNITH_UPDATE_REFERENCES");
  if (update && std::string(update) == "1")
  {
    if (!ZTWriteFileBytes(inReference, ZTEncodePNG(inActual)))
      return ::testing::AssertionFailure() << "cannot write " << inReference;
    return ::testing::AssertionSuccess();
  }
  ZTRGBAPicture expected;
  if (!ZTDecodePNG(zt_program_run::ReadFile(inReference), expected))
    return ::testing::AssertionFailure() << "no readable reference " << inReference;
  if (expected.mWidth != inActual.mWidth || expected.mHeight != inActual.mHeight)
    return ::testing::AssertionFailure() << "size differs from the reference";
  size_t differing = 0;
  const size_t pixels = size_t(inActual.mWidth) * inActual.mHeight;
  for (size_t i = 0; i < pixels * 4; i += 4)
  {
    for (size_t c = 0; c < 3; ++c)
    {
      if (std::abs(int(inActual.mRGBA[i + c]) - int(expected.mRGBA[i + c])) > 2)
      {
        ++differing;
        break;
      }
    }
  }
  if (differing * 1000 <= pixels)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " of " << pixels << " pixels differ";
}
