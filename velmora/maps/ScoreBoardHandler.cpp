// The scoreboard handler's reflection; its behaviour is its base's.
#include "velmora/maps/ScoreBoardHandler.h"

#include "engine/ui/UIElements.h"

ZREFL_DEFINE_CLASS(ZOUIScoreBoardHandler, ZOUISCOREBOARDHANDLER_MEMBERS)
