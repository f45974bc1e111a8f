#include "engine/net/NetworkObject.h"

#include "engine/core/Zarnith.h"
#include "foundation/core/TextWriter.h"

ZR_DEFINE_CLASS(ZONetworkObject, ZONETWORKOBJECT_MEMBERS)
ZR_DEFINE_CLASS(ZOProxyableNetworkObject, ZOPROXYABLENETWORKOBJECT_MEMBERS)
ZR_DEFINE_CLASS(ZOTestClass, ZOTESTCLASS_MEMBERS)
ZR_DEFINE_CLASS(ZOTestClassProxy, ZOTESTCLASSPROXY_MEMBERS)

ZONetworkObject::ZONetworkObject()
    : mShouldReplicate(0),
      mNetChannelIndex(-1),
      mShouldCreateNetChannel(0),
      mReplicateReliably(0),
      mDanglingReferenceCount(0)
{
}

bool ZONetworkObject::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
  return false;
}

bool ZONetworkObject::IsAcceptingPackets()
{
  return !IsGarbage();
}

void ZONetworkObject::SendCall(int32 inFunctionIndex, void* inParamBlock, bool inReceived)
{
  ZOClass* objectClass = mClass;
  const bool runsHere = !gZarnith || inReceived || objectClass->IsAnyRecordFlags(ERF_HasProxyClass);
  if (!runsHere)
  {
    // Sending a call to another machine needs the network manager's connections.
    ZFPrintf(gTextWriter, u"SendCall: %ls cannot send function %d without the network manager",
             GetName().GetCString(), inFunctionIndex);
    return;
  }
  // The index may come from another machine: check it against this class's table.
  if (inFunctionIndex < 0 || inFunctionIndex >= objectClass->mMemberFunctions.GetLength())
  {
    ZFPrintf(gTextWriter, u"SendCall: class '%ls' has no function %d", objectClass->GetName().GetCString(),
             inFunctionIndex);
    return;
  }
  const ZCMemberFunction& entry = objectClass->mMemberFunctions[inFunctionIndex];
  if (!entry.mInvoke)
  {
    // A proxy's entries have no thunk: its calls run on the machine that owns the real object.
    ZFPrintf(gTextWriter, u"SendCall: function %d of class '%ls' cannot run here", inFunctionIndex,
             objectClass->GetName().GetCString());
    return;
  }
  entry.mInvoke(this, inParamBlock);
}

int32 ZFSendProxyCall(ZONetworkObject* inProxy, const ZChar* inFunctionName, void* inParamBlock)
{
  int32 index = -1;
  if (!inProxy->mClass->mReceiveFunctionMap.Get(ZUID(inFunctionName, 1), index))
  {
    ZFFatalError(u"Couldn't find function '%ls' in class '%ls'", inFunctionName,
                 inProxy->mClass->GetName().GetCString());
    return -1;
  }
  inProxy->SendCall(index, inParamBlock, false);
  return index;
}

ZPInt ZOTestClass::TestFunction(ZPInt inNumber, const ZUString& inWord)
{
  ZFPrintf(gTextWriter, u"TestFunction( %d, '%ls' )", inNumber, inWord.GetCString());
  return 0;
}

ZPInt ZOTestClassProxy::TestFunction(ZPInt inNumber, const ZUString& inWord)
{
  ZCPBTestFunction block;
  block.number = inNumber;
  block.word = inWord;
  ZFSendProxyCall(this, u"TestFunction", &block);
  return block.mReturnValue;
}

int32 InvokeTestFunction(ZOObject* inObject, void* inParamBlock)
{
  ZCPBTestFunction* block = static_cast<ZCPBTestFunction*>(inParamBlock);
  ZOTestClassInterface* target = static_cast<ZOTestClass*>(inObject);
  block->mReturnValue = target->TestFunction(block->number, block->word);
  return block->mReturnValue;
}

void ZOZarnith::ResolvePendingReferences(ZONetworkObject* inObject)
{
  (void)inObject;
}

void ZOZarnith::RegisterLoadedNetworkObjects()
{
}

bool ZONetworkObject::ReceiveCreate(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
  return false;
}
