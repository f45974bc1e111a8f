// The words after a console "PHYS" are outside data: every word of an arbitrary line goes to the
// physics runtime's visualisation toggles and to the view-setting query. Only the exact lower-case
// words change anything, and each switch stays 0 or 1 whatever the sequence.
//
// Input: UTF-16 text.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
bool IsSwitch(float inValue)
{
  return inValue == 0.0f || inValue == 1.0f;
}

// The platform's runtime, started once; false when this build has none.
bool StartRuntimeOnce()
{
  static bool sTried = false;
  if (!sTried)
  {
    sTried = true;
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    gUseExternalPhysicsEngine = 1;
    ZPhInitPhysicsEngine();
  }
  return gPhysicsSDK != nullptr;
}
}  // namespace

static int FuzzPhysicsWords(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  if (!StartRuntimeOnce())
    return 0;
  ZTFuzzInput input(inData, inSize);
  std::vector<ZChar> text;
  while (!input.AtEnd())
    text.push_back(input.Take<ZChar>());
  text.push_back(0);

  const int32 parameters[] = {EPP_VisualizationScale, EPP_VisualizeCollisionShapes, EPP_VisualizeJointLimits,
                              EPP_VisualizeJointLocalAxes, EPP_VisualizeContactNormal};
  const ZChar* cursor = text.data();
  for (int32 words = 0; words < 64; ++words)
  {
    ZUString word;
    ZFGetNextWord(word, cursor);
    if (word.GetStringLength() == 0)
      break;
    float before[5];
    for (int i = 0; i < 5; ++i)
      before[i] = gPhysicsSDK->GetParameter(parameters[i]);
    ZPhExecuteCommand(word.GetCString());
    const bool known = word == u"vis" || word == u"joint" || word == u"contact";
    for (int i = 0; i < 5; ++i)
    {
      const float after = gPhysicsSDK->GetParameter(parameters[i]);
      ZT_FUZZ_CHECK(IsSwitch(after));
      ZT_FUZZ_CHECK(known || after == before[i]);
    }
    ZT_FUZZ_CHECK(ZPhIsVisualizationEnabled(u"vis") ==
                  (gPhysicsSDK->GetParameter(EPP_VisualizeCollisionShapes) != 0));
    ZT_FUZZ_CHECK(ZPhIsVisualizationEnabled(u"joint") ==
                  (gPhysicsSDK->GetParameter(EPP_VisualizeJointLocalAxes) != 0));
    ZT_FUZZ_CHECK(!ZPhIsVisualizationEnabled(word.GetCString()) || word == u"vis" || word == u"joint");
  }
  return 0;
}

ZT_FUZZ_TARGET(physics_words, FuzzPhysicsWords)
