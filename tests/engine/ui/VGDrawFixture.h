// Vector graphics drawn on the recording device: the script world of ZTVGTest, a recording
// device of a chosen back-buffer size, shapes with one rectangular path built in code, sprites
// whose layers place them with a matrix, and the device's stencil and colour-write state read
// back at each indexed draw from the call log.
#pragma once

#include <map>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "tests/engine/ui/VGFixture.h"

class ZTVGDrawTest : public ZTVGTest
{
protected:
  void SetUp() override
  {
    ZTVGTest::SetUp();
    OpenDevice(320, 180);
  }

  void TearDown() override
  {
    ZFClearVGRenderCaches();
    CloseDevice();
    ZTVGTest::TearDown();
  }

  void OpenDevice(uint32 inWidth, uint32 inHeight)
  {
    CloseDevice();
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(gD3D, nullptr);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = inWidth;
    parameters.BackBufferHeight = inHeight;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, &gD3DDevice),
              D3D_OK);
    mRecording = D3DAsRecordingDevice(gD3DDevice);
  }

  void CloseDevice()
  {
    ZFClearVGRenderCaches();
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    mRecording = nullptr;
  }

  static ZCMatrix Identity()
  {
    ZCMatrix m;
    m.SetIdentity();
    return m;
  }
  static ZCMatrix Translation(float inX, float inY)
  {
    ZCMatrix m = Identity();
    m.mElements[3] = inX;
    m.mElements[7] = inY;
    return m;
  }

  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    return object;
  }

  // A closed path through the points (straight edges), filled with style 1 and/or stroked with
  // line style 1.
  static ZCVGPath Path(std::vector<ZCVector2> inPoints, bool inFill, bool inStroke, bool inClosed = true)
  {
    ZCVGPath path{};
    path.mPathStartPos = inPoints[0];
    for (size_t i = 1; i < inPoints.size(); ++i)
    {
      ZCVGEdge edge{};
      edge.mVertex = inPoints[i];
      edge.mCurveControlPoint = inPoints[i];
      path.mEdges.Append(edge);
    }
    if (inClosed)
    {
      ZCVGEdge edge{};
      edge.mVertex = inPoints[0];
      edge.mCurveControlPoint = inPoints[0];
      path.mEdges.Append(edge);
    }
    path.mIsClosed = inClosed ? 1 : 0;
    path.mFill0StyleIndex = inFill ? 1 : 0;
    path.mLineStyleIndex = inStroke ? 1 : 0;
    return path;
  }

  // An axis-aligned rectangle, counter-clockwise on the y-down screen (the triangulator's
  // winding), with a flat fill of the colour.
  ZOVGShape* Rect(float inLeft, float inTop, float inRight, float inBottom, ZCFloatColor inColor = {1, 0, 0, 1})
  {
    ZOVGShape* shape = Make<ZOVGShape>();
    shape->mShapeBounds = ZCRect(inLeft, inTop, inRight, inBottom);
    shape->mPaths.Append(
        Path({{inLeft, inTop}, {inLeft, inBottom}, {inRight, inBottom}, {inRight, inTop}}, true, false));
    ZCVGFillStyle fill{};
    fill.mColor = inColor;
    shape->mFillStyles.Append(fill);
    return shape;
  }

  // Places the character on a new layer of the sprite.
  ZCVGFrameData& Place(ZOVGSprite* ioSprite, ZOVGCharacter* inCharacter, int32 inDepth, const ZCMatrix& inMatrix,
                       int32 inClipDepth = 0, const ZChar* inName = nullptr)
  {
    ZCVGLayer layer{};
    layer.mDepth = inDepth;
    ZCVGFrameData data{};
    data.mMatrix = inMatrix;
    data.mCharacter = inCharacter;
    data.mClipDepth = inClipDepth;
    data.mColorTransform.mMul = ZCFloatColor(1, 1, 1, 1);
    if (inName)
      data.mInstanceID = ZUID(inName);
    layer.mFrames.Append(data);
    ioSprite->mLayers.Append(layer);
    return ioSprite->mLayers[ioSprite->mLayers.GetLength() - 1].mFrames[0];
  }

  ZOVGSprite* Graphic(float inWidth, float inHeight)
  {
    ZOVGSprite* sprite = MakeSprite(1, 0.1f);
    sprite->mFrameRect = ZCRect(0, 0, inWidth, inHeight);
    return sprite;
  }

  void Draw(ZOVGSprite* inSprite, bool inKeepAspect = false)
  {
    ZUVGSpriteInstanceData* root = Instance(inSprite);
    mRecording->GetRecorder().ClearCalls();
    ZFDrawVGRoot(root, inSprite->mFrameRect, inKeepAspect, nullptr);
  }

  // The device state at one indexed draw.
  struct DrawState
  {
    int32 mVertexCount;
    int32 mPrims;
    uint32 mStencilEnable;
    uint32 mStencilFunc;
    uint32 mStencilRef;
    uint32 mStencilPass;
    uint32 mColorWrite;
  };

  // Replays the render states of the call log since the last Draw up to each indexed draw.
  std::vector<DrawState> Draws() const
  {
    std::map<int32, uint32> state{{D3DRS_STENCILENABLE, 0}, {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                                  {D3DRS_STENCILREF, 0}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
                                  {D3DRS_COLORWRITEENABLE, 0xF}};
    std::vector<DrawState> draws;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
    {
      if (call.mName == "SetRenderState" && call.mArgs.size() == 2)
        state[int32(call.mArgs[0])] = uint32(call.mArgs[1]);
      else if (call.mName == "DrawIndexedPrimitive" && call.mArgs.size() >= 6)
        draws.push_back({int32(call.mArgs[3]), int32(call.mArgs[5]), state[D3DRS_STENCILENABLE],
                         state[D3DRS_STENCILFUNC], state[D3DRS_STENCILREF], state[D3DRS_STENCILPASS],
                         state[D3DRS_COLORWRITEENABLE]});
    }
    return draws;
  }

  const float* PixelConstant(int32 inRegister) const { return mRecording->GetPixelConstants() + 4 * inRegister; }
  const float* VertexConstant(int32 inRegister) const { return mRecording->GetVertexConstants() + 4 * inRegister; }

  D3DRecordingDevice* mRecording = nullptr;
};
