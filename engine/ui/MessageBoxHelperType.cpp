// The reflected layout of the in-game message box record; its behaviour is in MessageBoxHelper.cpp.
#include "engine/ui/MessageBoxHelper.h"

ZREFL_DEFINE_RECORD(ZCMessageBoxHelper, ZCMESSAGEBOXHELPER_MEMBERS)
