// The OpenGL device: the second implementation of the Direct3D 9 stand-in, drawing for real
// with OpenGL 3.3 core (Mesa's software rasterizer through EGL, or a compat GL window).
//
// It answers every call as the recording device does wherever both can answer: the same
// argument checks, reference counts, pitches, default-pool rule on Reset and bindings that hold
// no reference. What differs is that pixels are real. Direct3D conventions are kept exactly:
// - the shader fix-up flips y, so framebuffer memory is top-down like Direct3D's: textures go
//   up unflipped, read-back needs no flip, viewport and scissor map directly; only the blit
//   into a window flips;
// - depth runs 0..1 (clip control), pixel centres sit on integers (the fix-up shifts by half a
//   pixel), clockwise triangles are front faces;
// - every drawing goes into framebuffer objects, the back buffer's included.
// Threads: only the thread that made the device makes GL calls. Other threads (the class loader
// makes start-up textures) work on the CPU copies that every texture and buffer keeps; uploads
// happen at first use and deletions are queued, both on the device's thread. Draws, clears and
// copies from another thread are refused.
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#include <string>
#include <vector>

// True when an OpenGL device can be made here (EGL display and a 3.3 core context); the reason
// when not.
bool D3DGLDeviceAvailable(std::string* outReason);

// A new Direct3D object of the GL back end (Direct3DCreate9 hands it out by default).
IDirect3D9* D3DCreateGL();

// Inspection of a device a GL Direct3D object made (not part of the device interface).
struct D3DGLDeviceInfo
{
  std::string mRenderer;  // GL_RENDERER
  bool mHasS3TC = false;
  bool mHasWindow = false;
  uint32_t mProgramCount = 0;  // linked (VS, PS) pairs in the cache
  uint32_t mPresentCount = 0;
};
D3DGLDeviceInfo D3DGLGetDeviceInfo(IDirect3DDevice9* inDevice);
// When on, Present reads the window's back buffer (bytes B, G, R, A, top row first) after the
// blit and before the swap; the last capture is kept.
void D3DGLCaptureWindowOnPresent(IDirect3DDevice9* inDevice, bool inCapture);
bool D3DGLGetWindowCapture(IDirect3DDevice9* inDevice, std::vector<uint8_t>* outBGRA, int* outWidth,
                           int* outHeight);
