// The avatar logic proxy's stubs, one per function of the interface, all of one form: the
// block from the arguments, the index by the function's own name in the proxy's class (a name
// the class lacks stops the program with it), the call handed to SendCall, the block's zero
// result answered.
#include "velmora/pilots/SkirmishAvatarLogic.h"

#include "engine/net/NetworkObject.h"

#define ZREFL_DEFINE_AVATARLOGIC_STUB(name, params, fill) \
  ZPInt SkirmishAvatarLogicProxy::name params             \
  {                                                       \
    ZCPB##name block;                                     \
    fill;                                                 \
    ZFSendProxyCall(this, u"" #name, &block);             \
    return block.mReturnValue;                            \
  }

SKIRMISHAVATARLOGICINTERFACE_OPERATIONS(ZREFL_DEFINE_AVATARLOGIC_STUB)
