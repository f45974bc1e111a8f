/*
 * Turns the geometry of one listener and one emitter into a distance, a matrix of channel levels
 * and a Doppler factor. Nothing is kept between calls: the speed of sound arrives in the handle,
 * which must be initialised first, and the results go into a settings block that the caller owns.
 * The volume curve gives one level for the distance, and the pan then splits it between left and
 * right. Doppler is worked out apart from that, from the velocities along the line joining the
 * two.
 */
#include "compat/CompatAudio3D.h"

#include <algorithm>
#include <cmath>

namespace
{
CompatAudio3DVector Sub(const CompatAudio3DVector& inA, const CompatAudio3DVector& inB)
{
  return {inA.x - inB.x, inA.y - inB.y, inA.z - inB.z};
}

float Dot(const CompatAudio3DVector& inA, const CompatAudio3DVector& inB)
{
  return inA.x * inB.x + inA.y * inB.y + inA.z * inB.z;
}

CompatAudio3DVector Cross(const CompatAudio3DVector& inA, const CompatAudio3DVector& inB)
{
  return {inA.y * inB.z - inA.z * inB.y, inA.z * inB.x - inA.x * inB.z, inA.x * inB.y - inA.y * inB.x};
}

CompatAudio3DVector Normalised(const CompatAudio3DVector& inV, const CompatAudio3DVector& inFallback)
{
  const float length = std::sqrt(Dot(inV, inV));
  // The negated comparison also sends a NaN length to the fallback, not only a zero vector.
  if (!(length > 1e-12f))
    return inFallback;
  return {inV.x / length, inV.y / length, inV.z / length};
}
}  // namespace

void CompatAudio3DInitialize(uint32_t inChannelMask, float inSpeedOfSound, CompatAudio3DHandle* outHandle)
{
  if (!outHandle)
    return;
  outHandle->mChannelMask = inChannelMask;
  outHandle->mSpeedOfSound = inSpeedOfSound;
}

float CompatAudio3DCurveLevel(const CompatAudio3DCurve* inCurve, float inNormalisedDistance)
{
  // Negated so that a NaN distance is silent too. The cut comes before the null test, so an
  // emitter without a curve also falls silent past 1.
  if (!(inNormalisedDistance <= 1.0f))
    return 0.0f;
  if (!inCurve || !inCurve->mPoints || inCurve->mPointCount == 0)
    return 1.0f;
  const CompatAudio3DCurvePoint* points = inCurve->mPoints;
  if (inNormalisedDistance <= points[0].mDistance)
    return points[0].mLevel;
  for (uint32_t i = 1; i < inCurve->mPointCount; ++i)
  {
    if (inNormalisedDistance <= points[i].mDistance)
    {
      const float span = points[i].mDistance - points[i - 1].mDistance;
      if (!(span > 0.0f))
        return points[i].mLevel;
      // With points (0, 1) and (0.5, 0.4), a distance of 0.25 gives t = 0.5 and a level of 0.7.
      const float t = (inNormalisedDistance - points[i - 1].mDistance) / span;
      return points[i - 1].mLevel + t * (points[i].mLevel - points[i - 1].mLevel);
    }
  }
  return points[inCurve->mPointCount - 1].mLevel;
}

void CompatAudio3DCalculate(const CompatAudio3DHandle& inHandle, const CompatAudio3DListener& inListener,
                            const CompatAudio3DEmitter& inEmitter, uint32_t inFlags, CompatAudio3DSettings* ioSettings)
{
  if (!ioSettings)
    return;
  const CompatAudio3DVector offset = Sub(inEmitter.mPosition, inListener.mPosition);
  const float distance = std::sqrt(Dot(offset, offset));
  const float scaler = inEmitter.mCurveDistanceScaler > 0.0f ? inEmitter.mCurveDistanceScaler : 1.0f;
  ioSettings->mEmitterToListenerDistance = distance;

  if ((inFlags & kCompatAudio3DMatrix) && ioSettings->mMatrixCoefficients)
  {
    const float level = CompatAudio3DCurveLevel(inEmitter.mVolumeCurve, distance / scaler);
    // The listener's right in a left-handed frame: top x front.
    const CompatAudio3DVector front = Normalised(inListener.mFront, {0.0f, 0.0f, 1.0f});
    // Top (0, 1, 0) and front (0, 0, 1) give (1, 0, 0). Swapping the operands would exchange left
    // and right.
    const CompatAudio3DVector right = Normalised(Cross(inListener.mTop, front), {1.0f, 0.0f, 0.0f});
    // Equal-power pan: sin of the azimuth picks the side (a sound behind pans as its mirror
    // image in front); a sound on the listener sits in the middle.
    const float side = distance > 1e-6f ? std::clamp(Dot(offset, right) / distance, -1.0f, 1.0f) : 0.0f;
    const float angle = std::asin(side);
    // Maps -90..90 degrees to 0..pi/2: full left gives (1, 0), the middle about (0.707, 0.707),
    // full right (0, 1), so the squares of the two gains always add up to the squared level.
    const float pan = (angle / 1.57079632679f + 1.0f) * 0.78539816339f;
    const float left = std::cos(pan) * level;
    const float rightLevel = std::sin(pan) * level;
    const uint32_t sources = ioSettings->mSourceChannelCount;
    const uint32_t destinations = ioSettings->mDestinationChannelCount;
    for (uint32_t d = 0; d < destinations; ++d)
    {
      float value = level;
      if (destinations == 2)
        value = d == 0 ? left : rightLevel;
      for (uint32_t s = 0; s < sources; ++s)
        ioSettings->mMatrixCoefficients[d * sources + s] = value;
    }
  }

  if (inFlags & kCompatAudio3DDoppler)
  {
    float factor = 1.0f;
    if (distance > 1e-6f)
    {
      // Speeds along the line from the emitter to the listener: the emitter's toward the
      // listener, the listener's away from the emitter.
      const CompatAudio3DVector toListener = {-offset.x / distance, -offset.y / distance, -offset.z / distance};
      // The velocities are in world units, so the speed of sound is scaled to match. At 340 with
      // scaler 1, an emitter approaching at 34 gives 340 / 306, about 1.11.
      const float c = inHandle.mSpeedOfSound * scaler;
      const float emitterSpeed = Dot(inEmitter.mVelocity, toListener) * inEmitter.mDopplerScaler;
      const float listenerSpeed = Dot(inListener.mVelocity, toListener) * inEmitter.mDopplerScaler;
      const float numerator = c - listenerSpeed;
      const float denominator = c - emitterSpeed;
      // An emitter at or above the speed of sound would divide by zero or turn the ratio negative,
      // so it takes the upper limit before the listener's speed is looked at.
      if (!(denominator > 0.0f))
        factor = kCompatAudio3DMaxDoppler;
      else if (!(numerator > 0.0f))
        factor = kCompatAudio3DMinDoppler;
      else
        factor = std::clamp(numerator / denominator, kCompatAudio3DMinDoppler, kCompatAudio3DMaxDoppler);
    }
    ioSettings->mDopplerFactor = factor;
  }
}
