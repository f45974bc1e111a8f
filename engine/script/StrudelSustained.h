// Sustained operations: operations that keep running across frames after an input started
// them. Each running copy is an instance record in the environment that fired it (at most one
// per operation and environment); the environment's owner ticks them once per frame, and those
// that handle input are offered the player's input events before the player's brain.
#pragma once

#include "engine/script/Strudel.h"

#define ZOSTRUDELSUSTAINEDOPERATION_MEMBERS(X) X(Member, ZPBool, mCanHandleInput, ZREFL_PRIM(Bool), 0x0)

class ZOStrudelSustainedOperation : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELSUSTAINEDOPERATION_MEMBERS)

  ZOStrudelSustainedOperation() : mCanHandleInput(0) {}

  // The body, then (for an instancing input) an instance and the outputs the body chose.
  void FireInput(ZCStrudelEnvironment* ioEnvironment, int32 inInput) override;

  // One frame of a running instance; true when it has finished. Outputs go to ioOutputs.
  virtual bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
                    ZUArray<int32>* ioOutputs);
  // Whether firing inInput starts a running instance.
  virtual bool ShouldInstance(int32 inInput);
  // The new instance's own data (owned by its record), or null.
  virtual ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment);
  // An input event offered to a running instance; true when consumed.
  virtual bool HandleInputEvent(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
                                int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual bool HandleInputEventEnd(ZCStrudelEnvironment* ioEnvironment,
                                   ZCStrudelSustainedOperationInstance* ioInstance, int32 inController,
                                   int32 inCode, int32 inEventType, float inValue);

  ZREFL_REFLECTED_CLASS(ZOStrudelSustainedOperation)
};
