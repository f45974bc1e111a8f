// Host stand-in for the 3D sound calculation: from a listener and an emitter it gives the
// emitter's output-matrix coefficients (distance attenuation by a volume curve and equal-power
// panning by azimuth) and its Doppler factor. Positions, velocities and orientations are in a
// left-handed frame: the caller converts its own (x negated) before they come here.
#pragma once

#include <cstdint>

struct CompatAudio3DVector
{
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// A level by normalised distance (distance / the emitter's curve distance scaler), linear
// between points given in increasing distance; past the last point its level holds.
struct CompatAudio3DCurvePoint
{
  float mDistance;
  float mLevel;
};

struct CompatAudio3DCurve
{
  const CompatAudio3DCurvePoint* mPoints = nullptr;
  uint32_t mPointCount = 0;
};

struct CompatAudio3DListener
{
  CompatAudio3DVector mFront{0.0f, 0.0f, 1.0f};
  CompatAudio3DVector mTop{0.0f, 1.0f, 0.0f};
  CompatAudio3DVector mPosition;
  CompatAudio3DVector mVelocity;
};

struct CompatAudio3DEmitter
{
  CompatAudio3DVector mFront{0.0f, 0.0f, 1.0f};
  CompatAudio3DVector mTop{0.0f, 1.0f, 0.0f};
  CompatAudio3DVector mPosition;
  CompatAudio3DVector mVelocity;
  uint32_t mChannelCount = 1;
  float mChannelRadius = 1.0f;
  // Null: no attenuation.
  const CompatAudio3DCurve* mVolumeCurve = nullptr;
  // World distance that the curve's distance 1 stands for; at or below 0 it counts as 1.
  float mCurveDistanceScaler = 1.0f;
  float mDopplerScaler = 1.0f;
};

enum : uint32_t
{
  kCompatAudio3DMatrix = 0x1,
  kCompatAudio3DDoppler = 0x2,
};

// What the calculation fills in. mMatrixCoefficients holds source x destination floats,
// destination-major ([dest * source + s]).
struct CompatAudio3DSettings
{
  uint32_t mSourceChannelCount = 1;
  uint32_t mDestinationChannelCount = 2;
  float* mMatrixCoefficients = nullptr;
  float mDopplerFactor = 1.0f;
  float mEmitterToListenerDistance = 0.0f;
};

struct CompatAudio3DHandle
{
  uint32_t mChannelMask = 0;
  float mSpeedOfSound = 0.0f;
};

constexpr float kCompatAudio3DMaxDoppler = 4.0f;
constexpr float kCompatAudio3DMinDoppler = 1.0f / 1024.0f;

void CompatAudio3DInitialize(uint32_t inChannelMask, float inSpeedOfSound, CompatAudio3DHandle* outHandle);
// The volume of the curve at a normalised distance: 0 past 1 whatever the curve says.
float CompatAudio3DCurveLevel(const CompatAudio3DCurve* inCurve, float inNormalisedDistance);
void CompatAudio3DCalculate(const CompatAudio3DHandle& inHandle, const CompatAudio3DListener& inListener,
                            const CompatAudio3DEmitter& inEmitter, uint32_t inFlags, CompatAudio3DSettings* ioSettings);
