// Materials the GL draw benchmarks share.
#pragma once

#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"

// A root, unlit, two-sided material whose emissive input reads one vector parameter of the given
// colour: what a draw benchmark needs to put pixels on screen without lights.
inline ZOMaterial* ZBEmissiveMaterial(const ZCVector4& inColour)
{
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
  material->SetIsRoot(true);
  ZOMaterialNodeMain* main = ZFCreateObjectOfClass<ZOMaterialNodeMain>(ZUID(), material);
  ZOMaterialNodeVectorParam* emissive = ZFCreateObjectOfClass<ZOMaterialNodeVectorParam>(ZUID(), material);
  emissive->mParamID = ZUID(u"EmissiveColor");
  emissive->mDefaultValue = inColour;
  material->mMainNode = main;
  material->mAllNodes.Append(main);
  material->mAllNodes.Append(emissive);
  ZCEditNetworkNodeIO pin;
  pin.mID = ZUID(u"emissive");
  ZCEditNetworkNodeIOConnection connection;
  connection.mConnectedToNode = emissive;
  connection.mConnectedToNodeIndex = 4;
  pin.mConnections.Append(connection);
  main->mInputs.Append(pin);
  material->mIsUnlit = 1;
  material->mCullMode = 0;
  return material;
}
