// Shaft units on the particle unit fixture: a unit with given capacities and nodes, its unit data
// (deleted by the fixture), and a linear chain laid out by the sphere holder init node.
#pragma once

#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

class ZTShaftTest : public ZTParticleUnitTest
{
protected:
  template <class T = ZOShaftParticleUnit>
  T* MakeShaftUnit(int32 inHolders, int32 inShafts)
  {
    T* unit = Make<T>();
    unit->mParticleSystem = mSystem;
    unit->mMaxHolderCount = inHolders;
    unit->mMaxShaftCount = inShafts;
    unit->mTextureScale = 1.0f;
    return unit;
  }

  ZUShaftParticleUnitData* ShaftDataFor(ZOShaftParticleUnit* inUnit)
  {
    ZUParticleUnitDataBase* data = inUnit->CreateUnitData(mDonk);
    if (data)
      mData.push_back(data);
    return static_cast<ZUShaftParticleUnitData*>(data);
  }

  // Holders from inFrom at t 0 to inTo at t 1.
  ZOPHISphereUserFunction* LineHolders(const ZCVector3& inFrom, const ZCVector3& inTo)
  {
    ZOPHISphereUserFunction* node = Make<ZOPHISphereUserFunction>();
    node->mSphereLocation.mFunctionType = EUFT_Curve;
    node->mSphereLocation.mCurveInterpolator.AddPoint(0.0f, inFrom, ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
    node->mSphereLocation.mCurveInterpolator.AddPoint(1.0f, inTo, ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
    return node;
  }

  // inCount points per holder of the given width and colour.
  ZOPPIOverHolderLength* Points(int32 inCount, float inWidth, const ZCFloatColor& inColor)
  {
    ZOPPIOverHolderLength* node = Make<ZOPPIOverHolderLength>();
    node->mPointCount = inCount;
    node->mPointSize = Constant(inWidth);
    node->mPointColor = Constant(inColor);
    return node;
  }

  static std::vector<float> HolderX(const ZUShaftParticleUnitData* inData)
  {
    std::vector<float> out;
    for (const ZCShaftParticleHolder* h = inData->mFirstHolder; h; h = h->mNextHolder)
      out.push_back(h->mLocation.mX);
    return out;
  }
};
