// The class record of the fixture's output probe (one definition for every test that uses it).
#include "tests/velmora/bots/BotOpFixture.h"

ZREFL_DEFINE_CLASS(ZTOutputProbe, ZTOUTPUTPROBE_MEMBERS)
