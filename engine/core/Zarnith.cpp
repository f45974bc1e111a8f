#include "engine/core/Zarnith.h"

ZR_DEFINE_CLASS(ZOZarnith, ZOZARNITH_MEMBERS)

ZOZarnith* gZarnith = nullptr;

ZOZarnith::~ZOZarnith() = default;

ZOZarnith* ZOZarnith::AsZarnith()
{
  return this;
}

int32 ZOZarnith::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inCode;
  (void)inEventType;
  (void)inValue;
  return 0;
}

int32 ZOZarnith::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inCode;
  (void)inEventType;
  (void)inValue;
  return 0;
}

int32 ZOZarnith::ExecuteCommand(const ZChar* inCommand)
{
  (void)inCommand;
  return 0;
}

void ZOZarnith::OnEditorViewRendered(ZUCameraView* inView, void* inViewData, int32 inIsFirstPass)
{
  (void)inView;
  (void)inViewData;
  (void)inIsFirstPass;
}

void ZOZarnith::OnEditorViewSetUp(ZUCameraView* inView)
{
  (void)inView;
}

void ZOZarnith::OnEditorViewSetUpDone(ZUCameraView* inView)
{
  (void)inView;
}

int32 ZOZarnith::Tick()
{
  return 0;
}

void ZOZarnith::Init()
{
}

void ZOZarnith::Shutdown()
{
}

void ZOZarnith::OnObjectChanged(ZOObject* inObject, const ZChar* inWhat)
{
  (void)inObject;
  (void)inWhat;
}

int32 ZOZarnith::QueryViewSetting(const ZChar* inQuery, int32& outValue)
{
  (void)inQuery;
  (void)outValue;
  return 0;
}

void ZOZarnith::UnusedOperation1()
{
}

void ZOZarnith::OnSectorUnloading(ZOSector* inSector)
{
  (void)inSector;
}

void ZOZarnith::UnusedOperation2()
{
}

void ZOZarnith::UpdateNetworking()
{
}

int32 ZOZarnith::HandleThumbnailPress(int32 inButtonState1, int32 inButtonState2, int32 inValue1,
                                      int32 inValue2)
{
  (void)inButtonState1;
  (void)inButtonState2;
  (void)inValue1;
  (void)inValue2;
  return 0;
}

float ZOZarnith::UnusedOperation3(int32 inValue1, int32 inValue2)
{
  (void)inValue1;
  (void)inValue2;
  return 1.0f;
}

bool ZOZarnith::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
  return false;
}

bool ZOZarnith::IsAcceptingPackets()
{
  return false;
}

void ZOZarnith::ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}
