#include "tools/zsectorgen/StarFieldGenerators.h"

#include <cmath>
#include <cstdlib>

#include "engine/mesh/RigidMesh.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace
{
// A small fixed generator: the sky must not change from build to build or machine to machine.
struct StarRandom
{
  uint32 mState;
  float Next()
  {
    mState = mState * 1664525u + 1013904223u;
    return float(mState >> 8) / float(1u << 24);
  }
};
}  // namespace

bool ZFGenerateStarFieldMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  float count = 0.0f;
  float radius = 0.0f;
  float size = 0.0f;
  char* end = nullptr;
  const unsigned long seed = inArguments.size() == 4 ? std::strtoul(inArguments[3].c_str(), &end, 10) : 0;
  if (inArguments.size() != 4 || !ZFReadGeneratorPositive(inArguments[0], 20000.0f, count) ||
      count != std::floor(count) || !ZFReadGeneratorPositive(inArguments[1], 1.0e6f, radius) ||
      !ZFReadGeneratorPositive(inArguments[2], 1.0e3f, size) || end == inArguments[3].c_str() || *end != '\0')
  {
    outError = "StarFieldMesh takes a whole count of 1 to 20000, a radius and a star size above 0, and a seed";
    return false;
  }
  ZORigidMesh* mesh = static_cast<ZORigidMesh*>(ioObject);
  ZCMeshSection& section = ZFStartGeneratedMesh(mesh);
  StarRandom random{static_cast<uint32>(seed) ^ 0x5EEDu};
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int32 star = 0; star < int32(count); ++star)
  {
    // Even over the disc: the square root of a uniform number for the distance from the centre.
    const float distance = radius * std::sqrt(random.Next());
    const float angle = 6.2831853f * random.Next();
    // Some stars larger than others, between half and the whole size.
    const float half = size * (0.25f + 0.25f * random.Next());
    const ZCVector3 centre(distance * std::cos(angle), distance * std::sin(angle), 0.0f);
    const int32 first = section.mVertPositions.GetLength();
    for (const auto& corner : corners)
    {
      section.mVertPositions.Append(centre + ZCVector3(corner[0] * half, corner[1] * half, 0.0f));
      section.mVertNormals.Append(ZCVector3(0.0f, 0.0f, 1.0f));
      section.mTextureCoordinates.Append(ZCVector2((corner[0] + 1.0f) * 0.5f, (1.0f - corner[1]) * 0.5f));
    }
    for (int32 index : {0, 1, 2, 0, 2, 3})
      section.mIndices.Append(first + index);
  }
  ZFFinishGeneratedMesh(mesh);
  return true;
}
