// The flagship: the tail of its movement message, which carries the point its gun aims at.
#include <cmath>

#include "engine/net/PacketStream.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
constexpr double kAimTailUnitsPerRadian = 32768.0 / 3.14159265358979323846;
constexpr float kAimTailMaxDistance = 60.0f;
}  // namespace

void SkirmishFlagShip::EncodeAimTail(const ZCVector3& inDelta, int16& outAngle, uint8& outDistance)
{
  const double dx = inDelta.mX;
  const double dy = inDelta.mY;
  double radians = std::atan2(dy, dx);
  double distance = std::sqrt(dx * dx + dy * dy);
  // An aim point that is not a number travels as the ship's own place.
  if (!std::isfinite(radians) || !std::isfinite(distance))
  {
    radians = 0.0;
    distance = 0.0;
  }
  // A half turn (32768) does not fit a signed field; wrapped it is -32768, the same direction.
  outAngle = static_cast<int16>(static_cast<uint16>(static_cast<int32>(radians * kAimTailUnitsPerRadian)));
  outDistance = static_cast<uint8>((distance < kAimTailMaxDistance ? distance : kAimTailMaxDistance) * 4.0);
}

ZCVector3 SkirmishFlagShip::DecodeAimTail(int16 inAngle, uint8 inDistance)
{
  const double radians = static_cast<double>(inAngle) / kAimTailUnitsPerRadian;
  const float distance = static_cast<float>(inDistance) / 4.0f;
  return ZCVector3(static_cast<float>(std::cos(radians)) * distance, static_cast<float>(std::sin(radians)) * distance,
                   0.0f);
}

void SkirmishFlagShip::WritePeriodicExtra(ZUPacketOutputStream& ioStream)
{
  int16 angle = 0;
  uint8 distance = 0;
  EncodeAimTail(mAimedAtLocation - mLocation, angle, distance);
  uint16 bits = static_cast<uint16>(angle);
  ioStream.Serialize16Bits(bits);
  ioStream.SerializeByte(distance);
}

void SkirmishFlagShip::ReadPeriodicExtra(ZUBasePacketInputStream& inStream)
{
  uint16 bits = 0;
  uint8 distance = 0;
  inStream.Serialize16Bits(bits).SerializeByte(distance);
  mAimedAtLocation = mInterpolationState.mLastReplicatedLocation + DecodeAimTail(static_cast<int16>(bits), distance);
}
