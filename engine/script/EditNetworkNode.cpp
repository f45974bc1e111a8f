/*
 * Defines the reflection data for the node graph's records and classes, and supplies the defaults
 * that a node family may override: a grey colour, the class identifier as display name and an
 * empty description. A new node starts with zero geometry and unset draw flags.
 */
#include "engine/script/EditNetworkNode.h"

ZREFL_DEFINE_RECORD(ZCEditNetworkNodeIOConnection, ZCEDITNETWORKNODEIOCONNECTION_MEMBERS)
ZREFL_DEFINE_RECORD(ZCEditNetworkNodeIO, ZCEDITNETWORKNODEIO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCEditNetworkVariableIO, ZCEDITNETWORKVARIABLEIO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCEditNetworkEnvironment, ZCEDITNETWORKENVIRONMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOEditNetworkNode, ZOEDITNETWORKNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOEditNetworkComment, ZOEDITNETWORKCOMMENT_MEMBERS)

ZOEditNetworkNode::ZOEditNetworkNode()
    : mLocation(0.0f, 0.0f), mDimensions(0.0f, 0.0f), mScale(0.0f), mCurrentDrawScale(0.0f),
      mShouldDrawVariableTabsOnTop(0), mShouldFlipVariableTabsPositionAfterFirst(0)
{
}

ZOEditNetworkNode::~ZOEditNetworkNode()
{
  // The order the node's data goes in.
  mCategory.Clear();
  mVariables.Clear();
  mOutputs.Clear();
  mInputs.Clear();
  mDescription = ZUString();
}

void ZOEditNetworkNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{200, 200, 200, 255};
}

void ZOEditNetworkNode::GetDisplayName(ZUString& outName) const
{
  // A node whose mClass is null gets an empty name.
  outName = mClass ? mClass->mID.ToString() : ZUString();
}

void ZOEditNetworkNode::GetNodeDescription(ZUString& outDescription) const
{
  outDescription = ZUString();
}

ZCEditNetworkVariableIO* ZOEditNetworkNode::FindVariableIO(const ZUID& inID)
{
  // Scans in pin order, so the lowest index wins among equal names. The result points into
  // mVariables, so don't keep it across a change to that array.
  for (int32 i = 0; i < mVariables.GetLength(); ++i)
    if (mVariables[i].mID == inID)
      return &mVariables[i];
  return nullptr;
}
