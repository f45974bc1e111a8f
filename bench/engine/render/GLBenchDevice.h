// The one GL device (Mesa's software rasterizer through EGL, 1280 x 720) that the engine's GL
// benchmarks share: a process can hold only one engine device. Made by the post-effect
// benchmarks' start (PostEffectsBench.cpp) with the engine object, its shader table and the
// fixed shaders.
#pragma once

#include <cstdint>

namespace post_effects_bench
{
// Makes the device once; false when no EGL device can be made or the first copy failed.
bool Start();
// Waits for the device: the back buffer read back whole.
void Finish();
// The back buffer's centre pixel (A8R8G8B8), read back.
uint32_t CentrePixel();
// Render target 0 back on the back buffer, cleared to the colour (A8R8G8B8).
void ClearBackBuffer(uint32_t inColour = 0xFF000000u);
// The pixels with any colour in the back buffer as the last Finish read it.
double BackBufferLitPixels();
// The pixels of the back buffer, as the last Finish read it, that are not of the colour.
double BackBufferPixelsNotOf(uint32_t inColour);
}  // namespace post_effects_bench
